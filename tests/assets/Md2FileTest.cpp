#include "assets/Md2File.h"

#include "assets/Md2Format.h"
#include "fixtures/Md2Builder.h"
#include "fixtures/RefusedMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Header = Md2Format::Header;

TEST(Md2File, AnimationNameDropsTrailingDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"stand01", "stand"}, {"stand40", "stand"}, {"run1", "run"}, {"pain101", "pain"},
        {"pain201", "pain"},  {"a1b2", "a1b"},      {"123", ""},     {"", ""},
        {"walk", "walk"},
    };
    for (const auto& [frame, animation] : cases) {
        EXPECT_EQ(Md2File::AnimationName(frame), animation) << frame;
    }
}

TEST(Md2File, GroupsFramesByNameInFileOrder) {
    Md2Builder md2;
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) {
        names.push_back((i < 10 ? "stand0" : "stand") + std::to_string(i));
        if (i == 10) {
            names.insert(names.end(), {"pain101", "run1", "123"});
        }
        if (i == 20) {
            names.push_back("pain201");
        }
    }
    md2.frames.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The translation tells the frames apart after decoding.
        md2.frames.push_back({{1, 1, 1},
                              {static_cast<float>(i), 0, 0},
                              names[i],
                              {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    }
    const Md2File file = Md2File::Decode(md2.Bytes());
    ASSERT_EQ(file.error, Md2Error::None);

    std::vector<std::string> keys;
    for (const auto& [name, frames] : file.animations) {
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "pain", "run", "stand"}));

    const auto sourceIndices = [&](const std::string& animation) {
        std::vector<int> indices;
        for (const Md2File::Frame& frame : file.animations.at(animation)) {
            EXPECT_EQ(frame.size(), 15u);
            indices.push_back(static_cast<int>(frame[1])); // stored Y is the file's X
        }
        return indices;
    };
    std::vector<int> stand;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].rfind("stand", 0) == 0) {
            stand.push_back(static_cast<int>(i));
        }
    }
    EXPECT_EQ(stand.size(), 40u);
    EXPECT_EQ(sourceIndices("stand"), stand);
    EXPECT_EQ(sourceIndices("pain"), (std::vector<int>{10, 23}));
    EXPECT_EQ(sourceIndices("run"), (std::vector<int>{11}));
    EXPECT_EQ(sourceIndices(""), (std::vector<int>{12}));
}

TEST(Md2File, DecodesPositionsSwappedAndTexCoordsDivided) {
    Md2Builder md2;
    md2.texCoords = {{64, 32}, {0, 64}, {-32, 16}};
    // Corner order 2, 0, 1 of the vertices, texture coordinates 0, 1, 2: kept as written.
    md2.triangles = {{2, 0, 1, 0, 1, 2}};
    md2.frames = {{{1, 2, 3}, {0.5f, 0, -1}, "run1", {{10, 20, 30}, {0, 0, 0}, {255, 1, 2}}}};
    const Md2File file = Md2File::Decode(md2.Bytes());
    ASSERT_EQ(file.error, Md2Error::None);
    ASSERT_EQ(file.animations.count("run"), 1u);
    const Md2File::Frame expected = {
        // vertex 2: X = 255 + 0.5, Y = 2, Z = 6 - 1; stored Y X Z
        2, 255.5f, 5, 0.5f, 0.5f,
        // vertex 0: (10, 20, 30) scaled by (1, 2, 3): X 10.5, Y 40, Z 89
        40, 10.5f, 89, 0, 1,
        // vertex 1: the translation alone
        0, 0.5f, -1, -0.25f, 0.25f};
    EXPECT_EQ(file.animations.at("run").at(0), expected);
    EXPECT_TRUE(file.hasSkin);
    EXPECT_EQ(file.firstSkin, "models/monsters/test/skin.pcx");
}

