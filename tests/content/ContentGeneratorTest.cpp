// The generated files as the engine's decoders see them, the raw header fields those decoders do
// not check, and the generator's determinism.

#include "ContentFiles.h"

#include "contentgen/ContentGenerator.h"

#include <gtest/gtest.h>

#include "assets/Md2File.h"
#include "assets/Md2Format.h"
#include "assets/ObjFile.h"
#include "assets/PcxFormat.h"
#include "assets/PcxImage.h"
#include "assets/PngImage.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

using contenttest::ReadBytes;

// Assembles four bytes as a big-endian number, the order PNG uses: 00 00 02 00 gives 512. The cast
// to an unsigned byte matters because char may be signed, and a byte of 0x80 or more would then
// set the upper bits of v. Nothing here checks the length, so the caller must know that offset + 3
// lies inside the string.
std::uint32_t Be32(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return v;
}

// Checks the mesh twice, once through the decoder and once by reading the text's face lines
// directly, then compares the two counts.
TEST(GeneratedContent, LevelMeshIsTrianglesInTheObjSubset) {
    const std::string text = ReadBytes(BuiltContent() / SceneFiles::LevelMesh.model);
    const ObjFile obj = ObjFile::Decode(text);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(obj.skipped.empty()) << "first skipped line " << obj.skipped.front().line;
    ASSERT_FALSE(obj.vertices.empty());
    // A triangle is 15 floats: three corners of a position (3) and a texture coordinate (2).
    EXPECT_EQ(obj.vertices.size() % 15, 0u);

    // Every face line has exactly three a/b/c corners: a fourth would be dropped silently.
    std::istringstream lines(text);
    std::string line;
    int faces = 0;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("f ", 0) != 0) {
            continue;
        }
        ++faces;
        std::istringstream corners(line.substr(2));
        std::string corner;
        int count = 0;
        while (corners >> corner) {
            ++count;
            // Two slashes mean that position, texture coordinate and normal all have their place
            // in the corner.
            EXPECT_EQ(std::count(corner.begin(), corner.end(), '/'), 2) << line;
        }
        EXPECT_EQ(count, 3) << line;
    }
    // Ten face lines must give 150 floats; a face the decoder lost or split would break the
    // equality.
    EXPECT_EQ(static_cast<std::size_t>(faces) * 15, obj.vertices.size());
}

TEST(GeneratedContent, LevelTextureIsAnRgbPngAtLeast512Square) {
    const std::string bytes = ReadBytes(BuiltContent() / SceneFiles::LevelMesh.texture);
    const PngImage png = PngImage::Decode(bytes);
    ASSERT_EQ(png.error, PngError::None);
    // Colour type 2 is plain RGB without a palette or alpha.
    EXPECT_EQ(png.colourType, 2);
    EXPECT_EQ(png.channels, 3u);
    EXPECT_GE(png.width, 512u);
    EXPECT_GE(png.height, 512u);
    // IHDR: bit depth 8, not interlaced.
    ASSERT_GT(bytes.size(), 29u);
    // The width follows the 8-byte signature, the chunk length and the chunk type, so it starts at
    // 8 + 4 + 4 = 16. The height is at 20, the bit depth at 24 and the interlace method at 28.
    EXPECT_EQ(Be32(bytes, 16), png.width);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[24]), 8);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[28]), 0);
}

class GeneratedCharacter : public testing::TestWithParam<SceneModel> {};

