/*
 * Pins the PCX header layout and the run-length code in both directions. Header fields are read
 * from bytes whose values tell their offsets, then written back and compared. EncodeLine is
 * checked against hand-made codes, and its output is then fed to RunDecoder, which hands decoded
 * bytes to a LineCollector through LiteralRoom, Literals and Run. One RunDecoder serves the
 * successive lines of a file, because a run may start in one line and end in the next.
 */
#include "assets/PcxFormat.h"

#include "fixtures/CountingBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// In CountingBytes, a 16-bit field at offset k reads as k | k+1 << 8.
constexpr std::uint16_t At(int k) {
    return static_cast<std::uint16_t>(k | (k + 1) << 8);
}

TEST(PcxFormat, HeaderFieldsAreLittleEndianAtTheirOffsets) {
    // The expected values below are the offsets themselves: palette16 starts at 16, so its entry
    // 47 reads 63, and filler[53] at 74 + 53 reads 127, the last byte of the header.
    const std::string bytes = CountingBytes(PcxFormat::HeaderSize);
    const PcxFormat::Header header = PcxFormat::ReadHeader(bytes).value();
    EXPECT_EQ(header.manufacturer, 0);
    EXPECT_EQ(header.version, 1);
    EXPECT_EQ(header.encoding, 2);
    EXPECT_EQ(header.bitsPerPixel, 3);
    EXPECT_EQ(header.xmin, At(4));
    EXPECT_EQ(header.ymin, At(6));
    EXPECT_EQ(header.xmax, At(8));
    EXPECT_EQ(header.ymax, At(10));
    EXPECT_EQ(header.horizontalResolution, At(12));
    EXPECT_EQ(header.verticalResolution, At(14));
    EXPECT_EQ(header.palette16[0], 16);
    EXPECT_EQ(header.palette16[47], 63);
    EXPECT_EQ(header.reserved, 64);
    EXPECT_EQ(header.nPlanes, 65);
    EXPECT_EQ(header.bytesPerLine, At(66));
    EXPECT_EQ(header.paletteType, At(68));
    EXPECT_EQ(header.horizontalScreenSize, At(70));
    EXPECT_EQ(header.verticalScreenSize, At(72));
    EXPECT_EQ(header.filler[0], 74);
    EXPECT_EQ(header.filler[53], 127);

    const auto written = PcxFormat::WriteHeader(header);
    EXPECT_EQ(std::string(written.begin(), written.end()), bytes);
}

TEST(PcxFormat, ShortFilesHaveNoHeaderAndDefaultsAreAnEightBitImage) {
    EXPECT_FALSE(PcxFormat::ReadHeader(CountingBytes(PcxFormat::HeaderSize - 1)));
    EXPECT_FALSE(PcxFormat::ReadHeader(""));

    const auto written = PcxFormat::WriteHeader({.xmax = 0x1234, .bytesPerLine = 0x1236});
    std::string expected(PcxFormat::HeaderSize, '\0');
    expected[0] = 10; // ZSoft
    expected[1] = 5;  // palette at the end
    expected[2] = 1;  // run-length encoded
    expected[3] = 8;  // bits per pixel
    expected[8] = 0x34;
    expected[9] = 0x12;
    expected[65] = 1; // one plane
    expected[66] = 0x36;
    expected[67] = 0x12;
    expected[68] = 1; // colour palette
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
}

using Bytes = std::vector<std::uint8_t>;

