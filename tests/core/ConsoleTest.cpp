// Every console line's exact bytes, pinned once: the rest of the tests assert which lines were
// printed, with which arguments, through a recording sink.

#include "core/Console.h"

#include "assets/ObjFile.h"
#include "core/ErrorCallback.h"
#include "support/RecordedConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Case {
    ConsoleLine line;
    std::vector<std::string> arguments;
    std::string bytes;
};

const std::string Path = "/game/Content/models/x";

const Case Cases[] = {
    {ConsoleLine::GlfwError,
     {"65543", "Requested OpenGL version 3.3, got 2.1"},
     "Something happened in GLFW: 65543\nRequested OpenGL version 3.3, got 2.1\n"},
    {ConsoleLine::GlfwInitFailed, {}, "Could not initialise GLFW; is there a display?\n"},
    {ConsoleLine::WindowNotCreated,
     {},
     "Could not create the 800x600 window with an OpenGL 3.3 core context.\n"},
    {ConsoleLine::GlEntryPointsNotLoaded, {}, "Could not load the OpenGL 3.3 core entry points.\n"},
    {ConsoleLine::OffscreenTargetIncomplete,
     {},
     "The offscreen framebuffer is incomplete; the scene will not show.\n"},
    // An empty log is an empty line.
    {ConsoleLine::VertexShaderLog, {""}, "\n"},
    {ConsoleLine::FragmentShaderLog, {"0:1(1): error: {}"}, "0:1(1): error: {}\n"},
    {ConsoleLine::ProgramLog, {"link failed"}, "link failed\n"},
    {ConsoleLine::ShaderSourceUnreadable,
     {"/game/Content/shaders/flat.fs", "flat"},
     "Shader source /game/Content/shaders/flat.fs could not be read; the program \"flat\" is left "
     "empty.\n"},
    {ConsoleLine::FileTooLarge,
     {Path + ".obj", "32212254720", "1073741824"},
     "File " + Path +
         ".obj rejected: it is 32212254720 bytes long, more than the 1073741824 bytes a content "
         "file may be\n"},
    {ConsoleLine::FileOutOfMemory,
     {Path + ".obj"},
     "File " + Path + ".obj rejected: there is not enough memory to read it\n"},
    // Two dots: the line's own and the extension's.
    {ConsoleLine::ModelTypeUnsupported, {".fbx"}, "Unsupported MODEL Type: ..fbx\n"},
    {ConsoleLine::ModelFileNotFound, {Path + ".md2"}, "file " + Path + ".md2 not found?"},
    {ConsoleLine::ObjLineSkipped,
     {Path + ".obj", "7", "a face has fewer than three corners"},
     "OBJ file " + Path + ".obj: 1 line skipped, at line 7: a face has fewer than three corners\n"},
    {ConsoleLine::ObjLinesSkipped,
     {Path + ".obj", "12", "40", "a face corner names index 0; indices count from 1"},
     "OBJ file " + Path +
         ".obj: 12 lines skipped, the first at line 40: a face corner names index 0; indices count "
         "from 1\n"},
    {ConsoleLine::Md2NotValid, {Path}, "MD2 File is not valid\n"},
    {ConsoleLine::Md2VersionNotSupported, {Path}, "MD2 version not supported\n"},
    {ConsoleLine::Md2HeaderCutShort,
     {Path},
     "MD2 file " + Path + " rejected: the file ends inside the 68-byte header\n"},
    {ConsoleLine::Md2NegativeCount,
     {Path},
     "MD2 file " + Path + " rejected: a count in the header is negative\n"},
    {ConsoleLine::Md2SkinSizeNotPositive,
     {Path},
     "MD2 file " + Path + " rejected: the skin width or height is not positive\n"},
    {ConsoleLine::Md2SkinBlockOutsideFile,
     {Path},
     "MD2 file " + Path + " rejected: the skin block reaches outside the file\n"},
    {ConsoleLine::Md2TexCoordBlockOutsideFile,
     {Path},
     "MD2 file " + Path + " rejected: the texture-coordinate block reaches outside the file\n"},
    {ConsoleLine::Md2TriangleBlockOutsideFile,
     {Path},
     "MD2 file " + Path + " rejected: the triangle block reaches outside the file\n"},
    {ConsoleLine::Md2FrameBlockOutsideFile,
     {Path},
     "MD2 file " + Path + " rejected: the frame block reaches outside the file\n"},
    {ConsoleLine::Md2VertexIndexOutOfRange,
     {Path},
     "MD2 file " + Path + " rejected: a triangle names a vertex past the vertex count\n"},
    {ConsoleLine::Md2TexCoordIndexOutOfRange,
     {Path},
     "MD2 file " + Path +
         " rejected: a triangle names a texture coordinate past the texture-coordinate count\n"},
    {ConsoleLine::ObjOutOfMemory,
     {Path + ".obj"},
     "OBJ file " + Path + ".obj rejected: there is not enough memory for its mesh\n"},
    {ConsoleLine::Md2OutOfMemory,
     {Path + ".md2"},
     "MD2 file " + Path + ".md2 rejected: there is not enough memory for its frames\n"},
    {ConsoleLine::Md2SkinOutsideContent,
     {Path + ".md2", "../../skin.pcx"},
     "MD2 file " + Path + ".md2 skin \"../../skin.pcx\" ignored: the path leads outside Content\n"},
    {ConsoleLine::Md2TooLarge,
     {Path},
     "MD2 file " + Path + " rejected: the decoded frames would take more than 256 MiB\n"},
    {ConsoleLine::TextureTypeUnsupported, {".bmp"}, "Unsupported TEXTURE Type: ..bmp\n"},
    {ConsoleLine::PngFileUnreadable,
     {Path + ".png"},
     "Requested PNG file either does not exist or is not accessible.\n" + Path + ".png\n"},
    {ConsoleLine::PngUnknownFormat, {}, "png image was an unknown format\n"},
    {ConsoleLine::PngNotValid,
     {Path + ".png"},
     "Requested texture at " + Path + ".png is not a valid PNG file.\n"},
    {ConsoleLine::PngReadStructFailed,
     {Path},
     "weird error: png_create_read_struct returned null\n"},
    {ConsoleLine::PngInfoStructFailed,
     {Path},
     "weird error: png_create_info_struct returned null\n"},
    {ConsoleLine::PngLibPngFailed, {Path}, "weird error of some kind in LibPNG.\n"},
    {ConsoleLine::PcxFileUnreadable,
     {Path + ".pcx"},
     "Requested PCX file either does not exist or is not accessible.\n" + Path + ".pcx\n"},
    {ConsoleLine::PcxHeaderTruncated,
     {Path},
     "PCX file " + Path + " rejected: the file is shorter than its 128-byte header\n"},
    {ConsoleLine::PcxXmaxBelowXmin,
     {Path},
     "PCX file " + Path + " rejected: Xmax is below Xmin in the header\n"},
    {ConsoleLine::PcxYmaxBelowYmin,
     {Path},
     "PCX file " + Path + " rejected: Ymax is below Ymin in the header\n"},
    {ConsoleLine::PcxTooLarge,
     {Path},
     "PCX file " + Path +
         " rejected: the image is wider or taller than the largest texture allowed\n"},
    {ConsoleLine::PcxKindUnsupported,
     {Path, "1", "2"},
     "PCX file " + Path +
         " rejected: BitsPerPixel 1 with NPlanes 2 is not a kind this engine reads\n"},
    {ConsoleLine::PcxBytesPerLineTooSmall,
     {Path},
     "PCX file " + Path + " rejected: BytesPerLine is too small to hold a row of the image\n"},
    {ConsoleLine::PcxDataTooShort,
     {Path},
     "PCX file " + Path +
         " rejected: the file is too short to hold the image its header "
         "describes\n"},
    {ConsoleLine::PcxOutOfMemory,
     {Path},
     "PCX file " + Path + " rejected: there is not enough memory for the image\n"},
    {ConsoleLine::PcxScanLinesTruncated,
     {Path},
     "PCX file " + Path + " rejected: the file ends inside the scan lines\n"},
    {ConsoleLine::PcxPaletteTruncated,
     {Path},
     "PCX file " + Path +
         " palette ignored: the file ends inside its 768 bytes, so the image stays grey\n"},
    {ConsoleLine::InvariantBroken,
     {"!(con == parent && con->parent == this)", "PathfindingNode.cpp", "81"},
     "Assertion failed: !(con == parent && con->parent == this), file PathfindingNode.cpp, line "
     "81\n"},
};

TEST(Console, EveryLinePrintsExactlyItsBytes) {
    std::set<ConsoleLine> covered;
    for (const Case& c : Cases) {
        SCOPED_TRACE(ConsoleName(c.line));
        const std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(FormatLine(c.line, arguments), c.bytes);
        covered.insert(c.line);
    }
    EXPECT_EQ(covered.size(), ConsoleLineCount) << "a declared line has no case above";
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
    const std::string normalised = std::regex_replace(written, std::regex("<[^<>]*>"), "{}");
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
    for (auto reason = static_cast<int>(ObjSkip::PositionNumbers);
         reason <= static_cast<int>(ObjSkip::IndexUnreadable); ++reason) {
        const std::string text = ObjFile::Describe(static_cast<ObjSkip>(reason));
        EXPECT_NE(written.find("`" + text + "`"), std::string::npos) << text;
    }
}

} // namespace
