#include "assets/PcxFormat.h"

#include "fixtures/CountingBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// In CountingBytes, a 16-bit field at offset k reads as k | k+1 << 8.
constexpr std::uint16_t At(int k) {
    return static_cast<std::uint16_t>(k | (k + 1) << 8);
}

TEST(PcxFormat, HeaderFieldsAreLittleEndianAtTheirOffsets) {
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

} // namespace
