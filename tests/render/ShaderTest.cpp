// Shader programs without a window: the cache's contract, the logs printed on every build, a
// source that cannot be read, and what the build hands GL, recorded (support/RecordingGl.h). The
// programs a real compiler makes of the shipped sources are tests/render/ShaderGlTest.cpp's.

#include "render/Shader.h"
#include "core/Engine.h"
#include "fixtures/SmallScene.h"
#include "render/ShaderCache.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string& VertexSource = smallscene::ProbeVertexShader;
const std::string& FragmentSource = smallscene::FragmentShader;

// Each test has an Engine of its own, with an empty cache and content, and GL is the recording one.
class ShaderCacheTest : public testing::Test {
protected:
    ShaderCacheTest() { program.LoadGl(); }

    ScopedContentDirectory content;
    RecordedProgram program{content.root};
    RecordingGl& gl = program.gl;
    ShaderCache& cache = program.engine->shaderCache;
};

TEST_F(ShaderCacheTest, SameNameIsBuiltOnceAndCaseMatters) {
    content.Write("shaders/probe.vs", VertexSource);
    content.Write("shaders/probe.fs", FragmentSource);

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
    gl.Clear();
    Shader* again = cache.Get("probe");
    EXPECT_TRUE(console.printed.empty()); // no file read, no log
    EXPECT_TRUE(gl.calls.empty());        // nothing built
    EXPECT_EQ(again, first);

    // Another case is another entry, even where the file system would find files for it.
    content.Write("shaders/Probe.vs", VertexSource);
    content.Write("shaders/Probe.fs", FragmentSource);
    Shader* other = cache.Get("Probe");
    EXPECT_NE(other, first);
    EXPECT_NE(other->program, first->program);
}

TEST_F(ShaderCacheTest, MissingSourceGivesAnEmptyProgramThatUseSkips) {
    content.Write("shaders/half.vs", VertexSource); // no half.fs

    const RecordedConsole console;
    Shader* half = cache.Get("half");
    const std::string missing = (content.root / "Content" / "shaders/half.fs").string();
    EXPECT_EQ(console.printed,
              (std::vector<PrintedLine>{{ConsoleLine::ShaderSourceUnreadable, {missing, "half"}}}));
    EXPECT_EQ(half->program, 0u);
    EXPECT_EQ(half->pvLocation, -1);

    // Using it leaves whatever program was current.
    gl.Clear();
    half->Use();
    EXPECT_TRUE(gl.calls.empty());
}

} // namespace
