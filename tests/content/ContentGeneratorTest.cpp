// The generated files as the engine's decoders see them, the raw header fields those decoders do
// not check, and the generator's determinism.

#include "GeneratedContent.h"

#include "assets/Md2File.h"
#include "assets/ObjFile.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace {

using contenttest::Generated;
using contenttest::ReadBytes;

std::uint32_t Le32(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint32_t Be32(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint16_t Le16(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

const auto* Data(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

TEST(GeneratedContent, LevelMeshIsTrianglesInTheObjSubset) {
    const std::string text = ReadBytes(Generated() / "models/level/0.obj");
    const ObjFile obj = ObjFile::Decode(text);
    EXPECT_TRUE(obj.skipped.empty()) << "first skipped line " << obj.skipped.front().line;
    ASSERT_FALSE(obj.vertices.empty());
    EXPECT_EQ(obj.vertices.size() % 15, 0u);

    // Every face line has exactly three a/b/c corners: a fourth would be dropped silently.
    std::istringstream lines(text);
    std::string line;
    int faces = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("f ", 0) != 0) {
            continue;
        }
        ++faces;
        std::istringstream corners(line.substr(2));
        std::string corner;
        int count = 0;
        while (corners >> corner) {
            ++count;
            EXPECT_EQ(std::count(corner.begin(), corner.end(), '/'), 2) << line;
        }
        EXPECT_EQ(count, 3) << line;
    }
    EXPECT_EQ(static_cast<std::size_t>(faces) * 15, obj.vertices.size());
}

TEST(GeneratedContent, LevelTextureIsAnRgbPngAtLeast512Square) {
    const std::string bytes = ReadBytes(Generated() / "models/level/0.png");
    const PngImage png = PngImage::Decode(Data(bytes), bytes.size());
    ASSERT_EQ(png.error, PngError::None);
    EXPECT_EQ(png.colourType, 2);
    EXPECT_EQ(png.channels, 3u);
    EXPECT_GE(png.width, 512u);
    EXPECT_GE(png.height, 512u);
    // IHDR: bit depth 8, not interlaced.
    ASSERT_GT(bytes.size(), 29u);
    EXPECT_EQ(Be32(bytes, 16), png.width);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[24]), 8);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[28]), 0);
}

class GeneratedCharacter : public testing::TestWithParam<const char*> {};

TEST_P(GeneratedCharacter, ModelAndSkinDecodeAndAgree) {
    const std::string folder = std::string("models/monsters/") + GetParam() + "/";
    const std::string md2Bytes = ReadBytes(Generated() / (folder + "tris.md2"));
    const Md2File md2 = Md2File::Decode(md2Bytes);
    ASSERT_EQ(md2.error, Md2Error::None);
    ASSERT_TRUE(md2.hasSkin);
    EXPECT_EQ(md2.firstSkin, folder + "skin.pcx");

    // The skin the model names exists beside it and decodes at the size the header gives.
    const std::string pcxBytes = ReadBytes(Generated() / md2.firstSkin);
    const PcxImage pcx = PcxImage::Decode(Data(pcxBytes), pcxBytes.size());
    ASSERT_EQ(pcx.error, PcxError::None);
    EXPECT_GE(pcx.width, 256u);
    EXPECT_GE(pcx.height, 256u);
    EXPECT_EQ(Le32(md2Bytes, 8), pcx.width);
    EXPECT_EQ(Le32(md2Bytes, 12), pcx.height);

    // PCX fields the decoder ignores but other readers need.
    EXPECT_EQ(pcxBytes[0], 10);
    EXPECT_EQ(pcxBytes[1], 5);
    EXPECT_EQ(pcxBytes[2], 1);
    EXPECT_EQ(pcxBytes[3], 8);
    EXPECT_EQ(pcxBytes[65], 1);
    const std::uint16_t bytesPerLine = Le16(pcxBytes, 66);
    EXPECT_EQ(bytesPerLine % 2, 0);
    EXPECT_GE(bytesPerLine, pcx.width);
    ASSERT_GT(pcxBytes.size(), 128u + 769u);
    EXPECT_EQ(static_cast<std::uint8_t>(pcxBytes[pcxBytes.size() - 769]), 0x0C);

    // MD2 header: counts and offsets describe the file exactly, no GL commands.
    EXPECT_EQ(md2Bytes.substr(0, 4), "IDP2");
    EXPECT_EQ(Le32(md2Bytes, 4), 8u);
    const std::uint32_t skins = Le32(md2Bytes, 20), vertices = Le32(md2Bytes, 24);
    const std::uint32_t texCoords = Le32(md2Bytes, 28), triangles = Le32(md2Bytes, 32);
    const std::uint32_t frames = Le32(md2Bytes, 40);
    EXPECT_EQ(Le32(md2Bytes, 16), 40 + 4 * vertices);
    EXPECT_EQ(Le32(md2Bytes, 36), 0u);
    EXPECT_EQ(Le32(md2Bytes, 44), 68u);
    EXPECT_EQ(Le32(md2Bytes, 48), 68 + 64 * skins);
    EXPECT_EQ(Le32(md2Bytes, 52), Le32(md2Bytes, 48) + 4 * texCoords);
    EXPECT_EQ(Le32(md2Bytes, 56), Le32(md2Bytes, 52) + 12 * triangles);
    EXPECT_EQ(Le32(md2Bytes, 64), Le32(md2Bytes, 56) + (40 + 4 * vertices) * frames);
    EXPECT_EQ(Le32(md2Bytes, 60), Le32(md2Bytes, 64));
    EXPECT_EQ(Le32(md2Bytes, 64), md2Bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Characters, GeneratedCharacter,
                         testing::Values("gunner", "parasite", "tank"),
                         [](const auto& info) { return std::string(info.param); });

TEST(GeneratedContent, TwoRunsWriteTheSameBytes) {
    const std::filesystem::path second = contenttest::FreshDirectory("again");
    ASSERT_TRUE(contentgen::GenerateContent(second.string()));
    for (const std::string& file : contentgen::ContentFiles()) {
        const std::string first = ReadBytes(Generated() / file);
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == ReadBytes(second / file)) << file << " differs between runs";
    }
    std::filesystem::remove_all(second);
}

} // namespace
