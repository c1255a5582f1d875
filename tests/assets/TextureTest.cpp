// Textures without a window: the cache's contract, what each loader makes of its file and says,
// and what the upload hands GL, recorded (support/RecordingGl.h). What a real driver reads back is
// tests/assets/TextureGlTest.cpp's.

#include "assets/Texture.h"
#include "assets/TextureCache.h"

#include "core/ContentPaths.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/PngFixtures.h"
#include "fixtures/RefusedMemory.h"
#include "fixtures/SmallScene.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Each test has an Engine of its own, with an empty cache and content, and GL is the recording one.
class TextureTest : public testing::Test {
protected:
    TextureTest() { program.LoadGl(); }

    // Get, with the lines it printed.
    Texture* Get(const std::string& assetPath, std::vector<PrintedLine>& printed) {
        const RecordedConsole console;
        Texture* texture = cache.Get(assetPath);
        printed = console.printed;
        return texture;
    }

    std::string FullPath(const std::string& assetPath) const { return content.FullPath(assetPath); }

    // Whether the recorded calls set this texture parameter.
    bool ParameterSet(const std::string& name, const std::string& value) const {
        const std::string call = "glTexParameteri(GL_TEXTURE_2D, " + name + ", " + value + ")";
        return std::find(gl.calls.begin(), gl.calls.end(), call) != gl.calls.end();
    }

    ScopedContentDirectory content;
    RecordedProgram program{content.root};
    RecordingGl& gl = program.gl;
    TextureCache& cache = program.engine->textureCache;
};

using smallscene::RgbPng;

TEST_F(TextureTest, SamePathGivesSameTextureAndDecodesOnce) {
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

TEST_F(TextureTest, CaseAndSlashDifferencesAreSeparateEntries) {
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

TEST_F(TextureTest, UnsupportedTypesAreReportedAndAppendedOnEveryRequest) {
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

TEST_F(TextureTest, TexturesWithoutAnImageStillGetANameAndTheirPath) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assetPath);
        gl.Clear();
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
        EXPECT_EQ(gl.textures.count(texture->id), 0u) << "an image was uploaded";
        const std::vector<std::string> names = gl.Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "glTexImage2D"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "glGenerateMipmap"), 0);
        EXPECT_TRUE(ParameterSet("GL_TEXTURE_MIN_FILTER", "GL_LINEAR_MIPMAP_LINEAR"));
    }
}

} // namespace
