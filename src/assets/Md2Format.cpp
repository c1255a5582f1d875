#include "assets/Md2Format.h"

#include "assets/LittleEndian.h"

#include <cstring>
#include <type_traits>

namespace {

// Everything after the magic is a run of int32 fields, and the struct lies exactly as the file
// does (see the static_asserts in the header), so the reader and the writer go word by word over
// that run and cannot miss or swap a field.
constexpr std::size_t FirstWord = offsetof(Md2Format::Header, version);
static_assert(std::is_trivially_copyable_v<Md2Format::Header>);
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
        const std::int32_t value = ReadLeI32(bytes + at);
        std::memcpy(fields + at, &value, sizeof value);
    }
    return header;
}

std::array<std::uint8_t, Md2Format::HeaderSize> Md2Format::WriteHeader(const Header& header) {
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
    header.glCommandCount = 0;
    header.glCommandOffset = at(offset);
    header.endOffset = at(offset);
    return header;
}
