#include "assets/TextureCache.h"

#include "assets/Texture.h"

Texture* TextureCache::Get(const std::string& assetPath) {
    for (Texture* texture : textures) {
        if (texture->path == assetPath) {
            return texture;
        }
    }
    // Appended even when its type is unsupported: such a Texture keeps an empty path, so a later
    // request for the same path misses again and builds another record.
    auto* texture = new Texture();
    texture->Load(assetPath);
    textures.push_back(texture);
    return texture;
}
