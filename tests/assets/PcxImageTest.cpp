/*
 * Decodes PCX files built in memory, and a folder of files from other programs, and checks the
 * error, size, channels and pixels that come back. Helpers join a header, encoded bytes and a
 * palette into a file and turn indices into the colours expected, so that a case lists its file
 * beside its picture. The error cases also fix the order of the decoder's checks, since many of
 * the files would fail more than one. At the end NaiveDecode, a slow and direct second decoder, is
 * run beside PcxImage::Decode on seeded random files.
 */
#include "assets/PcxImage.h"

#include "fixtures/PcxFixtures.h"
#include "fixtures/RefusedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>

// Failed checks show the error's name rather than a byte dump.
void PrintTo(PcxError error, std::ostream* out) {
    *out << NameOf(error);
}

namespace {

// Copies the pixels out so that whole images can be compared with one EXPECT_EQ. An image without
// a buffer gives an empty vector whatever its size fields say. Widening the width first makes the
// product a size_t one.
std::vector<std::uint8_t> PixelsOf(const PcxImage& image) {
    if (!image.pixels) {
        return {};
    }
    return {image.pixels.get(),
            image.pixels.get() + std::size_t{image.width} * image.height * image.channels};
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
        // Has to agree with what PcxPalette() holds: index 200 becomes (200, 55, 100). The three
        // channels differ for most indices, so swapped channels or a shifted palette show up.
        rgb.insert(rgb.end(), {index, static_cast<std::uint8_t>(255 - index),
                               static_cast<std::uint8_t>(index / 2)});
    }
    return rgb;
}

std::string Data(std::initializer_list<std::uint8_t> bytes) {
    // Built from a range, not from a C string, so zero bytes among the codes are kept.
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
    // Two of these traced. With BytesPerLine 4, 0xC6 9 is a run of six: four nines fill the first
    // line and two begin the second, then 0xC1 0xC5 gives one 0xC5 and 7 ends the line. With width
    // 2 and BytesPerLine 3, 0xC4 6 covers the first line, its padding byte and one pixel of the
    // second; of the two eights that follow, the first is a pixel and the second is padding.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxImage image = PcxImage::Decode(c.file);
        EXPECT_EQ(image.error, PcxError::None);
        // Palette and grey images alike come out as three channels; a missing palette is not an
        // error.
        EXPECT_EQ(image.channels, 3u);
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
        // Whether pixels come back along with the error. Among these cases that holds just for the
        // palette cut short, where the scan lines are complete.
        bool keepsImage;
    };
    // 16 runs of 63 make 1008 bytes, fewer than either oversized picture needs, so expecting
    // TooLarge also shows that the size limit is checked before the data is measured.
    const std::string bigRun(2 * 16, '\0'); // room for 16 runs of 63 at most
    // 4 x 2, BytesPerLine 4, with its palette: each header check below breaks one field of it.
    const std::string good = PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) +
                             Data({1, 2, 3, 4, 0xC4, 5}) + PcxPalette();
    using Header = PcxFormat::Header;
    // DataTooShort rests on two encoded bytes giving at most 63 decoded ones. Ymax 7000 needs 7001
    // * 4 = 28004 bytes, more than the good file could hold even if its palette bytes were counted
    // as codes. In the case of 1 bit in 4 planes, 32 lines need 128 bytes against 63; without the
    // planes 32 would fit. The entry with the cut palette is used again after the loop as
    // cases[12], so adding or removing an entry before it means changing that index.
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

        // The kinds other than 8 x 1: the same checks, counted in bits and planes.
        {"1 bit: 17 pixels in BytesPerLine 2",
         PcxHeader({.bitsPerPixel = 1, .xmax = 16, .ymax = 0, .bytesPerLine = 2}) + Data({1, 2, 3}),
         PcxError::BytesPerLineTooSmall, false},
        {"4 bits: 5 pixels in BytesPerLine 2",
         PcxHeader({.bitsPerPixel = 4, .xmax = 4, .ymax = 0, .bytesPerLine = 2}) + Data({1, 2, 3}),
         PcxError::BytesPerLineTooSmall, false},
        {"three planes need three times the data of one",
         PcxHeader({.xmax = 62, .ymax = 0, .nPlanes = 3, .bytesPerLine = 63}) +
             Data({0xFF, 1, 0xFF, 2}),
         PcxError::DataTooShort, false},
        {"1 bit in 4 planes: the planes count too",
         PcxHeader({.bitsPerPixel = 1, .xmax = 7, .ymax = 31, .nPlanes = 4, .bytesPerLine = 1}) +
             Data({0xFF, 1}),
         PcxError::DataTooShort, false},
        {"truecolour ends inside the last plane",
         PcxHeader({.xmax = 1, .ymax = 0, .nPlanes = 3, .bytesPerLine = 2}) + Data({1, 2, 3, 4, 5}),
         PcxError::ScanLinesTruncated, false},
        {"16 colours in planes end between a run's count and its value",
         PcxHeader({.bitsPerPixel = 1, .xmax = 7, .ymax = 0, .nPlanes = 4, .bytesPerLine = 1}) +
             Data({1, 2, 3, 0xC1}),
         PcxError::ScanLinesTruncated, false},
        {"monochrome ends inside its second line",
         PcxHeader({.bitsPerPixel = 1, .xmax = 7, .ymax = 1, .bytesPerLine = 1}) +
             Data({0xC1, 0x55}),
         PcxError::ScanLinesTruncated, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxImage image = PcxImage::Decode(c.file);
        EXPECT_EQ(image.error, c.error);
        EXPECT_EQ(static_cast<bool>(image.pixels), c.keepsImage);
    }
    // A truncated palette keeps the grey image rather than reading colours that are not there.
    EXPECT_EQ(PixelsOf(PcxImage::Decode(cases[12].file)), Grey({40, 41}));
    // And the good file the header cases start from is good.
    EXPECT_EQ(PixelsOf(PcxImage::Decode(good)), Coloured({1, 2, 3, 4, 5, 5, 5, 5}));
}

