#include "contentgen/Image.h"

#include <png.h>

#include <csetjmp>

namespace contentgen {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

void PutLe16(std::vector<std::uint8_t>& out, std::size_t offset, int value) {
    out[offset] = static_cast<std::uint8_t>(value & 0xFF);
    out[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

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
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 10; // manufacturer
    out[1] = 5;  // version: 256-colour palette at the end
    out[2] = 1;  // run-length encoding
    out[3] = 8;  // bits per pixel per plane
    PutLe16(out, 4, 0);
    PutLe16(out, 6, 0);
    PutLe16(out, 8, image.width - 1);
    PutLe16(out, 10, image.height - 1);
    PutLe16(out, 12, 72);
    PutLe16(out, 14, 72);
    out[65] = 1; // planes
    PutLe16(out, 66, bytesPerLine);
    PutLe16(out, 68, 1); // palette holds colours

    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < bytesPerLine; ++x) {
            // The padding byte of an odd width repeats the last pixel, which keeps runs long.
            const int sx = x < image.width ? x : image.width - 1;
            line[static_cast<std::size_t>(x)] =
                image.indices[static_cast<std::size_t>(y) * image.width + sx];
        }
        for (int x = 0; x < bytesPerLine;) {
            const std::uint8_t value = line[static_cast<std::size_t>(x)];
            int run = 1;
            while (x + run < bytesPerLine && run < 63 &&
                   line[static_cast<std::size_t>(x + run)] == value) {
                ++run;
            }
            // A literal byte with both top bits set would read as a run count, so it always goes
            // out as a run, even of one.
            if (run > 1 || value >= 0xC0) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            }
            out.push_back(value);
            x += run;
        }
    }
    out.push_back(0x0C);
    for (const Rgb& c : image.palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

} // namespace contentgen
