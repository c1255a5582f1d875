#include "core/Engine.h"
#include "core/EngineHolder.h"
#include "render/Renderer.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "support/ProgramHarness.h"
#include "support/RecordedConsole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const VertexSource = "#version 330 core\n"
                                 "layout(location = 0) in vec3 position;\n"
                                 "uniform mat4 PV;\n"
                                 "void main() { gl_Position = PV * vec4(position, 1.0); }\n";
const char* const FragmentSource = "#version 330 core\n"
                                   "out vec4 colour;\n"
                                   "void main() { colour = vec4(1.0); }\n";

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

    RecordedConsole console;
    Shader* first = cache.Get("probe");
    // The three logs, always printed, empty on a good driver.
    EXPECT_EQ(console.Lines(),
              (std::vector<ConsoleLine>{ConsoleLine::VertexShaderLog,
                                        ConsoleLine::FragmentShaderLog, ConsoleLine::ProgramLog}));
    EXPECT_EQ(console.text, "\n\n\n");
    EXPECT_NE(first->program, 0u);
    EXPECT_NE(first->pvLocation, -1);
    EXPECT_EQ(first->modelMatLocation, -1);

    console.Clear();
    Shader* again = cache.Get("probe");
    EXPECT_TRUE(console.printed.empty()); // no file read, no log
    EXPECT_EQ(again, first);

    // Another case is another entry, even where the file system would find files for it.
    content.Write("shaders/Probe.vs", VertexSource);
    content.Write("shaders/Probe.fs", FragmentSource);
    Shader* other = cache.Get("Probe");
    EXPECT_NE(other, first);
    EXPECT_NE(other->program, first->program);
}

TEST(ShaderCache, CompileErrorsArePrintedAndTheShaderIsStillCached) {
    OpenTestWindow();
    ScopedContentDirectory content;
    content.Write("shaders/broken.vs", "#version 330 core\nvoid main() { this is not glsl }\n");
    content.Write("shaders/broken.fs", ""); // an empty source compiles to an error too
    ShaderCache& cache = EngineHolder::Instance().engine->shaderCache;

    const RecordedConsole console;
    Shader* broken = cache.Get("broken");
    ASSERT_EQ(console.printed.size(), 3u);
    // The driver's own words, in the vertex and fragment logs.
    for (const PrintedLine& log : {console.printed[0], console.printed[1]}) {
        EXPECT_NE(log.arguments.at(0).find("error"), std::string::npos) << log.arguments.at(0);
    }
    EXPECT_EQ(broken->name, "broken");
    EXPECT_EQ(cache.Get("broken"), broken);
}

TEST(ShaderCache, MissingSourceGivesAnEmptyProgramThatUseSkips) {
    OpenTestWindow();
    ScopedContentDirectory content;
    content.Write("shaders/half.vs", VertexSource); // no half.fs
    ShaderCache& cache = EngineHolder::Instance().engine->shaderCache;

    const RecordedConsole console;
    Shader* half = cache.Get("half");
    const std::string missing = (content.root / "Content" / "shaders/half.fs").string();
    EXPECT_EQ(console.printed,
              (std::vector<PrintedLine>{{ConsoleLine::ShaderSourceUnreadable, {missing, "half"}}}));
    EXPECT_EQ(half->program, 0u);
    EXPECT_EQ(half->pvLocation, -1);

    GLint current = 0;
    cache.Get("fullbright")->Use();
    half->Use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), cache.Get("fullbright")->program);
}

} // namespace
