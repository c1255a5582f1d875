#pragma once
// One 2D OpenGL texture made from an image file in the content directory, with what loading found
// out about it. Built by the TextureCache, which owns it for the life of the process.

#include "render/Gl.h"

#include <cstdint>
#include <string>

class Texture {
public:
    // Builds the Texture for an asset path: dispatch on the extension, the load step, the upload.
    void Load(const std::string& assetPath);
    // The load steps, which call no GL: each takes its file read and decoded by PngImage or
    // PcxImage within what the driver holds (from the start-up's preload, or decoding it there and
    // then), fills width, height, format and pixels from the result and prints what went wrong;
    // without an image format stays 0.
    void LoadPNG(const std::string& fullPath);
    void LoadPCX(const std::string& fullPath);
    // The upload step, the only one that calls GL: the texture's name, its image and mipmaps when
    // it has one (with rows tightly packed, GL's unpack alignment restored after), and its
    // parameters; then the pixels are released. A name GL does not give, or an error it raises, is
    // told with the file's path and leaves the Texture without an image.
    void Upload(const std::string& fullPath);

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
