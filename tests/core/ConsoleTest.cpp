// The console itself: how a declared text and its arguments become the printed bytes, that every
// line reads as one line of its own, that a sink receives them, and that the users' table explains
// each of them. The texts are declared once, in core/Console.h; the tests where a line fires assert
// which line was printed and with what (through RecordedConsole), and the end-to-end scripts the
// bytes the program wrote.

#include "core/Console.h"

#include "assets/ObjFile.h"
#include "core/ErrorCallback.h"
#include "support/RecordedConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(Console, ArgumentsFillTheMarksInOrderAndAsTheyAre) {
    struct Case {
        ConsoleLine line;
        std::vector<std::string> arguments;
        std::string bytes;
    };
    const Case cases[] = {
        {ConsoleLine::GlfwInitFailed, {}, std::string(ConsoleText(ConsoleLine::GlfwInitFailed))},
        // Two marks, two lines.
        {ConsoleLine::GlfwError,
         {"65543", "Requested OpenGL version 3.3, got 2.1"},
         "Something happened in GLFW: 65543\nRequested OpenGL version 3.3, got 2.1\n"},
        // An argument is not read again: its own "{}" stays.
        {ConsoleLine::FragmentShaderLog, {"0:1(1): error: {}"}, "0:1(1): error: {}\n"},
        // An empty argument, and the extension after the line's own dot.
        {ConsoleLine::VertexShaderLog, {""}, "\n"},
        {ConsoleLine::ModelTypeUnsupported, {".fbx"}, "Unsupported MODEL Type: ..fbx\n"},
        // Arguments the text does not show are left out: the loaders hand every decoder line the
        // path.
        {ConsoleLine::Md2NotValid, {"/game/Content/x.md2"}, "MD2 File is not valid\n"},
        // No line break of its own: the next line continues it.
        {ConsoleLine::ModelFileNotFound, {"/a.obj"}, "file /a.obj not found?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ConsoleName(c.line));
        const std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(FormatLine(c.line, arguments), c.bytes);
    }
}

// A new line must read as one: it ends with its line break (but for the one that is meant to be
// continued), and every name and text is its own.
TEST(Console, EveryLineIsOneLineWithANameAndTextOfItsOwn) {
    std::set<std::string_view> names;
    std::set<std::string_view> texts;
    for (std::size_t i = 0; i < ConsoleLineCount; ++i) {
        const auto line = static_cast<ConsoleLine>(i);
        SCOPED_TRACE(ConsoleName(line));
        const std::string_view text = ConsoleText(line);
        EXPECT_TRUE(names.insert(ConsoleName(line)).second);
        EXPECT_TRUE(texts.insert(text).second || text == "{}\n") << "the same text twice";
        if (line != ConsoleLine::ModelFileNotFound) {
            EXPECT_TRUE(text.ends_with('\n'));
        }
    }
}

TEST(Console, ASinkReceivesEachLineOnceWithItsArgumentsAndBytes) {
    RecordedConsole console;
    Print(ConsoleLine::ModelFileNotFound, {"/a.obj"});
    Print(ConsoleLine::PngUnknownFormat);
    {
        // A sink installed inside another takes over, and gives back on leaving.
        RecordedConsole inner;
        Print(ConsoleLine::GlfwInitFailed);
        EXPECT_EQ(inner.Lines(), std::vector<ConsoleLine>{ConsoleLine::GlfwInitFailed});
    }
    ErrorCallback(65543, "Requested OpenGL version 3.3, got 2.1");
    const std::vector<PrintedLine> expected = {
        {ConsoleLine::ModelFileNotFound, {"/a.obj"}},
        {ConsoleLine::PngUnknownFormat, {}},
        {ConsoleLine::GlfwError, {"65543", "Requested OpenGL version 3.3, got 2.1"}},
    };
    EXPECT_EQ(console.printed, expected);
    EXPECT_EQ(console.text, "file /a.obj not found?png image was an unknown format\n"
                            "Something happened in GLFW: 65543\n"
                            "Requested OpenGL version 3.3, got 2.1\n");
}

TEST(Console, EveryLineAndEveryObjReasonIsExplainedToUsers) {
    // The users' table of lines writes each value as <name> where the text has {}.
    const std::filesystem::path table =
        std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "docs" / "CONSOLE.md";
    std::ifstream in(table);
    ASSERT_TRUE(in) << table;
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    std::string normalised;
    for (std::size_t at = 0; at < written.size();) {
        const std::size_t open = written.find('<', at);
        if (open == std::string::npos) {
            normalised.append(written, at);
            break;
        }
        const std::size_t close = written.find_first_of("<>", open + 1);
        if (close != std::string::npos && written[close] == '>') {
            normalised.append(written, at, open - at).append("{}");
            at = close + 1;
        } else {
            normalised.append(written, at, open + 1 - at);
            at = open + 1;
        }
    }
    for (std::size_t i = 0; i < ConsoleLineCount; ++i) {
        const auto line = static_cast<ConsoleLine>(i);
        const std::string_view text = ConsoleText(line);
        // A line of two lines appears as its two halves.
        for (std::size_t from = 0; from < text.size();) {
            std::size_t to = text.find('\n', from);
            to = to == std::string_view::npos ? text.size() : to;
            const std::string part(text.substr(from, to - from));
            EXPECT_NE(normalised.find("`" + part + "`"), std::string::npos)
                << ConsoleName(line) << ": `" << part << "` is not in " << table;
            from = to + 1;
        }
    }
    // Every reason as declared, so that a new one cannot be missed.
    for (const ObjSkip reason : EveryObjSkip) {
        const std::string text = ObjFile::Describe(reason);
        EXPECT_NE(written.find("`" + text + "`"), std::string::npos) << text;
    }
}

} // namespace
