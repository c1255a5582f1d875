#include "contentgen/Image.h"

#include "assets/PcxFormat.h"

#include <png.h>

#include <csetjmp>

namespace contentgen {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

} // namespace

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return out;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    // Rows are gathered before the jump point so that nothing owning memory is left half-built
    // when libpng long-jumps back.
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(
            const_cast<Rgb*>(&image.pixels[static_cast<std::size_t>(y) * image.width]));
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3); // smaller and far faster than 9 on this noisy atlas
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodePcx(const IndexedImage& image) {
    const int bytesPerLine = (image.width + 1) & ~1;
    // The defaults are the rest: version 5 (the palette at the end), run-length encoded, 8 bits
    // in one plane, a colour palette.
    const auto header = PcxFormat::WriteHeader({
        .xmax = static_cast<std::uint16_t>(image.width - 1),
        .ymax = static_cast<std::uint16_t>(image.height - 1),
        .horizontalResolution = 72,
        .verticalResolution = 72,
        .bytesPerLine = static_cast<std::uint16_t>(bytesPerLine),
    });
    std::vector<std::uint8_t> out(header.begin(), header.end());

    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < bytesPerLine; ++x) {
            // The padding byte of an odd width repeats the last pixel, which keeps runs long.
            const int sx = x < image.width ? x : image.width - 1;
            line[static_cast<std::size_t>(x)] =
                image.indices[static_cast<std::size_t>(y) * image.width + sx];
        }
        PcxFormat::EncodeLine(line, out);
    }
    out.push_back(PcxFormat::PaletteMarker);
    for (const Rgb& c : image.palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

} // namespace contentgen
