#include "contentgen/Icon.h"

#include "contentgen/Characters.h"
#include "contentgen/LevelAtlas.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// A colour in 0..255 floats with its coverage: what one sample of a pixel sees.
struct Paint {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float a = 0.0f;
};

Paint Shade(const Rgb& c, float light) {
    return {c.r * light, c.g * light, c.b * light, 1.0f};
}

// Signed distance to a rectangle with rounded corners, centred on (cx, cy): negative inside.
float RoundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - (halfW - radius);
    const float qy = std::fabs(y - cy) - (halfH - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The icon at one point of the unit square, x to the right and y down.
Paint Sample(float x, float y) {
    const float tile = RoundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.18f);
    if (tile > 0.0f) {
        return {};
    }
    // The helmet: a dome cut flat under the cheeks, with a dark rim around it.
    const float cx = 0.5f, cy = 0.52f, radius = 0.29f, bottom = 0.74f;
    const float fromCentre = std::hypot(x - cx, y - cy);
    if (fromCentre < radius && y < bottom) {
        const bool visor = RoundedBox(x, y, cx, 0.53f, 0.225f, 0.07f, 0.05f) < 0.0f;
        if (visor) {
            // A glint high on the left of the glass.
            const float glint = std::hypot((x - 0.37f) * 0.7f, y - 0.50f);
            return Shade(GunnerColours::Visor, glint < 0.025f ? 1.3f : 1.0f - (y - 0.46f) * 2.0f);
        }
        if (std::fabs(x - cx) < 0.04f && y < 0.45f) {
            return Shade(GunnerColours::Orange, 1.0f); // the crest
        }
        // Lit from above on the left, darker toward the cheeks.
        const float light = std::clamp(1.25f - 1.6f * std::hypot(x - 0.40f, y - 0.36f), 0.5f, 1.2f);
        return Shade(GunnerColours::Blue, light);
    }
    if (fromCentre < radius + 0.035f && y < bottom + 0.035f) {
        return Shade(GunnerColours::Dark, 0.8f);
    }
    // The tile: hazard stripes along its rim, steel inside, darker toward the bottom.
    if (tile > -0.085f) {
        const bool yellow = static_cast<int>(std::floor((x + y) / 0.11f)) % 2 == 0;
        return Shade(yellow ? HazardYellow : HazardBlack, 1.0f);
    }
    if (tile > -0.1f) {
        return Shade(HazardBlack, 0.8f);
    }
    return Shade(PlateSteel, 1.0f - 0.35f * y);
}

} // namespace

RgbaImage PaintIcon(int size) {
    // 8 x 8 samples a pixel, on a fixed grid: the same bytes on every run.
    constexpr int Samples = 8;
    RgbaImage image(size, size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Paint sum;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const float x = (px + (sx + 0.5f) / Samples) / size;
                    const float y = (py + (sy + 0.5f) / Samples) / size;
                    const Paint p = Sample(x, y);
                    sum.r += p.r * p.a;
                    sum.g += p.g * p.a;
                    sum.b += p.b * p.a;
                    sum.a += p.a;
                }
            }
            if (sum.a == 0.0f) {
                continue; // transparent pixels stay all zero
            }
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            // Straight alpha: the colour is the covered samples' mean.
            image.At(px, py) = {byte(sum.r / sum.a), byte(sum.g / sum.a), byte(sum.b / sum.a),
                                byte(255.0f * sum.a / (Samples * Samples))};
        }
    }
    return image;
}

} // namespace contentgen
