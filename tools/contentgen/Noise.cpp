/*
 * Turns coordinates and a seed into repeatable noise. Hash2 supplies the random numbers:
 * ValueNoise blends them between four lattice corners, Fractal sums several layers of ValueNoise,
 * and CellEdge uses them to scatter one point in each cell. No state is kept between calls, so
 * their order does not matter.
 */
#include "contentgen/Noise.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

float Hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and cannot
    // round up to 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise(float x, float y, std::uint32_t seed) {
    // Floor, unlike a cast, keeps cells continuous below zero: x = -0.25 lies in cell -1 with tx =
    // 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Hash2(ix, iy, seed), b = Hash2(ix + 1, iy, seed);
    const float c = Hash2(ix, iy + 1, seed), d = Hash2(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Needs at least one octave, since total is the divisor. Three octaves weigh 1 + 0.5 + 0.25 =
// 1.75.
float Fractal(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u) * weight;
        total += weight;
        weight *= 0.5f;
        x *= 2.03f;
        y *= 2.03f;
    }
    return sum / total;
}

float CellEdge(float x, float y, std::uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float nearest = 1e9f, second = 1e9f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const float px = static_cast<float>(cx) + Hash2(cx, cy, seed);
            const float py = static_cast<float>(cy) + Hash2(cx, cy, seed + 7u);
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < nearest) {
                second = nearest;
                nearest = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
    // Zero where the two nearest points are equally far; gaps of 0.5 and more give 1.
    return std::min(1.0f, (second - nearest) * 2.0f);
}

} // namespace contentgen
