#include "assets/Md2Format.h"

#include "fixtures/CountingBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// In CountingBytes, every int32 field reads as the four bytes at its offset, the first
// one lowest: the field at offset k holds k | k+1 << 8 | k+2 << 16 | k+3 << 24.
constexpr std::int32_t At(std::int32_t k) {
    return k | (k + 1) << 8 | (k + 2) << 16 | (k + 3) << 24;
}

TEST(Md2Format, HeaderFieldsAreLittleEndianAtTheirOffsets) {
    const std::string bytes = CountingBytes(Md2Format::HeaderSize);
    const Md2Format::Header header = Md2Format::ReadHeader(bytes).value();
    EXPECT_EQ(std::string(header.magic, 4), bytes.substr(0, 4));
    const std::pair<const char*, std::int32_t> fields[] = {
        {"version", header.version},
        {"skinWidth", header.skinWidth},
        {"skinHeight", header.skinHeight},
        {"frameSize", header.frameSize},
        {"skinCount", header.skinCount},
        {"vertexCount", header.vertexCount},
        {"texCoordCount", header.texCoordCount},
        {"triangleCount", header.triangleCount},
        {"glCommandCount", header.glCommandCount},
        {"frameCount", header.frameCount},
        {"skinOffset", header.skinOffset},
        {"texCoordOffset", header.texCoordOffset},
        {"triangleOffset", header.triangleOffset},
        {"frameOffset", header.frameOffset},
        {"glCommandOffset", header.glCommandOffset},
        {"endOffset", header.endOffset},
    };
    // The fields in file order, 4 bytes apart from offset 4.
    std::int32_t offset = 4;
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(value, At(offset)) << name;
        offset += 4;
    }

    const auto written = Md2Format::WriteHeader(header);
    EXPECT_EQ(std::string(written.begin(), written.end()), bytes);
}

TEST(Md2Format, ShortFilesHaveNoHeaderAndNegativeFieldsSurvive) {
    EXPECT_FALSE(Md2Format::ReadHeader(CountingBytes(Md2Format::HeaderSize - 1)));
    EXPECT_FALSE(Md2Format::ReadHeader(""));

    Md2Format::Header header;
    header.skinCount = -1;
    header.frameOffset = INT32_MIN;
    const auto written = Md2Format::WriteHeader(header);
    const std::string file(written.begin(), written.end());
    EXPECT_EQ(file.substr(0, 8), std::string("IDP2\x08\0\0\0", 8));
    EXPECT_EQ(file.substr(20, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(file.substr(56, 4), std::string("\0\0\0\x80", 4));
    const Md2Format::Header read = Md2Format::ReadHeader(file).value();
    EXPECT_EQ(read.skinCount, -1);
    EXPECT_EQ(read.frameOffset, INT32_MIN);
}

TEST(Md2Format, PackedPutsTheBlocksOneAfterAnother) {
    Md2Format::Header header;
    header.skinCount = 2;
    header.vertexCount = 5;
    header.texCoordCount = 7;
    header.triangleCount = 3;
    header.frameCount = 4;
    header.glCommandCount = 9;
    const Md2Format::Header packed = Md2Format::Packed(header);
    EXPECT_EQ(packed.frameSize, 40 + 4 * 5);
    EXPECT_EQ(packed.skinOffset, 68);
    EXPECT_EQ(packed.texCoordOffset, 68 + 2 * 64);
    EXPECT_EQ(packed.triangleOffset, 68 + 2 * 64 + 7 * 4);
    EXPECT_EQ(packed.frameOffset, 68 + 2 * 64 + 7 * 4 + 3 * 12);
    EXPECT_EQ(packed.endOffset, 68 + 2 * 64 + 7 * 4 + 3 * 12 + 4 * 60);
    EXPECT_EQ(packed.glCommandOffset, packed.endOffset);
    EXPECT_EQ(packed.glCommandCount, 0);
    EXPECT_EQ(packed.skinCount, 2); // the counts stay
}

} // namespace
