/*
 * Pins the MD2 byte layout from both sides: readers are run on bytes whose values reveal their
 * offsets, and writers are checked against literal bytes, worked-out offsets or the readers
 * themselves. The layout is proved in steps, first the header, then the offsets Packed derives
 * from the counts, then the single records, and last whole files that combine them. The later
 * tests lean on the earlier ones, since they find each record through the offsets of a header read
 * back. The tests share no state and can run in any order.
 */
#include "assets/Md2Format.h"

#include "fixtures/CountingBytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// In CountingBytes, every int32 field reads as the four bytes at its offset, the first
// one lowest: the field at offset k holds k | k+1 << 8 | k+2 << 16 | k+3 << 24.
constexpr std::int32_t At(std::int32_t k) {
    // At(4) is 0x07060504. The last header field starts at 64, so the top byte is at most 67 and
    // the value stays a positive int32.
    return k | (k + 1) << 8 | (k + 2) << 16 | (k + 3) << 24;
}

TEST(Md2Format, HeaderFieldsAreLittleEndianAtTheirOffsets) {
    const std::string bytes = CountingBytes(Md2Format::HeaderSize);
    const Md2Format::Header header = Md2Format::ReadHeader(bytes).value();
    // The length is given because the magic has no terminator, and here its first byte is itself a
    // NUL.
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
    // The offset runs from 4 to 64 and each one gives a different value, so two fields swapped in
    // the reader both fail, each under its own name.
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(value, At(offset)) << name;
        offset += 4;
    }

    // Writing the header back must give the same 68 bytes. The magic here is 0, 1, 2, 3, so this
    // also shows that the writer takes it from the header and does not put in a fixed one.
    const auto written = Md2Format::WriteHeader(header);
    EXPECT_EQ(std::string(written.begin(), written.end()), bytes);
}

