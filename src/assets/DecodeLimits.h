#pragma once
// What a decoder may take on a file's word beyond what the file's own size pays for. Every decoder
// takes one (Md2File, ObjFile, PngImage, PcxImage: `Decode(bytes, limits)`); the default suits
// any caller that knows no better, and the texture loader lowers the side to what GL can hold.

#include <cstdint>

struct DecodeLimits {
    // The largest width or height an image may have, checked against its header before the pixel
    // buffer is sized from it. At the default an RGBA image is already a gigabyte.
    static constexpr std::uint32_t DefaultMaxSide = 16384;

    std::uint32_t maxSide = DefaultMaxSide;
};
