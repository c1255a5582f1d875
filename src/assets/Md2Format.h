#pragma once
// The MD2 file layout, declared once: the 68-byte header and the records that follow it as structs
// in file order, their readers, and the writer of a whole file. The decoder (Md2File) reads every
// field through this, and the content generator's writer, the test fixtures, the fuzz seeds and
// the benchmarks write through it, so no one else spells an offset: a field's offset is
// offsetof(Md2Format::Header, field).
//
// Every number in the file is little-endian whatever the host; int32 fields are signed, and a
// hostile file may hold any value in them (Md2File checks them against the file).

#include "assets/LittleEndian.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Md2Format {
    static constexpr char Magic[4] = {'I', 'D', 'P', '2'}; // no NUL: all four bytes are the magic
    static constexpr std::int32_t Version = 8;

    // The header at offset 0. The fields are in file order and the struct has no padding, so the
    // struct's layout is the file's; the static_asserts below pin every offset. Defaults: a file
    // of the right magic and version, with nothing in it.
    struct Header {
        char magic[4] = {Magic[0], Magic[1], Magic[2], Magic[3]};
        std::int32_t version = Version;
        std::int32_t skinWidth = 0;  // skin pixels: divides s
        std::int32_t skinHeight = 0; // skin pixels: divides t
        std::int32_t frameSize = 0;  // bytes of one frame; the decoder does not read it
        std::int32_t skinCount = 0;
        std::int32_t vertexCount = 0; // per frame
        std::int32_t texCoordCount = 0;
        std::int32_t triangleCount = 0;
        std::int32_t glCommandCount = 0; // 32-bit words; not read
        std::int32_t frameCount = 0;
        std::int32_t skinOffset = 0; // file offsets of the blocks, from the start of the file
        std::int32_t texCoordOffset = 0;
        std::int32_t triangleOffset = 0;
        std::int32_t frameOffset = 0;
        std::int32_t glCommandOffset = 0; // not read
        std::int32_t endOffset = 0;       // not read
    };

    // Skin block: skinCount names of SkinNameSize bytes, each up to its first NUL (or all 64).
    static constexpr std::size_t SkinNameSize = 64;

    // Texture-coordinate record, in skin pixels.
    struct TexCoord {
        std::int16_t s;
        std::int16_t t;
    };

    // Triangle record: each corner's index into the frame's vertices, then into the texture
    // coordinates (corners 0, 1, 2 in both).
    struct Triangle {
        std::uint16_t vertex[3];
        std::uint16_t texCoord[3];
    };

    // Each frame is this header followed by vertexCount compressed vertices. A vertex decodes to
    // position[axis] * scale[axis] + translate[axis].
    struct FrameHeader {
        float scale[3];
        float translate[3];
        char name[16]; // up to its first NUL (or all 16)
    };
    struct Vertex {
        std::uint8_t position[3];
        std::uint8_t normalIndex; // not read: nothing is lit
    };

    static constexpr std::size_t HeaderSize = 68;
    static constexpr std::size_t TexCoordSize = 4;
    static constexpr std::size_t TriangleSize = 12;
    static constexpr std::size_t FrameHeaderSize = 40;
    static constexpr std::size_t FrameNameSize = 16;
    static constexpr std::size_t VertexSize = 4;

    // The header at the start of `file`, or nothing when the file is shorter than the header. The
    // magic and the version are read as they are, not checked.
    static std::optional<Header> ReadHeader(std::string_view file);
    // The version alone, or nothing when the file ends before it: a short file of another version
    // is told apart from a short file of this one.
    static std::optional<std::int32_t> ReadVersion(std::string_view file);
    // The header's HeaderSize bytes as they lie in the file.
    static std::array<std::uint8_t, HeaderSize> WriteHeader(const Header& header);

    // The records from their first byte in the file, which the caller has checked lies inside it
    // with the whole record. Inline: the decoder reads a triangle per corner of every frame.
    static TexCoord ReadTexCoord(const std::uint8_t* at) {
        return {ReadLeI16(at + offsetof(TexCoord, s)), ReadLeI16(at + offsetof(TexCoord, t))};
    }
    static Triangle ReadTriangle(const std::uint8_t* at) {
        Triangle triangle;
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::size_t step = sizeof(std::uint16_t) * corner;
            triangle.vertex[corner] = ReadLe16(at + offsetof(Triangle, vertex) + step);
            triangle.texCoord[corner] = ReadLe16(at + offsetof(Triangle, texCoord) + step);
        }
        return triangle;
    }
    static FrameHeader ReadFrameHeader(const std::uint8_t* at) {
        FrameHeader frame;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t step = sizeof(float) * axis;
            frame.scale[axis] = ReadLeF32(at + offsetof(FrameHeader, scale) + step);
            frame.translate[axis] = ReadLeF32(at + offsetof(FrameHeader, translate) + step);
        }
        std::memcpy(frame.name, at + offsetof(FrameHeader, name), FrameNameSize);
        return frame;
    }
    static Vertex ReadVertex(const std::uint8_t* at) {
        const std::uint8_t* const position = at + offsetof(Vertex, position);
        return {{position[0], position[1], position[2]}, at[offsetof(Vertex, normalIndex)]};
    }

    // `header` with frameSize, the block offsets and the end filled in from its counts, for a file
    // laid out as our writers lay it out: the header, then the skins, texture coordinates,
    // triangles and frames, in that order and with nothing between them, and no GL commands (their
    // offset is the end of the file).
    static Header Packed(Header header);

    // A frame's record: its header, then its vertices.
    struct Frame {
        FrameHeader header;
        std::vector<Vertex> vertices;
    };
    // A whole file, laid out as Packed lays it out, from its records as given. `header` gives the
    // version, the skin size and the vertex count (what a file without frames says is the
    // writer's choice); the other counts are the records', the offsets Packed's. Each skin name
    // is cut or padded with NULs to SkinNameSize bytes: a name of all 64 keeps no NUL.
    static std::vector<std::uint8_t> WriteFile(Header header, std::span<const std::string> skins,
                                               std::span<const TexCoord> texCoords,
                                               std::span<const Triangle> triangles,
                                               std::span<const Frame> frames);

    // A file changed in one place, every other byte as it was, for the tests and the bad-content
    // table that break one thing at a time. WithField sets one header field of a file that holds
    // a whole header (std::bad_optional_access otherwise). WithFirstSkin writes the first skin
    // name as WriteFile writes a name; nothing when the file has no skin name inside it.
    static std::string WithField(std::string file, std::int32_t Header::*field, std::int32_t value);
    static std::optional<std::string> WithFirstSkin(std::string file, std::string_view name);
};

