#pragma once
// A ZSoft PCX file (run-length-encoded 8-bit colour indices, 256-colour palette at the end)
// decoded in memory into RGB bytes, top row first. Pure: bytes in, pixels or a named error out;
// no GL and no Engine. Texture::LoadPCX reads the file, calls Decode and prints the messages. The
// layout itself is PcxFormat's.
//
// Every file is decoded as one plane of 8-bit indices, BytesPerLine encoded bytes per scan line,
// whatever BitsPerPixel and NPlanes say: a 4-plane file gives the same 3 bytes per pixel as any
// other, so the bytes always agree with GL_RGB.

#include "core/BulkMemory.h"
#include "core/Console.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    /* BytesPerLine is 0 or below the width: rows would be left unwritten */                       \
    X(BytesPerLineTooSmall, PcxBytesPerLineTooSmall)                                               \
    /* even at the best run-length ratio the data cannot hold the image */                         \
    X(DataTooShort, PcxDataTooShort)                                                               \
    /* the pixel buffer could not be had */                                                        \
    X(OutOfMemory, PcxOutOfMemory)                                                                 \
    /* the data ends inside the scan lines */                                                      \
    X(ScanLinesTruncated, PcxScanLinesTruncated)                                                   \
    /* the data ends inside the palette: the image is kept, grey */                                \
    X(PaletteTruncated, PcxPaletteTruncated)

enum class PcxError : std::uint8_t {
    None,
#define DONT_CRASH_PCX_ERROR_NAME(name, line) name,
    DONT_CRASH_PCX_ERRORS(DONT_CRASH_PCX_ERROR_NAME)
#undef DONT_CRASH_PCX_ERROR_NAME
};

class PcxImage {
public:
    static constexpr std::uint32_t DefaultMaxSide = 16384;

    // Decodes a whole PCX file held in `bytes`. Never reads outside `bytes`, and allocates only
    // after the header's sizes have been checked against `maxSide` and against what the data
    // could possibly hold.
    static PcxImage Decode(const std::uint8_t* bytes, std::size_t size,
                           std::uint32_t maxSide = DefaultMaxSide);

    // The line the loader prints for an error; its argument is the file's path.
    static ConsoleLine Line(PcxError error);

    // None, or the check that fired. Every error but PaletteTruncated leaves `pixels` null.
    PcxError error = PcxError::None;
    std::uint32_t width = 0;  // Xmax - Xmin + 1, once the header passed its checks
    std::uint32_t height = 0; // Ymax - Ymin + 1, once the header passed its checks
    // width * height * 3 bytes of red, green, blue, the top row of the picture first (the buffer
    // has a few spare bytes after them, which the decoder writes over). Without a palette each
    // channel holds the colour index (a grey image).
    BulkMemory::Pointer pixels;
};
