/*
 * Turns pictures in memory into the bytes of PNG, ICO and PCX files. Both EncodePng overloads hand
 * their rows to EncodePngRows, which drives libpng; EncodeIco stores small pictures as bitmaps and
 * larger ones as PNG, behind a directory of sizes and offsets. The PCX header and line coding come
 * from PcxFormat. The PNG and ICO encoders return an empty vector on failure, which callers have
 * to check.
 */
#include "contentgen/Image.h"

#include "assets/PcxFormat.h"

#include <png.h>

#include <csetjmp>
#include <initializer_list>

namespace contentgen {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the one given to png_set_write_fn. libpng delivers the file in pieces, so
    // each is appended.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although it does nothing: without a flush function libpng would use its own, which takes
// the pointer for a FILE.
void NoFlush(png_structp) {}

// Writes rows of `rowBytes` bytes each, top row first, as an 8-bit PNG of the colour type given.
std::vector<std::uint8_t> EncodePngRows(const std::uint8_t* first, int width, int height,
                                        std::size_t rowBytes, int colourType) {
    std::vector<std::uint8_t> out;
    // With no error handlers given, libpng prints the error and long-jumps to the setjmp below.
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
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(first + static_cast<std::size_t>(y) * rowBytes);
    }
    // Returns a second time, with a non-zero value, when a libpng call below fails. The bytes
    // gathered so far are dropped, so that a failure is never mistaken for a short file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3); // smaller and far faster than 9 on this noisy atlas
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Keeps the low 16 bits and puts the low byte first: 0x1234 becomes 34 12.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFFu);
    PutU16(out, value >> 16);
}

std::vector<std::uint8_t> EncodeIconBitmap(const RgbaImage& picture) {
    const int side = picture.width;
    // Mask rows hold one bit per pixel, padded to a multiple of 4 bytes: a side of 16 takes 4
    // bytes, a side of 48 takes 8.
    const std::size_t maskRowBytes = static_cast<std::size_t>((side + 31) / 32) * 4;
    const std::size_t colourBytes = static_cast<std::size_t>(side) * side * 4;
    std::vector<std::uint8_t> out;
    PutU32(out, IcoFormat::BitmapHeaderSize);
    PutU32(out, static_cast<std::uint32_t>(side));
    PutU32(out, static_cast<std::uint32_t>(2 * side)); // the colour rows, then the mask's
    PutU16(out, 1);                                    // planes
    PutU16(out, 32);                                   // bits per pixel
    PutU32(out, 0);                                    // BI_RGB: not compressed
    PutU32(out, static_cast<std::uint32_t>(colourBytes + maskRowBytes * side));
    for (int field = 0; field < 4; ++field) {
        PutU32(out, 0); // resolution x and y, colours used, colours important
    }
    // Bitmap rows run from bottom to top, and each pixel is stored blue first.
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const Rgba& p = picture.At(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    for (int y = side - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskRowBytes);
        for (int x = 0; x < side; ++x) {
            if (picture.At(x, y).a == 0) {
                // A set bit marks a fully transparent pixel. The leftmost pixel is the highest
                // bit, so x = 10 sets 0x20 in byte 1.
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    // Reads the pixels as bare bytes, so Rgb has to stay three bytes in the order r, g, b without
    // padding.
    return EncodePngRows(reinterpret_cast<const std::uint8_t*>(image.pixels.data()), image.width,
                         image.height, static_cast<std::size_t>(image.width) * 3,
                         PNG_COLOR_TYPE_RGB);
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    return EncodePngRows(reinterpret_cast<const std::uint8_t*>(image.pixels.data()), image.width,
                         image.height, static_cast<std::size_t>(image.width) * 4,
                         PNG_COLOR_TYPE_RGB_ALPHA);
}

std::vector<std::uint8_t> EncodeIco(const std::vector<RgbaImage>& pictures) {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const RgbaImage& picture : pictures) {
        // The directory has one byte for each side, so 256 is the limit. One unfit picture rejects
        // the whole file.
        if (picture.width != picture.height || picture.width < 1 || picture.width > 256) {
            return {};
        }
        encoded.push_back(picture.width <= IcoFormat::LargestBitmap ? EncodeIconBitmap(picture)
                                                                    : EncodePng(picture));
        if (encoded.back().empty()) {
            return {};
        }
    }
    std::vector<std::uint8_t> out;
    // A reserved 0, then type 1 for an icon, then the number of entries.
    PutU16(out, 0);
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint32_t>(pictures.size()));
    // The picture data follows the whole directory, in the same order. The header fields take 6
    // bytes and each entry 16, so with seven pictures the first starts at 6 + 7 * 16 = 118.
    std::size_t offset = IcoFormat::HeaderSize + IcoFormat::EntrySize * pictures.size();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto side = static_cast<std::uint8_t>(pictures[i].width & 0xFF); // 256 is 0
        out.insert(out.end(), {side, side, 0, 0});
        PutU16(out, 1);
        PutU16(out, 32);
        PutU32(out, static_cast<std::uint32_t>(encoded[i].size()));
        PutU32(out, static_cast<std::uint32_t>(offset));
        offset += encoded[i].size();
    }
    for (const std::vector<std::uint8_t>& picture : encoded) {
        out.insert(out.end(), picture.begin(), picture.end());
    }
    return out;
}

std::vector<std::uint8_t> EncodePcx(const IndexedImage& image) {
    // Rounds up to an even length, as PCX lines require: 255 pixels take 256 bytes.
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
        // Each line is coded on its own, so no run crosses into the next one.
        PcxFormat::EncodeLine(line, out);
    }
    // Readers find the palette by counting back from the end of the file, so the marker and the
    // colours must stay last.
    out.push_back(PcxFormat::PaletteMarker);
    for (const Rgb& c : image.palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

} // namespace contentgen