TEST(PcxFormat, EncodeLineWritesRunsAsPaintProgramsDo) {
    struct Case {
        const char* why;
        Bytes line;
        Bytes codes;
    };
    // Seventy fives split into a run of 63 and one of 7, written 0xFF 5 and 0xC7 5; the 6 behind
    // them stays a literal.
    Bytes long70(70, 5);
    long70.push_back(6);
    const Case cases[] = {
        {"nothing", {}, {}},
        {"single bytes below the mark are literals", {1, 2, 0xBF}, {1, 2, 0xBF}},
        {"equal bytes are one run", {7, 7, 7, 8}, {0xC3, 7, 8}},
        {"a single byte with both top bits set is a run of one",
         {0xC0, 0xFF, 0xFF},
         {0xC1, 0xC0, 0xC2, 0xFF}},
        {"a run is at most 63 long", long70, {0xFF, 5, 0xC7, 5, 6}},
        {"a run of exactly 63, then a literal", Bytes(64, 0), {0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes codes;
        // EncodeLine appends, which the file built line by line further down relies on, so each
        // case starts with an empty buffer.
        PcxFormat::EncodeLine(c.line, codes);
        EXPECT_EQ(codes, c.codes) << c.why;
    }
}

// Takes the decoded bytes of one line as RunDecoder hands them out, literals `room` at a time at
// the most.
struct LineCollector {
    Bytes line;
    std::uint32_t room;

    // The cap at the bytes left keeps Literals inside the line: with 4 bytes, x at 3 and a large
    // room the answer is 1. x must not exceed the line's size, or the subtraction wraps round.
    std::uint32_t LiteralRoom(std::uint32_t x) const {
        return std::min<std::uint32_t>(room, static_cast<std::uint32_t>(line.size()) - x);
    }
    void Literals(std::uint32_t x, const std::uint8_t* codes, std::uint32_t n) {
        std::copy_n(codes, n, line.begin() + x);
    }
    void Run(std::uint32_t x, std::uint32_t count, std::uint8_t value) {
        // The decoder has to swallow a run of length 0 itself and not report it. A failed ASSERT
        // leaves just this method; the decoding goes on.
        ASSERT_GT(count, 0u);
        std::fill_n(line.begin() + x, count, value);
    }
};

TEST(PcxFormat, RunDecoderReadsWhatEncodeLineWrote) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        // Lines of noise and of runs (some past 63 bytes), with bytes on both sides of the mark.
        const std::size_t length = 1 + random() % 150;
        std::vector<Bytes> lines(1 + random() % 5, Bytes(length));
        for (Bytes& line : lines) {
            for (std::size_t x = 0; x < line.size();) {
                // About one time in three this is a stretch of up to 90 equal bytes, cut at the
                // end of the line. The inner loop advances x, so the outer loop has no step of its
                // own.
                const std::size_t stretch = random() % 3 == 0 ? 1 + random() % 90 : 1;
                const auto value = static_cast<std::uint8_t>(random());
                for (std::size_t k = 0; k < stretch && x < line.size(); ++k, ++x) {
                    line[x] = value;
                }
            }
        }
        // RunDecoder starts reading behind the header, so the codes have to be preceded by that
        // many bytes.
        std::string file(PcxFormat::HeaderSize, '\0');
        for (const Bytes& line : lines) {
            PcxFormat::EncodeLine(line, file);
        }
        // Literals taken one code at a time, or in windows: the same bytes either way.
        for (const std::uint32_t room : {0u, 1u, PcxFormat::RunDecoder::LiteralWindow}) {
            PcxFormat::RunDecoder runs(file);
            for (const Bytes& line : lines) {
                LineCollector decoded{Bytes(length, 0xAA), room};
                ASSERT_TRUE(runs.DecodeLine(static_cast<std::uint32_t>(length), decoded));
                ASSERT_EQ(decoded.line, line) << "round " << round << ", room " << room;
            }
            EXPECT_EQ(runs.Position(), file.size());
        }
    }
}

TEST(PcxFormat, RunDecoderCarriesARunIntoTheNextLineAndStopsAtTheEnd) {
    // A run of 6 over lines of 4; a run of 0; a literal; then the data ends inside a run's code.
    std::string file(PcxFormat::HeaderSize, '\0');
    // The first line takes four of the six nines; the second takes the other two, passes over the
    // empty run and ends with the literal 5.
    PcxFormat::AppendRun(file, 6, 9);
    PcxFormat::AppendRun(file, 0, 1);
    file += '\x05';
    file += static_cast<char>(PcxFormat::RunMark | 2);
    PcxFormat::RunDecoder runs(file);
    LineCollector first{Bytes(4), PcxFormat::RunDecoder::LiteralWindow};
    ASSERT_TRUE(runs.DecodeLine(4, first));
    EXPECT_EQ(first.line, (Bytes{9, 9, 9, 9}));
    LineCollector second{Bytes(3), PcxFormat::RunDecoder::LiteralWindow};
    ASSERT_TRUE(runs.DecodeLine(3, second));
    EXPECT_EQ(second.line, (Bytes{9, 9, 5}));
    // The second line is full before the lone run code, so one byte is still unread. The next call
    // meets that code, finds no value byte after it and returns false.
    EXPECT_EQ(runs.Position(), file.size() - 1);
    LineCollector third{Bytes(1), PcxFormat::RunDecoder::LiteralWindow};
    EXPECT_FALSE(runs.DecodeLine(1, third));
}

} // namespace