// Bytes as they lie in a pixel buffer, three or four to a pixel.
std::vector<std::uint8_t> Samples(std::initializer_list<std::uint8_t> bytes) {
    return bytes;
}

// The 16-colour palette in the header: entry i is (10i + 1, 10i + 2, 10i + 3).
PcxFormat::Header WithHeaderPalette(PcxFormat::Header header) {
    for (std::size_t i = 0; i < 48; ++i) {
        // i / 3 is the entry and i % 3 the channel: i = 47 is the last channel of entry 15 and
        // gives 153, so the values fit in a byte.
        header.palette16[i] = static_cast<std::uint8_t>(10 * (i / 3) + i % 3 + 1);
    }
    return header;
}

// Each index through WithHeaderPalette's colours.
std::vector<std::uint8_t> FromHeader(const std::vector<std::uint8_t>& indices) {
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : indices) {
        for (int channel = 1; channel <= 3; ++channel) {
            // Repeats the formula of WithHeaderPalette, with the channel counted from 1: index 14
            // gives 141, 142, 143. The two have to change together.
            rgb.push_back(static_cast<std::uint8_t>(10 * index + channel));
        }
    }
    return rgb;
}

TEST(PcxImage, BuffersWithoutMemoryGiveNoImage) {
    // A 2 x 1 truecolour file: its pixels, then one scan line of three planes, are asked for.
    const std::string truecolour =
        PcxHeader({.bitsPerPixel = 8, .xmax = 1, .nPlanes = 3, .bytesPerLine = 2}) +
        Data({1, 2, 3, 4, 5, 6});
    // With 0 granted the request for the pixels is refused; with 1 that one succeeds and the
    // request for the scan line is refused.
    for (const std::size_t granted : {0, 1}) {
        SCOPED_TRACE(testing::Message() << granted << " blocks granted");
        const RefusedMemory refused(0, granted);
        const PcxImage image = PcxImage::Decode(truecolour);
        EXPECT_EQ(image.error, PcxError::OutOfMemory);
        EXPECT_FALSE(image.pixels);
        // One request more than was granted: Decode gives up at the first refusal and asks for
        // nothing further.
        EXPECT_EQ(refused.Asked(), granted + 1);
    }
}

