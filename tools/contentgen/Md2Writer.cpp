#include "contentgen/Md2Writer.h"

#include "assets/Md2Format.h"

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
    Md2Format::Header header;
    header.skinWidth = content.skinWidth;
    header.skinHeight = content.skinHeight;
    header.skinCount = 1;
    header.vertexCount =
        content.frames.empty() ? 0 : static_cast<std::int32_t>(content.frames[0].positions.size());
    header.texCoordCount = static_cast<std::int32_t>(content.texCoords.size());
    header.triangleCount = static_cast<std::int32_t>(content.triangles.size());
    header.frameCount = static_cast<std::int32_t>(content.frames.size());
    // The blocks follow the header in order; no GL commands, so they start where the file ends.
    header = Md2Format::Packed(header);

    const auto headerBytes = Md2Format::WriteHeader(header);
    std::vector<std::uint8_t> out(headerBytes.begin(), headerBytes.end());
    out.reserve(static_cast<std::size_t>(header.endOffset));
    PutName(out, content.skinName, Md2Format::SkinNameSize);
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
        PutName(out, frame.name, Md2Format::FrameNameSize);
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
