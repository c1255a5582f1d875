#pragma once
// One Texture per asset path, built on the first request. Paths are compared exactly (case and
// slashes matter). Owns its Textures for the life of the process.

#include <string>
#include <vector>

class Texture;

class TextureCache {
public:
    Texture* Get(const std::string& assetPath); // never null

    std::vector<Texture*> textures; // owned, in order of creation
};