TEST(PcxImage, ReadsEveryKindFromItsPlanes) {
    struct Case {
        const char* name;
        std::string file;
        std::uint8_t channels;
        std::uint32_t width;
        std::uint32_t height;
        std::vector<std::uint8_t> pixels;
    };
    PcxFormat::Header alike{.bitsPerPixel = 1, .xmax = 1, .ymax = 1, .bytesPerLine = 1};
    std::fill_n(alike.palette16, 6, 9); // entries 0 and 1 both (9, 9, 9); the rest differ
    // A colour elsewhere in the palette, so that it is neither zero nor uniform. The black and
    // white fallback then has to come from comparing the first two entries.
    alike.palette16[6] = 200;
    // The 2 x 2 picture of 0x40 and 0x80 at one bit a pixel: 01 is black then white, 10 is white
    // then black.
    const std::vector<std::uint8_t> blackAndWhite =
        Samples({0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0});
    // In the second case the codes expand to 7 7, 7 8, 9 9 for the planes of the first line and 9
    // 9, 1 2, 3 4 for those of the second, which gives the pixels (7, 7, 9), (7, 8, 9), (9, 1, 3)
    // and (9, 2, 4). In the 1 x 4 case the first line's planes are 0xA0, 0x60, 0xE0 and 0xE0. The
    // top bits, plane 0 first, are 1, 0, 1, 1, so the first index is 1 + 4 + 8 = 13.
    const Case cases[] = {
        {"8 x 3: the red, green and blue planes of each line; the padding dropped",
         PcxHeader({.xmax = 2, .ymax = 1, .nPlanes = 3, .bytesPerLine = 4}) +
             Data({10, 11, 12, 99, 20, 21, 22, 99, 30, 31, 32, 99, //
                   40, 41, 42, 98, 50, 51, 52, 98, 60, 61, 62, 98}),
         3, 3, 2,
         Samples({10, 20, 30, 11, 21, 31, 12, 22, 32, 40, 50, 60, 41, 51, 61, 42, 52, 62})},
        {"8 x 3: runs cross from plane to plane and from line to line",
         PcxHeader({.xmax = 1, .ymax = 1, .nPlanes = 3, .bytesPerLine = 2}) +
             Data({0xC3, 7, 8, 0xC4, 9, 1, 2, 3, 4}),
         3, 2, 2, Samples({7, 7, 9, 7, 8, 9, 9, 1, 3, 9, 2, 4})},
        {"8 x 4: the fourth plane is alpha",
         PcxHeader({.xmax = 1, .ymax = 0, .nPlanes = 4, .bytesPerLine = 2}) +
             Data({1, 2, 3, 4, 5, 6, 0xC1, 0xFF, 0}),
         4, 2, 1, Samples({1, 3, 5, 255, 2, 4, 6, 0})},
        {"1 x 1: from the high bit down through header entries 0 and 1; 11 of 16 bits used",
         PcxHeader(
             WithHeaderPalette({.bitsPerPixel = 1, .xmax = 10, .ymax = 1, .bytesPerLine = 2})) +
             Data({0xA5, 0x40, 0xC2, 0x0F}),
         3, 11, 2, FromHeader({1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0})},
        {"1 x 1 with a header palette left zero: a set bit is white",
         PcxHeader({.bitsPerPixel = 1, .xmax = 1, .ymax = 1, .bytesPerLine = 1}) +
             Data({0x40, 0x80}),
         3, 2, 2, blackAndWhite},
        {"1 x 1 whose two header colours are the same: a set bit is white",
         PcxHeader(alike) + Data({0x40, 0x80}), 3, 2, 2, blackAndWhite},
        {"2 x 1: four pixels to a byte through header entries 0 to 3",
         PcxHeader(
             WithHeaderPalette({.bitsPerPixel = 2, .xmax = 4, .ymax = 0, .bytesPerLine = 2})) +
             Data({0x1B, 0x80}),
         3, 5, 1, FromHeader({0, 1, 2, 3, 2})},
        {"4 x 1: two pixels to a byte through header entries 0 to 15",
         PcxHeader(
             WithHeaderPalette({.bitsPerPixel = 4, .xmax = 2, .ymax = 0, .bytesPerLine = 2})) +
             Data({0x1E, 0xC1, 0xF0}),
         3, 3, 1, FromHeader({1, 14, 15})},
        {"1 x 4: plane 0 gives the lowest bit; a run crosses planes and lines",
         PcxHeader(WithHeaderPalette(
             {.bitsPerPixel = 1, .xmax = 2, .ymax = 1, .nPlanes = 4, .bytesPerLine = 1})) +
             Data({0xA0, 0x60, 0xC4, 0xE0, 0xC2, 0x00}),
         3, 3, 2, FromHeader({13, 14, 15, 3, 3, 3})},
        {"4 x 1 with a header palette left zero: its colours as written, black",
         PcxHeader({.bitsPerPixel = 4, .xmax = 1, .ymax = 0, .bytesPerLine = 1}) + Data({0x12}), 3,
         2, 1, Samples({0, 0, 0, 0, 0, 0})},
        {"8 x 3: nothing after the scan lines is read, not even a cut palette",
         PcxHeader({.xmax = 0, .ymax = 0, .nPlanes = 3, .bytesPerLine = 1}) + Data({1, 2, 3}) +
             PcxPalette().substr(0, 100),
         3, 1, 1, Samples({1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcxImage image = PcxImage::Decode(c.file);
        EXPECT_EQ(image.error, PcxError::None);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(PixelsOf(image), c.pixels);
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends and other control bytes as they are. A file that can't be opened
    // is reported below, but the function still returns, with an empty string.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// A binary PPM (P6) or PAM (P7) of 8-bit samples, as netpbm and ImageMagick write them.
struct Picture {
    // The sizes stay zero when the magic is neither P6 nor P7. The pixels are then empty, which
    // the caller asserts against.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::vector<std::uint8_t> pixels;
};

// Both headers are read as words separated by white space. P6 has a fixed order of width, height
// and maximum with three channels implied; P7 has named fields in any order up to ENDHDR. The
// samples are then taken as one raw block.
Picture ReadPicture(const std::filesystem::path& path) {
    std::istringstream in(ReadFile(path));
    Picture picture;
    std::string magic;
    std::uint32_t maxValue = 0;
    in >> magic;
    if (magic == "P6") {
        in >> picture.width >> picture.height >> maxValue;
        picture.channels = 3;
    } else if (magic == "P7") {
        // Ends at ENDHDR, or when the stream runs out, so a header cut short can't loop for ever.
        for (std::string field; in >> field && field != "ENDHDR";) {
            if (field == "WIDTH") {
                in >> picture.width;
            } else if (field == "HEIGHT") {
                in >> picture.height;
            } else if (field == "DEPTH") {
                in >> picture.channels;
            } else if (field == "MAXVAL") {
                in >> maxValue;
            } else {
                in >> field; // TUPLTYPE's value
            }
        }
    }
    // Formatted reads stop in front of this byte. Exactly one is taken, because a first sample of
    // 10 or 32 would look like white space too.
    in.get(); // the one white-space byte before the samples
    EXPECT_EQ(maxValue, 255u) << path;
    picture.pixels.resize(std::size_t{picture.width} * picture.height * picture.channels);
    in.read(reinterpret_cast<char*>(picture.pixels.data()),
            static_cast<std::streamsize>(picture.pixels.size()));
    // A short read sets the fail state, and a byte left over makes peek return something other
    // than EOF, so both too few and too many samples are reported.
    EXPECT_TRUE(in && in.peek() == EOF) << path << " is not the size its header gives";
    return picture;
}

// Files that netpbm and ImageMagick wrote, each beside the picture the two read from it (where
// they differ, the one this decoder follows); tests/data/pcx/README.md says how they were made.
TEST(PcxImage, ReadsOtherWritersFiles) {
    const std::filesystem::path folder = std::filesystem::path(TEST_DATA_DIR) / "pcx";
    struct Case {
        const char* file;
        const char* picture; // null: a kind this decoder refuses
    };
    const Case cases[] = {
        {"truecolour-8x3-netpbm.pcx", "truecolour-8x3-netpbm.ppm"},
        {"rgba-8x4-imagemagick.pcx", "rgba-8x4-imagemagick.pam"},
        {"indexed-8x1-netpbm.pcx", "indexed-8x1-netpbm.ppm"},
        {"indexed-8x1-imagemagick.pcx", "indexed-8x1-imagemagick.ppm"},
        {"sixteen-1x4-netpbm.pcx", "sixteen-1x4-netpbm.ppm"},
        {"sixteen-4x1-netpbm.pcx", "sixteen-4x1-netpbm.ppm"},
        {"four-2x1-netpbm.pcx", "four-2x1-netpbm.ppm"},
        {"two-1x1-netpbm.pcx", "two-1x1-netpbm.ppm"},
        {"four-1x2-netpbm.pcx", nullptr},
        {"eight-1x3-netpbm.pcx", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PcxImage image = PcxImage::Decode(ReadFile(folder / c.file));
        // A refused kind has no picture to compare with, so the error and the absent pixels are
        // the whole check.
        if (c.picture == nullptr) {
            EXPECT_EQ(image.error, PcxError::KindUnsupported);
            EXPECT_FALSE(image.pixels);
            continue;
        }
        const Picture expected = ReadPicture(folder / c.picture);
        // Without this, a picture that failed to load and an image without pixels would pass the
        // pixel comparison as two empty vectors.
        ASSERT_FALSE(expected.pixels.empty());
        EXPECT_EQ(image.error, PcxError::None);
        EXPECT_EQ(image.width, expected.width);
        EXPECT_EQ(image.height, expected.height);
        EXPECT_EQ(image.channels, expected.channels);
        EXPECT_EQ(PixelsOf(image), expected.pixels);
    }
}

TEST(PcxImage, EveryOtherKindIsRefusedBeforeTheDataIsMeasured) {
    // A header claiming the largest picture over four bytes: the kind check answers before the
    // check of what the data can hold, and so before anything is allocated.
    std::string file =
        PcxHeader({.xmax = 16383, .ymax = 16383, .bytesPerLine = 16384}) + Data({0xFF, 1, 0xFF, 2});
    int read = 0;
    // Goes through the 65536 pairs of the two byte-sized fields. The checks inside are ASSERTs, so
    // the first wrong pair ends the test rather than flooding the log.
    for (int bits = 0; bits < 256; ++bits) {
        for (int planes = 0; planes < 256; ++planes) {
            // The struct's offset is used as the offset in the file, which needs Header to lie in
            // memory as it does on disk. Patching two bytes also saves building the file anew for
            // each pair.
            file[offsetof(PcxFormat::Header, bitsPerPixel)] = static_cast<char>(bits);
            file[offsetof(PcxFormat::Header, nPlanes)] = static_cast<char>(planes);
            const PcxImage image = PcxImage::Decode(file);
            const bool readable = (bits == 8 && (planes == 1 || planes == 3 || planes == 4)) ||
                                  (planes == 1 && (bits == 1 || bits == 2 || bits == 4)) ||
                                  (bits == 1 && planes == 4);
            read += readable ? 1 : 0;
            // A readable kind gets past the kind check and then fails on size, since four bytes
            // hold at most 126 decoded ones. So both answers are errors, and they tell which check
            // was reached.
            ASSERT_EQ(image.error, readable ? PcxError::DataTooShort : PcxError::KindUnsupported)
                << bits << " bits in " << planes << " planes";
            ASSERT_FALSE(image.pixels);
            // The loader's line names what the header says.
            ASSERT_EQ(image.bitsPerPixel, bits);
            ASSERT_EQ(image.planes, planes);
        }
    }
    // Three kinds of 8 bits, three more of one plane, and 1 bit in 4 planes. A slip in the
    // condition above that changes their number is caught here.
    EXPECT_EQ(read, 7);
}

// For the 256-colour kind; the header palette is ignored too, since the palette at the end is used.
TEST(PcxImage, FieldsOtherThanTheKindExtentAndBytesPerLineAreIgnored) {
    // Minimums other than zero: 5 - 2 + 1 = 4 wide and 8 - 7 + 1 = 2 high.
    const PcxFormat::Header plain{.xmin = 2, .ymin = 7, .xmax = 5, .ymax = 8, .bytesPerLine = 4};
    PcxFormat::Header odd = plain;
    odd.manufacturer = 0;
    odd.version = 0;
    // The data is still run-length decoded with an encoding of 0: the run 0xC4 5 below has to come
    // out as four fives.
    odd.encoding = 0;
    odd.horizontalResolution = 0xFFFF;
    odd.verticalResolution = 0xFFFF;
    std::fill(std::begin(odd.palette16), std::end(odd.palette16), 0xAB);
    odd.reserved = 0xFF;
    odd.paletteType = 2;
    odd.horizontalScreenSize = 0xFFFF;
    odd.verticalScreenSize = 0xFFFF;
    std::fill(std::begin(odd.filler), std::end(odd.filler), 0xCD);
    const std::string data = Data({1, 2, 3, 4, 0xC4, 5}) + PcxPalette();
    const PcxImage image = PcxImage::Decode(PcxHeader(odd) + data);
    EXPECT_EQ(image.error, PcxError::None);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(PixelsOf(image), PixelsOf(PcxImage::Decode(PcxHeader(plain) + data)));
    // The comparison above would also pass if both files decoded wrongly in the same way, so the
    // pixels are checked against fixed values as well.
    EXPECT_EQ(PixelsOf(image), Coloured({1, 2, 3, 4, 5, 5, 5, 5}));
}

TEST(PcxImage, LimitsAreTheCallersAndExactAtTheEdge) {
    // A 63-byte scan line in one run pair is the densest the data can be: accepted.
    EXPECT_EQ(
        PcxImage::Decode(PcxHeader({.xmax = 62, .ymax = 0, .bytesPerLine = 63}) + Data({0xFF, 1}))
            .error,
        PcxError::None);
    const std::string fourWide =
        PcxHeader({.xmax = 3, .ymax = 0, .bytesPerLine = 4}) + Data({0xC4, 1});
    // The run 0xC4 1 fills a line of four. The limit is inclusive: a side of 4 is refused at
    // maxSide 3 and accepted at 4.
    EXPECT_EQ(PcxImage::Decode(fourWide, {.maxSide = 3}).error, PcxError::TooLarge);
    EXPECT_EQ(PcxImage::Decode(fourWide, {.maxSide = 4}).error, PcxError::None);
}

TEST(PcxImage, EveryErrorHasItsOwnLineNamingTheFile) {
    const std::string file = "/game/Content/models/hero/skin.pcx";
    // The same arguments go to each error's line, so two lines can differ only in their own
    // wording. The views refer to file, which has to outlive them.
    const std::string_view arguments[] = {file, "1", "2"};
    std::vector<std::string> seen;
    for (const PcxError error : EveryPcxError) {
        const std::string line = FormatLine(LineOf(error), arguments);
        SCOPED_TRACE(line);
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the file's name in that form.
        EXPECT_EQ(line.rfind("PCX file " + file + " ", 0), 0u);
        // The first line break found is the last character, so the message is a single, ended
        // line.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        // Each new line is compared with those before it, which covers every pair once.
        for (const std::string& other : seen) {
            EXPECT_NE(line, other);
        }
        seen.push_back(line);
    }
}

// The decoder as plainly as it can be written, for every kind: one encoded byte at a time into
// scan lines of NPlanes * BytesPerLine bytes, then each sample picked out by one formula whatever
// the kind, the palette found right after the scan lines (8 x 1) or taken from the header (the
// 2- to 16-colour kinds). No image when the data ends in the scan lines.
std::optional<std::vector<std::uint8_t>> NaiveDecode(const std::string& file) {
    // The cast gives 0 to 255 whether or not char is signed; a negative value would break the
    // comparisons and shifts below.
    const auto byte = [&file](std::size_t at) { return static_cast<std::uint8_t>(file[at]); };
    const PcxFormat::Header header = PcxFormat::ReadHeader(file).value();
    // Needs xmax not below xmin, and likewise for y, or the result wraps to a huge number. None of
    // the validation of PcxImage::Decode is repeated here, so callers pass a complete header with
    // a sensible extent.
    const std::uint32_t width = header.xmax - header.xmin + 1;
    const std::uint32_t height = header.ymax - header.ymin + 1;
    const std::uint32_t bits = header.bitsPerPixel;
    const std::uint32_t planes = header.nPlanes;
    const std::size_t bytesPerLine = header.bytesPerLine;
    const std::size_t lineBytes = planes * bytesPerLine;
    std::vector<std::uint8_t> decoded;
    std::size_t position = PcxFormat::HeaderSize;
    // count and value live outside the loop over the bytes, so what is left of a run flows into
    // the next plane or line without special handling.
    std::uint32_t count = 0;
    std::uint8_t value = 0;
    // Stops as soon as the scan lines are full. The rest of an overshooting run is dropped, and
    // position is left just behind the last code read, where the palette is looked for.
    while (decoded.size() < lineBytes * height) {
        // A loop and not a single test, because a run of length 0 leaves count at 0 and the next
        // code has to be read at once.
        while (count == 0) {
            if (position >= file.size()) {
                return std::nullopt;
            }
            const std::uint8_t code = byte(position++);
            if (PcxFormat::IsRun(code)) {
                if (position >= file.size()) {
                    return std::nullopt;
                }
                // The low bits of the code are the length: 0xC6 gives 6, and 0xC0 gives 0.
                count = code & PcxFormat::RunCountMask;
                value = byte(position++);
            } else {
                count = 1;
                value = code;
            }
        }
        --count;
        decoded.push_back(value);
    }
    // Sample x of plane p of line y: `bits` bits, counted from the high bit of the first byte.
    const auto sample = [&](std::uint32_t y, std::uint32_t p, std::uint32_t x) {
        const std::size_t bit = std::size_t{x} * bits;
        const std::uint8_t at = decoded[y * lineBytes + p * bytesPerLine + bit / 8];
        // Shifts the sample down to the low end of its byte and masks off its neighbours. With 2
        // bits, x = 2 and the byte 0x1B, bit is 4, the shift is 8 - 2 - 4 = 2, and 0x1B >> 2 is 6,
        // masked to 2. The widths used are 1, 2, 4 and 8, so a sample does not straddle two bytes.
        return static_cast<std::uint8_t>((at >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
    };
    // The order matters: the first test keeps the byte read and the subtraction within the file. A
    // palette with too few bytes counts as none, which gives the same grey image that Decode
    // returns with PaletteTruncated.
    const bool hasPalette = position < file.size() && byte(position) == PcxFormat::PaletteMarker &&
                            file.size() - position - 1 >= PcxFormat::PaletteSize;
    // Two equal header colours, left zero or not, would make a monochrome picture blank, so the
    // bits are then shown as black and white.
    const bool unsetMonochrome =
        bits == 1 && planes == 1 &&
        std::equal(header.palette16, header.palette16 + 3, header.palette16 + 3);
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // No palette here: the planes are the channels, in order, with alpha as the fourth if
            // there is one.
            if (bits == 8 && planes > 1) {
                for (std::uint32_t p = 0; p < planes; ++p) {
                    pixels.push_back(sample(y, p, x));
                }
                continue;
            }
            std::uint32_t index = 0;
            for (std::uint32_t p = 0; p < planes; ++p) {
                // Plane 0 supplies the lowest bits. With one bit in four planes, samples 1, 0, 1,
                // 1 give 1 + 4 + 8 = 13; with a single plane the index is simply its sample.
                index |= std::uint32_t{sample(y, p, x)} << (p * bits);
            }
            for (std::size_t channel = 0; channel < 3; ++channel) {
                if (bits == 8) {
                    // The 1 steps over the marker byte: index 200, channel 1 is read at position +
                    // 602. Without a palette the index itself is repeated for the three channels.
                    pixels.push_back(hasPalette ? byte(position + 1 + 3 * index + channel)
                                                : static_cast<std::uint8_t>(index));
                } else if (unsetMonochrome) {
                    pixels.push_back(index == 1 ? 255 : 0);
                } else {
                    // The kinds that get here have at most 4 bits to an index, so 3 * 15 + 2 = 47
                    // is the highest entry read.
                    pixels.push_back(header.palette16[3 * index + channel]);
                }
            }
        }
    }
    return pixels;
}

TEST(PcxImage, MatchesANaiveDecoderOnRandomFiles) {
    std::mt19937 random(20240611);
    // Gives 0 to limit - 1. A limit of 0 would wrap to the largest value, so callers pass at least
    // 1.
    const auto below = [&random](std::uint32_t limit) {
        return std::uniform_int_distribution<std::uint32_t>(0, limit - 1)(random);
    };
    int decoded = 0;
    int truncated = 0;
    for (int round = 0; round < 3000; ++round) {
        // Half of the files of the 256-colour kind, the rest of the other kinds.
        constexpr std::uint8_t OtherKinds[][2] = {{8, 3}, {8, 4}, {1, 1}, {2, 1}, {4, 1}, {1, 4}};
        // A null kind stands for 8 bits in one plane, and the checks after decoding use it to tell
        // whether a palette could have been read.
        const std::uint8_t* kind = below(2) == 0 ? OtherKinds[below(6)] : nullptr;
        // The braces around 8 and 1 keep both arms of the conditional std::uint8_t; a plain 8
        // would make it an int, which can't be narrowed in this kind of initialisation.
        PcxFormat::Header header{.bitsPerPixel = kind != nullptr ? kind[0] : std::uint8_t{8},
                                 .nPlanes = kind != nullptr ? kind[1] : std::uint8_t{1}};
        const std::uint16_t width = static_cast<std::uint16_t>(1 + below(40));
        const std::uint16_t height = static_cast<std::uint16_t>(1 + below(12));
        const auto xmin = static_cast<std::uint16_t>(below(3));
        header.xmin = xmin;
        header.xmax = static_cast<std::uint16_t>(xmin + width - 1);
        header.ymax = static_cast<std::uint16_t>(height - 1);
        // Rounds the bits of a row up to whole bytes and adds up to 3 of padding: 11 pixels of 1
        // bit need (11 + 7) / 8 = 2 bytes, so the field is 2 to 5.
        header.bytesPerLine =
            static_cast<std::uint16_t>((width * header.bitsPerPixel + 7) / 8 + below(4));
        for (std::uint8_t& entry : header.palette16) {
            entry = static_cast<std::uint8_t>(below(256));
        }
        if (below(4) == 0) { // now and then the first two colours alike, as an unset palette
            std::copy_n(header.palette16, 3, header.palette16 + 3);
        }
        std::string file = PcxHeader(header);
        // Codes until the scan lines are covered (runs may overshoot), sometimes a few short.
        const std::size_t needed = std::size_t{header.bytesPerLine} * header.nPlanes * height;
        std::size_t produced = 0;
        const bool cutShort = below(10) == 0;
        while (produced < needed) {
            if (below(3) == 0) {
                // 0 now and then: a run of nothing.
                const std::uint32_t run = below(PcxFormat::LongestRun + 1);
                PcxFormat::AppendRun(file, run, static_cast<std::uint8_t>(below(256)));
                produced += run;
            } else {
                // Values from the mark upwards would be read as run codes, so they can't stand as
                // literals; they still occur as the values of runs.
                file += static_cast<char>(below(PcxFormat::RunMark)); // a literal
                produced += 1;
            }
            // Stops once just over half is there. The last run may already have covered the rest,
            // so a file marked as cut can still be complete; NaiveDecode settles which it is.
            if (cutShort && produced * 2 > needed) {
                break;
            }
        }
        // As long as a real palette with its marker. The loop below leaves the first byte alone,
        // so the marker value stays in front of the random colours.
        std::string fakePalette(769, '\x0C');
        for (std::size_t i = 1; i < fakePalette.size(); ++i) {
            fakePalette[i] = static_cast<char>(below(256));
        }
        // A cut file gets nothing appended, because both decoders would go on reading such bytes
        // as scan line codes.
        switch (cutShort ? 4 : below(5)) {
        case 0: // the palette right after the scan lines, at the end of the file
            file += PcxPalette();
            break;
        case 1: // the palette, then bytes that are not part of the image
            file += PcxPalette() + std::string(1 + below(40), '\x0C');
            break;
        case 2: // no marker: what looks like a palette at the end is not one
            // The byte right behind the scan lines is not the marker, so the image has to be grey,
            // even though a palette with its marker fills the end of the file.
            file += '\x0B' + fakePalette;
            break;
        case 3: // the palette cut short
            // At least one byte is kept, so the marker is there and the file counts as having a
            // palette cut short, not as having none.
            file += PcxPalette().substr(0, 1 + below(768));
            break;
        default: // nothing after the scan lines
            break;
        }
        SCOPED_TRACE(round);
        const PcxImage image = PcxImage::Decode(file);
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
        // The other kinds take their colours from the header or the planes, so a cut palette
        // behind the scan lines is no error for them.
        if (kind != nullptr) {
            ASSERT_EQ(image.error, PcxError::None); // nothing after the scan lines is read
        } else {
            // With PaletteTruncated the image is still there, in grey, and goes through the same
            // pixel comparison below.
            ASSERT_TRUE(image.error == PcxError::None || image.error == PcxError::PaletteTruncated);
        }
        ASSERT_EQ(PixelsOf(image), *expected);
        ++decoded;
    }
    // Guards the generator rather than the decoder: if a change made nearly all files end one way,
    // the loop could pass while testing little. About 300 of the 3000 files are cut, and some of
    // those still decode, hence the margin.
    EXPECT_GT(decoded, 2000);
    EXPECT_GT(truncated, 100);
}

} // namespace