// Follows the chain from model to skin: the MD2 names its skin, that name is opened as a PCX, and
// the two sizes are compared. The asserts on the decode errors stop the test before later steps
// use results that do not exist.
TEST_P(GeneratedCharacter, ModelAndSkinDecodeAndAgree) {
    const std::string md2Bytes = ReadBytes(BuiltContent() / GetParam().model);
    const Md2File md2 = Md2File::Decode(md2Bytes);
    ASSERT_EQ(md2.error, Md2Error::None);
    ASSERT_TRUE(md2.hasSkin);
    EXPECT_EQ(md2.firstSkin, GetParam().texture);

    // The skin the model names exists beside it and decodes at the size the header gives.
    const std::string pcxBytes = ReadBytes(BuiltContent() / md2.firstSkin);
    const PcxImage pcx = PcxImage::Decode(pcxBytes);
    ASSERT_EQ(pcx.error, PcxError::None);
    EXPECT_GE(pcx.width, 256u);
    EXPECT_GE(pcx.height, 256u);
    const Md2Format::Header md2Header = Md2Format::ReadHeader(md2Bytes).value();
    EXPECT_EQ(static_cast<std::uint32_t>(md2Header.skinWidth), pcx.width);
    EXPECT_EQ(static_cast<std::uint32_t>(md2Header.skinHeight), pcx.height);

    // PCX fields the decoder ignores but other readers need.
    const PcxFormat::Header pcxHeader = PcxFormat::ReadHeader(pcxBytes).value();
    EXPECT_EQ(pcxHeader.manufacturer, 10);
    EXPECT_EQ(pcxHeader.version, 5);
    EXPECT_EQ(pcxHeader.encoding, 1);
    EXPECT_EQ(pcxHeader.bitsPerPixel, 8);
    EXPECT_EQ(pcxHeader.nPlanes, 1);
    // PCX scan lines take an even number of bytes, so a picture 257 pixels wide would need at
    // least 258 here.
    EXPECT_EQ(pcxHeader.bytesPerLine % 2, 0);
    EXPECT_GE(pcxHeader.bytesPerLine, pcx.width);
    // The 256-colour palette ends the file with its marker byte just before it. The size check
    // that follows keeps the subtraction from wrapping and the marker clear of the header.
    const std::size_t paletteTail = 1 + PcxFormat::PaletteSize;
    ASSERT_GT(pcxBytes.size(), PcxFormat::HeaderSize + paletteTail);
    EXPECT_EQ(static_cast<std::uint8_t>(pcxBytes[pcxBytes.size() - paletteTail]),
              PcxFormat::PaletteMarker);

    // MD2 header: counts and offsets describe the file exactly, no GL commands.
    const Md2Format::Header& h = md2Header;
    EXPECT_EQ(std::string_view(h.magic, 4), "IDP2");
    EXPECT_EQ(h.version, 8);
    // A frame is 40 bytes of scale, translation and name, then 4 bytes per vertex: 100 vertices
    // make 440. The sums use 64 bits so that a bad count cannot overflow them.
    const std::int64_t frameSize = 40 + 4 * std::int64_t{h.vertexCount};
    EXPECT_EQ(h.frameSize, frameSize);
    EXPECT_EQ(h.glCommandCount, 0);
    EXPECT_EQ(h.skinOffset, 68);
    // The header takes 68 bytes and each skin name 64, so one skin puts the texture coordinates at
    // 132. Each later offset is checked from the one before it.
    EXPECT_EQ(h.texCoordOffset, 68 + 64 * std::int64_t{h.skinCount});
    EXPECT_EQ(h.triangleOffset, h.texCoordOffset + 4 * std::int64_t{h.texCoordCount});
    EXPECT_EQ(h.frameOffset, h.triangleOffset + 12 * std::int64_t{h.triangleCount});
    EXPECT_EQ(h.endOffset, h.frameOffset + frameSize * h.frameCount);
    EXPECT_EQ(h.glCommandOffset, h.endOffset);
    EXPECT_EQ(static_cast<std::size_t>(h.endOffset), md2Bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Characters, GeneratedCharacter,
                         testing::Values(SceneFiles::Player, SceneFiles::Parasite,
                                         SceneFiles::Tank),
                         [](const auto& info) {
                             // "models/monsters/<name>/tris.md2"
                             const std::string_view folder =
                                 info.param.model.substr(0, info.param.model.rfind('/'));
                             // Keeps the last folder name, so "models/monsters/abc" gives the test
                             // the name "abc". Test names must be unique and free of slashes.
                             return std::string(folder.substr(folder.rfind('/') + 1));
                         });

TEST(GeneratedContent, TwoRunsWriteTheSameBytes) {
    // Two fresh runs in this process, not the build's own folder: a cross-build takes its content
    // from the host's generator, whose compiler may round the model's floats differently.
    struct Output {
        bool (*generate)(const std::string& directory);
        std::vector<std::string> files;
    };
    for (const Output& output : {Output{contentgen::GenerateContent, contentgen::ContentFiles()},
                                 Output{contentgen::GenerateIcons, contentgen::IconFiles()}}) {
        const std::filesystem::path first = contenttest::FreshDirectory("once");
        const std::filesystem::path second = contenttest::FreshDirectory("again");
        ASSERT_TRUE(output.generate(first.string()));
        ASSERT_TRUE(output.generate(second.string()));
        for (const std::string& file : output.files) {
            const std::string bytes = ReadBytes(first / file);
            // Two missing files could both read as empty and compare equal, so emptiness is ruled
            // out first.
            EXPECT_FALSE(bytes.empty()) << file;
            // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
            EXPECT_TRUE(bytes == ReadBytes(second / file)) << file << " differs between runs";
        }
        std::filesystem::remove_all(first);
        std::filesystem::remove_all(second);
    }
}

} // namespace
