/*
 * Both calls pass the list and the name member to shared cache helpers.
 */
#include "render/ShaderCache.h"

#include "core/CacheLookup.h"
#include "render/Shader.h"

Shader* ShaderCache::Get(const std::string& name) {
    return FindOrLoad(shaders, &Shader::name, name);
}

void ShaderCache::LoadAgain() {
    ::LoadAgain(shaders, &Shader::name);
}
