#include "contentgen/Md2Writer.h"

#include "assets/Md2Format.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// A name in a fixed field of an MD2 record: at most size - 1 bytes, so that a NUL always ends it.
template <std::size_t Size> void PutName(char (&field)[Size], const std::string& name) {
    for (std::size_t i = 0; i < Size; ++i) {
        field[i] = i < name.size() && i + 1 < Size ? name[i] : '\0';
    }
}

} // namespace

std::vector<std::uint8_t> EncodeMd2(const Md2Content& content) {
    Md2Format::Header header;
    header.skinWidth = content.skinWidth;
    header.skinHeight = content.skinHeight;
    header.vertexCount =
        content.frames.empty() ? 0 : static_cast<std::int32_t>(content.frames[0].positions.size());

    std::vector<Md2Format::TexCoord> texCoords;
    for (const Md2TexCoord& tc : content.texCoords) {
        texCoords.push_back({tc.s, tc.t});
    }
    std::vector<Md2Format::Triangle> triangles;
    for (const Md2Triangle& tri : content.triangles) {
        Md2Format::Triangle& triangle = triangles.emplace_back();
        std::copy_n(tri.vertex, 3, triangle.vertex);
        std::copy_n(tri.texCoord, 3, triangle.texCoord);
    }
    std::vector<Md2Format::Frame> frames;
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
        const float origin[3] = {lo.x, lo.y, lo.z};
        Md2Format::Frame& record = frames.emplace_back();
        for (int a = 0; a < 3; ++a) {
            // A flat box still needs a non-zero step; every byte is 0 then anyway.
            record.header.scale[a] = extent[a] > 0.0f ? extent[a] / 255.0f : 1.0f;
            record.header.translate[a] = origin[a];
        }
        PutName(record.header.name, frame.name);
        for (const Vec3& p : frame.positions) {
            const float value[3] = {p.x, p.y, p.z};
            Md2Format::Vertex& vertex = record.vertices.emplace_back();
            for (int a = 0; a < 3; ++a) {
                const float step = std::round((value[a] - origin[a]) / record.header.scale[a]);
                vertex.position[a] = static_cast<std::uint8_t>(std::clamp(step, 0.0f, 255.0f));
            }
            vertex.normalIndex = 0; // the engine does no lighting
        }
    }
    // One skin, cut so that a NUL ends it.
    const std::string skins[] = {content.skinName.substr(0, Md2Format::SkinNameSize - 1)};
    // The blocks follow the header in order; no GL commands, so they start where the file ends.
    return Md2Format::WriteFile(header, skins, texCoords, triangles, frames);
}

} // namespace contentgen
