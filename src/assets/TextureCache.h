#pragma once
// One Texture per asset path, built on the first request. Paths are compared exactly (case and
// slashes matter). Owns its Textures for the life of the process.

#include <string>
#include <vector>

class Texture;

class TextureCache {
public:
    Texture* Get(const std::string& assetPath); // never null
    // Loads every entry again in place (the same objects, new GL names): for a context that lost
    // its objects.
    void LoadAgain();

    std::vector<Texture*> textures; // owned, in order of creation
};
