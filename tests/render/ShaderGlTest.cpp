// The shader programs on a real compiler: the shipped sources as the window builds them, and a
// compiler's own words for a source that does not compile. The cache and the calls are the unit
// tests' (ShaderTest, GlCallOrderTest).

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

} // namespace
