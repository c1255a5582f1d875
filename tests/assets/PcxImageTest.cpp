#include "assets/PcxImage.h"

#include "fixtures/PcxFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>

// Failed checks show the error's number rather than a byte dump.
void PrintTo(PcxError error, std::ostream* out) {
    *out << "PcxError " << static_cast<int>(error);
}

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
         PcxHeader({.xmax = 2, .ymax = 1, .bytesPerLine = 3}) + Data({1, 0xC2, 200, 3, 4, 5}) +
             PcxPalette(),
         3, 2, Coloured({1, 200, 200, 3, 4, 5})},
        {"a run that overshoots a scan line goes on in the next",
         PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) + Data({0xC6, 9, 0xC1, 0xC5, 7}) +
             PcxPalette(),
         4, 2, Coloured({9, 9, 9, 9, 9, 9, 0xC5, 7})},
        {"BytesPerLine wider than the width: the extra bytes are dropped",
         PcxHeader({.xmax = 1, .ymax = 1, .bytesPerLine = 4}) +
             Data({1, 2, 0xC2, 99, 3, 4, 0xC3, 98}) + PcxPalette(),
         2, 2, Coloured({1, 2, 3, 4})},
        {"a run carried into the padding of the next line",
         PcxHeader({.xmax = 1, .ymax = 1, .bytesPerLine = 3}) + Data({0xC4, 6, 0xC2, 8}) +
             PcxPalette(),
         2, 2, Coloured({6, 6, 6, 8})},
        {"width and height count from Xmin and Ymin",
         PcxHeader({.xmin = 10, .ymin = 20, .xmax = 11, .ymax = 20, .bytesPerLine = 2}) +
             Data({17, 18}) + PcxPalette(),
         2, 1, Coloured({17, 18})},
        {"a run of length 0 produces nothing",
         PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 2}) + Data({0xC0, 50, 1, 2}) +
             PcxPalette(),
         2, 1, Coloured({1, 2})},
        {"no palette marker: grey",
         PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 2}) + Data({40, 0xC1, 250, 0x0B}), 2, 1,
         Grey({40, 250})},
        {"the file ends after the scan lines: grey",
         PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 2}) + Data({40, 41}), 2, 1,
         Grey({40, 41})},
        {"the palette follows the scan lines, not the end of the file",
         PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 2}) + Data({40, 41}) + PcxPalette() +
             Data({1, 2, 3}),
         2, 1, Coloured({40, 41})},
        {"8 bits in 4 planes: one plane of indices, three bytes per pixel",
         PcxHeader({.xmax = 1, .ymax = 1, .nPlanes = 4, .bytesPerLine = 2}) + Data({1, 2, 3, 4}) +
             PcxPalette(),
         2, 2, Coloured({1, 2, 3, 4})},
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
    // 4 x 2, BytesPerLine 4, with its palette: each header check below breaks one field of it.
    const std::string good = PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) +
                             Data({1, 2, 3, 4, 0xC4, 5}) + PcxPalette();
    using Header = PcxFormat::Header;
    const Case cases[] = {
        {"empty file", "", PcxError::HeaderTruncated, false},
        {"header cut short", PcxHeader({.xmax = 1, .ymax = 1, .bytesPerLine = 2}).substr(0, 127),
         PcxError::HeaderTruncated, false},
        {"Xmax below Xmin",
         PcxHeader({.xmin = 5, .xmax = 4, .ymax = 0, .bytesPerLine = 2}) + Data({1, 2}),
         PcxError::XmaxBelowXmin, false},
        {"Ymax below Ymin",
         PcxHeader({.ymin = 5, .xmax = 1, .ymax = 4, .bytesPerLine = 2}) + Data({1, 2}),
         PcxError::YmaxBelowYmin, false},
        {"wider than the limit",
         PcxHeader({.xmax = 65535, .ymax = 0, .bytesPerLine = 65535}) + bigRun, PcxError::TooLarge,
         false},
        {"taller than the limit", PcxHeader({.xmax = 0, .ymax = 16384, .bytesPerLine = 2}) + bigRun,
         PcxError::TooLarge, false},
        {"BytesPerLine 0", PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 0}) + Data({1, 2}),
         PcxError::BytesPerLineTooSmall, false},
        {"BytesPerLine below the width",
         PcxHeader({.xmax = 3, .ymax = 0, .bytesPerLine = 3}) + Data({1, 2, 3, 4}),
         PcxError::BytesPerLineTooSmall, false},
        {"a header claiming 16384 x 16384 over a few bytes",
         PcxHeader({.xmax = 16383, .ymax = 16383, .bytesPerLine = 16384}) +
             Data({0xFF, 1, 0xFF, 2}),
         PcxError::DataTooShort, false},
        {"one byte more than 63 per run pair",
         PcxHeader({.xmax = 63, .ymax = 0, .bytesPerLine = 64}) + Data({0xFF, 1}),
         PcxError::DataTooShort, false},
        {"ends inside the scan lines",
         PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) + Data({1, 2, 3, 4, 5}),
         PcxError::ScanLinesTruncated, false},
        {"ends between a run's count and its value",
         PcxHeader({.xmax = 2, .ymax = 0, .bytesPerLine = 3}) + Data({1, 2, 0xC1}),
         PcxError::ScanLinesTruncated, false},
        {"ends inside the palette",
         PcxHeader({.xmax = 1, .ymax = 0, .bytesPerLine = 2}) + Data({40, 41}) +
             PcxPalette().substr(0, 700),
         PcxError::PaletteTruncated, true},

        // One header field of a good file at a time.
        {"Xmin above Xmax", WithField(good, &Header::xmin, 4), PcxError::XmaxBelowXmin, false},
        {"Xmin 0xFFFF", WithField(good, &Header::xmin, 0xFFFF), PcxError::XmaxBelowXmin, false},
        {"Ymin above Ymax", WithField(good, &Header::ymin, 2), PcxError::YmaxBelowYmin, false},
        {"Ymin 0xFFFF", WithField(good, &Header::ymin, 0xFFFF), PcxError::YmaxBelowYmin, false},
        {"Xmax 0xFFFF", WithField(good, &Header::xmax, 0xFFFF), PcxError::TooLarge, false},
        {"Ymax 0xFFFF", WithField(good, &Header::ymax, 0xFFFF), PcxError::TooLarge, false},
        {"Xmax past BytesPerLine", WithField(good, &Header::xmax, 4),
         PcxError::BytesPerLineTooSmall, false},
        {"BytesPerLine 0", WithField(good, &Header::bytesPerLine, 0),
         PcxError::BytesPerLineTooSmall, false},
        {"BytesPerLine one below the width", WithField(good, &Header::bytesPerLine, 3),
         PcxError::BytesPerLineTooSmall, false},
        {"BytesPerLine 0xFFFF", WithField(good, &Header::bytesPerLine, 0xFFFF),
         PcxError::DataTooShort, false},
        {"Ymax past what the data holds", WithField(good, &Header::ymax, 7000),
         PcxError::DataTooShort, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxImage image = Decode(c.file);
        EXPECT_EQ(image.error, c.error);
        EXPECT_EQ(static_cast<bool>(image.pixels), c.keepsImage);
    }
    // A truncated palette keeps the grey image rather than reading colours that are not there.
    EXPECT_EQ(PixelsOf(Decode(cases[12].file)), Grey({40, 41}));
    // And the good file the header cases start from is good.
    EXPECT_EQ(PixelsOf(Decode(good)), Coloured({1, 2, 3, 4, 5, 5, 5, 5}));
}

