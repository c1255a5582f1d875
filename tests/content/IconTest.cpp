// The program's icon as the desktop and Windows read it: a PNG per size that shows the helmet at
// every size, and a Windows icon file whose pictures are those PNGs' pixels, entry by entry.

#include "ContentFiles.h"

#include "contentgen/ContentGenerator.h"

#include <gtest/gtest.h>

#include "assets/PngImage.h"
#include "contentgen/Icon.h"
#include "contentgen/Image.h"

#include <cstdint>
#include <string>

namespace {

using contenttest::ReadBytes;

// Reads a little-endian number of 1, 2 or 4 bytes by starting at its highest byte: 20 00 in hex
// with size 2 gives 32. The caller must have checked that the bytes exist.
std::uint32_t Le(const std::string& bytes, std::size_t offset, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return v;
}

// Size 48 gives "hicolor/48x48/apps/dont-crash.png", relative to the icon directory.
std::string PngPath(int size) {
    const std::string side = std::to_string(size);
    return "hicolor/" + side + "x" + side + "/apps/dont-crash.png";
}

// The decoder's pixel at (x, y) counted from the top; its rows are stored bottom row first.
const std::uint8_t* PixelAt(const PngImage& png, int x, int y) {
    // In a picture 16 pixels high, y = 0 is stored row 15. The factor 4 holds only for RGBA, so
    // callers check the channel count first.
    const std::size_t row = png.height - 1 - static_cast<std::size_t>(y);
    return png.pixels.get() + row * png.rowBytes + static_cast<std::size_t>(x) * 4;
}

TEST(Icon, EverySizeShowsTheHelmetOnAnOpaqueTile) {
    // One PNG for each size, plus the single Windows icon file.
    ASSERT_EQ(contentgen::IconFiles().size(), contentgen::IconSizes.size() + 1);
    for (const int size : contentgen::IconSizes) {
        SCOPED_TRACE(size);
        const PngImage png = PngImage::Decode(ReadBytes(BuiltIcons() / PngPath(size)));
        ASSERT_EQ(png.error, PngError::None);
        // Colour type 6 is RGB with alpha, which the corner checks and the four-byte pixel step
        // depend on.
        ASSERT_EQ(png.colourType, 6);
        ASSERT_EQ(png.channels, 4u);
        ASSERT_EQ(png.width, static_cast<std::uint32_t>(size));
        ASSERT_EQ(png.height, static_cast<std::uint32_t>(size));
        // Where the rounded corners leave nothing, nothing at all: no colour under alpha 0.
        for (const auto& [x, y] :
             {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            const std::uint8_t* corner = PixelAt(png, x, y);
            // The OR of the four bytes is 0 only if each of them is 0.
            EXPECT_EQ(corner[0] | corner[1] | corner[2] | corner[3], 0) << x << "," << y;
        }
        // Points of the picture in fractions of its side, each the middle of a pixel at 16 px.
        auto at = [&](float fx, float fy) {
            // The product is cut to a whole pixel: 0.53 is row 8 at 16 pixels and row 135 at 256.
            return PixelAt(png, static_cast<int>(fx * size), static_cast<int>(fy * size));
        };
        const std::uint8_t* visor = at(0.5f, 0.53f);
        EXPECT_EQ(visor[3], 255);
        EXPECT_GT(visor[2], 150) << "the visor is light cyan";
        // Bytes are promoted to int before the arithmetic, so adding 80 or subtracting 40 cannot
        // wrap around.
        EXPECT_GT(visor[1], visor[0] + 80);
        const std::uint8_t* helmet = at(0.4f, 0.36f);
        EXPECT_EQ(helmet[3], 255);
        EXPECT_GT(helmet[2], helmet[0] + 60) << "the helmet is blue";
        EXPECT_LT(helmet[1], visor[1] - 40) << "and darker than the visor";
        EXPECT_EQ(at(0.5f, 0.1f)[3], 255) << "the tile's edge is opaque";
    }
}

// Walks the directory entries and the pictures they point to together, comparing each picture with
// the PNG file of the same size.
TEST(Icon, WindowsIconHoldsThePngPictures) {
    const std::string ico = ReadBytes(BuiltIcons() / "dont-crash.ico");
    const std::size_t count = contentgen::IconSizes.size();
    ASSERT_GE(ico.size(),
              contentgen::IcoFormat::HeaderSize + count * contentgen::IcoFormat::EntrySize);
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u) << "type 1, an icon";
    ASSERT_EQ(Le(ico, 4, 2), count);

    // The offset at which the next picture must begin; the first follows the whole directory. With
    // a 6-byte header and 16-byte entries, three pictures would start at 6 + 48 = 54.
    std::size_t next = contentgen::IcoFormat::HeaderSize + count * contentgen::IcoFormat::EntrySize;
    for (std::size_t i = 0; i < count; ++i) {
        const int size = contentgen::IconSizes[i];
        SCOPED_TRACE(size);
        const std::size_t entry =
            contentgen::IcoFormat::HeaderSize + i * contentgen::IcoFormat::EntrySize;
        // The field is a single byte, so 48 is stored as 48 while 256 wraps to 0.
        EXPECT_EQ(Le(ico, entry, 1), static_cast<std::uint32_t>(size % 256)) << "width, 0 for 256";
        EXPECT_EQ(Le(ico, entry + 1, 1), static_cast<std::uint32_t>(size % 256));
        EXPECT_EQ(Le(ico, entry + 2, 2), 0u) << "no palette, reserved 0";
        EXPECT_EQ(Le(ico, entry + 4, 2), 1u) << "planes";
        EXPECT_EQ(Le(ico, entry + 6, 2), 32u) << "bits per pixel";
        const std::uint32_t length = Le(ico, entry + 8, 4);
        const std::uint32_t offset = Le(ico, entry + 12, 4);
        // The pictures follow one another in the entries' order, up to the end of the file.
        ASSERT_EQ(offset, next);
        // Widening before the addition keeps two large 32-bit values from wrapping to a small sum
        // that would pass.
        ASSERT_LE(std::size_t{offset} + length, ico.size());
        next = std::size_t{offset} + length;
        const std::string picture = ico.substr(offset, length);

        const std::string pngBytes = ReadBytes(BuiltIcons() / PngPath(size));
        // Pictures above the bitmap limit are compared byte for byte, and the bitmap checks below
        // do not apply to them.
        if (size > contentgen::IcoFormat::LargestBitmap) {
            EXPECT_TRUE(picture == pngBytes) << "the 256-pixel picture is the PNG itself";
            continue;
        }
        const PngImage png = PngImage::Decode(pngBytes);
        ASSERT_EQ(png.error, PngError::None);
        const std::size_t side = static_cast<std::size_t>(size);
        // The mask has one bit per pixel, and its rows are padded to 32 bits: side 16 takes 4
        // bytes and side 48 takes 8.
        const std::size_t maskRow = (side + 31) / 32 * 4;
        const std::size_t header = contentgen::IcoFormat::BitmapHeaderSize;
        // For side 16 that is the header, 1024 bytes of colour and 64 of mask. The pixel loop
        // indexes the picture without further checks, so this has to be an assert.
        ASSERT_EQ(picture.size(), header + side * side * 4 + maskRow * side);
        EXPECT_EQ(Le(picture, 0, 4), header);
        EXPECT_EQ(Le(picture, 4, 4), side);
        // The bitmap header counts the colour rows and the mask rows together, so side 16 is
        // written as 32.
        EXPECT_EQ(Le(picture, 8, 4), 2 * side) << "colour and mask";
        EXPECT_EQ(Le(picture, 12, 2), 1u);
        EXPECT_EQ(Le(picture, 14, 2), 32u);
        EXPECT_EQ(Le(picture, 16, 4), 0u) << "not compressed";
        // Both store the bottom row first: BGRA against RGBA, and the mask set where alpha is 0.
        int mismatches = 0;
        for (std::size_t row = 0; row < side; ++row) {
            for (std::size_t x = 0; x < side; ++x) {
                const std::uint8_t* want = png.pixels.get() + row * png.rowBytes + x * 4;
                const std::size_t at = header + (row * side + x) * 4;
                const bool colourSame = static_cast<std::uint8_t>(picture[at]) == want[2] &&
                                        static_cast<std::uint8_t>(picture[at + 1]) == want[1] &&
                                        static_cast<std::uint8_t>(picture[at + 2]) == want[0] &&
                                        static_cast<std::uint8_t>(picture[at + 3]) == want[3];
                // The mask starts after the last colour row. Its leftmost pixel is the highest bit
                // of a byte: x = 10 is byte 1, tested with 0x20.
                const auto maskByte = static_cast<std::uint8_t>(
                    picture[header + side * side * 4 + row * maskRow + x / 8]);
                const bool masked = (maskByte & (0x80u >> (x % 8))) != 0;
                // Counting the differences gives one failure with a total instead of one message
                // per pixel.
                mismatches += (colourSame && masked == (want[3] == 0)) ? 0 : 1;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_EQ(next, ico.size()) << "nothing after the last picture";
}

} // namespace
