#pragma once
// Decoder for MD2 animated models: bytes in, every frame expanded to a non-indexed triangle list
// (x y z u v per corner) and grouped into animations by frame name; no GL, no files, no Engine.
// Model::LoadMD2 reads the file, calls Decode, prints the error if there is one, and hands the
// frames to the upload.
//
// Every count and offset of an accepted header is checked against the file before anything sized
// by it is allocated or read, so a hostile header costs no more than the file's own size.

#include "assets/VertexFrame.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The outcome of Decode, declared once with its text. The two header checks carry the exact lines
// the loader prints; every other text is the reason in "MD2 file <path> rejected: <reason>".
#define DONT_CRASH_MD2_ERRORS(X)                                                                   \
    X(None, "")                                                                                    \
    X(NotValid, "MD2 File is not valid\n")                                                         \
    X(VersionNotSupported, "MD2 version not supported\n")                                          \
    X(HeaderCutShort, "the file ends inside the 68-byte header")                                   \
    X(NegativeCount, "a count in the header is negative")                                          \
    X(SkinSizeNotPositive, "the skin width or height is not positive")                             \
    X(SkinBlockOutsideFile, "the skin block reaches outside the file")                             \
    X(TexCoordBlockOutsideFile, "the texture-coordinate block reaches outside the file")           \
    X(TriangleBlockOutsideFile, "the triangle block reaches outside the file")                     \
    X(FrameBlockOutsideFile, "the frame block reaches outside the file")                           \
    X(VertexIndexOutOfRange, "a triangle names a vertex past the vertex count")                    \
    X(TexCoordIndexOutOfRange,                                                                     \
      "a triangle names a texture coordinate past the texture-coordinate count")                   \
    X(TooLarge, "the decoded frames would take more than 256 MiB")

enum class Md2Error : std::uint8_t {
#define DONT_CRASH_MD2_ERROR_NAME(name, text) name,
    DONT_CRASH_MD2_ERRORS(DONT_CRASH_MD2_ERROR_NAME)
#undef DONT_CRASH_MD2_ERROR_NAME
};

struct Md2File {
    using Frame = VertexFrame;

    static constexpr std::size_t HeaderSize = 68;
    // Frames are expanded (every corner of every triangle, every frame), so a small file can ask
    // for far more memory than it holds; beyond this the file is rejected rather than decoded.
    static constexpr std::uint64_t MaxDecodedBytes = std::uint64_t{256} << 20;

    static Md2File Decode(std::string_view bytes);

    static const char* Describe(Md2Error error);
    // The line the loader prints for a failed decode of the file at `path`.
    static std::string Message(Md2Error error, const std::string& path);
    // A frame name with every trailing decimal digit removed: "stand01" belongs to "stand".
    static std::string_view AnimationName(std::string_view frameName);

    Md2Error error = Md2Error::None;
    // The whole header is there with the right magic and version. The loader sets the model's base
    // transform for every such file, decoded or rejected afterwards.
    bool headerAccepted = false;
    // The first skin name, read up to its NUL or its 64 bytes. Absent for a file with no skins and
    // for any file that was rejected.
    bool hasSkin = false;
    std::string firstSkin;
    // Frames per animation name, in file order; names compare byte-wise. Empty on any error.
    std::map<std::string, std::vector<Frame>> animations;
};
