#include "assets/Md2File.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace {

// All numbers in the file are little-endian, whatever the host.
std::uint32_t ReadU32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::int32_t ReadI32(const unsigned char* p) {
    return std::bit_cast<std::int32_t>(ReadU32(p));
}
float ReadF32(const unsigned char* p) {
    return std::bit_cast<float>(ReadU32(p));
}
std::uint16_t ReadU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::int16_t ReadI16(const unsigned char* p) {
    return std::bit_cast<std::int16_t>(ReadU16(p));
}

// Text up to the first NUL, or the whole field when it has none.
std::string_view FixedString(const unsigned char* p, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(p);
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

struct Header {
    std::int32_t skinWidth;
    std::int32_t skinHeight;
    std::int32_t skinCount;
    std::int32_t vertexCount;
    std::int32_t texCoordCount;
    std::int32_t triangleCount;
    std::int32_t frameCount;
    std::int32_t skinOffset;
    std::int32_t texCoordOffset;
    std::int32_t triangleOffset;
    std::int32_t frameOffset;
};

constexpr std::uint64_t SkinNameSize = 64;
constexpr std::uint64_t TexCoordSize = 4;
constexpr std::uint64_t TriangleSize = 12;
constexpr std::uint64_t FrameHeaderSize = 40;
constexpr std::uint64_t FrameNameSize = 16;
constexpr std::uint64_t FloatsPerTriangle = 15;

Md2Error CheckBody(const Header& h, const unsigned char* data, std::uint64_t size) {
    if (h.skinCount < 0 || h.vertexCount < 0 || h.texCoordCount < 0 || h.triangleCount < 0 ||
        h.frameCount < 0) {
        return Md2Error::NegativeCount;
    }
    if (h.skinWidth <= 0 || h.skinHeight <= 0) {
        return Md2Error::SkinSizeNotPositive;
    }
    if (!BlockFits(h.skinOffset, static_cast<std::uint64_t>(h.skinCount), SkinNameSize, size)) {
        return Md2Error::SkinBlockOutsideFile;
    }
    if (!BlockFits(h.texCoordOffset, static_cast<std::uint64_t>(h.texCoordCount), TexCoordSize,
                   size)) {
        return Md2Error::TexCoordBlockOutsideFile;
    }
    if (!BlockFits(h.triangleOffset, static_cast<std::uint64_t>(h.triangleCount), TriangleSize,
                   size)) {
        return Md2Error::TriangleBlockOutsideFile;
    }
    const std::uint64_t frameSize = FrameHeaderSize + 4 * static_cast<std::uint64_t>(h.vertexCount);
    if (!BlockFits(h.frameOffset, static_cast<std::uint64_t>(h.frameCount), frameSize, size)) {
        return Md2Error::FrameBlockOutsideFile;
    }

    const unsigned char* triangle = data + h.triangleOffset;
    for (std::int32_t t = 0; t < h.triangleCount; ++t, triangle += TriangleSize) {
        for (int corner = 0; corner < 3; ++corner) {
            if (ReadU16(triangle + 2 * corner) >= h.vertexCount) {
                return Md2Error::VertexIndexOutOfRange;
            }
            if (ReadU16(triangle + 6 + 2 * corner) >= h.texCoordCount) {
                return Md2Error::TexCoordIndexOutOfRange;
            }
        }
    }

    // Both counts are below 2^31, so the product fits.
    const std::uint64_t decodedBytes = static_cast<std::uint64_t>(h.frameCount) *
                                       static_cast<std::uint64_t>(h.triangleCount) *
                                       FloatsPerTriangle * sizeof(float);
    if (decodedBytes > Md2File::MaxDecodedBytes) {
        return Md2Error::TooLarge;
    }
    return Md2Error::None;
}

} // namespace

ConsoleLine Md2File::Line(Md2Error error) {
    switch (error) {
#define DONT_CRASH_MD2_ERROR_LINE(name, line)                                                      \
    case Md2Error::name:                                                                           \
        return ConsoleLine::line;
        DONT_CRASH_MD2_ERRORS(DONT_CRASH_MD2_ERROR_LINE)
#undef DONT_CRASH_MD2_ERROR_LINE
    case Md2Error::None:
        break;
    }
    assert(!"None is not an error and has no line");
    return ConsoleLine::Md2NotValid;
}

