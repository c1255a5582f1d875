#pragma once
// A ZSoft PCX file (run-length-encoded 8-bit colour indices, 256-colour palette at the end)
// decoded in memory into RGB bytes, top row first. Pure: bytes in, pixels or a named error out;
// no GL and no Engine. Texture::LoadPCX reads the file, calls Decode and prints the messages.
//
// Every file is decoded as one plane of 8-bit indices, BytesPerLine encoded bytes per scan line,
// whatever BitsPerPixel and NPlanes say: a 4-plane file gives the same 3 bytes per pixel as any
// other, so the bytes always agree with GL_RGB.

#include "core/BulkMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class PcxError : std::uint8_t {
    None,
    HeaderTruncated,      // the file is shorter than the 128-byte header
    XmaxBelowXmin,        // the header gives a negative width
    YmaxBelowYmin,        // the header gives a negative height
    TooLarge,             // width or height beyond the caller's limit
    BytesPerLineTooSmall, // BytesPerLine is 0 or below the width: rows would be left unwritten
    DataTooShort,         // even at the best run-length ratio the data cannot hold the image
    OutOfMemory,          // the pixel buffer could not be allocated
    ScanLinesTruncated,   // the file ends inside the scan lines: no image
    PaletteTruncated,     // the file ends inside the palette: the image is kept, grey
};

class PcxImage {
public:
    static constexpr std::uint32_t DefaultMaxSide = 16384;
    static constexpr std::size_t HeaderBytes = 128;
    static constexpr std::uint8_t PaletteMarker = 0x0C;
    static constexpr std::size_t PaletteBytes = 768;

    // Decodes a whole PCX file held in `bytes`. Never reads outside `bytes`, and allocates only
    // after the header's sizes have been checked against `maxSide` and against what the data
    // could possibly hold.
    static PcxImage Decode(const std::uint8_t* bytes, std::size_t size,
                           std::uint32_t maxSide = DefaultMaxSide);

    // The console line for an error: what failed, the file, why; `file` is the full path.
    static std::string Message(PcxError error, const std::string& file);

    // None, or the check that fired. Every error but PaletteTruncated leaves `pixels` null.
    PcxError error = PcxError::None;
    std::uint32_t width = 0;  // Xmax - Xmin + 1, once the header passed its checks
    std::uint32_t height = 0; // Ymax - Ymin + 1, once the header passed its checks
    // width * height * 3 bytes of red, green, blue, the top row of the picture first (the buffer
    // has a few spare bytes after them, which the decoder writes over). Without a palette each
    // channel holds the colour index (a grey image).
    BulkMemory::Pointer pixels;
};