TEST(PcxImage, FieldsOtherThanTheExtentAndBytesPerLineAreIgnored) {
    const PcxFormat::Header plain{.xmin = 2, .ymin = 7, .xmax = 5, .ymax = 8, .bytesPerLine = 4};
    PcxFormat::Header odd = plain;
    odd.manufacturer = 0;
    odd.version = 0;
    odd.encoding = 0;
    odd.bitsPerPixel = 1;
    odd.horizontalResolution = 0xFFFF;
    odd.verticalResolution = 0xFFFF;
    std::fill(std::begin(odd.palette16), std::end(odd.palette16), 0xAB);
    odd.reserved = 0xFF;
    odd.nPlanes = 3;
    odd.paletteType = 2;
    odd.horizontalScreenSize = 0xFFFF;
    odd.verticalScreenSize = 0xFFFF;
    std::fill(std::begin(odd.filler), std::end(odd.filler), 0xCD);
    const std::string data = Data({1, 2, 3, 4, 0xC4, 5}) + PcxPalette();
    const PcxImage image = Decode(PcxHeader(odd) + data);
    EXPECT_EQ(image.error, PcxError::None);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(PixelsOf(image), PixelsOf(Decode(PcxHeader(plain) + data)));
    EXPECT_EQ(PixelsOf(image), Coloured({1, 2, 3, 4, 5, 5, 5, 5}));
}

TEST(PcxImage, LimitsAreTheCallersAndExactAtTheEdge) {
    // A 63-byte scan line in one run pair is the densest the data can be: accepted.
    EXPECT_EQ(
        Decode(PcxHeader({.xmax = 62, .ymax = 0, .bytesPerLine = 63}) + Data({0xFF, 1})).error,
        PcxError::None);
    const std::string fourWide =
        PcxHeader({.xmax = 3, .ymax = 0, .bytesPerLine = 4}) + Data({0xC4, 1});
    EXPECT_EQ(Decode(fourWide, 3).error, PcxError::TooLarge);
    EXPECT_EQ(Decode(fourWide, 4).error, PcxError::None);
}

TEST(PcxImage, EveryErrorHasItsOwnLineNamingTheFile) {
    const std::string file = "/game/Content/models/hero/skin.pcx";
    const std::string_view arguments[] = {file};
    std::vector<std::string> seen;
    for (auto error = static_cast<int>(PcxError::HeaderTruncated);
         error <= static_cast<int>(PcxError::PaletteTruncated); ++error) {
        const std::string line =
            FormatLine(PcxImage::Line(static_cast<PcxError>(error)), arguments);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind("PCX file " + file + " ", 0), 0u);
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        for (const std::string& other : seen) {
            EXPECT_NE(line, other);
        }
        seen.push_back(line);
    }
}

