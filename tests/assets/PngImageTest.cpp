#include "assets/PngImage.h"

#include "fixtures/PngFixtures.h"
#include "fixtures/RefusedMemory.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

// Failed checks show the error's name rather than a byte dump.
void PrintTo(PngError error, std::ostream* out) {
    *out << NameOf(error);
}

namespace {

std::vector<std::uint8_t> PixelsOf(const PngImage& image) {
    if (!image.pixels) {
        return {};
    }
    return {image.pixels.get(), image.pixels.get() + image.rowBytes * image.height};
}

// The same rows in the opposite order: the decoder's bottom-row-first buffer from a top-first one.
std::vector<std::uint8_t> FlipRows(const std::vector<std::uint8_t>& rows, std::size_t rowBytes) {
    std::vector<std::uint8_t> flipped;
    for (std::size_t end = rows.size(); end >= rowBytes && end > 0; end -= rowBytes) {
        flipped.insert(flipped.end(), rows.begin() + static_cast<std::ptrdiff_t>(end - rowBytes),
                       rows.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return flipped;
}

// Where the header chunk's data starts (after the signature, the chunk's length and its type) in a
// file that begins with it, and two of its fields.
constexpr std::size_t IhdrData = 8 + 4 + 4;
constexpr std::size_t IhdrBitDepth = IhdrData + 8;
constexpr std::size_t IhdrInterlace = IhdrData + 12;

// 3 x 2 pixels, top row first: an odd width, so RGB rows are not a multiple of 4 bytes.
const std::vector<std::uint16_t> RgbSamples = {10,  20,  30,  40,  50,  60,  70,  80,  90,
                                               100, 110, 120, 130, 140, 150, 160, 170, 180};

PngFixture RgbFixture() {
    PngFixture fixture;
    fixture.width = 3;
    fixture.height = 2;
    fixture.samples = RgbSamples;
    return fixture;
}

TEST(PngImage, FormatAndBottomRowFirstPerColourType) {
    struct Case {
        const char* name;
        PngFixture fixture;
        std::uint32_t channels;
        std::vector<std::uint8_t> topRowFirst; // what the decoder must hold, before the flip
    };
    PngFixture rgbTransparent = RgbFixture();
    rgbTransparent.transparent = {40, 50, 60};
    PngFixture rgba = RgbFixture();
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.samples = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    PngFixture grey = RgbFixture();
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.samples = {1, 2, 3, 4, 5, 6};
    PngFixture grey2 = grey;
    grey2.bitDepth = 2;
    grey2.samples = {0, 1, 2, 3, 0, 1};
    PngFixture greyAlpha = grey;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PngFixture palette = grey;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.samples = {0, 1, 0, 1, 1, 0};
    palette.palette = {{200, 0, 0}, {0, 0, 200}};

    const Case cases[] = {
        {"RGB stays three bytes",
         RgbFixture(),
         3,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180}},
        {"RGB with tRNS becomes RGBA", rgbTransparent, 4, {10,  20,  30,  255, 40,  50,  60,  0,
                                                           70,  80,  90,  255, 100, 110, 120, 255,
                                                           130, 140, 150, 255, 160, 170, 180, 255}},
        {"RGBA", rgba, 4, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"grey 8: decoded, no upload format", grey, 0, {1, 2, 3, 4, 5, 6}},
        {"grey 2 widened to 8", grey2, 0, {0, 85, 170, 255, 0, 85}},
        {"grey with alpha", greyAlpha, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"palette expanded to RGB",
         palette,
         0,
         {200, 0, 0, 0, 0, 200, 200, 0, 0, 0, 0, 200, 0, 0, 200, 200, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngImage image = PngImage::Decode(EncodePng(c.fixture));
        ASSERT_EQ(image.error, PngError::None);
        EXPECT_EQ(image.colourType, c.fixture.colourType);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        ASSERT_EQ(image.rowBytes, c.topRowFirst.size() / 2);
        EXPECT_EQ(PixelsOf(image), FlipRows(c.topRowFirst, image.rowBytes));
    }
}

TEST(PngImage, AnIgnoredTransparencyChunkAddsNoAlpha) {
    // A tRNS chunk before a (suggested) palette is still flagged as present, but libpng cancels
    // it and adds no alpha channel; the layout follows what libpng delivers.
    const std::string withPalette =
        WithChunkAfterHeader(EncodePng(RgbFixture()), "PLTE", std::string("\xFF\0\0", 3));
    const std::string file =
        WithChunkAfterHeader(withPalette, "tRNS", std::string("\0\0\0\x28\0\0", 6));
    const PngImage image = PngImage::Decode(file);
    ASSERT_EQ(image.error, PngError::None);
    EXPECT_EQ(image.channels, 3u);
    EXPECT_EQ(image.rowBytes, 9u);
    EXPECT_EQ(PixelsOf(image), FlipRows({RgbSamples.begin(), RgbSamples.end()}, 9));
}

TEST(PngImage, SixteenBitSamplesAreScaledNotStripped) {
    PngFixture fixture;
    fixture.width = 2;
    fixture.bitDepth = 16;
    // 0x12FF rounds up to 19 where dropping the low byte would give 18.
    fixture.samples = {0x12FF, 0x8080, 0xFFFF, 0x0000, 0x1234, 0x00FF};
    const PngImage image = PngImage::Decode(EncodePng(fixture));
    ASSERT_EQ(image.error, PngError::None);
    EXPECT_EQ(image.channels, 3u);
    EXPECT_EQ(PixelsOf(image), (std::vector<std::uint8_t>{19, 128, 255, 0, 18, 1}));
}

TEST(PngImage, InterlacedDecodesLikeNonInterlaced) {
    // 13 x 11 covers partial Adam7 blocks on both axes.
    PngFixture fixture;
    fixture.width = 13;
    fixture.height = 11;
    fixture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    std::vector<std::uint8_t> topRowFirst;
    for (std::uint32_t i = 0; i < 13 * 11 * 4; ++i) {
        fixture.samples.push_back(static_cast<std::uint16_t>((i * 37 + i / 7) % 256));
        topRowFirst.push_back(static_cast<std::uint8_t>(fixture.samples.back()));
    }
    const PngImage plain = PngImage::Decode(EncodePng(fixture));
    fixture.interlaced = true;
    const std::string interlacedFile = EncodePng(fixture);
    ASSERT_EQ(interlacedFile[IhdrInterlace], 1) << "the fixture is not interlaced";
    const PngImage interlaced = PngImage::Decode(interlacedFile);

    ASSERT_EQ(plain.error, PngError::None);
    ASSERT_EQ(interlaced.error, PngError::None);
    EXPECT_EQ(PixelsOf(plain), FlipRows(topRowFirst, 13 * 4));
    EXPECT_EQ(PixelsOf(interlaced), PixelsOf(plain));
}

TEST(PngImage, RefusesWhatIsNotAPng) {
    std::string wrongSignature = EncodePng(RgbFixture());
    wrongSignature[1] = 'Q';
    const std::string cases[] = {"", "GIF89a\x01\x00\x01\x00", std::string("\x89PNG\r\n\x1a", 7),
                                 wrongSignature};
    for (const std::string& file : cases) {
        const PngImage image = PngImage::Decode(file);
        EXPECT_EQ(image.error, PngError::NotAPng) << file.size() << " bytes";
        EXPECT_EQ(image.colourType, -1);
        EXPECT_FALSE(image.pixels);
    }
}

TEST(PngImage, PixelsWithoutMemoryFailInsideLibpngWithoutAnImage) {
    const RefusedMemory refused;
    const PngImage image = PngImage::Decode(EncodePng(RgbFixture()));
    EXPECT_EQ(image.error, PngError::LibPngFailed);
    EXPECT_FALSE(image.pixels);
    EXPECT_EQ(refused.Asked(), 1u);
}

TEST(PngImage, CorruptDataFailsInsideLibpngWithoutAnImage) {
    const std::string valid = EncodePng(RgbFixture());
    std::string badDataCrc = valid;
    const std::size_t idat = FindChunk(valid, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    badDataCrc[idat + 8] = static_cast<char>(badDataCrc[idat + 8] ^ 0x01);
    std::string badHeaderCrc = valid;
    const std::size_t headerCrc = IhdrData + ChunkLength(valid, PngSignature.size());
    badHeaderCrc[headerCrc] = static_cast<char>(badHeaderCrc[headerCrc] ^ 0x01);
    const struct {
        const char* name;
        std::string file;
        int colourType; // whether the header was read before the failure
    } cases[] = {
        {"bad IDAT CRC", badDataCrc, PNG_COLOR_TYPE_RGB},
        {"bad IHDR CRC", badHeaderCrc, -1},
        {"ends in the image data", valid.substr(0, idat + 10), PNG_COLOR_TYPE_RGB},
        {"ends after the signature", valid.substr(0, 8), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PngImage image = PngImage::Decode(c.file);
        EXPECT_EQ(image.error, PngError::LibPngFailed);
        EXPECT_EQ(image.colourType, c.colourType);
        EXPECT_FALSE(image.pixels);
    }
}

TEST(PngImage, AChunkLongerThanTheFileIsRefusedBeforeLibpngSizesABufferFromIt) {
    // libpng only warns about an over-long text chunk and then allocates what it claims.
    std::string file = WithChunkAfterHeader(EncodePng(RgbFixture()), "iTXt", "Title");
    const std::size_t length = FindChunk(file, "iTXt");
    file.replace(length, 4, std::string("\x75\x75\x00\x00", 4)); // about 1.97 GB
    const PngImage image = PngImage::Decode(file);
    EXPECT_EQ(image.error, PngError::ChunkPastEnd);
    EXPECT_EQ(image.colourType, -1);
    EXPECT_FALSE(image.pixels);
    // What libpng itself would report once it read past the end.
    EXPECT_EQ(LineOf(PngError::ChunkPastEnd), ConsoleLine::PngLibPngFailed);

    // The same chunk after the image data is never read: the image decodes.
    std::string trailing = EncodePng(RgbFixture());
    trailing.insert(trailing.size() - 12, std::string("\x75\x75\x00\x00iTXtTitle", 13));
    EXPECT_EQ(PngImage::Decode(trailing).error, PngError::None);
}

TEST(PngImage, HeaderLargerThanItsDataIsRefusedBeforeAllocating) {
    // Within the side limit, but 16384 x 16384 RGBA (a gigabyte decoded) cannot come out of a
    // 1 KiB file: refused before the pixel buffer is sized, with libpng's message.
    std::string file = EncodePng(RgbFixture());
    const std::string ihdr = PngHeaderChunk(16384, 16384, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    file.replace(PngSignature.size(), ihdr.size(), ihdr);
    file += std::string(1024, '\0');

    const PngImage lie = PngImage::Decode(file);
    EXPECT_EQ(lie.error, PngError::ImageLargerThanFile);
    EXPECT_EQ(lie.width, 16384u);
    EXPECT_FALSE(lie.pixels);
    EXPECT_EQ(LineOf(PngError::ImageLargerThanFile), ConsoleLine::PngLibPngFailed);

    // The most compressible honest image there is, one flat colour, stays within the bound.
    PngFixture flat;
    flat.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    flat.width = 2048;
    flat.height = 2048;
    flat.samples.assign(std::size_t{2048} * 2048 * 4, 9);
    EXPECT_EQ(PngImage::Decode(EncodePng(flat)).error, PngError::None);
}

TEST(PngImage, SizeLimitIsCheckedWhileReadingTheHeader) {
    // A hand-made header claiming 1,000,000 x 1,000,000 RGBA pixels, with a valid CRC and no data:
    // libpng's own defaults would let it through.
    const std::string file =
        PngSignature + PngHeaderChunk(1000000, 1000000, 8, PNG_COLOR_TYPE_RGB_ALPHA);

    const PngImage huge = PngImage::Decode(file);
    EXPECT_EQ(huge.error, PngError::LibPngFailed);
    EXPECT_EQ(huge.colourType, -1) << "refused only after the header was accepted";
    EXPECT_EQ(huge.width, 0u);
    EXPECT_FALSE(huge.pixels);

    // The caller's limit is what counts, on either side.
    PngFixture wide = RgbFixture();
    wide.width = 5;
    wide.height = 1;
    wide.samples.assign(15, 7);
    PngFixture tall = wide;
    tall.width = 1;
    tall.height = 5;
    tall.samples.assign(15, 7);
    EXPECT_EQ(PngImage::Decode(EncodePng(wide), {.maxSide = 4}).error, PngError::LibPngFailed);
    EXPECT_EQ(PngImage::Decode(EncodePng(tall), {.maxSide = 4}).error, PngError::LibPngFailed);
    EXPECT_EQ(PngImage::Decode(EncodePng(wide), {.maxSide = 5}).error, PngError::None);
    EXPECT_EQ(PngImage::Decode(EncodePng(tall), {.maxSide = 5}).error, PngError::None);
}

// The oracle ignores colour management only when the file carries none: our decoder applies no
// gamma, so the chunks that would make libpng's simplified API convert are left out of its copy.
std::string WithoutColourChunks(const std::string& file) {
    std::string out = file.substr(0, 8);
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = 12 + std::size_t{ChunkLength(file, at)};
        const std::string type = file.substr(at + 4, 4);
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP") {
            out += file.substr(at, length);
        }
        at += length;
    }
    return out;
}

// What libpng's simplified API makes of a file, in the decoder's row order.
std::vector<std::uint8_t> SimplifiedApiPixels(const std::string& file, std::uint32_t format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = format;
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB; // 16-bit samples are scaled, not linearised
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // A negative stride writes the bottom row first.
    if (png_image_finish_read(&image, nullptr, pixels.data(), -stride, nullptr) == 0) {
        ADD_FAILURE() << image.message;
        return {};
    }
    return pixels;
}

TEST(PngImage, PngSuiteConformance) {
    const std::filesystem::path suite = std::filesystem::path(TEST_DATA_DIR) / "pngsuite";
    int compared = 0;
    int unknown = 0;
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") {
            continue;
        }
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        const PngImage image = PngImage::Decode(file);
        if (name[0] == 'x') {
            EXPECT_NE(image.error, PngError::None);
            EXPECT_FALSE(image.pixels);
            ++refused;
            continue;
        }
        ASSERT_EQ(image.error, PngError::None);
        ASSERT_TRUE(image.pixels);
        if (image.colourType == PNG_COLOR_TYPE_RGB ||
            image.colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
            const std::uint32_t format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
            ASSERT_EQ(image.rowBytes, std::size_t{image.width} * image.channels);
            // This libpng's simplified API mis-decodes Adam7 files of 16-bit samples (libpng
            // issue 853); for those the oracle reads the suite's non-interlaced twin instead.
            std::string oracleFile = file;
            const bool interlaced16 = file[IhdrBitDepth] == 16 && file[IhdrInterlace] == 1;
            if (interlaced16) {
                ASSERT_EQ(name.rfind("basi", 0), 0u) << "an interlaced 16-bit file without a twin";
                std::ifstream twin(suite / ("basn" + name.substr(4)), std::ios::binary);
                oracleFile.assign(std::istreambuf_iterator<char>(twin), {});
            }
            EXPECT_EQ(PixelsOf(image),
                      SimplifiedApiPixels(WithoutColourChunks(oracleFile), format));
            ++compared;
        } else {
            EXPECT_EQ(image.channels, 0u);
            ++unknown;
        }
    }
    // The suite holds all three kinds; an empty or misplaced directory must not pass silently.
    EXPECT_GT(compared, 40);
    EXPECT_GT(unknown, 60);
    EXPECT_EQ(refused, 14);
}

} // namespace
