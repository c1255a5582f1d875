#include "assets/ModelCache.h"

#include "assets/Model.h"
#include "core/CacheLookup.h"

Model* ModelCache::Get(const std::string& assetPath) {
    // A failed load is cached too. An unsupported type leaves the path empty, so asking for it
    // again loads (and reports) again.
    return FindOrLoad(models, &Model::path, assetPath);
}

void ModelCache::LoadAgain() {
    // Each keeps the Texture it wears; a path that no loader took (empty) has nothing to load.
    for (Model* model : models) {
        if (!model->path.empty()) {
            model->LoadAgain();
        }
    }
}