static_assert(sizeof(Md2Format::Header) == Md2Format::HeaderSize);
static_assert(offsetof(Md2Format::Header, magic) == 0);
static_assert(offsetof(Md2Format::Header, version) == 4);
static_assert(offsetof(Md2Format::Header, skinWidth) == 8);
static_assert(offsetof(Md2Format::Header, skinHeight) == 12);
static_assert(offsetof(Md2Format::Header, frameSize) == 16);
static_assert(offsetof(Md2Format::Header, skinCount) == 20);
static_assert(offsetof(Md2Format::Header, vertexCount) == 24);
static_assert(offsetof(Md2Format::Header, texCoordCount) == 28);
static_assert(offsetof(Md2Format::Header, triangleCount) == 32);
static_assert(offsetof(Md2Format::Header, glCommandCount) == 36);
static_assert(offsetof(Md2Format::Header, frameCount) == 40);
static_assert(offsetof(Md2Format::Header, skinOffset) == 44);
static_assert(offsetof(Md2Format::Header, texCoordOffset) == 48);
static_assert(offsetof(Md2Format::Header, triangleOffset) == 52);
static_assert(offsetof(Md2Format::Header, frameOffset) == 56);
static_assert(offsetof(Md2Format::Header, glCommandOffset) == 60);
static_assert(offsetof(Md2Format::Header, endOffset) == 64);

static_assert(sizeof(Md2Format::TexCoord) == Md2Format::TexCoordSize);
static_assert(offsetof(Md2Format::TexCoord, s) == 0);
static_assert(offsetof(Md2Format::TexCoord, t) == 2);
static_assert(sizeof(Md2Format::Triangle) == Md2Format::TriangleSize);
static_assert(offsetof(Md2Format::Triangle, vertex) == 0);
static_assert(offsetof(Md2Format::Triangle, texCoord) == 6);
static_assert(sizeof(Md2Format::FrameHeader) == Md2Format::FrameHeaderSize);
static_assert(offsetof(Md2Format::FrameHeader, scale) == 0);
static_assert(offsetof(Md2Format::FrameHeader, translate) == 12);
static_assert(offsetof(Md2Format::FrameHeader, name) == 24);
static_assert(sizeof(Md2Format::FrameHeader::name) == Md2Format::FrameNameSize);
static_assert(sizeof(Md2Format::Vertex) == Md2Format::VertexSize);
static_assert(offsetof(Md2Format::Vertex, position) == 0);
static_assert(offsetof(Md2Format::Vertex, normalIndex) == 3);