// The decoder as plainly as it can be written: one encoded byte at a time into colour indices,
// then the palette found right after the scan lines. No image when the data ends in the scan lines.
std::optional<std::vector<std::uint8_t>> NaiveDecode(const std::string& file) {
    const auto byte = [&file](std::size_t at) { return static_cast<std::uint8_t>(file[at]); };
    const PcxFormat::Header header = PcxFormat::ReadHeader(file).value();
    const std::uint32_t width = header.xmax - header.xmin + 1;
    const std::uint32_t height = header.ymax - header.ymin + 1;
    const std::uint32_t bytesPerLine = header.bytesPerLine;
    std::vector<std::uint8_t> indices(std::size_t{width} * height);
    std::size_t position = PcxFormat::HeaderSize;
    std::uint32_t count = 0;
    std::uint8_t value = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < bytesPerLine; ++x) {
            while (count == 0) {
                if (position >= file.size()) {
                    return std::nullopt;
                }
                const std::uint8_t code = byte(position++);
                if (code >= 0xC0) {
                    if (position >= file.size()) {
                        return std::nullopt;
                    }
                    count = code & 0x3F;
                    value = byte(position++);
                } else {
                    count = 1;
                    value = code;
                }
            }
            --count;
            if (x < width) {
                indices[std::size_t{y} * width + x] = value;
            }
        }
    }
    std::vector<std::uint8_t> rgb;
    const bool hasPalette = position < file.size() && byte(position) == PcxFormat::PaletteMarker &&
                            file.size() - position - 1 >= PcxFormat::PaletteSize;
    for (const std::uint8_t index : indices) {
        for (int channel = 0; channel < 3; ++channel) {
            rgb.push_back(hasPalette ? byte(position + 1 + 3 * std::size_t{index} + channel)
                                     : index);
        }
    }
    return rgb;
}

TEST(PcxImage, MatchesANaiveDecoderOnRandomFiles) {
    std::mt19937 random(20240611);
    const auto below = [&random](std::uint32_t limit) {
        return std::uniform_int_distribution<std::uint32_t>(0, limit - 1)(random);
    };
    int decoded = 0;
    int truncated = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::uint16_t width = static_cast<std::uint16_t>(1 + below(40));
        const std::uint16_t height = static_cast<std::uint16_t>(1 + below(12));
        const auto bytesPerLine = static_cast<std::uint16_t>(width + below(4));
        const auto xmin = static_cast<std::uint16_t>(below(3));
        std::string file = PcxHeader({.xmin = xmin,
                                      .xmax = static_cast<std::uint16_t>(xmin + width - 1),
                                      .ymax = static_cast<std::uint16_t>(height - 1),
                                      .bytesPerLine = bytesPerLine});
        // Codes until the scan lines are covered (runs may overshoot), sometimes a few short.
        const std::size_t needed = std::size_t{bytesPerLine} * height;
        std::size_t produced = 0;
        const bool cutShort = below(10) == 0;
        while (produced < needed) {
            if (below(3) == 0) {
                const std::uint32_t run = below(64); // 0 now and then: a run of nothing
                file += static_cast<char>(0xC0 | run);
                file += static_cast<char>(below(256));
                produced += run;
            } else {
                file += static_cast<char>(below(0xC0));
                produced += 1;
            }
            if (cutShort && produced * 2 > needed) {
                break;
            }
        }
        std::string fakePalette(769, '\x0C');
        for (std::size_t i = 1; i < fakePalette.size(); ++i) {
            fakePalette[i] = static_cast<char>(below(256));
        }
        switch (cutShort ? 4 : below(5)) {
        case 0: // the palette right after the scan lines, at the end of the file
            file += PcxPalette();
            break;
        case 1: // the palette, then bytes that are not part of the image
            file += PcxPalette() + std::string(1 + below(40), '\x0C');
            break;
        case 2: // no marker: what looks like a palette at the end is not one
            file += '\x0B' + fakePalette;
            break;
        case 3: // the palette cut short
            file += PcxPalette().substr(0, 1 + below(768));
            break;
        default: // nothing after the scan lines
            break;
        }
        SCOPED_TRACE(round);
        const PcxImage image = Decode(file);
        const std::optional<std::vector<std::uint8_t>> expected = NaiveDecode(file);
        if (!expected) {
            // Cut far enough short, the size check answers before any decoding.
            ASSERT_TRUE(image.error == PcxError::ScanLinesTruncated ||
                        image.error == PcxError::DataTooShort)
                << static_cast<int>(image.error);
            ASSERT_FALSE(image.pixels);
            ++truncated;
            continue;
        }
        ASSERT_TRUE(image.error == PcxError::None || image.error == PcxError::PaletteTruncated);
        ASSERT_EQ(PixelsOf(image), *expected);
        ++decoded;
    }
    EXPECT_GT(decoded, 2000);
    EXPECT_GT(truncated, 100);
}

} // namespace
