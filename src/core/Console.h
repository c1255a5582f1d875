#pragma once
// Every line the program can print, declared once with its exact text, and the one function that
// prints them. The lines go to standard output; a test installs a recording sink instead and
// asserts which lines were printed, in order, and with what.
//
// In a text, each "{}" is where the next argument goes. A line may show fewer arguments than it is
// given: the loaders hand every decoder line the file's path, and a few of those lines do not show
// it. Arguments are inserted as they are; nothing in them is read as a "{}".

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Start-up and the window library.
#define DONT_CRASH_CORE_LINES(X)                                                                   \
    X(GlfwError, "Something happened in GLFW: {}\n{}\n")                                           \
    X(GlfwInitFailed, "Could not initialise GLFW; is there a display?\n")                          \
    X(WindowNotCreated, "Could not create the 800x600 window with an OpenGL 3.3 core context.\n")

// What the graphics driver refused: no entry points at all, or an object it gave no name for or
// raised an error making (GL_OUT_OF_MEMORY, say). Each is told once, and the program goes on
// without the object.
#define DONT_CRASH_GPU_LINES(X)                                                                    \
    X(GlEntryPointsNotLoaded, "Could not load the OpenGL 3.3 core entry points.\n")                \
    X(OffscreenTargetIncomplete,                                                                   \
      "The offscreen framebuffer is incomplete; the scene will not show.\n")                       \
    X(ScreenQuadNotCreated, "The screen quad could not be created; the scene will not show.\n")    \
    X(ShaderNotCreated, "OpenGL could not create the program \"{}\"; it is left empty.\n")         \
    X(ModelNotUploaded, "Model {} not uploaded: OpenGL {}; it is not drawn\n")                     \
    X(TextureNotUploaded, "Texture {} not uploaded: OpenGL {}; models wearing it draw black\n")

// The shader programs. A shader load prints its three logs, each followed by a line break,
// whether or not anything failed; a log is empty on a good driver.
#define DONT_CRASH_RENDER_LINES(X)                                                                 \
    X(VertexShaderLog, "{}\n")                                                                     \
    X(FragmentShaderLog, "{}\n")                                                                   \
    X(ProgramLog, "{}\n")                                                                          \
    X(ShaderSourceUnreadable,                                                                      \
      "Shader source {} could not be read; the program \"{}\" is left empty.\n")

// Content files the reader refuses before reading them: larger than any content file may be, or
// too large for the memory there is. A file that cannot be opened, is not a regular file or fails
// to read prints its loader's own line instead.
#define DONT_CRASH_FILE_LINES(X)                                                                   \
    X(FileTooLarge,                                                                                \
      "File {} rejected: it is {} bytes long, more than the {} bytes a content file may be\n")     \
    X(FileOutOfMemory, "File {} rejected: there is not enough memory to read it\n")

// Models and their loaders. A model file that cannot be read prints no line break: whatever is
// printed next continues the line. An OBJ file with skipped lines prints one line once it is read:
// how many, and the first with its line number and reason (the singular form when there is one);
// the rest of the mesh is still drawn.
#define DONT_CRASH_MODEL_LINES(X)                                                                  \
    X(ModelTypeUnsupported, "Unsupported MODEL Type: .{}\n")                                       \
    X(ModelFileNotFound, "file {} not found?")                                                     \
    X(ObjLineSkipped, "OBJ file {}: 1 line skipped, at line {}: {}\n")                             \
    X(ObjLinesSkipped, "OBJ file {}: {} lines skipped, the first at line {}: {}\n")                \
    X(ObjOutOfMemory, "OBJ file {} rejected: there is not enough memory for its mesh\n")           \
    X(Md2NotValid, "MD2 File is not valid\n")                                                      \
    X(Md2VersionNotSupported, "MD2 version not supported\n")                                       \
    X(Md2HeaderCutShort, "MD2 file {} rejected: the file ends inside the 68-byte header\n")        \
    X(Md2NegativeCount, "MD2 file {} rejected: a count in the header is negative\n")               \
    X(Md2SkinSizeNotPositive, "MD2 file {} rejected: the skin width or height is not positive\n")  \
    X(Md2SkinBlockOutsideFile, "MD2 file {} rejected: the skin block reaches outside the file\n")  \
    X(Md2TexCoordBlockOutsideFile,                                                                 \
      "MD2 file {} rejected: the texture-coordinate block reaches outside the file\n")             \
    X(Md2TriangleBlockOutsideFile,                                                                 \
      "MD2 file {} rejected: the triangle block reaches outside the file\n")                       \
    X(Md2FrameBlockOutsideFile,                                                                    \
      "MD2 file {} rejected: the frame block reaches outside the file\n")                          \
    X(Md2VertexIndexOutOfRange,                                                                    \
      "MD2 file {} rejected: a triangle names a vertex past the vertex count\n")                   \
    X(Md2TexCoordIndexOutOfRange, "MD2 file {} rejected: a triangle names a texture coordinate "   \
                                  "past the texture-coordinate count\n")                           \
    X(Md2TooLarge, "MD2 file {} rejected: the decoded frames would take more than 256 MiB\n")      \
    X(Md2OutOfMemory, "MD2 file {} rejected: there is not enough memory for its frames\n")         \
    X(Md2SkinOutsideContent, "MD2 file {} skin \"{}\" ignored: the path leads outside Content\n")