TEST(Md2File, DecodesInSinglePrecision) {
    // x * 0.1f + 0.2f rounded after the product and after the sum, as 32-bit arithmetic does; a
    // fused multiply-add or a sum in double gives 0x1.cccccep-1, 0x1.666666p+0 and 0x1.8p+0.
    Md2Builder md2;
    md2.frames = {
        {{0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, "a", {{7, 7, 7}, {12, 12, 12}, {13, 13, 13}}}};
    const Md2File file = Md2File::Decode(md2.Bytes());
    ASSERT_EQ(file.error, Md2Error::None);
    const Md2File::Frame& frame = file.animations.at("a").at(0);
    const float expected[] = {0x1.ccccccp-1f, 0x1.666668p+0f, 0x1.800002p+0f};
    for (int corner = 0; corner < 3; ++corner) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(frame[corner * 5 + axis], expected[corner]) << corner << " " << axis;
        }
    }
}

TEST(Md2File, HeaderChecksComeFirstAndAloneCarryTheTwoMessages) {
    const std::string good = Md2Builder().Bytes();
    std::string wrongMagic = good;
    wrongMagic[3] = '3';
    const std::string version7 = WithField(good, &Header::version, 7);
    struct Case {
        const char* why;
        std::string bytes;
        Md2Error error;
        bool accepted;
    };
    const Case cases[] = {
        {"wrong magic", wrongMagic, Md2Error::NotValid, false},
        {"empty file", "", Md2Error::NotValid, false},
        {"three bytes", "IDP", Md2Error::NotValid, false},
        {"version 7", version7, Md2Error::VersionNotSupported, false},
        {"version 9", WithField(good, &Header::version, 9), Md2Error::VersionNotSupported, false},
        {"version -8", WithField(good, &Header::version, -8), Md2Error::VersionNotSupported, false},
        {"magic only", "IDP2", Md2Error::HeaderCutShort, false},
        {"version 7, cut short", version7.substr(0, 20), Md2Error::VersionNotSupported, false},
        {"version 8, cut short", good.substr(0, Md2Format::HeaderSize - 1),
         Md2Error::HeaderCutShort, false},
        {"whole header, nothing else", good.substr(0, Md2Format::HeaderSize),
         Md2Error::SkinBlockOutsideFile, true},
    };
    for (const Case& c : cases) {
        const Md2File file = Md2File::Decode(c.bytes);
        EXPECT_EQ(file.error, c.error) << c.why;
        EXPECT_EQ(file.headerAccepted, c.accepted) << c.why;
        EXPECT_TRUE(file.animations.empty()) << c.why;
        EXPECT_FALSE(file.hasSkin) << c.why;
    }
    // The two header checks print their own lines, which do not name the file.
    EXPECT_EQ(LineOf(Md2Error::NotValid), ConsoleLine::Md2NotValid);
    EXPECT_EQ(LineOf(Md2Error::VersionNotSupported), ConsoleLine::Md2VersionNotSupported);
}