std::string_view Md2File::AnimationName(std::string_view frameName) {
    const std::size_t last = frameName.find_last_not_of("0123456789");
    return frameName.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

Md2File Md2File::Decode(std::string_view bytes) {
    Md2File file;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t size = bytes.size();

    if (size < 4 || std::memcmp(data, "IDP2", 4) != 0) {
        file.error = Md2Error::NotValid;
        return file;
    }
    if (size < 8) {
        file.error = Md2Error::HeaderCutShort;
        return file;
    }
    if (ReadI32(data + 4) != 8) {
        file.error = Md2Error::VersionNotSupported;
        return file;
    }
    if (size < HeaderSize) {
        file.error = Md2Error::HeaderCutShort;
        return file;
    }
    file.headerAccepted = true;

    // The frame size (16), GL command count (36), GL command offset (60) and end offset (64) play
    // no part.
    const Header h{ReadI32(data + 8),  ReadI32(data + 12), ReadI32(data + 20), ReadI32(data + 24),
                   ReadI32(data + 28), ReadI32(data + 32), ReadI32(data + 40), ReadI32(data + 44),
                   ReadI32(data + 48), ReadI32(data + 52), ReadI32(data + 56)};
    file.error = CheckBody(h, data, size);
    if (file.error != Md2Error::None) {
        return file;
    }

    if (h.skinCount > 0) {
        file.hasSkin = true;
        file.firstSkin = FixedString(data + h.skinOffset, SkinNameSize);
    }

    const auto triangleCount = static_cast<std::size_t>(h.triangleCount);
    const auto vertexCount = static_cast<std::size_t>(h.vertexCount);
    const float width = static_cast<float>(h.skinWidth);
    const float height = static_cast<float>(h.skinHeight);

    // Texture coordinates are the same in every frame: divide them once, per corner.
    std::vector<float> cornerTexCoords(triangleCount * 6);
    const unsigned char* triangle = data + h.triangleOffset;
    for (std::size_t t = 0; t < triangleCount; ++t, triangle += TriangleSize) {
        for (int corner = 0; corner < 3; ++corner) {
            const unsigned char* st =
                data + h.texCoordOffset + TexCoordSize * ReadU16(triangle + 6 + 2 * corner);
            cornerTexCoords[t * 6 + corner * 2] = static_cast<float>(ReadI16(st)) / width;
            cornerTexCoords[t * 6 + corner * 2 + 1] = static_cast<float>(ReadI16(st + 2)) / height;
        }
    }

    // Sized only when there are frames: then the frame block, checked against the file, pays for
    // every vertex; without frames the vertex count is never checked and never used.
    std::vector<float> framePositions(h.frameCount > 0 ? vertexCount * 3 : 0);
    const unsigned char* frame = data + h.frameOffset;
    const std::size_t frameSize = FrameHeaderSize + 4 * vertexCount;
    for (std::int32_t f = 0; f < h.frameCount; ++f, frame += frameSize) {
        const float scale[3] = {ReadF32(frame), ReadF32(frame + 4), ReadF32(frame + 8)};
        const float translate[3] = {ReadF32(frame + 12), ReadF32(frame + 16), ReadF32(frame + 20)};
        const std::string_view name = FixedString(frame + 24, FrameNameSize);

        // Decode each vertex once, already in stored order Y, X, Z: the file's first two axes are
        // swapped here and its z axis is turned up by the model's base rotation about x.
        const unsigned char* packed = frame + FrameHeaderSize;
        for (std::size_t v = 0; v < vertexCount; ++v, packed += 4) {
            float decoded[3];
            for (int axis = 0; axis < 3; ++axis) {
                // Two statements, so that no compiler fuses them into one rounding step.
                const float scaled = static_cast<float>(packed[axis]) * scale[axis];
                decoded[axis] = scaled + translate[axis];
            }
            framePositions[v * 3] = decoded[1];
            framePositions[v * 3 + 1] = decoded[0];
            framePositions[v * 3 + 2] = decoded[2];
        }

        std::vector<Frame>& animation = file.animations[std::string(AnimationName(name))];
        float* out = animation.emplace_back(triangleCount * FloatsPerTriangle).data();
        triangle = data + h.triangleOffset;
        for (std::size_t t = 0; t < triangleCount; ++t, triangle += TriangleSize) {
            for (int corner = 0; corner < 3; ++corner) {
                const float* position = framePositions.data() + 3 * ReadU16(triangle + 2 * corner);
                out[0] = position[0];
                out[1] = position[1];
                out[2] = position[2];
                out[3] = cornerTexCoords[t * 6 + corner * 2];
                out[4] = cornerTexCoords[t * 6 + corner * 2 + 1];
                out += 5;
            }
        }
    }
    return file;
}
