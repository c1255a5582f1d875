#pragma once
// Small image files built in the tests themselves: PNGs written with libpng's write API, PCX files
// assembled byte by byte. Shared by the decoder tests and the texture GL tests.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

// What to write: `samples` holds width * height * ChannelsOf(colourType) values, top row first,
// each at most (1 << bitDepth) - 1 (palette indices for colour type 3).
struct PngFixture {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    std::vector<png_color> palette;         // colour type 3
    std::vector<std::uint8_t> paletteAlpha; // tRNS for colour type 3
    std::vector<std::uint16_t> transparent; // tRNS for types 0 (one value) and 2 (three values)
};

inline int ChannelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

namespace image_fixtures_detail {

inline void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

inline void Flush(png_structp) {}

// Packs one row of samples at the fixture's bit depth, big-endian, most significant bits first.
inline std::vector<png_byte> PackRow(const PngFixture& fixture, std::uint32_t y) {
    const std::size_t perRow = std::size_t{fixture.width} * ChannelsOf(fixture.colourType);
    std::vector<png_byte> row((perRow * fixture.bitDepth + 7) / 8, 0);
    for (std::size_t i = 0; i < perRow; ++i) {
        const std::uint16_t sample = fixture.samples.at(y * perRow + i);
        if (fixture.bitDepth == 16) {
            row[2 * i] = static_cast<png_byte>(sample >> 8);
            row[2 * i + 1] = static_cast<png_byte>(sample & 0xFF);
        } else {
            const std::size_t bit = i * fixture.bitDepth;
            const int shift = 8 - fixture.bitDepth - static_cast<int>(bit % 8);
            row[bit / 8] |= static_cast<png_byte>(sample << shift);
        }
    }
    return row;
}

// Everything with a destructor is made before setjmp, so libpng's error jump skips none.
inline bool Write(const PngFixture& fixture, std::vector<png_bytep>& rowPointers,
                  std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToString, Flush);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) {
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    }
    if (!fixture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, fixture.paletteAlpha.data(),
                     static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    }
    if (!fixture.transparent.empty()) {
        png_color_16 colour{};
        colour.gray = fixture.transparent[0];
        if (fixture.transparent.size() == 3) {
            colour.red = fixture.transparent[0];
            colour.green = fixture.transparent[1];
            colour.blue = fixture.transparent[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace image_fixtures_detail

// The PNG file for a fixture; empty if libpng refused it.
inline std::string EncodePng(const PngFixture& fixture) {
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> rowPointers;
    for (std::uint32_t y = 0; y < fixture.height; ++y) {
        rows.push_back(image_fixtures_detail::PackRow(fixture, y));
    }
    for (auto& row : rows) {
        rowPointers.push_back(row.data());
    }
    std::string out;
    if (!image_fixtures_detail::Write(fixture, rowPointers, out)) {
        return {};
    }
    return out;
}

// A 128-byte PCX header with the fields the decoder reads; everything else as a paint program
// writes it (manufacturer 10, version 5, run-length encoding, 8 bits, one plane).
inline std::string PcxHeader(std::uint16_t xmin, std::uint16_t ymin, std::uint16_t xmax,
                             std::uint16_t ymax, std::uint16_t bytesPerLine,
                             std::uint8_t planes = 1) {
    std::string header(128, '\0');
    auto put16 = [&header](std::size_t at, std::uint16_t value) {
        header[at] = static_cast<char>(value & 0xFF);
        header[at + 1] = static_cast<char>(value >> 8);
    };
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    put16(4, xmin);
    put16(6, ymin);
    put16(8, xmax);
    put16(10, ymax);
    header[65] = static_cast<char>(planes);
    put16(66, bytesPerLine);
    put16(68, 1);
    return header;
}

// The 0x0C marker and a 768-byte palette in which index i is (i, 255 - i, i / 2).
inline std::string PcxPalette() {
    std::string palette(1, '\x0C');
    for (int i = 0; i < 256; ++i) {
        palette += static_cast<char>(i);
        palette += static_cast<char>(255 - i);
        palette += static_cast<char>(i / 2);
    }
    return palette;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}
