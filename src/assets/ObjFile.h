#pragma once
// Decoder for the Wavefront OBJ subset the level mesh uses: "v" positions, "vt" texture
// coordinates and "f" faces whose corners are a/b/c. Bytes in, one non-indexed triangle list out
// (x y z u v per corner); no GL, no files, no Engine. Model::LoadOBJ reads the file, calls Decode
// and hands the frame to the upload.

#include "assets/DecodeError.h"
#include "assets/DecodeLimits.h"
#include "assets/VertexFrame.h"
#include "core/NamedEnum.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Why a line contributed nothing. Declared once with its text so that tests assert which check
// fired; Model::LoadOBJ reports the count and the first of them.
#define DONT_CRASH_OBJ_SKIPS(X)                                                                    \
    X(PositionNumbers, "a position line does not start with three readable numbers")               \
    X(TexCoordNumbers, "a texture-coordinate line does not start with two readable numbers")       \
    X(CornerForm, "a face corner is not of the form a/b/c with unsigned decimal numbers")          \
    X(TooFewCorners, "a face has fewer than three corners")                                        \
    X(IndexZero, "a face corner names index 0; indices count from 1")                              \
    X(IndexPastEnd, "a face corner names a position or texture coordinate the file does not hold") \
    X(IndexUnreadable,                                                                             \
      "a face corner names a position or texture coordinate whose line could not be read")

DONT_CRASH_NAMED_ENUM(ObjSkip, DONT_CRASH_OBJ_SKIPS) // ObjSkip, EveryObjSkip, NameOf

// Why Decode gave no mesh at all, each with the console line the loader prints for it. Lines it
// cannot use are not errors: they are skipped and listed.
#define DONT_CRASH_OBJ_ERRORS(X)                                                                   \
    X(OutOfMemory, ObjOutOfMemory) /* the mesh's lists could not be had */

DONT_CRASH_DECODE_ERRORS(ObjError, DONT_CRASH_OBJ_ERRORS)

struct ObjFile {
    struct SkippedLine {
        std::size_t line; // 1-based
        ObjSkip reason;
    };

    // Decodes a whole file. A line ends at LF; a CR right before the LF is not part of it; a last
    // line without LF is read. Faces may name positions and texture coordinates defined later in
    // the file: indices are resolved after the last line. A "v" or "vt" line whose numbers cannot
    // be read still takes its number, so the lines after it keep theirs; a face that names it is
    // skipped (IndexUnreadable). Numbers are read by ObjFloat, as stream extraction reads them.
    // Never throws: memory that cannot be had is OutOfMemory. A mesh's size is bounded by its
    // file's alone: no limit applies.
    static ObjFile Decode(std::string_view bytes, const DecodeLimits& limits = {});

    static const char* Describe(ObjSkip reason);

    ObjError error = ObjError::None;
    // x y z u v per corner, three corners per triangle, in file order. Empty on an error.
    VertexFrame vertices;
    // Lines that were not used, in file order. Empty for a file inside the subset, and on an error.
    std::vector<SkippedLine> skipped;
};