TEST(Md2File, EveryHeaderFieldHostileInTurn) {
    // The default builder's file: the header, one skin, three texture coordinates, one triangle
    // and one frame of three vertices, packed one after another.
    const std::string good = Md2Builder().Bytes();
    const Md2File goodFile = Md2File::Decode(good);
    ASSERT_EQ(goodFile.error, Md2Error::None);
    const Header header = Md2Format::ReadHeader(good).value();
    const auto size = static_cast<std::int32_t>(good.size());
    const auto with = [&good](std::int32_t Header::*field, std::int32_t value) {
        return WithField(good, field, value);
    };
    // One record more than the file holds from the block's offset on.
    const auto oneTooMany = [&](std::int32_t Header::*offset, std::size_t recordSize) {
        return static_cast<std::int32_t>(
            static_cast<std::size_t>(size - header.*offset) / recordSize + 1);
    };
    const std::size_t frameSize = Md2Format::FrameHeaderSize + 3 * Md2Format::VertexSize;
    // One vertex more than the frame block has room for after the one frame's header.
    const auto verticesTooMany = static_cast<std::int32_t>(
        (static_cast<std::size_t>(size - header.frameOffset) - Md2Format::FrameHeaderSize) /
            Md2Format::VertexSize +
        1);

    struct Case {
        const char* why;
        std::string bytes;
        Md2Error error; // None: the file decodes
    };
    const Case cases[] = {
        // Counts: 0, negative, huge, and one record past the end of the file.
        {"skin count 0", with(&Header::skinCount, 0), Md2Error::None},
        {"skin count -1", with(&Header::skinCount, -1), Md2Error::NegativeCount},
        {"skin count huge", with(&Header::skinCount, INT32_MAX), Md2Error::SkinBlockOutsideFile},
        {"skin count past the end",
         with(&Header::skinCount, oneTooMany(&Header::skinOffset, Md2Format::SkinNameSize)),
         Md2Error::SkinBlockOutsideFile},
        // The triangle names vertices 0 to 2.
        {"vertex count 0", with(&Header::vertexCount, 0), Md2Error::VertexIndexOutOfRange},
        {"vertex count smaller than the indices", with(&Header::vertexCount, 2),
         Md2Error::VertexIndexOutOfRange},
        {"vertex count -3", with(&Header::vertexCount, -3), Md2Error::NegativeCount},
        {"vertex count huge", with(&Header::vertexCount, INT32_MAX),
         Md2Error::FrameBlockOutsideFile},
        {"vertex count past the end", with(&Header::vertexCount, verticesTooMany),
         Md2Error::FrameBlockOutsideFile},
        // The triangle names texture coordinates 0 to 2.
        {"texture-coordinate count 0", with(&Header::texCoordCount, 0),
         Md2Error::TexCoordIndexOutOfRange},
        {"texture-coordinate count negative", with(&Header::texCoordCount, INT32_MIN),
         Md2Error::NegativeCount},
        {"texture-coordinate count huge", with(&Header::texCoordCount, INT32_MAX),
         Md2Error::TexCoordBlockOutsideFile},
        {"texture-coordinate count past the end",
         with(&Header::texCoordCount, oneTooMany(&Header::texCoordOffset, Md2Format::TexCoordSize)),
         Md2Error::TexCoordBlockOutsideFile},
        // Frames without triangles: every frame is there, and empty.
        {"triangle count 0", with(&Header::triangleCount, 0), Md2Error::None},
        {"triangle count -1", with(&Header::triangleCount, -1), Md2Error::NegativeCount},
        {"triangle count huge", with(&Header::triangleCount, INT32_MAX),
         Md2Error::TriangleBlockOutsideFile},
        {"triangle count 2^29", with(&Header::triangleCount, 0x20000000),
         Md2Error::TriangleBlockOutsideFile},
        {"triangle count past the end",
         with(&Header::triangleCount, oneTooMany(&Header::triangleOffset, Md2Format::TriangleSize)),
         Md2Error::TriangleBlockOutsideFile},
        {"frame count 0", with(&Header::frameCount, 0), Md2Error::None},
        {"frame count -1", with(&Header::frameCount, -1), Md2Error::NegativeCount},
        {"frame count huge", with(&Header::frameCount, INT32_MAX), Md2Error::FrameBlockOutsideFile},
        {"frame count past the end",
         with(&Header::frameCount, oneTooMany(&Header::frameOffset, frameSize)),
         Md2Error::FrameBlockOutsideFile},

        // Offsets: 0 (the block is read from the header), negative, huge, and one byte short of
        // the block's size before the end of the file.
        {"skin offset 0", with(&Header::skinOffset, 0), Md2Error::None},
        {"skin offset -1", with(&Header::skinOffset, -1), Md2Error::SkinBlockOutsideFile},
        {"skin offset -64", with(&Header::skinOffset, -64), Md2Error::SkinBlockOutsideFile},
        {"skin offset huge", with(&Header::skinOffset, INT32_MAX), Md2Error::SkinBlockOutsideFile},
        {"skin offset past the end", with(&Header::skinOffset, 100000),
         Md2Error::SkinBlockOutsideFile},
        {"skin name overhangs the end by one byte",
         with(&Header::skinOffset, size - static_cast<std::int32_t>(Md2Format::SkinNameSize) + 1),
         Md2Error::SkinBlockOutsideFile},
        {"skin name ends with the file",
         with(&Header::skinOffset, size - static_cast<std::int32_t>(Md2Format::SkinNameSize)),
         Md2Error::None},
        {"texture-coordinate offset 0", with(&Header::texCoordOffset, 0), Md2Error::None},
        {"texture-coordinate offset -1", with(&Header::texCoordOffset, -1),
         Md2Error::TexCoordBlockOutsideFile},
        {"texture-coordinate offset huge", with(&Header::texCoordOffset, INT32_MAX),
         Md2Error::TexCoordBlockOutsideFile},
        {"texture coordinates at the very end", with(&Header::texCoordOffset, size - 11),
         Md2Error::TexCoordBlockOutsideFile},
        // The magic read as vertex indices names vertices far past the count.
        {"triangle offset 0", with(&Header::triangleOffset, 0), Md2Error::VertexIndexOutOfRange},
        {"triangle offset -12", with(&Header::triangleOffset, -12),
         Md2Error::TriangleBlockOutsideFile},
        {"triangle offset huge", with(&Header::triangleOffset, INT32_MAX),
         Md2Error::TriangleBlockOutsideFile},
        {"triangle at the very end", with(&Header::triangleOffset, size - 11),
         Md2Error::TriangleBlockOutsideFile},
        // The frame is read from the start of the file: garbage positions, still a frame.
        {"frame offset 0", with(&Header::frameOffset, 0), Md2Error::None},
        {"frame offset -1", with(&Header::frameOffset, -1), Md2Error::FrameBlockOutsideFile},
        {"frame offset huge", with(&Header::frameOffset, INT32_MAX),
         Md2Error::FrameBlockOutsideFile},
        {"frame at the very end",
         with(&Header::frameOffset, size - static_cast<std::int32_t>(frameSize) + 1),
         Md2Error::FrameBlockOutsideFile},
        {"frame block one byte short", good.substr(0, good.size() - 1),
         Md2Error::FrameBlockOutsideFile},

        {"skin width 0", with(&Header::skinWidth, 0), Md2Error::SkinSizeNotPositive},
        {"skin width -1", with(&Header::skinWidth, -1), Md2Error::SkinSizeNotPositive},
        {"skin height 0", with(&Header::skinHeight, 0), Md2Error::SkinSizeNotPositive},
        {"skin height negative", with(&Header::skinHeight, -64), Md2Error::SkinSizeNotPositive},
    };
    for (const Case& c : cases) {
        const Md2File file = Md2File::Decode(c.bytes);
        EXPECT_EQ(file.error, c.error) << c.why;
        EXPECT_TRUE(file.headerAccepted) << c.why;
        if (c.error != Md2Error::None) {
            EXPECT_TRUE(file.animations.empty()) << c.why;
            EXPECT_FALSE(file.hasSkin) << c.why;
        }
    }

    // The skin name read from the header's first bytes: the magic and the version's low byte.
    EXPECT_EQ(Md2File::Decode(with(&Header::skinOffset, 0)).firstSkin, "IDP2\x08");
    // Four fields play no part, whatever they hold.
    for (std::int32_t Header::*ignored : {&Header::frameSize, &Header::glCommandCount,
                                          &Header::glCommandOffset, &Header::endOffset}) {
        for (const std::int32_t value : {INT32_MIN, -1, 0, INT32_MAX}) {
            const Md2File file = Md2File::Decode(with(ignored, value));
            EXPECT_EQ(file.error, Md2Error::None) << value;
            EXPECT_EQ(file.firstSkin, goodFile.firstSkin) << value;
            EXPECT_EQ(file.animations, goodFile.animations) << value;
        }
    }
}

