#pragma once
// One 2D OpenGL texture made from an image file in the content directory, with what loading found
// out about it. Built by the TextureCache, which owns it for the life of the process.

#include "render/Gl.h"

#include <cstdint>
#include <string>

class Texture {
public:
    // Builds the Texture for an asset path: dispatch on the extension, load, upload.
    void Load(const std::string& assetPath);
    // Loaders: read the file, have PngImage or PcxImage decode it, fill width, height, format and
    // pixels from the result, and print what went wrong; without an image format stays 0.
    void LoadPNG(const std::string& fullPath);
    void LoadPCX(const std::string& fullPath);

    std::string path; // the asset path; empty until the upload step ran
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    GLenum format = 0; // GL_RGB or GL_RGBA; 0 means no image
    GLuint id = 0;     // 0 when no GL texture was created
    // Rows tightly packed, 8 bits per channel. Allocated through BulkMemory by a decoder and
    // released through it by the upload step: lives only while loading. A Texture without an
    // image (format 0 or pixels null) gets its GL name and parameters but no image calls.
    std::uint8_t* pixels = nullptr;
};
