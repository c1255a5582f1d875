#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const VertexSource = "#version 330 core\n"
                                 "layout(location = 0) in vec3 position;\n"
                                 "uniform mat4 PV;\n"
                                 "void main() { gl_Position = PV * vec4(position, 1.0); }\n";
const char* const FragmentSource = "#version 330 core\n"
                                   "out vec4 colour;\n"
                                   "void main() { colour = vec4(1.0); }\n";

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines;
}

TEST(ShaderCache, TheWindowBuildsFullbrightThenFlat) {
    Renderer& renderer = OpenTestWindow();
    const ShaderCache& cache = EngineHolder::Instance().engine->shaderCache;
    ASSERT_GE(cache.shaders.size(), 2u);
    EXPECT_EQ(cache.shaders[0]->name, "fullbright");
    EXPECT_EQ(cache.shaders[1]->name, "flat");
    EXPECT_EQ(renderer.target->sceneShader, cache.shaders[0]);
    EXPECT_EQ(renderer.screenShader, cache.shaders[1]);
    EXPECT_NE(cache.shaders[0]->program, 0u);
    EXPECT_NE(cache.shaders[0]->pvLocation, -1);
    EXPECT_NE(cache.shaders[0]->modelMatLocation, -1);
    // The screen pass declares neither matrix.
    EXPECT_EQ(cache.shaders[1]->pvLocation, -1);
    EXPECT_EQ(cache.shaders[1]->modelMatLocation, -1);
}

TEST(ShaderCache, SameNameIsBuiltOnceAndCaseMatters) {
    OpenTestWindow();
    ScopedContentDirectory content;
    content.Write("shaders/probe.vs", VertexSource);
    content.Write("shaders/probe.fs", FragmentSource);
    ShaderCache& cache = EngineHolder::Instance().engine->shaderCache;

    testing::internal::CaptureStdout();
    Shader* first = cache.Get("probe");
    const std::string firstOutput = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(firstOutput), 3) << firstOutput; // the three logs, always printed
    EXPECT_NE(first->program, 0u);
    EXPECT_NE(first->pvLocation, -1);
    EXPECT_EQ(first->modelMatLocation, -1);

    testing::internal::CaptureStdout();
    Shader* again = cache.Get("probe");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // no file read, no log
    EXPECT_EQ(again, first);

    // Another case is another entry, even where the file system would find files for it.
    content.Write("shaders/Probe.vs", VertexSource);
    content.Write("shaders/Probe.fs", FragmentSource);
    testing::internal::CaptureStdout();
    Shader* other = cache.Get("Probe");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(other, first);
    EXPECT_NE(other->program, first->program);
}

TEST(ShaderCache, CompileErrorsArePrintedAndTheShaderIsStillCached) {
    OpenTestWindow();
    ScopedContentDirectory content;
    content.Write("shaders/broken.vs", "#version 330 core\nvoid main() { this is not glsl }\n");
    content.Write("shaders/broken.fs", ""); // an empty source compiles to an error too
    ShaderCache& cache = EngineHolder::Instance().engine->shaderCache;

    testing::internal::CaptureStdout();
    Shader* broken = cache.Get("broken");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("error"), std::string::npos) << output;
    EXPECT_EQ(broken->name, "broken");
    EXPECT_EQ(cache.Get("broken"), broken);
}

TEST(ShaderCache, MissingSourceGivesAnEmptyProgramThatUseSkips) {
    OpenTestWindow();
    ScopedContentDirectory content;
    content.Write("shaders/half.vs", VertexSource); // no half.fs
    ShaderCache& cache = EngineHolder::Instance().engine->shaderCache;

    testing::internal::CaptureStdout();
    Shader* half = cache.Get("half");
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string missing = (content.root / "Content/shaders/half.fs").string();
    EXPECT_EQ(output, "Shader source " + missing +
                          " could not be read; the program \"half\" is left empty.\n");
    EXPECT_EQ(half->program, 0u);
    EXPECT_EQ(half->pvLocation, -1);

    GLint current = 0;
    cache.Get("fullbright")->Use();
    half->Use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), cache.Get("fullbright")->program);
}

} // namespace
