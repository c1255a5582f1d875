// Models on a real driver: what GL makes of the uploads and the frame binding. The cache, the
// loaders and the calls themselves are the unit tests' (ModelTest, GlCallOrderTest).

#include "assets/Md2Format.h"
#include "assets/Model.h"
#include "assets/ModelCache.h"
#include "assets/ObjFile.h"
#include "assets/Texture.h"
#include "assets/TextureCache.h"
#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "core/FileBytes.h"
#include "fixtures/Md2Builder.h"
#include "fixtures/PcxFixtures.h"
#include "fixtures/SmallScene.h"
#include "support/ProgramHarness.h"
#include "world/Renderable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

Engine& TheEngine() {
    return *EngineHolder::Instance().engine;
}

GLint Integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint BufferSize(GLuint buffer) {
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
}

using smallscene::AnimatedMd2;

// Every test starts from a clean GL error flag and must leave it clean: a GL call with a wrong
// argument is a fault even when the state it was meant to set happens to look right.
class GlFixture : public testing::Test {
protected:
    void SetUp() override {
        OpenTestWindow();
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};
class ModelGl : public GlFixture {};

TEST_F(ModelGl, TheVertexArrayReadsTheFrameBindFrameChose) {
    const ScopedContentDirectory content;
    content.Write("models/test/skin.pcx", smallscene::Skin());
    content.Write("models/test/bind.md2", AnimatedMd2().Bytes());
    Model* model = TheEngine().modelCache.Get("models/test/bind.md2");

    // Which frame a name and counter choose is the unit tests' business (ModelTest); here the
    // driver shows that re-pointing the attributes switches the buffer the vertex array reads,
    // from one animation's frame to another's and back to the first animation's.
    const std::pair<const char*, std::uint32_t> frames[] = {{"walk", 2}, {"stand", 1}, {"none", 1}};
    for (const auto& [animation, counter] : frames) {
        SCOPED_TRACE(std::string(animation) + " " + std::to_string(counter));
        glBindVertexArray(0);
        ASSERT_TRUE(model->BindFrame(animation, counter));
        const GLuint chosen = model->currentVbo;
        EXPECT_EQ(Integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(model->vao));
        EXPECT_EQ(Integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(chosen));
        for (GLuint attribute : {0u, 1u}) {
            GLint buffer = 0;
            GLint enabled = 0;
            GLint size = 0;
            GLint stride = 0;
            void* offset = nullptr;
            glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            glGetVertexAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
            EXPECT_EQ(buffer, static_cast<GLint>(chosen)) << "attribute " << attribute;
            EXPECT_EQ(enabled, GL_TRUE);
            EXPECT_EQ(size, attribute == 0 ? 3 : 2);
            EXPECT_EQ(stride, 20);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(offset), attribute == 0 ? 0u : 12u);
        }
    }
    glBindVertexArray(0);
}

TEST_F(ModelGl, TheScenesModelsLiveOnTheGpuAlone) {
    // What start-up loaded: every frame of every model in a buffer of its own, frames x triangles
    // x 60 bytes in all (3 corners of 5 floats), and nothing decoded left on the CPU.
    const Engine& engine = TheEngine();
    ASSERT_EQ(engine.level.renderables.size(), 4u);
    for (const Renderable* renderable : engine.level.renderables) {
        const Model* model = renderable->model;
        SCOPED_TRACE(model->path);
        FileBytes file;
        ASSERT_EQ(file.Read(engine.content.FullPath(model->path)), FileError::None);
        std::uint64_t frames = 1;
        std::uint64_t triangles = 0;
        if (model->path.ends_with(".md2")) {
            const std::optional<Md2Format::Header> header = Md2Format::ReadHeader(file.View());
            ASSERT_TRUE(header.has_value());
            frames = static_cast<std::uint64_t>(header->frameCount);
            triangles = static_cast<std::uint64_t>(header->triangleCount);
        } else {
            triangles = ObjFile::Decode(file.View()).vertices.size() / 15;
        }
        std::uint64_t buffers = 0;
        std::uint64_t gpuBytes = 0;
        for (const auto& [name, animation] : model->animations) {
            for (const GLuint buffer : animation) {
                gpuBytes += static_cast<std::uint64_t>(BufferSize(buffer));
                ++buffers;
            }
        }
        EXPECT_GT(triangles, 0u);
        EXPECT_EQ(buffers, frames);
        EXPECT_EQ(gpuBytes, frames * triangles * 60);
        EXPECT_TRUE(model->pendingFrames.empty());
        ASSERT_NE(model->texture, nullptr);
        EXPECT_EQ(model->texture->pixels, nullptr);
    }
}

} // namespace
