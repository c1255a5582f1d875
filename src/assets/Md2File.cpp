#include "assets/Md2File.h"

#include "assets/Md2Format.h"
#include "assets/WithoutThrowing.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Text up to the first NUL, or the whole field when it has none.
std::string_view FixedString(const void* field, std::size_t size) {
    const auto* text = static_cast<const char*>(field);
    const void* nul = std::memchr(text, 0, size);
    return {text,
            nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size};
}

// Whether count records of recordSize bytes at offset lie inside a file of fileSize bytes. An
// empty block is never read, so its offset does not matter.
bool BlockFits(std::int32_t offset, std::uint64_t count, std::uint64_t recordSize,
               std::uint64_t fileSize) {
    if (count == 0) {
        return true;
    }
    if (offset < 0 || static_cast<std::uint64_t>(offset) > fileSize) {
        return false;
    }
    // Divide rather than multiply: count times recordSize may not fit in 64 bits.
    return count <= (fileSize - static_cast<std::uint64_t>(offset)) / recordSize;
}

using Header = Md2Format::Header;

// Each corner of each triangle gives 5 floats: x y z u v.
constexpr std::uint64_t FloatsPerTriangle = 15;

Md2Error CheckBody(const Header& h, const unsigned char* data, std::uint64_t size) {
    if (h.skinCount < 0 || h.vertexCount < 0 || h.texCoordCount < 0 || h.triangleCount < 0 ||
        h.frameCount < 0) {
        return Md2Error::NegativeCount;
    }
    if (h.skinWidth <= 0 || h.skinHeight <= 0) {
        return Md2Error::SkinSizeNotPositive;
    }
    if (!BlockFits(h.skinOffset, static_cast<std::uint64_t>(h.skinCount), Md2Format::SkinNameSize,
                   size)) {
        return Md2Error::SkinBlockOutsideFile;
    }
    if (!BlockFits(h.texCoordOffset, static_cast<std::uint64_t>(h.texCoordCount),
                   Md2Format::TexCoordSize, size)) {
        return Md2Error::TexCoordBlockOutsideFile;
    }
    if (!BlockFits(h.triangleOffset, static_cast<std::uint64_t>(h.triangleCount),
                   Md2Format::TriangleSize, size)) {
        return Md2Error::TriangleBlockOutsideFile;
    }
    const std::uint64_t frameSize =
        Md2Format::FrameHeaderSize +
        Md2Format::VertexSize * static_cast<std::uint64_t>(h.vertexCount);
    if (!BlockFits(h.frameOffset, static_cast<std::uint64_t>(h.frameCount), frameSize, size)) {
        return Md2Error::FrameBlockOutsideFile;
    }

    const unsigned char* triangle = data + h.triangleOffset;
    for (std::int32_t t = 0; t < h.triangleCount; ++t, triangle += Md2Format::TriangleSize) {
        const Md2Format::Triangle corners = Md2Format::ReadTriangle(triangle);
        for (int corner = 0; corner < 3; ++corner) {
            if (corners.vertex[corner] >= h.vertexCount) {
                return Md2Error::VertexIndexOutOfRange;
            }
            if (corners.texCoord[corner] >= h.texCoordCount) {
                return Md2Error::TexCoordIndexOutOfRange;
            }
        }
    }

    // Divide rather than multiply, as BlockFits does: the frame and triangle blocks fit in the
    // file, but the product of their counts and a frame's 60 bytes per triangle need not fit in
    // 64 bits.
    const std::uint64_t bytesPerFrame =
        static_cast<std::uint64_t>(h.triangleCount) * FloatsPerTriangle * sizeof(float);
    if (bytesPerFrame != 0 &&
        static_cast<std::uint64_t>(h.frameCount) > Md2File::MaxDecodedBytes / bytesPerFrame) {
        return Md2Error::TooLarge;
    }
    return Md2Error::None;
}

} // namespace

