// A context that lost its objects, as a browser's WebGL context does, and RestoreGraphics making
// them again, recorded with no window: the same records with new names, the scene going on from
// where it was, nothing printed again of what the files said, and what the driver refuses on the
// way printed and reported.

#include "assets/Model.h"
#include "assets/Texture.h"
#include "camera/Camera.h"
#include "core/Engine.h"
#include "core/FrameLoop.h"
#include "fixtures/SmallScene.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"
#include "world/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class RestoreGraphicsTest : public testing::Test {
protected:
    RestoreGraphicsTest() { smallscene::Write(content.root / "Content"); }

    ScopedContentDirectory content;
};

TEST_F(RestoreGraphicsTest, EveryObjectComesBackInItsRecordAndTheSceneGoesOn) {
    RecordedProgram program(content.root);
    ASSERT_TRUE(program.Start());
    Engine& engine = *program.engine;
    Player& player = *engine.level.player;
    player.MoveTo(glm::vec3(8.0f, 0.0f, 4.0f));
    program.Frames(5, 0.05f);

    // The scene as it stands, and every name GL gave before the loss.
    const glm::vec3 position = player.position;
    const std::size_t route = player.route.size();
    const std::uint32_t frame = player.currentFrame;
    const float frameTimer = player.frameTimer;
    const glm::mat4 view = engine.level.camera->view;
    const std::vector<Model*> models = engine.modelCache.models;
    std::vector<GLuint> vaosBefore;
    std::vector<GLuint> buffersBefore;
    for (const Model* model : models) {
        vaosBefore.push_back(model->vao);
        for (const auto& [name, buffers] : model->animations) {
            buffersBefore.insert(buffersBefore.end(), buffers.begin(), buffers.end());
        }
    }
    const Renderer& renderer = *engine.display.renderer;
    const GLuint quadBuffer = renderer.quadVbo;
    const GLuint target = renderer.target->framebuffer;
    const GLuint program3 = engine.shaderCache.shaders.at(0)->program;

    program.gl.LoseObjects();
    const RecordedConsole console;
    ASSERT_TRUE(RestoreGraphics(RecordingGl::Load));
    EXPECT_TRUE(console.printed.empty()) << testing::PrintToString(console.printed);

    EXPECT_EQ(player.position, position);
    EXPECT_EQ(player.route.size(), route);
    EXPECT_EQ(player.currentAnimation, "walk");
    EXPECT_EQ(player.currentFrame, frame);
    EXPECT_EQ(player.frameTimer, frameTimer);
    EXPECT_EQ(engine.level.camera->view, view);
    EXPECT_EQ(engine.modelCache.models, models) << "the same records";

    // New names, each holding again what it held.
    const std::vector<std::uint8_t>& quad = program.gl.buffers.at(renderer.quadVbo);
    EXPECT_NE(renderer.quadVbo, quadBuffer);
    EXPECT_EQ(std::memcmp(quad.data(), renderer.quadVertices, sizeof renderer.quadVertices), 0);
    EXPECT_NE(renderer.target->framebuffer, target);
    for (const Shader* shader : engine.shaderCache.shaders) {
        EXPECT_NE(shader->program, 0u);
        EXPECT_NE(shader->program, program3);
    }
    EXPECT_NE(engine.shaderCache.shaders.at(0)->pvLocation, -1);
    for (const Texture* texture : engine.textureCache.textures) {
        SCOPED_TRACE(texture->path);
        ASSERT_EQ(program.gl.textures.count(texture->id), 1u);
        EXPECT_EQ(program.gl.textures.at(texture->id).bytes.size(),
                  std::size_t{texture->width} * texture->height * 3);
    }
    for (const Model* model : models) {
        SCOPED_TRACE(model->path);
        EXPECT_EQ(std::count(vaosBefore.begin(), vaosBefore.end(), model->vao), 0);
        ASSERT_FALSE(model->animations.empty());
        for (const auto& [name, buffers] : model->animations) {
            for (const GLuint buffer : buffers) {
                EXPECT_EQ(std::count(buffersBefore.begin(), buffersBefore.end(), buffer), 0);
                EXPECT_EQ(program.gl.buffers.at(buffer).size(), 60u);
            }
        }
    }

    // The next frames draw with the new names, and the player walks on from where it was.
    program.gl.Clear();
    program.Frames(1, 0.05f);
    EXPECT_EQ(program.gl.calls.size(), 49u);
    EXPECT_NE(std::find(program.gl.calls.begin(), program.gl.calls.end(),
                        "glUseProgram(" +
                            std::to_string(engine.shaderCache.shaders.at(0)->program) + ")"),
              program.gl.calls.end());
    EXPECT_NE(player.position, position);
}

TEST_F(RestoreGraphicsTest, WhatTheFilesSaidIsNotSaidAgainAndWhatTheDriverRefusesIs) {
    // A missing texture, and a skin of a type no loader reads, which no cache entry keeps.
    std::filesystem::remove(content.root / "Content" / SceneFiles::LevelMesh.texture);
    std::ofstream(content.root / "Content" / SceneFiles::Tank.model, std::ios::binary)
        << smallscene::Character("models/monsters/tank/skin.bmp").Bytes();
    RecordedProgram program(content.root);
    {
        const RecordedConsole startUp;
        ASSERT_TRUE(program.Start());
        EXPECT_EQ(startUp.Lines().back(), ConsoleLine::TextureTypeUnsupported);
    }
    const std::size_t textures = program.engine->textureCache.textures.size();

    for (int restore = 0; restore < 2; ++restore) {
        program.gl.LoseObjects();
        program.gl.Clear();
        const RecordedConsole console;
        EXPECT_TRUE(RestoreGraphics(RecordingGl::Load));
        EXPECT_TRUE(console.printed.empty()) << testing::PrintToString(console.printed);
        EXPECT_EQ(program.engine->textureCache.textures.size(), textures) << "a record per restore";
    }

    // Lost again, and on the way back the first model's first frame gets no memory: the restore
    // makes the same calls each time, so that is the same call as the last time.
    const std::vector<std::string> restore = program.gl.Names();
    const auto quadData = std::find(restore.begin(), restore.end(), "glBufferData");
    const auto firstFrame = std::find(quadData + 1, restore.end(), "glBufferData");
    ASSERT_NE(firstFrame, restore.end());
    program.gl.LoseObjects();
    program.gl.FailCall(program.gl.Made() + static_cast<std::size_t>(firstFrame - restore.begin()));
    {
        const RecordedConsole console;
        EXPECT_FALSE(RestoreGraphics(RecordingGl::Load));
        ASSERT_EQ(console.printed.size(), 1u) << testing::PrintToString(console.printed);
        EXPECT_EQ(console.printed.front().line, ConsoleLine::ModelNotUploaded);
    }

    // No context at all to restore into.
    program.gl.noContext = true;
    {
        const RecordedConsole console;
        EXPECT_FALSE(RestoreGraphics(RecordingGl::Load));
        EXPECT_EQ(console.Lines(), std::vector<ConsoleLine>{ConsoleLine::GlEntryPointsNotLoaded});
    }
}

} // namespace
