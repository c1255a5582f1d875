#pragma once
// One shared Model per asset path, loaded on the first request. Paths are compared exactly. A
// Model is appended even when its load failed; nothing is evicted or released.

#include <string>
#include <vector>

class Model;

class ModelCache {
public:
    Model* Get(const std::string& assetPath); // never null
    // Loads every entry again in place (the same objects, new GL names): for a context that lost
    // its objects.
    void LoadAgain();

    std::vector<Model*> models; // owned, in order of creation
};
