#include "render/ShaderCache.h"

#include "render/Shader.h"

#include <memory>

Shader* ShaderCache::Get(const std::string& name) {
    for (Shader* shader : shaders) {
        if (shader->name == name) {
            return shader;
        }
    }
    // Built completely before it is appended; if building throws, nothing is appended.
    auto shader = std::make_unique<Shader>();
    shader->Load(name);
    shaders.push_back(shader.get());
    return shader.release();
}
