/*
 * Turns MD2 bytes into a header and back, and builds or patches whole files in memory. Reading and
 * writing a header mirror each other: the magic is copied as it is, then each word passes through
 * a little-endian helper. WriteFile takes its counts from the records, has Packed derive the
 * offsets, then appends the blocks in that same order. The two patching functions work on their
 * own copy of a file and keep its length. No state is kept between calls.
 */
#include "assets/Md2Format.h"

#include "assets/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Everything after the magic is a run of int32 fields, and the struct lies exactly as the file
// does (see the static_asserts in the header), so the reader and the writer go word by word over
// that run and cannot miss or swap a field.
constexpr std::size_t FirstWord = offsetof(Md2Format::Header, version);
// Copying a header through its bytes with memcpy is only defined for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<Md2Format::Header>);
// 68 - 4 leaves 64 bytes, or 16 whole words, so the loops below stop exactly at the header's end.
static_assert((Md2Format::HeaderSize - FirstWord) % sizeof(std::int32_t) == 0);

} // namespace

std::optional<Md2Format::Header> Md2Format::ReadHeader(std::string_view file) {
    if (file.size() < HeaderSize) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    Header header;
    auto* fields = reinterpret_cast<unsigned char*>(&header);
    std::memcpy(fields, bytes, FirstWord);
    for (std::size_t at = FirstWord; at < HeaderSize; at += sizeof(std::int32_t)) {
        // The value passes through a host int32, so the struct ends up in host byte order whatever
        // the file's order is.
        const std::int32_t value = ReadLeI32(bytes + at);
        std::memcpy(fields + at, &value, sizeof value);
    }
    return header;
}

std::optional<std::int32_t> Md2Format::ReadVersion(std::string_view file) {
    constexpr std::size_t VersionAt = offsetof(Header, version);
    // Needs only 4 + 4 = 8 bytes, so a 20-byte file still yields a version where ReadHeader yields
    // nothing.
    if (file.size() < VersionAt + sizeof(std::int32_t)) {
        return std::nullopt;
    }
    return ReadLeI32(reinterpret_cast<const std::uint8_t*>(file.data()) + VersionAt);
}

std::array<std::uint8_t, Md2Format::HeaderSize> Md2Format::WriteHeader(const Header& header) {
    // Left uninitialised: the magic's 4 bytes and the loop's 64 fill all 68.
    std::array<std::uint8_t, HeaderSize> bytes;
    const auto* fields = reinterpret_cast<const unsigned char*>(&header);
    std::memcpy(bytes.data(), fields, FirstWord);
    for (std::size_t at = FirstWord; at < HeaderSize; at += sizeof(std::int32_t)) {
        std::int32_t value;
        std::memcpy(&value, fields + at, sizeof value);
        WriteLeI32(bytes.data() + at, value);
    }
    return bytes;
}

Md2Format::Header Md2Format::Packed(Header header) {
    // The counts are a writer's own and non-negative; in 64 bits no sum overflows on the way.
    const auto at = [](std::uint64_t offset) { return static_cast<std::int32_t>(offset); };
    const std::uint64_t frameSize =
        FrameHeaderSize + VertexSize * static_cast<std::uint64_t>(header.vertexCount);
    // Runs through the file, each block starting where the last ended. With 1 skin, 4 texture
    // coordinates, 2 triangles and 1 frame of 4 vertices, frameSize is 40 + 16 = 56 and the blocks
    // start at 68, 132, 148 and 172, with the end at 228.
    std::uint64_t offset = HeaderSize;
    header.frameSize = at(frameSize);
    header.skinOffset = at(offset);
    offset += SkinNameSize * static_cast<std::uint64_t>(header.skinCount);
    header.texCoordOffset = at(offset);
    offset += TexCoordSize * static_cast<std::uint64_t>(header.texCoordCount);
    header.triangleOffset = at(offset);
    offset += TriangleSize * static_cast<std::uint64_t>(header.triangleCount);
    header.frameOffset = at(offset);
    offset += frameSize * static_cast<std::uint64_t>(header.frameCount);
    // Overrides any count the caller passed, so the empty block's offset and the end coincide.
    header.glCommandCount = 0;
    header.glCommandOffset = at(offset);
    header.endOffset = at(offset);
    return header;
}

