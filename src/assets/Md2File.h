#pragma once
// Decoder for MD2 animated models: bytes in, every frame expanded to a non-indexed triangle list
// (x y z u v per corner) and grouped into animations by frame name; no GL, no files, no Engine.
// Model::LoadMD2 reads the file, calls Decode, prints the error if there is one, and hands the
// frames to the upload.
//
// Every count and offset of an accepted header is checked against the file before anything sized
// by it is allocated or read, so a hostile header costs no more than the file's own size. The
// layout itself is Md2Format's.

#include "assets/DecodeError.h"
#include "assets/DecodeLimits.h"
#include "assets/VertexFrame.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Why Decode rejected a file, each with the console line the loader prints for it.
#define DONT_CRASH_MD2_ERRORS(X)                                                                   \
    X(NotValid, Md2NotValid)                                                                       \
    X(VersionNotSupported, Md2VersionNotSupported)                                                 \
    X(HeaderCutShort, Md2HeaderCutShort)                                                           \
    X(NegativeCount, Md2NegativeCount)                                                             \
    X(SkinSizeNotPositive, Md2SkinSizeNotPositive)                                                 \
    X(SkinBlockOutsideFile, Md2SkinBlockOutsideFile)                                               \
    X(TexCoordBlockOutsideFile, Md2TexCoordBlockOutsideFile)                                       \
    X(TriangleBlockOutsideFile, Md2TriangleBlockOutsideFile)                                       \
    X(FrameBlockOutsideFile, Md2FrameBlockOutsideFile)                                             \
    X(VertexIndexOutOfRange, Md2VertexIndexOutOfRange)                                             \
    X(TexCoordIndexOutOfRange, Md2TexCoordIndexOutOfRange)                                         \
    X(TooLarge, Md2TooLarge)                                                                       \
    X(OutOfMemory, Md2OutOfMemory) /* the frames passed every check, but memory ran out */

DONT_CRASH_DECODE_ERRORS(Md2Error, DONT_CRASH_MD2_ERRORS)

struct Md2File {
    using Frame = VertexFrame;

    // Frames are expanded (every corner of every triangle, every frame), so a small file can ask
    // for far more memory than it holds; beyond this the file is rejected rather than decoded.
    static constexpr std::uint64_t MaxDecodedBytes = std::uint64_t{256} << 20;

    // Never throws: memory that cannot be had is OutOfMemory, like any other rejection. No limit
    // applies to a model but MaxDecodedBytes, which its error line names.
    static Md2File Decode(std::string_view bytes, const DecodeLimits& limits = {});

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
