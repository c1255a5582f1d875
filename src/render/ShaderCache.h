#pragma once
// Shader programs by name: the first request builds the program, later ones return the same
// Shader. Names are compared exactly (case matters). Owns its Shaders for the life of the process.

#include <string>
#include <vector>

class Shader;

class ShaderCache {
public:
    Shader* Get(const std::string& name); // never null

    std::vector<Shader*> shaders; // owned, in order of first request
};
