#include "assets/ModelCache.h"

#include "assets/Model.h"

Model* ModelCache::Get(const std::string& assetPath) {
    for (Model* model : models) {
        if (model->path == assetPath) {
            return model;
        }
    }
    // A failed load is cached too. An unsupported type leaves the path empty, so asking for it
    // again loads (and reports) again.
    auto* model = new Model();
    model->Load(assetPath);
    models.push_back(model);
    return model;
}