TEST(Md2Format, ShortFilesHaveNoHeaderAndNegativeFieldsSurvive) {
    EXPECT_FALSE(Md2Format::ReadHeader(CountingBytes(Md2Format::HeaderSize - 1)));
    EXPECT_FALSE(Md2Format::ReadHeader(""));

    // The magic and version are left at their defaults, which the first eight bytes below must
    // show.
    Md2Format::Header header;
    header.skinCount = -1;
    header.frameOffset = INT32_MIN;
    const auto written = Md2Format::WriteHeader(header);
    const std::string file(written.begin(), written.end());
    // The explicit length keeps the NULs of the version, at which a plain C string would end.
    EXPECT_EQ(file.substr(0, 8), std::string("IDP2\x08\0\0\0", 8));
    EXPECT_EQ(file.substr(20, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    // INT32_MIN is 0x80000000, so its only nonzero byte comes last. Offset 56 is the fourteenth
    // 4-byte slot of the file, counting the magic as slot 0.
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
    // A nonzero count goes in so that the zero expected below must come from Packed.
    header.glCommandCount = 9;
    const Md2Format::Header packed = Md2Format::Packed(header);
    // A frame is a 40-byte header and 4 bytes for each of its 5 vertices, 60 in all. The blocks
    // then start at 68, 196, 224 and 260, and the file ends at 500.
    EXPECT_EQ(packed.frameSize, 40 + 4 * 5);
    EXPECT_EQ(packed.skinOffset, 68);
    EXPECT_EQ(packed.texCoordOffset, 68 + 2 * 64);
    EXPECT_EQ(packed.triangleOffset, 68 + 2 * 64 + 7 * 4);
    EXPECT_EQ(packed.frameOffset, 68 + 2 * 64 + 7 * 4 + 3 * 12);
    EXPECT_EQ(packed.endOffset, 68 + 2 * 64 + 7 * 4 + 3 * 12 + 4 * 60);
    // The command block is empty, so it starts where the file ends and takes no room.
    EXPECT_EQ(packed.glCommandOffset, packed.endOffset);
    EXPECT_EQ(packed.glCommandCount, 0);
    EXPECT_EQ(packed.skinCount, 2); // the counts stay
}

TEST(Md2Format, RecordFieldsAreLittleEndianAtTheirOffsets) {
    // 40 bytes cover the longest fixed record, so one buffer serves every reader below.
    const std::string counting = CountingBytes(Md2Format::FrameHeaderSize);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(counting.data());
    // A 16-bit field at offset k reads k | k+1 << 8, a 32-bit one At(k).
    const auto at16 = [](int k) { return static_cast<std::uint16_t>(k | (k + 1) << 8); };

    const Md2Format::TexCoord st = Md2Format::ReadTexCoord(bytes);
    EXPECT_EQ(st.s, at16(0));
    EXPECT_EQ(st.t, at16(2));
    const Md2Format::Triangle triangle = Md2Format::ReadTriangle(bytes);
    // The three vertex indices come first, at 0, 2 and 4, and the three texture-coordinate indices
    // follow at 6, 8 and 10; they are not interleaved by corner.
    for (int corner = 0; corner < 3; ++corner) {
        EXPECT_EQ(triangle.vertex[corner], at16(2 * corner)) << corner;
        EXPECT_EQ(triangle.texCoord[corner], at16(6 + 2 * corner)) << corner;
    }
    const Md2Format::FrameHeader frame = Md2Format::ReadFrameHeader(bytes);
    for (int axis = 0; axis < 3; ++axis) {
        // Comparing bit patterns checks the byte order exactly, with no float rounding or
        // tolerance involved.
        EXPECT_EQ(std::bit_cast<std::int32_t>(frame.scale[axis]), At(4 * axis)) << axis;
        EXPECT_EQ(std::bit_cast<std::int32_t>(frame.translate[axis]), At(12 + 4 * axis)) << axis;
    }
    EXPECT_EQ(std::string(frame.name, sizeof frame.name), counting.substr(24, 16));
    // Starting at byte 4 makes the four bytes of the vertex read 4, 5, 6 and 7.
    const Md2Format::Vertex vertex = Md2Format::ReadVertex(bytes + 4);
    EXPECT_EQ(vertex.position[0], 4);
    EXPECT_EQ(vertex.position[2], 6);
    EXPECT_EQ(vertex.normalIndex, 7);

    // The version occupies bytes 4 to 7, so seven bytes are one too few, while the 40 counting
    // bytes are enough although they are no whole header.
    EXPECT_FALSE(Md2Format::ReadVersion(std::string_view("IDP2\x08\0\0", 7)));
    EXPECT_EQ(Md2Format::ReadVersion(counting), At(4));
}

TEST(Md2Format, WriteFileLaysTheRecordsOutWherePackedSays) {
    Md2Format::Header header;
    header.skinWidth = 64;
    // This must match the two vertices in each frame below, since it sets the frame size: 40 + 4 *
    // 2 = 48.
    header.vertexCount = 2;
    const std::string skins[] = {"a.pcx", std::string(70, 's')};
    const Md2Format::TexCoord texCoords[] = {{-1, 2}, {300, -400}};
    const Md2Format::Triangle triangles[] = {{{1, 0, 1}, {0, 1, 1}}};
    Md2Format::Frame frame{{{0.5f, 1, 2}, {-3, 4, 5.25f}, "run12"},
                           {{{1, 2, 3}, 9}, {{4, 5, 6}, 0}}};
    const Md2Format::Frame frames[] = {frame, frame};
    const std::vector<std::uint8_t> file =
        Md2Format::WriteFile(header, skins, texCoords, triangles, frames);
    const std::string_view view(reinterpret_cast<const char*>(file.data()), file.size());

    // The header: the skin size and vertex count given, the records' counts, the offsets Packed
    // gives them; and the file exactly as long as its end.
    const Md2Format::Header read = Md2Format::ReadHeader(view).value();
    // The header passed in has zero counts, so the counts in the file must come from the records
    // themselves.
    Md2Format::Header expected = header;
    expected.skinCount = 2;
    expected.texCoordCount = 2;
    expected.triangleCount = 1;
    expected.frameCount = 2;
    // Comparing the written bytes covers every field at once.
    EXPECT_EQ(Md2Format::WriteHeader(read), Md2Format::WriteHeader(Md2Format::Packed(expected)));
    // The size is asserted because the reads below follow the header's offsets through raw
    // pointers. Here the blocks start at 68, 196, 204 and 216, and the file ends at 312.
    ASSERT_EQ(file.size(), static_cast<std::size_t>(read.endOffset));

    // A skin name is padded with NULs, or cut to its 64 bytes.
    EXPECT_EQ(view.substr(static_cast<std::size_t>(read.skinOffset), Md2Format::SkinNameSize),
              std::string("a.pcx").append(Md2Format::SkinNameSize - 5, '\0'));
    // The 70-character name loses its last six characters and does not spill into the texture
    // coordinates.
    EXPECT_EQ(view.substr(static_cast<std::size_t>(read.skinOffset) + Md2Format::SkinNameSize,
                          Md2Format::SkinNameSize),
              std::string(Md2Format::SkinNameSize, 's'));
    for (std::size_t i = 0; i < 2; ++i) {
        const Md2Format::TexCoord st = Md2Format::ReadTexCoord(file.data() + read.texCoordOffset +
                                                               i * Md2Format::TexCoordSize);
        EXPECT_EQ(st.s, texCoords[i].s);
        EXPECT_EQ(st.t, texCoords[i].t);
    }
    const Md2Format::Triangle triangle = Md2Format::ReadTriangle(file.data() + read.triangleOffset);
    EXPECT_EQ(std::memcmp(&triangle, &triangles[0], sizeof triangle), 0);
    // The frames start at 216 and 264. Reading the second vertex, 44 bytes into each, also checks
    // the step from one vertex to the next.
    for (std::size_t f = 0; f < 2; ++f) {
        const std::uint8_t* at =
            file.data() + read.frameOffset + f * static_cast<std::size_t>(read.frameSize);
        const Md2Format::FrameHeader written = Md2Format::ReadFrameHeader(at);
        EXPECT_EQ(std::memcmp(&written, &frame.header, sizeof written), 0) << f;
        const Md2Format::Vertex second =
            Md2Format::ReadVertex(at + Md2Format::FrameHeaderSize + Md2Format::VertexSize);
        EXPECT_EQ(std::memcmp(&second, &frame.vertices[1], sizeof second), 0) << f;
    }
}

TEST(Md2Format, WithFieldAndWithFirstSkinChangeTheirBytesAlone) {
    using Header = Md2Format::Header;
    const std::string skins[] = {std::string(70, 's'), "second.pcx"};
    // With two skins and no other records the file is 68 + 2 * 64 = 196 bytes long.
    const std::vector<std::uint8_t> written = Md2Format::WriteFile({}, skins, {}, {}, {});
    const std::string file(written.begin(), written.end());

    std::string expected = file;
    // The struct offset serves as the file offset, as the fields lie in file order without gaps.
    // -2 has no zero byte, so the literal is not cut short.
    expected.replace(offsetof(Header, frameOffset), 4, "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(Md2Format::WithField(file, &Header::frameOffset, -2), expected);

    // A shorter name over a name of all 64 bytes leaves NULs after it; the second name stays.
    const std::optional<std::string> renamed = Md2Format::WithFirstSkin(file, "../skin.pcx");
    ASSERT_TRUE(renamed.has_value());
    expected = file;
    expected.replace(Md2Format::HeaderSize, Md2Format::SkinNameSize,
                     std::string("../skin.pcx").append(Md2Format::SkinNameSize - 11, '\0'));
    EXPECT_EQ(*renamed, expected);

    // No skin name inside the file: nothing is written.
    const auto last = static_cast<std::int32_t>(file.size() - Md2Format::SkinNameSize);
    // These are a count of zero, an offset before the file, a name that overhangs the end by one
    // byte, and a header cut short.
    const std::string noName[] = {
        Md2Format::WithField(file, &Header::skinCount, 0),
        Md2Format::WithField(file, &Header::skinOffset, -1),
        Md2Format::WithField(file, &Header::skinOffset, last + 1),
        file.substr(0, Md2Format::HeaderSize - 1),
    };
    for (const std::string& bytes : noName) {
        EXPECT_FALSE(Md2Format::WithFirstSkin(bytes, "a.pcx").has_value());
    }
    // At 196 - 64 = 132 the name ends exactly with the file, the last offset that is accepted.
    EXPECT_TRUE(
        Md2Format::WithFirstSkin(Md2Format::WithField(file, &Header::skinOffset, last), "a.pcx"));
}

} // namespace
