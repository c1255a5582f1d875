// Every call of start-up that creates or checks something, failed in turn as a driver fails it (a
// name of 0, GL_OUT_OF_MEMORY, a shader that does not compile or link, an incomplete framebuffer),
// on the small scene with no window (support/RecordedProgram.h). Each time the program says what it
// lost, in a line of its own, and goes on: its frames run, print nothing more, and draw what is
// left. A loader that finds no GL at all ends start-up with the line for that.

#include "assets/Model.h"
#include "core/Engine.h"
#include "fixtures/SmallScene.h"
#include "support/RecordedConsole.h"
#include "support/RecordedProgram.h"
#include "support/ScopedContentDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The lines a failed call of each function may cost: whose object it was decides which.
const std::map<std::string, std::set<ConsoleLine>> LinesFor = {
    {"glGenFramebuffers", {ConsoleLine::OffscreenTargetIncomplete}},
    {"glGenRenderbuffers", {ConsoleLine::OffscreenTargetIncomplete}},
    {"glRenderbufferStorage", {ConsoleLine::OffscreenTargetIncomplete}},
    {"glCheckFramebufferStatus", {ConsoleLine::OffscreenTargetIncomplete}},
    // The offscreen target's colour texture, or a model's.
    {"glGenTextures", {ConsoleLine::OffscreenTargetIncomplete, ConsoleLine::TextureNotUploaded}},
    {"glTexImage2D", {ConsoleLine::OffscreenTargetIncomplete, ConsoleLine::TextureNotUploaded}},
    // The screen quad's, or a model's.
    {"glGenVertexArrays", {ConsoleLine::ScreenQuadNotCreated, ConsoleLine::ModelNotUploaded}},
    {"glGenBuffers", {ConsoleLine::ScreenQuadNotCreated, ConsoleLine::ModelNotUploaded}},
    {"glBufferData", {ConsoleLine::ScreenQuadNotCreated, ConsoleLine::ModelNotUploaded}},
    {"glCreateShader", {ConsoleLine::ShaderNotCreated}},
    {"glCreateProgram", {ConsoleLine::ShaderNotCreated}},
};

class GlFailure : public testing::Test {
protected:
    GlFailure() { smallscene::Write(content.root / "Content"); }

    ScopedContentDirectory content;
};

TEST_F(GlFailure, EachCallThatCreatesOrChecksFailsInTurnAndTheProgramGoesOn) {
    // A good start, to know the calls and the lines: six empty shader logs.
    std::vector<std::string> startUp;
    {
        RecordedProgram program(content.root);
        const RecordedConsole console;
        ASSERT_TRUE(program.Start());
        startUp = program.gl.calls;
        ASSERT_EQ(console.text, std::string(6, '\n'));
    }

    int tried = 0;
    for (std::size_t index = 0; index < startUp.size(); ++index) {
        const std::string function = startUp[index].substr(0, startUp[index].find('('));
        if (!RecordingGl::CanFail(function)) {
            continue;
        }
        SCOPED_TRACE(std::to_string(index) + ": " + startUp[index]);
        ++tried;
        RecordedProgram program(content.root);
        program.gl.FailCall(index);
        RecordedConsole console;
        ASSERT_TRUE(program.Start());

        // What it lost, said: a line of its own, or, for what the compiler or linker refused, the
        // driver's words in the logs that are always printed.
        std::vector<PrintedLine> told;
        for (const PrintedLine& printed : console.printed) {
            const bool log = printed.line == ConsoleLine::VertexShaderLog ||
                             printed.line == ConsoleLine::FragmentShaderLog ||
                             printed.line == ConsoleLine::ProgramLog;
            if (!log || printed.arguments.at(0).find("error") != std::string::npos) {
                told.push_back(printed);
            }
        }
        ASSERT_FALSE(told.empty()) << "nothing was said";
        if (function == "glCompileShader" || function == "glLinkProgram") {
            for (const PrintedLine& printed : told) {
                EXPECT_NE(printed.line, ConsoleLine::ShaderNotCreated);
            }
        } else {
            EXPECT_EQ(told.size(), 1u) << testing::PrintToString(told);
            EXPECT_EQ(LinesFor.at(function).count(told.front().line), 1u)
                << testing::PrintToString(told.front());
        }

        // A model GL did not take has no frames and is skipped; every other one still draws.
        const std::size_t modelsLost = std::count_if(
            program.engine->modelCache.models.begin(), program.engine->modelCache.models.end(),
            [](const Model* model) { return model->animations.empty(); });
        EXPECT_EQ(modelsLost, told.front().line == ConsoleLine::ModelNotUploaded ? 1u : 0u);

        console.Clear();
        program.gl.Clear();
        program.Frames(3, 0.05f);
        EXPECT_TRUE(console.printed.empty()) << "frames print nothing";
        const std::vector<std::string> names = program.gl.Names();
        const auto draws = std::count(names.begin(), names.end(), "glDrawArrays");
        EXPECT_EQ(draws, static_cast<long>(3 * (4 - modelsLost + 1))) << "three frames' draws";
    }
    // Every name, every store, every compile, link and check of start-up.
    EXPECT_GE(tried, 40);
}

TEST_F(GlFailure, NoGlAtAllEndsStartUpWithItsLine) {
    RecordedProgram program(content.root);
    program.gl.noContext = true;
    const RecordedConsole console;
    EXPECT_FALSE(program.Start());
    EXPECT_EQ(console.Lines(), std::vector<ConsoleLine>{ConsoleLine::GlEntryPointsNotLoaded});
    EXPECT_TRUE(program.gl.calls.empty());
}

} // namespace
