#include "assets/Texture.h"
#include "assets/TextureCache.h"

#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"
#include "fixtures/RefusedMemory.h"
#include "fixtures/SmallScene.h"
#include "support/ProgramHarness.h"
#include "support/RecordedConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// A cache of the test's own, so that no test sees another's entries; its Textures are freed with
// it (the GL names are not: nothing in the engine deletes one either).
class TextureGlTest : public testing::Test {
protected:
    void TearDown() override {
        for (Texture* texture : cache.textures) {
            delete texture;
        }
    }

    // Get, with the lines it printed.
    Texture* Get(const std::string& assetPath, std::vector<PrintedLine>& printed) {
        const RecordedConsole console;
        Texture* texture = cache.Get(assetPath);
        printed = console.printed;
        return texture;
    }

    std::string FullPath(const std::string& assetPath) const {
        return EngineHolder::Instance().engine->content.FullPath(assetPath);
    }

    // Opened before the content directory is redirected: the first opening resolves the real one.
    Renderer& renderer = OpenTestWindow();
    ScopedContentDirectory content;
    TextureCache cache;
};

using smallscene::RgbPng;

GLint LevelWidth(GLint level) {
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

GLint Parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST_F(TextureGlTest, UploadsReadBackInTheirFormatAndRowOrder) {
    PngFixture transparent;
    transparent.width = 3;
    transparent.samples = {1, 2, 3, 4, 5, 6, 1, 2, 3};
    transparent.transparent = {1, 2, 3};
    content.Write("skins/rgb.png", RgbPng());
    content.Write("skins/keyed.png", EncodePng(transparent));
    content.Write("skins/hero.pcx", PcxHeader({.xmax = 2, .ymax = 1, .bytesPerLine = 4}) +
                                        std::string("\x01\x02\x03\x09\x04\x05\x06\x09", 8) +
                                        PcxPalette());
    // 3 x 2 in four planes of BytesPerLine 3: red, green, blue, alpha.
    content.Write("skins/glass.pcx",
                  PcxHeader({.xmax = 2, .ymax = 1, .nPlanes = 4, .bytesPerLine = 3}) +
                      std::string("\x01\x02\x03\x11\x12\x13\x21\x22\x23\x00\x40\x80"
                                  "\x04\x05\x06\x14\x15\x16\x24\x25\x26\x10\x20\x30",
                                  24));
    struct Case {
        const char* assetPath;
        GLenum format;
        std::uint32_t width;
        std::uint32_t height;
        std::vector<std::uint8_t> firstRowFirst; // row t = 0 first
    };
    const Case cases[] = {
        // PNG: the bottom row of the picture is t = 0.
        {"skins/rgb.png",
         GL_RGB,
         3,
         2,
         {100, 110, 120, 130, 140, 150, 160, 170, 180, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"skins/keyed.png", GL_RGBA, 3, 1, {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0}},
        // PCX: the top row of the picture is t = 0; palette entry i is (i, 255 - i, i / 2).
        {"skins/hero.pcx",
         GL_RGB,
         3,
         2,
         {1, 254, 0, 2, 253, 1, 3, 252, 1, 4, 251, 2, 5, 250, 2, 6, 249, 3}},
        // 8 bits in four planes: RGBA, the top row first.
        {"skins/glass.pcx", GL_RGBA, 3, 2, {1, 0x11, 0x21, 0x00, 2, 0x12, 0x22, 0x40,
                                            3, 0x13, 0x23, 0x80, 4, 0x14, 0x24, 0x10,
                                            5, 0x15, 0x25, 0x20, 6, 0x16, 0x26, 0x30}},
    };
    glGetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetPath);
        std::vector<PrintedLine> printed;
        Texture* texture = Get(c.assetPath, printed);
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        EXPECT_EQ(texture->pixels, nullptr) << "pixels outlived the upload";

        glBindTexture(GL_TEXTURE_2D, texture->id);
        std::vector<std::uint8_t> readBack(c.firstRowFirst.size() + 16, 0xEE);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_UNSIGNED_BYTE, readBack.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        readBack.resize(c.firstRowFirst.size());
        EXPECT_EQ(readBack, c.firstRowFirst);

        EXPECT_EQ(LevelWidth(1), 1) << "no mipmaps";
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(Parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    GLint unpackAlignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    EXPECT_EQ(unpackAlignment, 4) << "the upload leaked its unpack alignment";
}

} // namespace
