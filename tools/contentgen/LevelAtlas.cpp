/*
 * Paints the level's atlas procedurally, one painter function per rectangle. Fill walks a
 * rectangle, hands its painter coordinates counted from that rectangle's own corner, and stores
 * the returned colour as bytes. A painter picks a base colour, then gathers grain, stains and
 * bevels into a light factor that scales it; joints and a few details return early with a colour
 * of their own. Painters keep no state between pixels and draw their variation from hashes and
 * noise with constant seeds, so each pixel is computed independently of its neighbours.
 */
#include "contentgen/LevelAtlas.h"

#include "contentgen/Noise.h"
#include "contentgen/Vec.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace contentgen {

namespace {

// Channels use the 0 to 255 scale but are not bounded: 178 at light 1.5 is 267, and stays so until
// Fill clamps it.
struct Colour {
    float r, g, b;
    Colour operator*(float s) const { return {r * s, g * s, b * s}; }
    Colour operator+(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Colour Of(const Rgb& c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

Colour Mix(const Colour& a, const Colour& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}

// Noise that repeats every `period` lattice cells, for pictures that tile without a seam.
float TileNoise(float x, float y, int period, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    // The remainder of a negative number is negative in C++, so -1 with period 8 gives -1, and
    // adding the period makes it 7.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    float tx = x - fx, ty = y - fy;
    // Smoothed weights have zero slope at both ends, so no crease shows along the lattice lines.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    // Corners are wrapped before hashing, so the last cell's right corner is lattice column 0
    // again and the two edges meet.
    const float a = Hash2(wrap(ix), wrap(iy), seed), b = Hash2(wrap(ix + 1), wrap(iy), seed);
    const float c = Hash2(wrap(ix), wrap(iy + 1), seed);
    const float d = Hash2(wrap(ix + 1), wrap(iy + 1), seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Coordinates and period double together, so every octave repeats over the same distance in the
// caller's x and y. Dividing by the summed weights (1.875 for four octaves) keeps the result
// within the range of a single octave. Needs at least one octave, or it divides zero by zero.
float TileFractal(float x, float y, int period, std::uint32_t seed, int octaves) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += TileNoise(x, y, period, seed + static_cast<std::uint32_t>(i) * 31u) * weight;
        total += weight;
        weight *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
    }
    return sum / total;
}

// The region must lie inside the image, because At does no bounds check.
void Fill(RgbImage& image, const AtlasRegion& region,
          const std::function<Colour(int x, int y)>& paint) {
    for (int y = 0; y < region.h; ++y) {
        for (int x = 0; x < region.w; ++x) {
            const Colour c = paint(x, y);
            auto byte = [](float v) {
                // Clamping has to come before the cast, which would otherwise wrap 267 to 11. The
                // limits are long to match what lround returns.
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            image.At(region.x + x, region.y + y) = {byte(c.r), byte(c.g), byte(c.b)};
        }
    }
}

// Light on a raised edge: bright along the top and left, dark along the bottom and right.
float Bevel(int lx, int ly, int w, int h, int inner, int width) {
    const int toLeft = lx - inner, toTop = ly - inner;
    const int toRight = w - 1 - inner - lx, toBottom = h - 1 - inner - ly;
    const int nearest = std::min({toLeft, toTop, toRight, toBottom});
    // Negative means the pixel is in the joint outside the bevel; width or more means the flat
    // face.
    if (nearest >= width || nearest < 0) {
        return 0.0f;
    }
    // Fades from 1 at the edge to 1/width on the last bevel pixel: with width 9, nearest 8 gives
    // 1/9.
    const float strength = 1.0f - static_cast<float>(nearest) / static_cast<float>(width);
    // Ties go to the lit sides, so the top right and bottom left corner diagonals are bright.
    return (nearest == toLeft || nearest == toTop) ? 0.22f * strength : -0.3f * strength;
}

// Large flagstones, four to a cell, sandy grey with stains, cracks and worn bevels.
Colour Flagstone(int x, int y) {
    const int stone = 256, grout = 3;
    const int sx = x / stone, sy = y / stone, lx = x % stone, ly = y % stone;
    const int edge = std::min({lx, ly, stone - 1 - lx, stone - 1 - ly});
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float speck = Hash2(x, y, 71u) - 0.5f;
    if (edge < grout) {
        return Colour{48, 44, 40} * (0.9f + 0.3f * speck);
    }
    // Hashing the stone's index rather than the pixel gives the whole stone one tint.
    const float tint = 0.88f + 0.2f * Hash2(sx, sy, 5u);
    Colour c = Colour{160, 148, 126} * tint;
    // Sampled in rectangle coordinates, not stone coordinates, so stains run on from one stone to
    // the next.
    const float stain = Fractal(fx / 70.0f, fy / 70.0f, 13u, 4);
    const float grain = Fractal(fx / 5.0f, fy / 5.0f, 17u, 2);
    float light = 1.0f + (stain - 0.5f) * 0.35f + (grain - 0.5f) * 0.12f + speck * 0.1f;
    light += Bevel(lx, ly, stone, stone, grout, 9);
    const float crack = CellEdge(fx / 90.0f, fy / 90.0f, 19u);
    // The second noise confines cracks to patches; without it they would follow every cell edge.
    if (crack < 0.025f && Fractal(fx / 40.0f, fy / 40.0f, 23u, 2) > 0.5f) {
        light *= 0.55f;
    }
    // Dividing by 3 gives each 3 x 3 block of pixels one hash, which sets the size of a pit.
    if (Hash2(x / 3, y / 3, 29u) > 0.985f) {
        light *= 0.8f; // pits
    }
    return c * light;
}

// Small slate tiles, sixteen to a cell, around a round drain in the middle.
Colour SlateTile(int x, int y) {
    const int tile = 128, grout = 3;
    const int tx = x / tile, ty = y / tile, lx = x % tile, ly = y % tile;
    const int edge = std::min({lx, ly, tile - 1 - lx, tile - 1 - ly});
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float speck = Hash2(x, y, 83u) - 0.5f;
    // 255.5 is the midpoint of pixels 0 to 511, so the drain is centred where four tiles meet.
    const float dx = fx - 255.5f, dy = fy - 255.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    // Tested before the joints, which would otherwise cut across the drain.
    if (r < 44.0f) {
        // Drain: a steel ring around dark slots.
        if (r > 36.0f) {
            const float rim = dy < 0.0f ? 1.15f : 0.8f;
            return Colour{130, 134, 140} * (rim + speck * 0.1f);
        }
        // Slots and bars are 6 pixels wide: x 224 to 229 gives 204, a slot, and 230 to 235 gives
        // 205, a bar. The limit on dy leaves solid metal above and below the slots.
        const bool slot = (static_cast<int>(fx + 1000.0f) / 6) % 2 == 0 && std::fabs(dy) < 30.0f;
        return slot ? Colour{18, 18, 20} : Colour{92, 96, 104} * (0.9f + speck * 0.2f);
    }
    if (edge < grout) {
        return Colour{40, 40, 44} * (0.9f + 0.3f * speck);
    }
    const bool dark = (tx + ty) % 2 == 0;
    const float tint = (dark ? 0.86f : 1.0f) * (0.94f + 0.1f * Hash2(tx, ty, 41u));
    Colour c = Colour{118, 124, 136} * tint;
    const float cloud = Fractal(fx / 45.0f, fy / 45.0f, 43u, 4);
    float light = 1.0f + (cloud - 0.5f) * 0.3f + speck * 0.1f;
    light += Bevel(lx, ly, tile, tile, grout, 6);
    if (r < 52.0f) {
        light *= 0.7f; // grime around the drain
    }
    return c * light;
}

// Brick courses half a unit high, grimier toward the foot of the wall.
Colour Brick(int x, int y) {
    const int course = 32, length = 128, mortar = 3;
    const int row = y / course, ly = y % course;
    // Odd courses shift by half a brick, 64 pixels, so upright joints do not line up between
    // neighbouring courses.
    const int shifted = x + (row % 2) * (length / 2);
    const int brick = shifted / length, lx = shifted % length;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float speck = Hash2(x, y, 97u) - 0.5f;
    // y counts downward, so grime grows from nothing at row 120 to nearly 0.35 at the foot.
    const float grime = SmoothStep(120.0f, 256.0f, fy) * 0.35f;
    const int edge = std::min({lx, ly, length - 1 - lx, course - 1 - ly});
    if (edge < mortar) {
        return Colour{104, 100, 92} * (0.85f + 0.25f * speck - grime);
    }
    const float h = Hash2(brick, row, 101u);
    Colour c = Mix(Colour{128, 84, 66}, Colour{104, 96, 90}, h) *
               (0.85f + 0.25f * Hash2(brick, row, 103u));
    float light = 1.0f + (Fractal(fx / 12.0f, fy / 12.0f, 107u, 3) - 0.5f) * 0.3f + speck * 0.12f;
    light += Bevel(lx, ly, length, course, mortar, 4);
    light -= grime;
    // The noise is stretched twice as far in x as in y, so moss patches spread sideways.
    if (fy > 200.0f && Fractal(fx / 20.0f, fy / 10.0f, 109u, 3) > 0.6f) {
        c = Mix(c, Colour{70, 96, 52}, 0.6f); // moss at the foot
    }
    return c * light;
}

// Coping slabs: courses one unit wide, slabs two units long.
Colour Coping(int x, int y) {
    const int course = 32, slab = 64;
    const int row = y / course, ly = y % course, lx = x % slab;
    const float speck = Hash2(x, y, 113u) - 0.5f;
    // Joints are drawn only between slabs in a course: lx 0, 1, 62 and 63, four pixels where two
    // slabs meet.
    if (lx < 2 || lx > slab - 3) {
        return Colour{70, 68, 64};
    }
    const float tint = 0.92f + 0.12f * Hash2(x / slab, row, 127u);
    float light =
        tint + speck * 0.1f + (TileFractal(x / 16.0f, y / 16.0f, 16, 131u, 3) - 0.5f) * 0.25f;
    light += Bevel(lx, ly, slab, course, 0, 5);
    return Colour{178, 172, 160} * light;
}

// Dirt and gravel outside the walls; it tiles, because the same picture covers every patch.
Colour Ground(int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Eight lattice cells of 32 pixels span the 256-pixel rectangle. Changing the divisor means
    // changing the period too, or a seam appears between patches.
    const float soil = TileFractal(fx / 32.0f, fy / 32.0f, 8, 137u, 4);
    const float pebbles = TileNoise(fx / 6.0f, fy / 6.0f, 256 / 6 + 1, 139u);
    const float speck = Hash2(x, y, 149u) - 0.5f;
    Colour c = Mix(Colour{66, 56, 46}, Colour{98, 86, 68}, soil);
    float light = 0.9f + speck * 0.18f;
    if (pebbles > 0.72f) {
        // Starts from zero at the threshold, so pebbles rise out of the soil without a hard
        // outline; 0.9 adds 0.36.
        light += (pebbles - 0.72f) * 2.0f;
    }
    return c * light;
}

// Steel tread plate inside a worn hazard border.
Colour PlateTop(int x, int y) {
    const int size = 512, border = 36;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float speck = Hash2(x, y, 151u) - 0.5f;
    const int edge = std::min({x, y, size - 1 - x, size - 1 - y});
    const float wear = Fractal(fx / 18.0f, fy / 18.0f, 157u, 3);
    if (edge < border) {
        // x + y is constant along a diagonal, which makes slanted stripes: sums 0 to 27 are
        // yellow, 28 to 55 black.
        const bool yellow = ((x + y) / 28) % 2 == 0;
        Colour c = Of(yellow ? HazardYellow : HazardBlack);
        if (wear > 0.62f) {
            c = Mix(c, Colour{120, 120, 124}, 0.7f); // paint worn down to steel
        }
        float light = 1.0f + speck * 0.12f + Bevel(x, y, size, size, 0, 6);
        // Darkens the innermost three pixels of the border, edge 33 to 35, as a groove around the
        // plates.
        if (edge > border - 4) {
            light *= 0.5f;
        }
        return c * light;
    }
    // (512 - 72) / 2 = 220, so two plates fit each way and each holds exactly ten 22-pixel diamond
    // cells.
    const int plate = (size - 2 * border) / 2;
    const int lx = (x - border) % plate, ly = (y - border) % plate;
    float light = 1.0f + speck * 0.08f + (wear - 0.5f) * 0.2f;
    light += Bevel(lx, ly, plate, plate, 0, 5);
    // Raised diamonds, alternating their direction from row to row.
    const int cell = 22;
    const int cx = lx / cell, cy = ly / cell;
    const float ux = static_cast<float>(lx % cell) - cell / 2.0f;
    const float uy = static_cast<float>(ly % cell) - cell / 2.0f;
    // Axes turned by 45 degrees, swapped in every other cell. They are plain sums, not normalised,
    // so the limits below are about 1.4 times the distance in pixels.
    const float along = (cx + cy) % 2 == 0 ? (ux + uy) : (ux - uy);
    const float across = (cx + cy) % 2 == 0 ? (ux - uy) : (ux + uy);
    if (std::fabs(along) < 11.0f && std::fabs(across) < 2.2f) {
        // One long side is lit and the other shaded, which makes the diamond look raised.
        light += across < 0.0f ? 0.25f : -0.2f;
    }
    // Rivets along the plate edges, every 40 pixels, 7 in from the edge.
    const float along40 = static_cast<float>(ly % 40) - 20.0f,
                across40 = static_cast<float>(lx % 40) - 20.0f;
    // Distance to the nearest rivet centre in the rows along the four edges. plate - 8 is 212,
    // which mirrors 7 in a plate whose last pixel is 219.
    const float rivet =
        std::min({std::hypot(lx - 7.0f, along40), std::hypot(lx - (plate - 8.0f), along40),
                  std::hypot(across40, ly - 7.0f), std::hypot(across40, ly - (plate - 8.0f))});
    // A dome that fades from 0.3 at its centre, then a one-pixel dark ring that sets it off from
    // the plate.
    if (rivet < 3.5f) {
        light += 0.3f - rivet * 0.08f;
    } else if (rivet < 4.5f) {
        light -= 0.15f;
    }
    return Of(PlateSteel) * light;
}

} // namespace

// The rectangles do not overlap, so the order of the fills does not matter. Painters hard-code
// their rectangle's size (the drain's centre, the plate's 512, the foot of the bricks), so
// resizing a region means changing its painter as well.
RgbImage PaintLevelAtlas() {
    RgbImage image(AtlasSize, AtlasSize);
    Fill(image, FloorFlagstones, Flagstone);
    Fill(image, FloorSmallTiles, SlateTile);
    Fill(image, WallBricks, Brick);
    Fill(image, WallCoping, Coping);
    Fill(image, OuterGround, Ground);
    Fill(image, BlockTop, PlateTop);
    return image;
}

} // namespace contentgen
