// The scene's files decoded ahead on a second thread: each result is what the loader would have
// made of the file itself, taken once and by the type its loader asks for; and a start-up that
// takes its files from the preload prints the same lines and builds the same scene as one that
// reads them in place, also when files are broken and when the driver holds smaller textures
// than the files have.

#include "assets/ScenePreload.h"
#include "assets/Model.h"
#include "assets/Texture.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "fixtures/SmallScene.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ScenePreloadTest : public testing::Test {
protected:
    ScenePreloadTest() { smallscene::Write(content.root / "Content"); }

    std::string FullPath(std::string_view assetPath) const {
        return content.FullPath(std::string(assetPath));
    }

    ScopedContentDirectory content;
};

TEST_F(ScenePreloadTest, EachFileIsTakenOnceAsItsLoaderWouldHaveDecodedIt) {
    ScenePreload preload(EngineHolder::Instance().engine->content);
    if (!ScenePreload::DecodesAhead) {
        EXPECT_EQ(preload.Listed(), 0u);
        EXPECT_FALSE(preload.Take<Md2File>(FullPath(SceneFiles::Player.model)).has_value());
        GTEST_SKIP() << "this build loads every file in place";
    }
    // Four shader sources, and each of four models with its texture.
    EXPECT_EQ(preload.Listed(), 12u);

    const std::string player = FullPath(SceneFiles::Player.model);
    EXPECT_FALSE(preload.Take<ObjFile>(player).has_value()) << "not as another type";
    const std::optional<DecodedFile<Md2File>> taken = preload.Take<Md2File>(player);
    ASSERT_TRUE(taken.has_value());
    const DecodedFile<Md2File> inPlace = ReadAndDecode<Md2File>(player);
    EXPECT_EQ(taken->readError, FileError::None);
    EXPECT_EQ(taken->decoded.firstSkin, inPlace.decoded.firstSkin);
    EXPECT_EQ(taken->decoded.animations, inPlace.decoded.animations);
    EXPECT_FALSE(preload.Take<Md2File>(player).has_value()) << "taken twice";

    const std::optional<DecodedFile<FileBytes>> source = preload.Take<FileBytes>(
        FullPath(ShaderSource(SceneFiles::SceneShader, SceneFiles::ShaderStage::Vertex)));
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(std::string(source->decoded.View()), smallscene::SceneVertexShader);

    EXPECT_FALSE(preload.Take<Md2File>(FullPath("models/other/tris.md2")).has_value());

    // Decoded with the default limits: a picture that fits lower ones stands, one that does not is
    // left to the loader (the level's texture is 3 x 2).
    const DecodeLimits twoPixels{2};
    EXPECT_TRUE(preload.Take<PcxImage>(FullPath(SceneFiles::Tank.texture), twoPixels).has_value());
    EXPECT_FALSE(
        preload.Take<PngImage>(FullPath(SceneFiles::LevelMesh.texture), twoPixels).has_value());
}

TEST_F(ScenePreloadTest, StartUpFromThePreloadPrintsAndBuildsWhatLoadingInPlaceDoes) {
    const std::filesystem::path folder = content.root / "Content";
    const auto write = [&](std::string_view assetPath, const std::string& bytes) {
        std::ofstream(folder / assetPath, std::ios::binary | std::ios::trunc) << bytes;
    };
    // A missing texture, a model cut short, a skin of a kind no loader reads, a shader source
    // gone, and (below) a driver that holds textures of 2 pixels a side.
    std::filesystem::remove(folder / SceneFiles::LevelMesh.texture);
    write(SceneFiles::Parasite.model,
          smallscene::Character(SceneFiles::Parasite.texture).Bytes().substr(0, 100));
    write(SceneFiles::Tank.texture,
          PcxHeader({.bitsPerPixel = 1, .xmax = 7, .ymax = 0, .nPlanes = 3, .bytesPerLine = 1}));
    std::filesystem::remove(
        folder / ShaderSource(SceneFiles::ScreenShader, SceneFiles::ShaderStage::Vertex));

    struct Run {
        std::vector<PrintedLine> printed;
        std::vector<std::size_t> frames; // per model
        std::vector<GLenum> formats;     // per texture
    };
    const auto start = [&](bool preloaded, GLint largestTexture) {
        RecordedProgram program(content.root);
        program.gl.maxTextureSize = largestTexture;
        const RecordedConsole console;
        std::optional<ScenePreload> preload;
        if (preloaded) {
            preload.emplace(program.engine->content);
            program.engine->preload = &*preload;
        }
        EXPECT_TRUE(program.Start());
        program.engine->preload = nullptr;
        Run run{console.printed, {}, {}};
        for (const Model* model : program.engine->modelCache.models) {
            std::size_t frames = 0;
            for (const auto& [name, buffers] : model->animations) {
                frames += buffers.size();
            }
            run.frames.push_back(frames);
        }
        for (const Texture* texture : program.engine->textureCache.textures) {
            run.formats.push_back(texture->format);
        }
        return run;
    };
    for (const GLint largestTexture : {16384, 2}) {
        SCOPED_TRACE(largestTexture);
        const Run inPlace = start(false, largestTexture);
        const Run preloaded = start(true, largestTexture);
        EXPECT_EQ(preloaded.printed, inPlace.printed);
        EXPECT_EQ(preloaded.frames, inPlace.frames);
        EXPECT_EQ(preloaded.formats, inPlace.formats);
        EXPECT_GE(inPlace.printed.size(), 4u); // the breakages were seen
    }
}

} // namespace
