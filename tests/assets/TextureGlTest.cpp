#include "assets/Texture.h"
#include "assets/TextureCache.h"

#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"
#include "fixtures/RefusedMemory.h"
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

std::string RgbPng() {
    PngFixture fixture;
    fixture.width = 3; // 9-byte rows: not a multiple of GL's default unpack alignment
    fixture.height = 2;
    fixture.samples = {10,  20,  30,  40,  50,  60,  70,  80,  90,
                       100, 110, 120, 130, 140, 150, 160, 170, 180};
    return EncodePng(fixture);
}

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

TEST_F(TextureGlTest, SamePathGivesSameTextureAndDecodesOnce) {
    content.Write("models/level/0.png", RgbPng());
    std::vector<PrintedLine> printed;
    Texture* first = Get("models/level/0.png", printed);
    EXPECT_TRUE(printed.empty());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->id, 0u);
    EXPECT_EQ(first->path, "models/level/0.png");

    // With the file gone, a second decode would report it missing.
    std::filesystem::remove(content.root / "Content/models/level/0.png");
    EXPECT_EQ(Get("models/level/0.png", printed), first);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(cache.textures.size(), 1u);
}

TEST_F(TextureGlTest, CaseAndSlashDifferencesAreSeparateEntries) {
    content.Write("tex/a.png", RgbPng());
#if defined(_WIN32)
    // Names ignore case here: "tex/A.png" opens that same file, decoded again for its own entry.
    const unsigned upperWidth = 3;
#else
    PngFixture single;
    single.samples = {1, 2, 3};
    content.Write("tex/A.png", EncodePng(single));
    const unsigned upperWidth = 1;
#endif
    std::vector<PrintedLine> printed;
    Texture* lower = Get("tex/a.png", printed);
    Texture* upper = Get("tex/A.png", printed);
    Texture* doubledSlash = Get("tex//a.png", printed);
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(cache.textures.size(), 3u);
    EXPECT_NE(lower, upper);
    EXPECT_NE(lower, doubledSlash);
    EXPECT_NE(upper, doubledSlash);
    EXPECT_EQ(lower->width, 3u);
    EXPECT_EQ(upper->width, upperWidth);
    EXPECT_EQ(doubledSlash->width, 3u); // decoded again from the same file
    EXPECT_NE(lower->id, doubledSlash->id);
}

TEST_F(TextureGlTest, UnsupportedTypesAreReportedAndAppendedOnEveryRequest) {
    struct Case {
        const char* baseDirectory;
        const char* assetPath;
        std::string extension; // as printed after the line's own "."
    };
    const std::string separator(1, ContentPaths::Separator);
    const Case cases[] = {
        {nullptr, "skins/hero.bmp", ".bmp"},
        {nullptr, "skins/hero.PNG", ".PNG"},
        {nullptr, "skins/hero.pngx", ".pngx"},
        // The extension is cut at the last "." of the full path, the directory's included.
        {"/opt/game-1.2", "skins/hero", ".2" + separator + "Content" + separator + "skins/hero"},
        {"/opt/game", "skins/hero", ""}, // no "." anywhere
    };
    std::string& base = *EngineHolder::Instance().engine->content.baseDirectory;
    const std::string scoped = base;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetPath);
        base = c.baseDirectory != nullptr ? c.baseDirectory : scoped;
        const std::size_t before = cache.textures.size();
        const std::vector<PrintedLine> unsupported = {
            {ConsoleLine::TextureTypeUnsupported, {c.extension}}};
        std::vector<PrintedLine> printed;
        Texture* first = Get(c.assetPath, printed);
        EXPECT_EQ(printed, unsupported);
        Texture* second = Get(c.assetPath, printed);
        EXPECT_EQ(printed, unsupported);
        EXPECT_EQ(cache.textures.size(), before + 2);
        EXPECT_NE(first, second);
        for (const Texture* texture : {first, second}) {
            EXPECT_EQ(texture->id, 0u);
            EXPECT_EQ(texture->path, "");
            EXPECT_EQ(texture->format, 0u);
        }
    }
    base = scoped;
}

