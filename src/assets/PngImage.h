#pragma once
// A PNG file decoded in memory by libpng into 8-bit pixels, bottom row first, ready for a texture
// upload. Pure: bytes in, pixels or a named error out; no GL and no Engine. Texture::LoadPNG reads
// the file, calls Decode and prints the messages.

#include "assets/DecodeError.h"
#include "assets/DecodeLimits.h"
#include "core/BulkMemory.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Why Decode stopped, each with the console line the loader prints for it. The checks made before
// libpng reads what they guard print what libpng itself would once it read past the end.
#define DONT_CRASH_PNG_ERRORS(X)                                                                   \
    /* fewer than 8 bytes, or the 8-byte signature does not match */                               \
    X(NotAPng, PngNotValid)                                                                        \
    X(ReadStructFailed, PngReadStructFailed) /* png_create_read_struct returned null */            \
    X(InfoStructFailed, PngInfoStructFailed) /* png_create_info_struct returned null */            \
    /* libpng raised an error: corrupt data, a bad CRC, the size limit, memory */                  \
    X(LibPngFailed, PngLibPngFailed)                                                               \
    /* a chunk before the image data claims more bytes than the file holds */                      \
    X(ChunkPastEnd, PngLibPngFailed)                                                               \
    /* the header's image could not be inflated from what the file holds */                        \
    X(ImageLargerThanFile, PngLibPngFailed)

DONT_CRASH_DECODE_ERRORS(PngError, DONT_CRASH_PNG_ERRORS)

class PngImage {
public:
    // Bound on the memory libpng may take for one ancillary chunk (text, ICC profile, ...).
    static constexpr std::size_t ChunkMemoryLimit = 8u << 20;

    // Decodes a whole PNG file held in `bytes`. 16-bit samples are scaled to 8 bits, palettes
    // expanded to RGB, a transparency chunk becomes an alpha channel, grey below 8 bits is widened
    // to 8, interlaced files are de-interlaced. Never reads outside `bytes`. A width or height
    // beyond `limits.maxSide` is refused by libpng while it reads the header, before any
    // allocation sized by it.
    static PngImage Decode(std::string_view bytes, const DecodeLimits& limits = {});

    PngError error = PngError::None;
    // The header's colour type (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha);
    // -1 when decoding stopped before the header was read.
    int colourType = -1;
    // Bytes per pixel of `pixels` when the image can be uploaded as it lies: 3 for RGB without a
    // transparency chunk, 4 for RGB with one and for RGB with alpha; 0 for every other colour
    // type, whose pixels are still decoded.
    std::uint32_t channels = 0;
    std::uint32_t width = 0;  // from the header, once it was read
    std::uint32_t height = 0; // from the header, once it was read
    std::size_t rowBytes = 0; // bytes per decoded row, tightly packed
    // rowBytes * height bytes, the bottom row of the picture first; null after any error.
    BulkMemory::Pointer pixels;
};