TEST(Md2File, HostileBodiesAreRejectedWithTheirReason) {
    // A triangle block whose second corner names vertex 3 of 3, or texture coordinate 3 of 3.
    Md2Builder badVertex;
    badVertex.triangles = {{0, 3, 2, 0, 1, 2}};
    Md2Builder badTexCoord;
    badTexCoord.triangles = {{0, 1, 2, 0, 1, 3}};
    // Enough triangles and frames that the expanded frames pass the cap, in a file of 150 KiB.
    Md2Builder tooLarge;
    tooLarge.triangles.assign(4096, {0, 1, 2, 0, 1, 2});
    tooLarge.frames.assign(1100, {{1, 1, 1}, {0, 0, 0}, "big", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});

    struct Case {
        const char* why;
        std::string bytes;
        Md2Error error;
    };
    const Case cases[] = {
        {"vertex index past the count", badVertex.Bytes(), Md2Error::VertexIndexOutOfRange},
        {"texture-coordinate index past the count", badTexCoord.Bytes(),
         Md2Error::TexCoordIndexOutOfRange},
        {"expanded frames beyond the cap", tooLarge.Bytes(), Md2Error::TooLarge},
    };
    for (const Case& c : cases) {
        const Md2File file = Md2File::Decode(c.bytes);
        EXPECT_EQ(file.error, c.error) << c.why;
        EXPECT_TRUE(file.headerAccepted) << c.why;
        EXPECT_TRUE(file.animations.empty()) << c.why;
        EXPECT_FALSE(file.hasSkin) << c.why;
    }
}

