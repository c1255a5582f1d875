#pragma once
// Pictures as the generator paints them, and their encodings: 8-bit RGB or RGBA for PNG, 8-bit
// palette indices for PCX, RGBA for the Windows icon file. Rows are stored top row first in every
// picture, as PNG and PCX store them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace contentgen {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// Straight (not premultiplied) alpha; a pixel with alpha 0 is all zero.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

template <typename Pixel> struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels; // width * height, top row first

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Pixel& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Pixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
using RgbImage = Picture<Rgb>;
using RgbaImage = Picture<Rgba>;

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices; // width * height, top row first
    std::array<Rgb, 256> palette{};

    IndexedImage(int w, int h) : width(w), height(h), indices(static_cast<std::size_t>(w) * h) {}
    std::uint8_t& At(int x, int y) { return indices[static_cast<std::size_t>(y) * width + x]; }
};

// PNG, colour type 2 (RGB), 8 bits per sample, not interlaced, no time or text chunks, so equal
// pictures give equal bytes. Returns an empty vector if libpng reports an error.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);
// The same with colour type 6 (RGB with alpha).
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

// PCX version 5: one plane of 8-bit indices, each scan line run-length encoded on its own
// (PcxFormat::EncodeLine), BytesPerLine rounded up to even, then the 0x0C marker and the 768-byte
// palette.
std::vector<std::uint8_t> EncodePcx(const IndexedImage& image);

// The Windows icon file: a header, one directory entry per picture, then the pictures in the
// entries' order. Pictures up to 255 pixels wide are device-independent bitmaps, which every
// Windows reads: a BITMAPINFOHEADER that gives twice the height (colour and mask together), 32-bit
// BGRA rows bottom row first, then the 1-bit mask, set where the picture is transparent, each row
// padded to 4 bytes. A 256-pixel picture is a PNG, which is how Windows expects that size.
namespace IcoFormat {
constexpr std::size_t HeaderSize = 6;        // reserved 0, type 1 (icon), picture count: u16 each
constexpr std::size_t EntrySize = 16;        // width, height (0 for 256), colours, reserved: u8;
                                             // planes, bits per pixel: u16; size, offset: u32
constexpr std::size_t BitmapHeaderSize = 40; // BITMAPINFOHEADER
constexpr int LargestBitmap = 255;
} // namespace IcoFormat

// Square pictures of 1 to 256 pixels; returns an empty vector for any other, or if a PNG cannot be
// encoded.
std::vector<std::uint8_t> EncodeIco(const std::vector<RgbaImage>& pictures);

} // namespace contentgen
