#pragma once
// Pictures as the generator paints them, and their encodings: 8-bit RGB for PNG, 8-bit palette
// indices for PCX. Rows are stored top row first in both, as the files store them.

#include <array>
#include <cstdint>
#include <vector>

namespace contentgen {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // width * height, top row first

    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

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

// PCX version 5: one plane of 8-bit indices, each scan line run-length encoded on its own
// (PcxFormat::EncodeLine), BytesPerLine rounded up to even, then the 0x0C marker and the 768-byte
// palette.
std::vector<std::uint8_t> EncodePcx(const IndexedImage& image);

} // namespace contentgen
