#pragma once
// Encodes an animated triangle mesh as an MD2 file (version 8): one skin name, texture coordinates
// in skin pixels, indexed triangles, and every frame as byte-quantised positions with its own
// scale and translate. No GL command list is written. The layout is the decoder's own
// (assets/Md2Format.h).

#include "contentgen/Vec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

struct Md2Triangle {
    std::uint16_t vertex[3] = {0, 0, 0};
    std::uint16_t texCoord[3] = {0, 0, 0};
};

struct Md2TexCoord {
    std::int16_t s = 0; // pixels from the left of the skin
    std::int16_t t = 0; // pixels from the top of the skin
};

struct Md2Frame {
    std::string name;            // at most 15 characters
    std::vector<Vec3> positions; // one per vertex, file axes
};

struct Md2Content {
    std::string skinName; // asset path of the skin, at most 63 characters
    int skinWidth = 0;
    int skinHeight = 0;
    std::vector<Md2TexCoord> texCoords;
    std::vector<Md2Triangle> triangles;
    std::vector<Md2Frame> frames; // every frame holds the same number of positions
};

// Each frame's positions are quantised over that frame's own bounding box, so a coordinate comes
// back within half of (extent / 255) of its value; a coordinate at the box's minimum comes back
// exactly.
std::vector<std::uint8_t> EncodeMd2(const Md2Content& content);

} // namespace contentgen
