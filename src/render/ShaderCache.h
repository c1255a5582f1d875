#pragma once
// Shader programs by name: the first request builds the program, later ones return the same
// Shader. Names are compared exactly (case matters). Owns its Shaders for the life of the process.

#include <string>
#include <vector>

class Shader;

class ShaderCache {
public:
    Shader* Get(const std::string& name); // never null
    // Loads every entry again in place (the same objects, new GL names): for a context that lost
    // its objects.
    void LoadAgain();

    std::vector<Shader*> shaders; // owned, in order of first request
};
