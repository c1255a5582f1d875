#include "assets/PcxImage.h"

#include "assets/ImageFixtures.h"

#include <gtest/gtest.h>

namespace {

PcxImage Decode(const std::string& file, std::uint32_t maxSide = PcxImage::DefaultMaxSide) {
    return PcxImage::Decode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                            maxSide);
}

std::vector<std::uint8_t> PixelsOf(const PcxImage& image) {
    if (!image.pixels) {
        return {};
    }
    return {image.pixels.get(), image.pixels.get() + std::size_t{image.width} * image.height * 3};
}

// Each index as a grey pixel (no palette).
std::vector<std::uint8_t> Grey(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : indices) {
        rgb.insert(rgb.end(), {index, index, index});
    }
    return rgb;
}

// Each index through PcxPalette(): (i, 255 - i, i / 2).
std::vector<std::uint8_t> Coloured(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : indices) {
        rgb.insert(rgb.end(), {index, static_cast<std::uint8_t>(255 - index),
                               static_cast<std::uint8_t>(index / 2)});
    }
    return rgb;
}

std::string Data(std::initializer_list<std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(PcxImage, DecodesScanLinesTopRowFirst) {
    struct Case {
        const char* name;
        std::string file;
        std::uint32_t width;
        std::uint32_t height;
        std::vector<std::uint8_t> pixels;
    };
    const Case cases[] = {
        {"literals and runs through the palette, top row first",
         PcxHeader(0, 0, 2, 1, 3) + Data({1, 0xC2, 200, 3, 4, 5}) + PcxPalette(), 3, 2,
         Coloured({1, 200, 200, 3, 4, 5})},
        {"a run that overshoots a scan line goes on in the next",
         PcxHeader(0, 0, 3, 1, 4) + Data({0xC6, 9, 0xC1, 0xC5, 7}) + PcxPalette(), 4, 2,
         Coloured({9, 9, 9, 9, 9, 9, 0xC5, 7})},
        {"BytesPerLine wider than the width: the extra bytes are dropped",
         PcxHeader(0, 0, 1, 1, 4) + Data({1, 2, 0xC2, 99, 3, 4, 0xC3, 98}) + PcxPalette(), 2, 2,
         Coloured({1, 2, 3, 4})},
        {"a run carried into the padding of the next line",
         PcxHeader(0, 0, 1, 1, 3) + Data({0xC4, 6, 0xC2, 8}) + PcxPalette(), 2, 2,
         Coloured({6, 6, 6, 8})},
        {"width and height count from Xmin and Ymin",
         PcxHeader(10, 20, 11, 20, 2) + Data({17, 18}) + PcxPalette(), 2, 1, Coloured({17, 18})},
        {"a run of length 0 produces nothing",
         PcxHeader(0, 0, 1, 0, 2) + Data({0xC0, 50, 1, 2}) + PcxPalette(), 2, 1, Coloured({1, 2})},
        {"no palette marker: grey", PcxHeader(0, 0, 1, 0, 2) + Data({40, 0xC1, 250, 0x0B}), 2, 1,
         Grey({40, 250})},
        {"the file ends after the scan lines: grey", PcxHeader(0, 0, 1, 0, 2) + Data({40, 41}), 2,
         1, Grey({40, 41})},
        {"the palette follows the scan lines, not the end of the file",
         PcxHeader(0, 0, 1, 0, 2) + Data({40, 41}) + PcxPalette() + Data({1, 2, 3}), 2, 1,
         Coloured({40, 41})},
        {"8 bits in 4 planes: one plane of indices, three bytes per pixel",
         PcxHeader(0, 0, 1, 1, 2, 4) + Data({1, 2, 3, 4}) + PcxPalette(), 2, 2,
         Coloured({1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxImage image = Decode(c.file);
        EXPECT_EQ(image.error, PcxError::None);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
}

TEST(PcxImage, MalformedFilesAreAnsweredWithTheirCheck) {
    struct Case {
        const char* name;
        std::string file;
        PcxError error;
        bool keepsImage;
    };
    const std::string bigRun(2 * 16, '\0'); // room for 16 runs of 63 at most
    const Case cases[] = {
        {"empty file", "", PcxError::HeaderTruncated, false},
        {"header cut short", PcxHeader(0, 0, 1, 1, 2).substr(0, 127), PcxError::HeaderTruncated,
         false},
        {"Xmax below Xmin", PcxHeader(5, 0, 4, 0, 2) + Data({1, 2}), PcxError::XmaxBelowXmin,
         false},
        {"Ymax below Ymin", PcxHeader(0, 5, 1, 4, 2) + Data({1, 2}), PcxError::YmaxBelowYmin,
         false},
        {"wider than the limit", PcxHeader(0, 0, 65535, 0, 65535) + bigRun, PcxError::TooLarge,
         false},
        {"taller than the limit", PcxHeader(0, 0, 0, 16384, 2) + bigRun, PcxError::TooLarge, false},
        {"BytesPerLine 0", PcxHeader(0, 0, 1, 0, 0) + Data({1, 2}), PcxError::BytesPerLineTooSmall,
         false},
        {"BytesPerLine below the width", PcxHeader(0, 0, 3, 0, 3) + Data({1, 2, 3, 4}),
         PcxError::BytesPerLineTooSmall, false},
        {"a header claiming 16384 x 16384 over a few bytes",
         PcxHeader(0, 0, 16383, 16383, 16384) + Data({0xFF, 1, 0xFF, 2}), PcxError::DataTooShort,
         false},
        {"one byte more than 63 per run pair", PcxHeader(0, 0, 63, 0, 64) + Data({0xFF, 1}),
         PcxError::DataTooShort, false},
        {"ends inside the scan lines", PcxHeader(0, 0, 3, 1, 4) + Data({1, 2, 3, 4, 5}),
         PcxError::ScanLinesTruncated, false},
        {"ends between a run's count and its value", PcxHeader(0, 0, 2, 0, 3) + Data({1, 2, 0xC1}),
         PcxError::ScanLinesTruncated, false},
        {"ends inside the palette",
         PcxHeader(0, 0, 1, 0, 2) + Data({40, 41}) + PcxPalette().substr(0, 700),
         PcxError::PaletteTruncated, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxImage image = Decode(c.file);
        EXPECT_EQ(image.error, c.error);
        EXPECT_EQ(static_cast<bool>(image.pixels), c.keepsImage);
    }
    // A truncated palette keeps the grey image rather than reading colours that are not there.
    EXPECT_EQ(PixelsOf(Decode(cases[12].file)), Grey({40, 41}));
}

TEST(PcxImage, LimitsAreTheCallersAndExactAtTheEdge) {
    // A 63-byte scan line in one run pair is the densest the data can be: accepted.
    EXPECT_EQ(Decode(PcxHeader(0, 0, 62, 0, 63) + Data({0xFF, 1})).error, PcxError::None);
    const std::string fourWide = PcxHeader(0, 0, 3, 0, 4) + Data({0xC4, 1});
    EXPECT_EQ(Decode(fourWide, 3).error, PcxError::TooLarge);
    EXPECT_EQ(Decode(fourWide, 4).error, PcxError::None);
}

TEST(PcxImage, EveryMessageIsOneLineNamingTheFile) {
    const std::string file = "/game/Content/models/hero/skin.pcx";
    EXPECT_EQ(PcxImage::Message(PcxError::None, file), "");
    EXPECT_EQ(PcxImage::Message(PcxError::XmaxBelowXmin, file),
              "Rejected PCX file /game/Content/models/hero/skin.pcx: Xmax is below Xmin in the "
              "header.\n");
    EXPECT_EQ(PcxImage::Message(PcxError::PaletteTruncated, file),
              "Ignored the palette of PCX file /game/Content/models/hero/skin.pcx: the file ends "
              "inside the 768-byte palette, so the image stays grey.\n");
    std::vector<std::string> seen;
    for (auto error = static_cast<int>(PcxError::HeaderTruncated);
         error <= static_cast<int>(PcxError::PaletteTruncated); ++error) {
        const std::string message = PcxImage::Message(static_cast<PcxError>(error), file);
        SCOPED_TRACE(message);
        EXPECT_NE(message.find(file + ": "), std::string::npos);
        EXPECT_EQ(message.find('\n'), message.size() - 1);
        for (const std::string& other : seen) {
            EXPECT_NE(message, other);
        }
        seen.push_back(message);
    }
}

} // namespace
