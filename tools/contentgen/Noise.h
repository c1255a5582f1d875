#pragma once
// Deterministic randomness for the painted textures: a small seeded generator and hash-based value
// noise. Every value depends only on its seed and coordinates, so the generator writes the same
// bytes on every run.

#include <cstdint>

namespace contentgen {

// SplitMix64: tiny, fast and well mixed; the seed is the only state.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state;
};

// A value in [0, 1) fixed by an integer lattice point and a seed.
float Hash2(int x, int y, std::uint32_t seed);

// Smoothly interpolated lattice noise in [0, 1); one lattice cell per unit of x and y.
float ValueNoise(float x, float y, std::uint32_t seed);

// Sum of octaves of ValueNoise, normalised to [0, 1).
float Fractal(float x, float y, std::uint32_t seed, int octaves);

// Distance-like value in [0, 1]: 0 on the borders between random cells, 1 in their middle.
// Gives cracks and veins.
float CellEdge(float x, float y, std::uint32_t seed);

} // namespace contentgen
