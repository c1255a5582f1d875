#pragma once
// A ZSoft PCX file decoded in memory into 8-bit RGB or RGBA, top row first. Pure: bytes in,
// pixels or a named error out; no GL and no Engine. Texture::LoadPCX reads the file, calls Decode,
// prints the messages and uploads in the format `channels` gives. The layout itself is PcxFormat's.
//
// The kinds read, as BitsPerPixel x NPlanes (a decoded scan line is NPlanes planes of
// BytesPerLine bytes each, one after the other):
//   8 x 1  256 colours: indices through the palette after the scan lines (grey without it), RGB
//   8 x 3  truecolour: the red, then the green, then the blue plane of each line, RGB
//   8 x 4  the same and an alpha plane, RGBA
//   1 x 1  2 colours, 2 x 1  4 colours, 4 x 1  16 colours: indices packed from the high bit down
//   1 x 4  16 colours: one bit of the index per plane, plane 0 the lowest
// The 2-, 4- and 16-colour kinds take their colours from the 16-colour palette in the header; see
// Decode for the one exception. Every other kind is refused before anything is allocated.

#include "assets/DecodeError.h"
#include "assets/DecodeLimits.h"
#include "core/BulkMemory.h"

#include <cstdint>
#include <string_view>

// Why Decode gave no image (or, for the palette, no colours), each with the console line the
// loader prints for it.
#define DONT_CRASH_PCX_ERRORS(X)                                                                   \
    /* shorter than the 128-byte header */                                                         \
    X(HeaderTruncated, PcxHeaderTruncated)                                                         \
    /* the header gives a negative width, or a negative height */                                  \
    X(XmaxBelowXmin, PcxXmaxBelowXmin)                                                             \
    X(YmaxBelowYmin, PcxYmaxBelowYmin)                                                             \
    /* width or height beyond the caller's limit */                                                \
    X(TooLarge, PcxTooLarge)                                                                       \
    /* BitsPerPixel and NPlanes name none of the kinds listed at the top of this file */           \
    X(KindUnsupported, PcxKindUnsupported)                                                         \
    /* BytesPerLine cannot hold a row of the width: rows would be left unwritten */                \
    X(BytesPerLineTooSmall, PcxBytesPerLineTooSmall)                                               \
    /* even at the best run-length ratio the data cannot hold the image */                         \
    X(DataTooShort, PcxDataTooShort)                                                               \
    /* the pixel buffer, or the buffer for one scan line, could not be had */                      \
    X(OutOfMemory, PcxOutOfMemory)                                                                 \
    /* the data ends inside the scan lines */                                                      \
    X(ScanLinesTruncated, PcxScanLinesTruncated)                                                   \
    /* 8 x 1 only: the data ends inside the palette; the image is kept, grey */                    \
    X(PaletteTruncated, PcxPaletteTruncated)

DONT_CRASH_DECODE_ERRORS(PcxError, DONT_CRASH_PCX_ERRORS)

class PcxImage {
public:
    // Decodes a whole PCX file held in `bytes`. Never reads outside `bytes`, and allocates only
    // after the header's kind and sizes have been checked, against `limits.maxSide` and against
    // what the data could possibly hold. The line of an error takes the file's path, then (for
    // KindUnsupported) `bitsPerPixel` and `planes`.
    //
    // A 2-colour file whose first two header colours are the same (a header palette left unset,
    // as many monochrome writers leave it) is read as black for 0 and white for 1.
    static PcxImage Decode(std::string_view bytes, const DecodeLimits& limits = {});

    // None, or the check that fired. Every error but PaletteTruncated leaves `pixels` null.
    PcxError error = PcxError::None;
    std::uint8_t bitsPerPixel = 0; // as the header says, once it was read
    std::uint8_t planes = 0;       // NPlanes, as the header says, once it was read
    std::uint8_t channels = 0;     // 3 (RGB) or 4 (RGBA, for 8 x 4), once the kind was accepted
    std::uint32_t width = 0;       // Xmax - Xmin + 1, once the header passed its checks
    std::uint32_t height = 0;      // Ymax - Ymin + 1, once the header passed its checks
    // width * height * channels bytes, the top row of the picture first (the buffer has a few
    // spare bytes after them, which the decoder writes over). An 8 x 1 file without its palette
    // has each channel equal to the colour index (a grey image).
    BulkMemory::Pointer pixels;
};
