#include "assets/PngImage.h"

#include <png.h>

#include <cassert>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The file as libpng sees it: one buffer, consumed front to back.
struct MemoryReader {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->offset) {
        png_error(png, "the file ends before the image data does");
    }
    std::memcpy(out, reader->bytes + reader->offset, length);
    reader->offset += length;
}

// Runs every libpng call that may raise an error. libpng's default handler long-jumps back to the
// setjmp below, so this frame holds no object with a destructor: everything that must survive the
// jump lives in `image` and `rows`, which belong to the caller.
bool ReadImage(png_structp png, png_infop info, const MemoryReader& reader, PngImage& image,
               std::unique_ptr<png_bytep[]>& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    image.width = width;
    image.height = height;
    image.colourType = colourType;

    const std::uint64_t fileChannels = png_get_channels(png, info);

    const bool hasTransparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) {
        png_set_scale_16(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (hasTransparencyChunk) {
        png_set_tRNS_to_alpha(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The upload format follows the colour type in the header. RGB is kept at three bytes per
    // pixel (no filler) so that the bytes agree with GL_RGB; a transparency chunk gives it a real
    // alpha channel, four bytes uploaded as GL_RGBA. The count is libpng's, after the
    // transformations: it ignores a transparent colour that the bit depth cannot hold.
    if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
        image.channels = png_get_channels(png, info);
        assert(png_get_bit_depth(png, info) == 8);
    }

    image.rowBytes = png_get_rowbytes(png, info);
    assert(image.channels == 0 || image.rowBytes == std::size_t{width} * image.channels);

    // The user limits still allow a 16384 x 16384 header on a file of a few bytes. Deflate cannot
    // shrink data by more than about 1032:1, so filtered rows that would need more than that many
    // times the rest of the file are truncated or a lie: refuse them before the pixel buffer is
    // sized from the header.
    constexpr std::uint64_t MaxDeflateRatio = 1032;
    const std::uint64_t filteredBytes =
        std::uint64_t{height} *
        (1 + (std::uint64_t{width} * static_cast<std::uint64_t>(bitDepth) * fileChannels + 7) / 8);
    const std::uint64_t left = reader.size - reader.offset;
    if (filteredBytes > left * MaxDeflateRatio) {
        image.error = PngError::ImageLargerThanFile;
        png_error(png, "the image data cannot hold the image");
    }

    // The user limits bound width and height, so this product cannot overflow.
    image.pixels.reset(BulkMemory::Allocate(image.rowBytes * height));
    rows.reset(new (std::nothrow) png_bytep[height]);
    if (!image.pixels || !rows) {
        png_error(png, "out of memory for the decoded image");
    }
    // Row k from the top lands at row height - 1 - k: the buffer is bottom row first, so that the
    // first row in memory becomes t = 0 at the bottom of the picture. png_read_image fills the rows
    // in place, which also handles every pass of an interlaced file.
    for (png_uint_32 k = 0; k < height; ++k) {
        rows[k] = image.pixels.get() + std::size_t{height - 1 - k} * image.rowBytes;
    }
    png_read_image(png, rows.get());
    return true;
}

// Whether every chunk before the first image data chunk fits in the file. libpng reads those
// chunks inside png_read_info and sizes some buffers from the length a chunk declares before it
// reads the chunk (an over-long text chunk is only warned about), so a short file claiming a
// 2 GB chunk would cost 2 GB. Such a file fails in libpng anyway once it reads past the end.
bool ChunksBeforeImageDataFit(const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 8; size - at >= 8;) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | std::size_t{bytes[at + 3]};
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) {
            return true;
        }
        if (length > size - at - 8 || size - at - 8 - length < 4) {
            return false; // the data or the CRC after it runs past the end
        }
        at += 12 + length;
    }
    return true; // ends inside a chunk header: libpng reports that without allocating
}

} // namespace

PngImage PngImage::Decode(std::string_view file, const DecodeLimits& limits) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = file.size();
    PngImage image;
    constexpr std::size_t SignatureBytes = 8;
    if (size < SignatureBytes || png_sig_cmp(bytes, 0, SignatureBytes) != 0) {
        image.error = PngError::NotAPng;
        return image;
    }
    if (!ChunksBeforeImageDataFit(bytes, size)) {
        image.error = PngError::ChunkPastEnd;
        return image;
    }

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        image.error = PngError::ReadStructFailed;
        return image;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        image.error = PngError::InfoStructFailed;
        return image;
    }

    MemoryReader reader{bytes, size, SignatureBytes};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_sig_bytes(png, static_cast<int>(SignatureBytes));
    // A header larger than a texture can be is refused inside png_read_info, before the pixel
    // buffer is sized from it.
    png_set_user_limits(png, limits.maxSide, limits.maxSide);
    png_set_chunk_malloc_max(png, ChunkMemoryLimit);

    std::unique_ptr<png_bytep[]> rows;
    if (!ReadImage(png, info, reader, image, rows)) {
        if (image.error == PngError::None) {
            image.error = PngError::LibPngFailed;
        }
        image.pixels.reset();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}