TEST(Md2File, FramesWithoutMemoryRejectTheFile) {
    const RefusedMemory refused;
    const Md2File file = Md2File::Decode(Md2Builder().Bytes());
    EXPECT_EQ(file.error, Md2Error::OutOfMemory);
    EXPECT_TRUE(file.headerAccepted);
    EXPECT_TRUE(file.animations.empty());
    EXPECT_FALSE(file.hasSkin);
    EXPECT_GT(refused.Asked(), 0u);
}

TEST(Md2File, EdgesOfWellFormedFiles) {
    {
        // Names that fill their field have no NUL and are read to its end.
        Md2Builder md2;
        md2.skins = {std::string(64, 's'), "second.pcx"};
        md2.frames[0].name = "walkwalkwalkwa12";
        const Md2File file = Md2File::Decode(md2.Bytes());
        ASSERT_EQ(file.error, Md2Error::None);
        EXPECT_EQ(file.firstSkin, std::string(64, 's'));
        EXPECT_EQ(file.animations.count("walkwalkwalkwa"), 1u);
    }
    {
        // No frames: no animation, the skin is still there to be requested.
        Md2Builder md2;
        md2.frames.clear();
        const Md2File file = Md2File::Decode(md2.Bytes());
        EXPECT_EQ(file.error, Md2Error::None);
        EXPECT_TRUE(file.animations.empty());
        EXPECT_TRUE(file.hasSkin);
    }
    {
        // Without frames nothing pays for the vertex count, and nothing is sized by it.
        Md2Builder md2;
        md2.frames.clear();
        const Md2File file =
            Md2File::Decode(WithField(md2.Bytes(), &Header::vertexCount, INT32_MAX));
        EXPECT_EQ(file.error, Md2Error::None);
        EXPECT_TRUE(file.animations.empty());
    }
    {
        // No skins: nothing to request.
        Md2Builder md2;
        md2.skins.clear();
        const Md2File file = Md2File::Decode(md2.Bytes());
        EXPECT_EQ(file.error, Md2Error::None);
        EXPECT_FALSE(file.hasSkin);
        EXPECT_EQ(file.animations.size(), 1u);
    }
    {
        // No triangles: every frame is there, and empty.
        Md2Builder md2;
        md2.triangles.clear();
        md2.frames.push_back(md2.frames[0]);
        const Md2File file = Md2File::Decode(md2.Bytes());
        ASSERT_EQ(file.error, Md2Error::None);
        ASSERT_EQ(file.animations.at("stand").size(), 2u);
        EXPECT_TRUE(file.animations.at("stand")[0].empty());
    }
}

} // namespace
