#include "assets/Texture.h"

#include "assets/DecodeLimits.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"
#include "core/BulkMemory.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FileBytes.h"

#include <algorithm>
#include <string>

namespace {

// What the image decoders may accept: a width and height GL can hold, and never more than the
// default, whose pixel buffer is already a gigabyte.
DecodeLimits TextureLimits() {
    DecodeLimits limits;
    GLint glLimit = 0;
    if (glGetIntegerv != nullptr) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glLimit);
    }
    if (glLimit > 0) {
        limits.maxSide = std::min(static_cast<std::uint32_t>(glLimit), limits.maxSide);
    }
    return limits;
}

// Creates the GL texture. A Texture without an image (".tga", a file that failed to decode, a PNG
// colour type with no upload format) still gets its name, its parameters and its path; only the
// image calls are skipped, since GL would reject them.
void Upload(Texture& texture, const std::string& assetPath) {
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    if (texture.pixels != nullptr && texture.format != 0) {
        // Rows are tightly packed, and an RGB row of odd width is not a multiple of 4 bytes long.
        GLint previousAlignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texture.format),
                     static_cast<GLsizei>(texture.width), static_cast<GLsizei>(texture.height), 0,
                     texture.format, GL_UNSIGNED_BYTE, texture.pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.path = assetPath;
    // Only GL keeps image memory once the texture exists.
    BulkMemory::Release(texture.pixels);
    texture.pixels = nullptr;
}

} // namespace

void Texture::Load(const std::string& assetPath) {
    path.clear();
    const std::string fullPath = EngineHolder::Instance().engine->content.FullPath(assetPath);
    // The extension is cut from the full path, so a "." in a directory name counts too. A path
    // with no "." at all has an empty extension and is reported like any unsupported type.
    const std::size_t dot = fullPath.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : fullPath.substr(dot);
    if (extension == ".png") {
        LoadPNG(fullPath);
    } else if (extension == ".pcx") {
        LoadPCX(fullPath);
    } else if (extension != ".tga") { // ".tga" is accepted, but nothing decodes it
        Print(ConsoleLine::TextureTypeUnsupported, {extension});
        return;
    }
    Upload(*this, assetPath);
}

void Texture::LoadPNG(const std::string& fullPath) {
    FileBytes bytes;
    if (!ReadContentFile(bytes, fullPath, ConsoleLine::PngFileUnreadable, {fullPath})) {
        return;
    }
    PngImage image = PngImage::Decode(bytes.View(), TextureLimits());
    width = image.width;
    height = image.height;
    if (image.colourType >= 0 && image.channels == 0) {
        Print(ConsoleLine::PngUnknownFormat);
    }
    if (image.error != PngError::None) {
        Print(LineOf(image.error), {fullPath});
        return; // no image: format stays 0
    }
    if (image.channels == 3) {
        format = GL_RGB;
    } else if (image.channels == 4) {
        format = GL_RGBA;
    }
    pixels = image.pixels.release();
}

void Texture::LoadPCX(const std::string& fullPath) {
    FileBytes bytes;
    if (!ReadContentFile(bytes, fullPath, ConsoleLine::PcxFileUnreadable, {fullPath})) {
        return;
    }
    PcxImage image = PcxImage::Decode(bytes.View(), TextureLimits());
    width = image.width;
    height = image.height;
    if (image.error == PcxError::KindUnsupported) {
        // The line names what the header says, so that the user can tell which kind it was.
        Print(LineOf(image.error),
              {fullPath, std::to_string(image.bitsPerPixel), std::to_string(image.planes)});
    } else if (image.error != PcxError::None) {
        Print(LineOf(image.error), {fullPath});
    }
    if (image.pixels) {
        format = image.channels == 4 ? GL_RGBA : GL_RGB;
        pixels = image.pixels.release();
    }
}
