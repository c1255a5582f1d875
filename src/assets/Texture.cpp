#include "assets/Texture.h"

#include "assets/PcxImage.h"
#include "assets/PngImage.h"
#include "assets/ScenePreload.h"
#include "core/BulkMemory.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "render/GlErrors.h"
#include "render/Renderer.h"

#include <string>

namespace {

// What the image decoders may accept: what the driver said it holds when the renderer was set up.
const DecodeLimits& TextureLimits() {
    return EngineHolder::Instance().engine->display.renderer->textureLimits;
}

} // namespace

void Texture::Load(const std::string& assetPath) {
    // From an empty record, also when it is loaded again: nothing of an earlier load stays.
    *this = Texture{};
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
    Upload(fullPath);
    path = assetPath;
}

// A Texture without an image (".tga", a file that failed to decode, a PNG colour type with no
// upload format) still gets its name and its parameters; only the image calls are skipped, since
// GL would reject them.
void Texture::Upload(const std::string& fullPath) {
    glGenTextures(1, &id);
    if (id != 0) {
        glBindTexture(GL_TEXTURE_2D, id);
        if (pixels != nullptr && format != 0) {
            // Rows are tightly packed, and an RGB row of odd width is not a multiple of 4 bytes.
            GLint previousAlignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height), 0, format, GL_UNSIGNED_BYTE, pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (const GLenum error = TakeGlError(); id == 0 || error != GL_NO_ERROR) {
        // Models wearing it sample an image-less texture (or none): black.
        format = 0;
        Print(ConsoleLine::TextureNotUploaded, {fullPath, GlRefusal(id, error)});
    }
    // Only GL keeps image memory once the texture exists.
    BulkMemory::Release(pixels);
    pixels = nullptr;
}

void Texture::LoadPNG(const std::string& fullPath) {
    DecodedFile<PngImage> file = TakeFile<PngImage>(fullPath, TextureLimits());
    if (!file.Report(fullPath, ConsoleLine::PngFileUnreadable, {fullPath})) {
        return;
    }
    PngImage& image = file.decoded;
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
    DecodedFile<PcxImage> file = TakeFile<PcxImage>(fullPath, TextureLimits());
    if (!file.Report(fullPath, ConsoleLine::PcxFileUnreadable, {fullPath})) {
        return;
    }
    PcxImage& image = file.decoded;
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
