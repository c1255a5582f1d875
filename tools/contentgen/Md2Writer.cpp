#include "contentgen/Md2Writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace contentgen {

namespace {

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) {
    out.push_back(v);
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
}

void PutFloat(std::vector<std::uint8_t>& out, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutLe32(out, bits);
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t field) {
    for (std::size_t i = 0; i < field; ++i) {
        out.push_back(i < name.size() && i + 1 < field ? static_cast<std::uint8_t>(name[i]) : 0);
    }
}

} // namespace

std::vector<std::uint8_t> EncodeMd2(const Md2Content& content) {
    const std::uint32_t vertexCount =
        content.frames.empty() ? 0u
                               : static_cast<std::uint32_t>(content.frames[0].positions.size());
    const std::uint32_t frameSize = 40 + 4 * vertexCount;
    const std::uint32_t skinOffset = Md2HeaderSize;
    const std::uint32_t texCoordOffset = skinOffset + 64;
    const std::uint32_t triangleOffset =
        texCoordOffset + 4 * static_cast<std::uint32_t>(content.texCoords.size());
    const std::uint32_t frameOffset =
        triangleOffset + 12 * static_cast<std::uint32_t>(content.triangles.size());
    const std::uint32_t endOffset =
        frameOffset + frameSize * static_cast<std::uint32_t>(content.frames.size());

    std::vector<std::uint8_t> out;
    out.reserve(endOffset);
    for (const char c : {'I', 'D', 'P', '2'}) {
        PutU8(out, static_cast<std::uint8_t>(c));
    }
    PutLe32(out, 8);
    PutLe32(out, static_cast<std::uint32_t>(content.skinWidth));
    PutLe32(out, static_cast<std::uint32_t>(content.skinHeight));
    PutLe32(out, frameSize);
    PutLe32(out, 1); // skins
    PutLe32(out, vertexCount);
    PutLe32(out, static_cast<std::uint32_t>(content.texCoords.size()));
    PutLe32(out, static_cast<std::uint32_t>(content.triangles.size()));
    PutLe32(out, 0); // GL command words
    PutLe32(out, static_cast<std::uint32_t>(content.frames.size()));
    PutLe32(out, skinOffset);
    PutLe32(out, texCoordOffset);
    PutLe32(out, triangleOffset);
    PutLe32(out, frameOffset);
    PutLe32(out, endOffset); // GL commands: none, so they start where the file ends
    PutLe32(out, endOffset);

    PutName(out, content.skinName, 64);
    for (const Md2TexCoord& tc : content.texCoords) {
        PutLe16(out, static_cast<std::uint16_t>(tc.s));
        PutLe16(out, static_cast<std::uint16_t>(tc.t));
    }
    for (const Md2Triangle& tri : content.triangles) {
        for (std::uint16_t v : tri.vertex) {
            PutLe16(out, v);
        }
        for (std::uint16_t t : tri.texCoord) {
            PutLe16(out, t);
        }
    }
    for (const Md2Frame& frame : content.frames) {
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const Vec3& p : frame.positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        if (frame.positions.empty()) {
            lo = hi = Vec3{};
        }
        const float extent[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
        float scale[3];
        for (int a = 0; a < 3; ++a) {
            // A flat box still needs a non-zero step; every byte is 0 then anyway.
            scale[a] = extent[a] > 0.0f ? extent[a] / 255.0f : 1.0f;
        }
        PutFloat(out, scale[0]);
        PutFloat(out, scale[1]);
        PutFloat(out, scale[2]);
        PutFloat(out, lo.x);
        PutFloat(out, lo.y);
        PutFloat(out, lo.z);
        PutName(out, frame.name, 16);
        const float origin[3] = {lo.x, lo.y, lo.z};
        for (const Vec3& p : frame.positions) {
            const float value[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                const float step = std::round((value[a] - origin[a]) / scale[a]);
                PutU8(out, static_cast<std::uint8_t>(std::clamp(step, 0.0f, 255.0f)));
            }
            PutU8(out, 0); // normal index: the engine does no lighting
        }
    }
    return out;
}

} // namespace contentgen