namespace {

// The SkinNameSize bytes of a skin name at `at`: the name cut to them, or padded with NULs.
void WriteSkinName(void* at, std::string_view name) {
    // Clearing first also removes the tail of a longer name when WithFirstSkin overwrites one.
    std::memset(at, 0, Md2Format::SkinNameSize);
    std::memcpy(at, name.data(), std::min(name.size(), Md2Format::SkinNameSize));
}

// Room for one more record of `size` bytes at the end of `out`; returns where it starts.
std::uint8_t* Grow(std::vector<std::uint8_t>& out, std::size_t size) {
    // Growing may move the buffer, so a pointer from an earlier call must not be used after this.
    out.resize(out.size() + size);
    return out.data() + out.size() - size;
}

} // namespace

std::vector<std::uint8_t> Md2Format::WriteFile(Header header, std::span<const std::string> skins,
                                               std::span<const TexCoord> texCoords,
                                               std::span<const Triangle> triangles,
                                               std::span<const Frame> frames) {
    // The counts must be set before Packed runs, because it computes the offsets from them.
    header.skinCount = static_cast<std::int32_t>(skins.size());
    header.texCoordCount = static_cast<std::int32_t>(texCoords.size());
    header.triangleCount = static_cast<std::int32_t>(triangles.size());
    header.frameCount = static_cast<std::int32_t>(frames.size());
    const auto headerBytes = WriteHeader(Packed(header));
    std::vector<std::uint8_t> out(headerBytes.begin(), headerBytes.end());

    for (const std::string& skin : skins) {
        WriteSkinName(Grow(out, SkinNameSize), skin);
    }
    for (const TexCoord& st : texCoords) {
        std::uint8_t* const at = Grow(out, TexCoordSize);
        // The cast keeps the bit pattern: -1 becomes 65535 and is stored as FF FF.
        WriteLe16(at + offsetof(TexCoord, s), static_cast<std::uint16_t>(st.s));
        WriteLe16(at + offsetof(TexCoord, t), static_cast<std::uint16_t>(st.t));
    }
    for (const Triangle& triangle : triangles) {
        std::uint8_t* const at = Grow(out, TriangleSize);
        for (std::size_t corner = 0; corner < 3; ++corner) {
            // For corner 2 the step is 4, so its vertex index lands at byte 4 and its texture
            // index at byte 10.
            const std::size_t step = sizeof(std::uint16_t) * corner;
            WriteLe16(at + offsetof(Triangle, vertex) + step, triangle.vertex[corner]);
            WriteLe16(at + offsetof(Triangle, texCoord) + step, triangle.texCoord[corner]);
        }
    }
    for (const Frame& frame : frames) {
        // The frame header is filled completely before the vertex loop, whose Grow calls can
        // invalidate this pointer.
        std::uint8_t* const at = Grow(out, FrameHeaderSize);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t step = sizeof(float) * axis;
            WriteLeF32(at + offsetof(FrameHeader, scale) + step, frame.header.scale[axis]);
            WriteLeF32(at + offsetof(FrameHeader, translate) + step, frame.header.translate[axis]);
        }
        std::memcpy(at + offsetof(FrameHeader, name), frame.header.name, FrameNameSize);
        // Each frame must hold exactly header.vertexCount vertices, since frameSize and the end
        // offset were computed from that count.
        for (const Vertex& vertex : frame.vertices) {
            std::uint8_t* const packed = Grow(out, VertexSize);
            std::memcpy(packed + offsetof(Vertex, position), vertex.position,
                        sizeof vertex.position);
            packed[offsetof(Vertex, normalIndex)] = vertex.normalIndex;
        }
    }
    return out;
}

std::string Md2Format::WithField(std::string file, std::int32_t Header::*field,
                                 std::int32_t value) {
    Header header = ReadHeader(file).value();
    // Only this field changes: offsets and other counts are not recomputed, so the result may
    // deliberately contradict itself.
    header.*field = value;
    const auto bytes = WriteHeader(header);
    std::copy(bytes.begin(), bytes.end(), file.begin());
    return file;
}

std::optional<std::string> Md2Format::WithFirstSkin(std::string file, std::string_view name) {
    const std::optional<Header> header = ReadHeader(file);
    // The sign is tested before the cast, which would turn a negative offset into a huge one. An
    // offset of 68 needs a file of at least 132 bytes.
    if (!header || header->skinCount < 1 || header->skinOffset < 0 ||
        static_cast<std::uint64_t>(header->skinOffset) + SkinNameSize > file.size()) {
        return std::nullopt;
    }
    WriteSkinName(file.data() + header->skinOffset, name);
    return file;
}