std::string_view Md2File::AnimationName(std::string_view frameName) {
    const std::size_t last = frameName.find_last_not_of("0123456789");
    return frameName.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

namespace {

// The header, once its magic, its version and all its bytes are there; otherwise nothing, and why
// in `error`. The magic and the version are checked as soon as their bytes are there, so that a
// short file of another kind is "not valid" and a short file of another version "not supported".
std::optional<Header> AcceptHeader(std::string_view bytes, Md2Error& error) {
    const std::size_t magicSize = sizeof Md2Format::Magic;
    if (bytes.size() < magicSize || std::memcmp(bytes.data(), Md2Format::Magic, magicSize) != 0) {
        error = Md2Error::NotValid;
        return std::nullopt;
    }
    const std::optional<std::int32_t> version = Md2Format::ReadVersion(bytes);
    if (!version) {
        error = Md2Error::HeaderCutShort;
        return std::nullopt;
    }
    if (*version != Md2Format::Version) {
        error = Md2Error::VersionNotSupported;
        return std::nullopt;
    }
    const std::optional<Header> header = Md2Format::ReadHeader(bytes);
    if (!header) {
        error = Md2Error::HeaderCutShort;
    }
    return header;
}

// Texture coordinates are the same in every frame: divided once, per corner, s then t for corners
// 0, 1 and 2 of each triangle.
std::vector<float> CornerTexCoords(const Header& h, const unsigned char* data) {
    const auto triangleCount = static_cast<std::size_t>(h.triangleCount);
    const float width = static_cast<float>(h.skinWidth);
    const float height = static_cast<float>(h.skinHeight);
    std::vector<float> cornerTexCoords(triangleCount * 6);
    const unsigned char* triangle = data + h.triangleOffset;
    for (std::size_t t = 0; t < triangleCount; ++t, triangle += Md2Format::TriangleSize) {
        const Md2Format::Triangle corners = Md2Format::ReadTriangle(triangle);
        for (int corner = 0; corner < 3; ++corner) {
            const Md2Format::TexCoord st = Md2Format::ReadTexCoord(
                data + h.texCoordOffset + Md2Format::TexCoordSize * corners.texCoord[corner]);
            cornerTexCoords[t * 6 + corner * 2] = static_cast<float>(st.s) / width;
            cornerTexCoords[t * 6 + corner * 2 + 1] = static_cast<float>(st.t) / height;
        }
    }
    return cornerTexCoords;
}

// A frame's vertices, each decoded once into x y z at `positions`, already in stored order Y, X,
// Z: the file's first two axes are swapped here and its z axis is turned up by the model's base
// rotation about x.
void DecodePositions(const unsigned char* frame, const Md2Format::FrameHeader& frameHeader,
                     std::size_t vertexCount, float* positions) {
    const unsigned char* packed = frame + Md2Format::FrameHeaderSize;
    for (std::size_t v = 0; v < vertexCount; ++v, packed += Md2Format::VertexSize) {
        const Md2Format::Vertex vertex = Md2Format::ReadVertex(packed);
        float decoded[3];
        for (int axis = 0; axis < 3; ++axis) {
            // Two statements, so that no compiler fuses them into one rounding step.
            const float scaled =
                static_cast<float>(vertex.position[axis]) * frameHeader.scale[axis];
            decoded[axis] = scaled + frameHeader.translate[axis];
        }
        positions[v * 3] = decoded[1];
        positions[v * 3 + 1] = decoded[0];
        positions[v * 3 + 2] = decoded[2];
    }
}

// Every corner of every triangle of one frame into `out`, x y z u v each: the position of its
// vertex in the frame, and its texture coordinate.
void ExpandTriangles(const Header& h, const unsigned char* data, const float* positions,
                     const std::vector<float>& cornerTexCoords, float* out) {
    const auto triangleCount = static_cast<std::size_t>(h.triangleCount);
    const unsigned char* triangle = data + h.triangleOffset;
    for (std::size_t t = 0; t < triangleCount; ++t, triangle += Md2Format::TriangleSize) {
        const Md2Format::Triangle corners = Md2Format::ReadTriangle(triangle);
        for (int corner = 0; corner < 3; ++corner) {
            const float* position = positions + 3 * corners.vertex[corner];
            out[0] = position[0];
            out[1] = position[1];
            out[2] = position[2];
            out[3] = cornerTexCoords[t * 6 + corner * 2];
            out[4] = cornerTexCoords[t * 6 + corner * 2 + 1];
            out += 5;
        }
    }
}

Md2File DecodeFile(std::string_view bytes) {
    Md2File file;
    const std::optional<Header> header = AcceptHeader(bytes, file.error);
    if (!header) {
        return file;
    }
    file.headerAccepted = true;

    // The frame size, the GL command count and offset and the end offset play no part.
    const Header& h = *header;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    file.error = CheckBody(h, data, bytes.size());
    if (file.error != Md2Error::None) {
        return file;
    }

    if (h.skinCount > 0) {
        file.hasSkin = true;
        file.firstSkin = FixedString(data + h.skinOffset, Md2Format::SkinNameSize);
    }

    const std::vector<float> cornerTexCoords = CornerTexCoords(h, data);
    const auto triangleCount = static_cast<std::size_t>(h.triangleCount);
    const auto vertexCount = static_cast<std::size_t>(h.vertexCount);
    // Sized only when there are frames: then the frame block, checked against the file, pays for
    // every vertex; without frames the vertex count is never checked and never used.
    std::vector<float> framePositions(h.frameCount > 0 ? vertexCount * 3 : 0);
    const unsigned char* frame = data + h.frameOffset;
    const std::size_t frameSize = Md2Format::FrameHeaderSize + Md2Format::VertexSize * vertexCount;
    for (std::int32_t f = 0; f < h.frameCount; ++f, frame += frameSize) {
        const Md2Format::FrameHeader frameHeader = Md2Format::ReadFrameHeader(frame);
        DecodePositions(frame, frameHeader, vertexCount, framePositions.data());
        const std::string_view name = FixedString(frameHeader.name, Md2Format::FrameNameSize);
        std::vector<Md2File::Frame>& animation =
            file.animations[std::string(Md2File::AnimationName(name))];
        float* const out = animation.emplace_back(triangleCount * FloatsPerTriangle).data();
        ExpandTriangles(h, data, framePositions.data(), cornerTexCoords, out);
    }
    return file;
}

} // namespace

Md2File Md2File::Decode(std::string_view bytes, const DecodeLimits&) {
    // Nothing is allocated before the header is accepted: the frames passed every check, but the
    // system had not that much to give.
    Md2File refused;
    refused.headerAccepted = true;
    refused.error = Md2Error::OutOfMemory;
    return WithoutThrowing([bytes] { return DecodeFile(bytes); }, std::move(refused));
}