TEST_F(TextureGlTest, TexturesWithoutAnImageStillGetANameAndTheirPath) {
    PngFixture grey;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.samples = {7};
    content.Write("bad/grey.png", EncodePng(grey));
    content.Write("bad/text.png", "not a picture");
    content.Write("bad/short.pcx",
                  PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) + std::string(3, '\x01'));
    content.Write("bad/upside-down.pcx",
                  PcxHeader({.ymin = 5, .xmax = 1, .ymax = 4, .bytesPerLine = 2}));
    // Eight colours in three planes of one bit: a kind the decoder refuses.
    content.Write(
        "bad/three-planes.pcx",
        PcxHeader({.bitsPerPixel = 1, .xmax = 7, .ymax = 0, .nPlanes = 3, .bytesPerLine = 1}) +
            std::string("\x01\x02\x03", 3));
    // Good files met without memory: for the file's own bytes, or (once those were granted) for
    // the pixels.
    const std::string pcx = PcxHeader({.xmax = 1, .ymax = 1, .bytesPerLine = 2}) +
                            std::string{1, 2, 3, 4} + PcxPalette();
    for (const char* name : {"file", "pixels"}) {
        content.Write("memory/" + std::string(name) + ".png", RgbPng());
        content.Write("memory/" + std::string(name) + ".pcx", pcx);
    }
    struct Case {
        const char* assetPath;
        std::vector<ConsoleLine> printed; // each given the full path, where it takes one
        std::vector<std::string> shownAfterThePath = {};
        std::size_t refusedFrom = SIZE_MAX; // BulkMemory blocks refused from this size ...
        std::size_t granted = 0;            // ... once this many were handed out
    };
    const Case cases[] = {
        {"bad/missing.png", {ConsoleLine::PngFileUnreadable}},
        {"bad/missing.pcx", {ConsoleLine::PcxFileUnreadable}},
        {"bad/text.png", {ConsoleLine::PngNotValid}},
        {"bad/grey.png", {ConsoleLine::PngUnknownFormat}},
        {"bad/short.pcx", {ConsoleLine::PcxScanLinesTruncated}},
        {"bad/upside-down.pcx", {ConsoleLine::PcxYmaxBelowYmin}},
        {"bad/three-planes.pcx", {ConsoleLine::PcxKindUnsupported}, {"1", "3"}},
        {"bad/anything.tga", {}},
        {"memory/file.png", {ConsoleLine::FileOutOfMemory}, {}, 0},
        {"memory/pixels.png", {ConsoleLine::PngLibPngFailed}, {}, 0, 1},
        {"memory/file.pcx", {ConsoleLine::FileOutOfMemory}, {}, 0},
        {"memory/pixels.pcx", {ConsoleLine::PcxOutOfMemory}, {}, 0, 1},
    };
    glGetError(); // start from a clean error flag
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetPath);
        std::vector<PrintedLine> printed;
        Texture* texture = nullptr;
        {
            const RefusedMemory refused(c.refusedFrom, c.granted);
            texture = Get(c.assetPath, printed);
        }
        std::vector<PrintedLine> expected;
        for (const ConsoleLine line : c.printed) {
            expected.push_back({line, {}});
            if (line != ConsoleLine::PngUnknownFormat) {
                expected.back().arguments = {FullPath(c.assetPath)};
                expected.back().arguments.insert(expected.back().arguments.end(),
                                                 c.shownAfterThePath.begin(),
                                                 c.shownAfterThePath.end());
            }
        }
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(texture->path, c.assetPath);
        EXPECT_EQ(texture->format, 0u);
        EXPECT_EQ(texture->pixels, nullptr);
        ASSERT_NE(texture->id, 0u);
        EXPECT_EQ(glIsTexture(texture->id), GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        EXPECT_EQ(LevelWidth(0), 0) << "an image was uploaded";
        EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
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