// Textures and their decoders.
#define DONT_CRASH_TEXTURE_LINES(X)                                                                \
    X(TextureTypeUnsupported, "Unsupported TEXTURE Type: .{}\n")                                   \
    X(PngFileUnreadable, "Requested PNG file either does not exist or is not accessible.\n{}\n")   \
    X(PngUnknownFormat, "png image was an unknown format\n")                                       \
    X(PngNotValid, "Requested texture at {} is not a valid PNG file.\n")                           \
    X(PngReadStructFailed, "weird error: png_create_read_struct returned null\n")                  \
    X(PngInfoStructFailed, "weird error: png_create_info_struct returned null\n")                  \
    X(PngLibPngFailed, "weird error of some kind in LibPNG.\n")                                    \
    X(PcxFileUnreadable, "Requested PCX file either does not exist or is not accessible.\n{}\n")   \
    X(PcxHeaderTruncated, "PCX file {} rejected: the file is shorter than its 128-byte header\n")  \
    X(PcxXmaxBelowXmin, "PCX file {} rejected: Xmax is below Xmin in the header\n")                \
    X(PcxYmaxBelowYmin, "PCX file {} rejected: Ymax is below Ymin in the header\n")                \
    X(PcxTooLarge,                                                                                 \
      "PCX file {} rejected: the image is wider or taller than the largest texture allowed\n")     \
    X(PcxKindUnsupported,                                                                          \
      "PCX file {} rejected: BitsPerPixel {} with NPlanes {} is not a kind this engine reads\n")   \
    X(PcxBytesPerLineTooSmall,                                                                     \
      "PCX file {} rejected: BytesPerLine is too small to hold a row of the image\n")              \
    X(PcxDataTooShort,                                                                             \
      "PCX file {} rejected: the file is too short to hold the image its header describes\n")      \
    X(PcxOutOfMemory, "PCX file {} rejected: there is not enough memory for the image\n")          \
    X(PcxScanLinesTruncated, "PCX file {} rejected: the file ends inside the scan lines\n")        \
    X(PcxPaletteTruncated, "PCX file {} palette ignored: the file ends inside its 768 bytes, so "  \
                           "the image stays grey\n")

// The world. The path search's invariant check prints this just before it aborts the program.
#define DONT_CRASH_WORLD_LINES(X) X(InvariantBroken, "Assertion failed: {}, file {}, line {}\n")

#define DONT_CRASH_CONSOLE_LINES(X)                                                                \
    DONT_CRASH_CORE_LINES(X)                                                                       \
    DONT_CRASH_GPU_LINES(X)                                                                        \
    DONT_CRASH_RENDER_LINES(X)                                                                     \
    DONT_CRASH_FILE_LINES(X)                                                                       \
    DONT_CRASH_MODEL_LINES(X)                                                                      \
    DONT_CRASH_TEXTURE_LINES(X)                                                                    \
    DONT_CRASH_WORLD_LINES(X)

enum class ConsoleLine : std::uint8_t {
#define DONT_CRASH_CONSOLE_LINE_NAME(name, text) name,
    DONT_CRASH_CONSOLE_LINES(DONT_CRASH_CONSOLE_LINE_NAME)
#undef DONT_CRASH_CONSOLE_LINE_NAME
};

// Whether a line tells what the graphics driver refused (DONT_CRASH_GPU_LINES), rather than what
// a file held or the window library said.
constexpr bool FromTheDriver(ConsoleLine line) {
    switch (line) {
#define DONT_CRASH_CONSOLE_GPU_CASE(name, text) case ConsoleLine::name:
        DONT_CRASH_GPU_LINES(DONT_CRASH_CONSOLE_GPU_CASE)
#undef DONT_CRASH_CONSOLE_GPU_CASE
        return true;
    default:
        return false;
    }
}

inline constexpr std::size_t ConsoleLineCount = 0
#define DONT_CRASH_CONSOLE_LINE_COUNT(name, text) +1
    DONT_CRASH_CONSOLE_LINES(DONT_CRASH_CONSOLE_LINE_COUNT)
#undef DONT_CRASH_CONSOLE_LINE_COUNT
    ;

// Where printed lines go. A sink receives each line once, as the arguments it was given and the
// exact bytes it stands for.
class ConsoleSink {
public:
    virtual void Write(ConsoleLine line, std::span<const std::string_view> arguments,
                       std::string_view text) = 0;

protected:
    ~ConsoleSink() = default;
};

// The line's declared text, with its "{}" marks.
std::string_view ConsoleText(ConsoleLine line);
// The line's name as declared ("ModelFileNotFound"), for test messages.
std::string_view ConsoleName(ConsoleLine line);
// The exact bytes of a line with its arguments in place.
std::string FormatLine(ConsoleLine line, std::span<const std::string_view> arguments);

// Prints one line: to standard output, or to the installed sink.
void Print(ConsoleLine line, std::initializer_list<std::string_view> arguments = {});
void Print(ConsoleLine line, std::span<const std::string_view> arguments);

// Sends every printed line to `sink` from now on; null sends them to standard output again.
// Returns the sink that was installed before.
ConsoleSink* SetConsoleSink(ConsoleSink* sink);
