#include "assets/TextureCache.h"

#include "assets/Texture.h"
#include "core/CacheLookup.h"

Texture* TextureCache::Get(const std::string& assetPath) {
    // Appended even when its type is unsupported: such a Texture keeps an empty path, so a later
    // request for the same path misses again and builds another record.
    return FindOrLoad(textures, &Texture::path, assetPath);
}

void TextureCache::LoadAgain() {
    ::LoadAgain(textures, &Texture::path);
}
