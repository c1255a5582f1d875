/*
 * Turns simple solids hung on a tree of bones into an animated MD2 model with a painted,
 * palette-indexed skin. Adding a shape stores its triangles, its vertices in bone space, and
 * texture coordinates as fractions of a rectangle that has no place yet, which a paint job
 * describes. PackSkin then gives the rectangles their pixels; PaintSkin and BuildMd2 both read
 * those, so it must run after the last shape and before either of them. Painting works backwards
 * from a pixel to a surface point and normal, which Shade turns into a ramp and a brightness.
 */
#include "contentgen/CharacterBuilder.h"

#include "contentgen/Noise.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace contentgen {

namespace {

constexpr int SkinPadding = 2; // pixels painted around each rectangle so mipmaps do not bleed

// Light baked into the skins (the renderer does no lighting): mostly from above, a little from
// the front, in file axes.
const Vec3 SkinLight = Normalize({0.35f, 0.25f, 1.0f});

// Shade value from a surface normal: half-Lambert, so that nothing goes completely black.
float Lighting(const Vec3& normal) {
    // Maps the cosine from -1..1 to 0..1 before the power: a normal facing away gives 0.2, one at
    // right angles to the light about 0.5, one facing it 1.0.
    const float lit = 0.5f + 0.5f * Dot(Normalize(normal), SkinLight);
    return 0.2f + 0.8f * std::pow(lit, 1.4f);
}

// A basis whose z is the given direction and whose x leans toward the character's front, so that
// the front of every limb lands in the middle of its texture rectangle.
Mat3 AxisBasis(const Vec3& direction) {
    const Vec3 z = Normalize(direction);
    Vec3 front{1.0f, 0.0f, 0.0f};
    // A direction close to x leaves almost nothing of the front vector after the projection below,
    // so a vertical vector stands in. For direction +x it is (0, 0, -1), which still gives y = (0,
    // 1, 0), the same y as for direction +z.
    if (std::fabs(Dot(front, z)) > 0.95f) {
        front = {0.0f, 0.0f, z.x > 0.0f ? -1.0f : 1.0f};
    }
    const Vec3 x = Normalize(front - z * Dot(front, z));
    // z cross x, in this order, makes the basis right-handed; a left-handed one would mirror the
    // shape and turn its triangles inside out.
    const Vec3 y = Cross(z, x);
    Mat3 m;
    m.m[0][0] = x.x;
    m.m[1][0] = x.y;
    m.m[2][0] = x.z;
    m.m[0][1] = y.x;
    m.m[1][1] = y.y;
    m.m[2][1] = y.z;
    m.m[0][2] = z.x;
    m.m[1][2] = z.y;
    m.m[2][2] = z.z;
    return m;
}

float Fract(float v) {
    // floor rather than truncation keeps negative input in range too: -0.25 gives 0.75.
    return v - std::floor(v);
}

// What the painter knows about one skin pixel.
struct SurfacePoint {
    Vec3 normal;         // at rest, character axes
    float around = 0.5f; // lathes: 0.5 is the front; boxes: across the face
    float along = 0.5f;  // 0 at the bottom (start) of the part, 1 at the top
    float edge = 1e9f;   // pixels to the nearest face edge (boxes)
    bool cap = false;    // on a lathe's end cap
    bool box = false;
    int face = -1;      // boxes: 0 +x, 1 +y, 2 -x, 3 -y, 4 top, 5 bottom
    float faceU = 0.0f; // boxes: across the face, 0 to 1
    float faceV = 0.0f; // boxes: up the face, 0 to 1
};

// A colour choice before it is quantised: ramp picks one of the palette's 16-shade runs, value is
// the brightness within it, from 0 (dark) to 1 (light).
struct Texel {
    int ramp = 0;
    float value = 0.5f;
};

// Bayer 4x4 thresholds: ordered dithering keeps gradients smooth in a 16-shade ramp.
float Dither(int x, int y) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half step keeps thresholds between 1/32 and 31/32. Added to a value scaled to 15, a
    // brightness of 0.5 (7.5) falls to shade 7 on half of the pixels and 8 on the other half.
    return (static_cast<float>(bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
}

// Starts from the baked light, lets the material's style add its pattern, and clamps once at the
// end, so the cases may overshoot freely. px and py are positions in the whole skin, not in the
// part: noise and stripes therefore shift when the packing changes. w and h are the size of the
// part's whole rectangle.
Texel Shade(const Material& m, const SurfacePoint& s, int px, int py, int w, int h,
            std::uint32_t seed) {
    const float light = Lighting(s.normal);
    const float fx = static_cast<float>(px), fy = static_cast<float>(py);
    const float grain = Fractal(fx / 7.0f, fy / 7.0f, seed, 3) - 0.5f;
    const float fine = Hash2(px, py, seed + 3u) - 0.5f;
    Texel t{m.ramp, light};
    // Bevel of box faces: light upper and left edges, dark lower and right edges.
    auto bevel = [&](float width) {
        // Returns no change for lathes, so styles can add the bevel without asking which shape
        // they paint.
        if (!s.box || s.edge > width) {
            return 0.0f;
        }
        const float toTop = (1.0f - s.faceV) * static_cast<float>(h);
        const float toLeft = s.faceU * static_cast<float>(w);
        return (toTop < width || toLeft < width) ? 0.16f : -0.22f;
    };
    switch (m.style) {
    case Style::Armour: {
        t.value = light * 0.85f + 0.08f + grain * 0.14f + fine * 0.04f + bevel(2.5f);
        if (!s.box && !s.cap) {
            // Plate seams around lathed parts, with rivets just above them.
            for (float seam : {0.34f, 0.68f}) {
                const float d = (s.along - seam) * static_cast<float>(h);
                if (std::fabs(d) < 0.9f) {
                    t.value *= 0.45f;
                } else if (d > 0.9f && d < 2.0f) {
                    t.value += 0.12f;
                }
                // Zero at the middle of each eighth of the way round, so eight rivets circle the
                // part. Multiplying by w / 8 turns the offset into pixels, and 3 above the seam is
                // the rivet's centre.
                const float rivetU = Fract(s.around * 8.0f) - 0.5f;
                const float rd = std::hypot(rivetU * static_cast<float>(w) / 8.0f, d - 3.0f);
                if (rd < 1.3f) {
                    t.value += 0.22f;
                }
            }
            if (s.along < 0.07f) {
                t.ramp = m.accent; // trim band at the bottom edge
            }
        }
        if (s.box && s.face == 0 && s.edge > 3.0f && s.faceV > 0.35f && s.faceV < 0.5f) {
            t.ramp = m.accent; // a stripe across the front of every plate
        }
        // Scratches: short bright streaks where a stretched noise crosses a narrow band.
        const float scratch = ValueNoise(fx * 0.9f, fy * 0.12f, seed + 11u);
        // The band runs from 0.488 to 0.512, a thin contour of the noise. Scaling x by 0.9 and y
        // by 0.12 stretches that contour about 7.5 times along the skin's y.
        if (std::fabs(scratch - 0.5f) < 0.012f) {
            t.value += 0.2f;
        }
        break;
    }
    case Style::Cloth: {
        // One diagonal in three is darker by 0.05 and two are lighter by 0.02, which nearly
        // cancels out, so the weave hardly changes the overall brightness.
        const float weave = ((px + py) % 3 == 0) ? -0.05f : 0.02f;
        t.value = light * 0.8f + 0.1f + grain * 0.12f + weave + fine * 0.05f;
        if (!s.box && !s.cap) {
            // Around 0.25 and 0.75 are the shape's -y and +y flanks, midway between the back seam
            // of the texture and the front, so the sewn seams run down the sides.
            const float seamU = std::min(std::fabs(s.around - 0.25f), std::fabs(s.around - 0.75f));
            if (seamU * static_cast<float>(w) < 0.8f) {
                t.value *= 0.55f;
            } else if (seamU * static_cast<float>(w) < 2.0f && (py % 3) == 0) {
                t.value += 0.15f; // stitches
            }
        }
        t.value += bevel(1.5f) * 0.6f;
        break;
    }
    case Style::Skin:
        t.value = light * 0.85f + 0.12f + grain * 0.08f + fine * 0.03f;
        break;
    case Style::Face:
    case Style::Helmet: {
        const float du = s.around - 0.5f;
        const float a = s.along;
        t.value = light * 0.85f + 0.1f + grain * 0.1f + fine * 0.03f;
        // A cap has one fixed height, 0 or 1, so the features below, which are placed by height,
        // have no meaning there.
        if (s.cap) {
            break;
        }
        if (m.style == Style::Helmet) {
            // Visor band across the front, a grilled jaw under it, a ridge over the crown.
            if (a > 0.42f && a < 0.62f && std::fabs(du) < 0.2f) {
                // The fade is 1 in the middle of the band (0.52) and 0 at its borders, so the
                // visor glows from 0.55 at the edge to 1.0 at the centre, before the noise.
                const float edgeFade = 1.0f - std::fabs(a - 0.52f) / 0.1f;
                t.ramp = m.accent;
                t.value = 0.55f + 0.45f * edgeFade + fine * 0.05f;
                if (std::fabs(a - 0.55f) * static_cast<float>(h) < 0.7f) {
                    t.value = 1.0f; // glint
                }
            } else if (a > 0.38f && a <= 0.42f && std::fabs(du) < 0.22f) {
                t.value *= 0.35f; // visor rim
            } else if (a < 0.36f && a > 0.12f && std::fabs(du) < 0.12f) {
                t.value = light * 0.7f + 0.05f - ((py % 3) == 0 ? 0.25f : 0.0f);
            }
            // The two ends of the range meet at the back, so a distance above 0.47 from the front
            // selects one strip that straddles the texture seam.
            if (std::fabs(du) > 0.47f && a > 0.4f) {
                t.ramp = m.accent; // crest at the back
                t.value = light * 0.6f + 0.2f;
            }
        } else {
            // Eyes set in dark sockets, a wide mouth below.
            for (float side : {-1.0f, 1.0f}) {
                // The offset of 0.075 of a turn puts each eye 27 degrees from the front.
                const float ex = (du - side * 0.075f) * static_cast<float>(w);
                const float ey = (a - 0.58f) * static_cast<float>(h);
                // The factor 1.3 flattens the circle: the eye reaches 2.6 sideways but 2.0 up and
                // down. Out to 1.0 is the brightest spot, and from 2.6 to 4.2 the dark socket.
                const float d = std::hypot(ex, ey * 1.3f);
                if (d < 2.6f) {
                    t.ramp = m.accent;
                    t.value = d < 1.0f ? 1.0f : 0.8f;
                } else if (d < 4.2f) {
                    t.value *= 0.35f;
                }
            }
            if (std::fabs(a - 0.32f) * static_cast<float>(h) < 1.2f && std::fabs(du) < 0.11f) {
                t.value *= 0.25f;
                if ((px % 3) == 0) {
                    t.value = 0.85f; // teeth
                }
            }
        }
        break;
    }
    case Style::Joint:
        // The sine makes five ripples along the part. At heights 0 and 1 it is zero, so end caps
        // keep a plain shade.
        t.value =
            light * 0.6f + 0.06f + 0.12f * std::sin(s.along * Pi * 2.0f * 5.0f) + grain * 0.06f;
        break;
    case Style::Metal: {
        // A soft highlight just beside the front: 0.3 at its centre, down to about 0.11 a tenth of
        // a turn away. Boxes leave it out below, since their around restarts on each face.
        const float streak = std::exp(-std::pow((s.around - 0.4f) * 10.0f, 2.0f)) * 0.3f;
        // Stretching the noise twelve times further in x than in y gives fine lines that run
        // around a lathe.
        const float brushed = ValueNoise(fx * 0.25f, fy * 3.0f, seed + 5u) - 0.5f;
        t.value = light * 0.7f + 0.12f + (s.box ? 0.0f : streak) + brushed * 0.1f + bevel(1.5f);
        break;
    }
    case Style::Glow:
        // The light's lowest value is 0.2, so before the noise the result stays between about 0.78
        // and 1.0 and the part looks lit from within.
        t.value = 0.72f + 0.28f * light + fine * 0.06f;
        break;
    case Style::Flesh: {
        const float vein = CellEdge(fx / 13.0f, fy / 13.0f, seed + 17u);
        t.value = light * 0.82f + 0.1f + grain * 0.16f;
        if (Fractal(fx / 11.0f, fy / 11.0f, seed + 23u, 2) > 0.63f) {
            t.value -= 0.12f; // blotches
        }
        // A vein replaces the value instead of adding to it, so blotches do not show through,
        // while the wet glints after it still apply.
        if (vein < 0.1f) {
            t.ramp = m.accent;
            t.value = light * 0.6f + 0.15f;
        }
        if (light > 0.8f && fine > 0.42f) {
            t.value += 0.15f; // wet glints
        }
        break;
    }
    case Style::Chitin: {
        // Splits the part into five segments, or three on a box face. The first tenth of each is a
        // dark groove and the next two tenths a lighter lip.
        const float band = Fract(s.along * (s.box ? 3.0f : 5.0f));
        t.value = light * 0.75f + 0.12f + grain * 0.08f;
        if (!s.cap) {
            if (band < 0.1f) {
                t.value *= 0.35f;
            } else if (band < 0.3f) {
                t.value += 0.12f;
            }
        }
        // The sixth power confines the gloss to surfaces that face the light: light 1.0 adds 0.25,
        // light 0.5 adds about 0.004.
        t.value += std::pow(light, 6.0f) * 0.25f; // gloss
        // On a box around runs across the face, so there the accent colours the left and right
        // borders of each face instead.
        if (std::fabs(s.around - 0.5f) > 0.44f) {
            t.ramp = m.accent; // a darker ridge down the back
        }
        break;
    }
    case Style::Bone: {
        const float crack = CellEdge(fx / 9.0f, fy / 9.0f, seed + 29u);
        t.value = light * 0.6f + 0.35f + grain * 0.1f;
        if (crack < 0.07f) {
            t.value *= 0.55f;
        }
        break;
    }
    case Style::Hazard: {
        // Adding x and y gives diagonal stripes six pixels wide: sums 0 to 5 take the main ramp, 6
        // to 11 the accent, 12 starts again. They run on across the faces of a box, since the
        // position is the skin's.
        const bool stripe = ((px + py) / 6) % 2 == 0;
        t.ramp = stripe ? m.ramp : m.accent;
        t.value = light * 0.8f + 0.12f + grain * 0.1f + bevel(2.0f);
        break;
    }
    }
    t.value = Clamp01(t.value);
    return t;
}

} // namespace

// Builds the dark, base and light ends that PaintSkin blends between. A channel of 100 gives 10
// for dark (blue keeps slightly more) and 193 for light, 60 percent of the way to 255. The base is
// cast without a clamp, so r, g and b must lie in 0 to 255.
Ramp MakeRamp(int r, int g, int b) {
    auto scaled = [](int c, float f) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(c * f), 0, 255));
    };
    auto towardWhite = [](int c, float f) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(c + (255 - c) * f), 0, 255));
    };
    return {
        {scaled(r, 0.1f), scaled(g, 0.1f), scaled(b, 0.12f)},
        {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)},
        {towardWhite(r, 0.6f), towardWhite(g, 0.6f), towardWhite(b, 0.6f)}};
}

// Returns the index that shapes, poses and child bones refer to. The joint is an offset from the
// parent's joint, and a negative parent makes a root. The parent must have been added first,
// because Evaluate resolves the bones in index order.
int CharacterBuilder::AddBone(int parent, const Vec3& joint) {
    bones.push_back({parent, joint});
    return static_cast<int>(bones.size()) - 1;
}

// Registers a paint job and returns its index. A second job with the same non-empty key borrows
// the first one's rectangle: it gets no space and is not painted, so its own material and size
// have no effect. Its texture coordinates still follow its own shape, so parts sharing a key
// should have matching proportions.
int CharacterBuilder::JobFor(const std::string& key, PaintJob job) {
    job.key = key;
    if (!key.empty()) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            // Matching owners alone keeps the links one step deep: a third part with the key
            // points at the first, not at the second, and PackSkin can copy the rectangle
            // directly.
            if (jobs[i].key == key && jobs[i].owner < 0) {
                job.owner = static_cast<int>(i);
                break;
            }
        }
    }
    jobs.push_back(job);
    return static_cast<int>(jobs.size()) - 1;
}

// vertexBone and vertexLocal grow together, so one index serves both. The position is relative to
// the bone's joint, in the bone's own axes.
int CharacterBuilder::AddVertex(int bone, const Vec3& local) {
    vertexBone.push_back(bone);
    vertexLocal.push_back(local);
    return static_cast<int>(vertexBone.size()) - 1;
}

// Stores fractions of the job's rectangle with v running down. Pixels are worked out in PixelOf,
// once the rectangles have their places.
int CharacterBuilder::AddTexCoord(int job, float u, float v) {
    texCoords.push_back({job, u, v});
    return static_cast<int>(texCoords.size()) - 1;
}

// Sweeps a profile of elliptical rings around the placement's z axis. The rings must not be empty
// and should run from low to high z, or the faces turn inward. A ring of almost no radius becomes
// a single point that closes the shape; an end without one gets a flat cap.
void CharacterBuilder::AddLathe(int bone, const Transform& placement,
                                const std::vector<Ring>& rings, int segments,
                                const Material& material, const std::string& regionKey) {
    const std::size_t n = rings.size();
    auto radius = [&](std::size_t i) { return 0.5f * (rings[i].rx + rings[i].ry); };

    // Rings are spaced on the skin by their distance along the profile, so bands keep their
    // proportions.
    std::vector<float> along(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i) {
        along[i] =
            along[i - 1] + std::hypot(rings[i].z - rings[i - 1].z,
                                      radius(i) - radius(i - 1) + rings[i].dx - rings[i - 1].dx);
    }
    // The floor keeps the divisions by length finite when the rings coincide.
    const float length = std::max(along[n - 1], 1e-3f);
    float perimeter = 0.0f;
    std::vector<float> slope(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        along[i] /= length;
        const float rx = rings[i].rx, ry = rings[i].ry;
        // The root mean square of the two radii approximates an ellipse's perimeter and is exact
        // for a circle. The widest ring sets the rectangle's width, so narrower ones get more
        // pixels per unit.
        perimeter = std::max(perimeter, 2.0f * Pi * std::sqrt(0.5f * (rx * rx + ry * ry)));
        const std::size_t a = i == 0 ? 0 : i - 1, b = i + 1 < n ? i + 1 : n - 1;
        const float dz = rings[b].z - rings[a].z, dr = radius(b) - radius(a);
        // The z part of the outward unit normal, taken from the neighbouring rings, or from one
        // side at the ends. A profile that narrows going up tilts the normal up: dz 3 and dr -4
        // give 0.8.
        slope[i] = -dr / std::max(std::hypot(dz, dr), 1e-4f);
    }
    const float capRadius = std::max(radius(0), radius(n - 1));

    PaintJob job;
    job.material = material;
    job.restRotation = placement.rotation;
    job.ringAlong = along;
    job.ringSlope = slope;
    // The extra half unit gives thin parts some cap rows too. With length 8 and cap radius 1 the
    // cap is 1.5 high, the rectangle 11, and capRows about 0.136. As length is positive, capRows
    // stays below 0.5 and the side keeps some rows.
    const float capHeight = std::min(capRadius, 0.25f * length) + 0.5f;
    job.wantWidth = perimeter;
    job.wantHeight = length + 2.0f * capHeight;
    job.capRows = capHeight / job.wantHeight;
    const int jobIndex = JobFor(regionKey, job);
    const float capRows = job.capRows;
    auto ringV = [&](std::size_t i) {
        // v runs down, so the top ring (along 1) lands at capRows and the bottom one at 1 -
        // capRows. With capRows 0.1, halfway up is v 0.5. PaintJobPixels inverts this formula, so
        // the two must change together.
        return capRows + (1.0f - along[i]) * (1.0f - 2.0f * capRows);
    };

    std::vector<std::vector<int>> ringVertices(n);
    std::vector<std::vector<int>> ringTexCoords(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Ring& r = rings[i];
        const bool pole = radius(i) < 1e-4f;
        if (pole) {
            ringVertices[i].push_back(AddVertex(bone, placement.Apply({r.dx, 0.0f, r.z})));
        }
        // Goes one step past the last vertex: the texture seam needs both u = 0 and u = 1 at the
        // same point. Eight segments make 8 vertices but 9 texture coordinates.
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            if (pole) {
                // A pole has one texture coordinate per segment, at the segment's middle, so that
                // each triangle meeting there samples its own column of the skin.
                if (j < segments) {
                    ringTexCoords[i].push_back(
                        AddTexCoord(jobIndex, u + 0.5f / static_cast<float>(segments), ringV(i)));
                }
                continue;
            }
            // The seam is at the back: angle pi at u = 0, the front (angle 0) at u = 0.5.
            const float angle = Pi + 2.0f * Pi * u;
            if (j < segments) {
                ringVertices[i].push_back(AddVertex(
                    bone,
                    placement.Apply({r.dx + r.rx * std::cos(angle), r.ry * std::sin(angle), r.z})));
            }
            ringTexCoords[i].push_back(AddTexCoord(jobIndex, u, ringV(i)));
        }
    }
    auto vertexAt = [&](std::size_t ring, int j) {
        // A lone vertex marks a pole, which is why segments must be more than 1. Elsewhere the
        // modulo brings j == segments back to vertex 0 and closes the ring.
        return ringVertices[ring].size() == 1
                   ? ringVertices[ring][0]
                   : ringVertices[ring][static_cast<std::size_t>(j % segments)];
    };
    // Bands: corners a (ring i, j), b (ring i, j+1), c (ring i+1, j+1), d (ring i+1, j); going
    // around is counter-clockwise seen from +z, so a-b-c faces outward.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const bool lowPole = ringVertices[i].size() == 1;
        const bool highPole = ringVertices[i + 1].size() == 1;
        for (int j = 0; j < segments; ++j) {
            const auto ju = static_cast<std::size_t>(j);
            const int ta = ringTexCoords[i][ju];
            // A pole's list is one entry shorter, so ju + 1 would run past its end on the last
            // segment. The substitute is harmless, because the triangle that would use it is not
            // emitted.
            const int tb = lowPole ? ta : ringTexCoords[i][ju + 1];
            const int td = ringTexCoords[i + 1][ju];
            const int tc = highPole ? td : ringTexCoords[i + 1][ju + 1];
            const int a = vertexAt(i, j), b = vertexAt(i, j + 1);
            const int c = vertexAt(i + 1, j + 1), d = vertexAt(i + 1, j);
            // At a pole two of the four corners are the same vertex, so one of the two triangles
            // would have no area and is left out. Between two poles nothing remains to draw.
            if (!lowPole && !highPole) {
                triangles.push_back({{a, b, c}, {ta, tb, tc}});
                triangles.push_back({{a, c, d}, {ta, tc, td}});
            } else if (lowPole && !highPole) {
                triangles.push_back({{a, c, d}, {ta, tc, td}});
            } else if (!lowPole && highPole) {
                triangles.push_back({{a, b, c}, {ta, tb, tc}});
            }
        }
    }
    // Flat caps on open ends: a fan around a centre vertex; their texture is the band of rows
    // kept above (top) or below (bottom) the side, with the centre on the rectangle's edge.
    for (const bool top : {false, true}) {
        const std::size_t i = top ? n - 1 : 0;
        // An end that closes in a pole needs no cap.
        if (ringVertices[i].size() == 1) {
            continue;
        }
        const int centre = AddVertex(bone, placement.Apply({rings[i].dx, 0.0f, rings[i].z}));
        for (int j = 0; j < segments; ++j) {
            const float u = (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
            const int tcCentre = AddTexCoord(jobIndex, u, top ? 0.0f : 1.0f);
            const int tcA = AddTexCoord(jobIndex, static_cast<float>(j) / segments,
                                        top ? capRows : 1.0f - capRows);
            const int tcB = AddTexCoord(jobIndex, static_cast<float>(j + 1) / segments,
                                        top ? capRows : 1.0f - capRows);
            const int a = vertexAt(i, j), b = vertexAt(i, j + 1);
            // The bottom fan takes its corners in the opposite order, so that it faces down, away
            // from the shape.
            if (top) {
                triangles.push_back({{a, b, centre}, {tcA, tcB, tcCentre}});
            } else {
                triangles.push_back({{b, a, centre}, {tcB, tcA, tcCentre}});
            }
        }
    }
}

void CharacterBuilder::AddLimb(int bone, const Vec3& from, const Vec3& to, float radiusFrom,
                               float radiusTo, int segments, const Material& material,
                               const std::string& regionKey) {
    const float length = Length(to - from);
    const float mid = 0.5f * (radiusFrom + radiusTo) * 1.06f;
    const std::vector<Ring> rings = {
        {-0.35f * radiusFrom, 0.5f * radiusFrom, 0.5f * radiusFrom},
        {0.06f * length, radiusFrom, radiusFrom},
        {0.45f * length, mid, mid},
        {0.94f * length, radiusTo, radiusTo},
        {length + 0.35f * radiusTo, 0.5f * radiusTo, 0.5f * radiusTo},
    };
    AddLathe(bone, At(from, AxisBasis(to - from)), rings, segments, material, regionKey);
}

// The last ring has no radius, so the tip becomes a pole. The base starts 0.3 radii behind the
// given point, to sink into whatever the cone grows from, and the widest ring lies a tenth of the
// way up. Base and tip must differ.
void CharacterBuilder::AddCone(int bone, const Vec3& base, const Vec3& tip, float radius,
                               int segments, const Material& material,
                               const std::string& regionKey) {
    const float length = Length(tip - base);
    AddLathe(bone, At(base, AxisBasis(tip - base)),
             {{-0.3f * radius, 0.6f * radius, 0.6f * radius},
              {0.1f * length, radius, radius},
              {length, 0.0f, 0.0f}},
             segments, material, regionKey);
}

// Places rings at even angles from pole to pole: five rings give -90, -45, 0, 45 and 90 degrees.
// ringCount must be at least 2 for the division and 3 for a shape with a surface. The ball's axes
// are the bone's, without rotation.
void CharacterBuilder::AddBall(int bone, const Vec3& centre, const Vec3& radii, int segments,
                               int ringCount, const Material& material,
                               const std::string& regionKey) {
    std::vector<Ring> rings;
    for (int k = 0; k < ringCount; ++k) {
        const float phi =
            -0.5f * Pi + Pi * static_cast<float>(k) / static_cast<float>(ringCount - 1);
        const bool pole = k == 0 || k == ringCount - 1;
        // Set to exactly zero because the cosine of a rounded quarter turn is not quite zero, and
        // AddLathe recognises poles by their radius.
        const float c = pole ? 0.0f : std::cos(phi);
        rings.push_back({radii.z * std::sin(phi), radii.x * c, radii.y * c});
    }
    AddLathe(bone, At(centre), rings, segments, material, regionKey);
}

// Six faces over shared corner vertices, with separate texture coordinates for each face. half
// holds half the extent along each axis; x + y and x + z must be positive, as the layout divides
// by them.
void CharacterBuilder::AddBox(int bone, const Transform& placement, const Vec3& half,
                              const Material& material, const std::string& regionKey) {
    PaintJob job;
    job.material = material;
    job.box = true;
    job.restRotation = placement.rotation;
    job.boxHalf = half;
    // The width holds four sides of widths 2y, 2x, 2y and 2x; the height is one side plus the
    // depth of the top face. A half size of (1, 2, 3) asks for 12 by 8 units, with sideH 0.75, wx
    // 1/3 and wy 1/6.
    job.wantWidth = 2.0f * (2.0f * half.y + 2.0f * half.x);
    job.wantHeight = 2.0f * half.z + 2.0f * half.x;
    const int jobIndex = JobFor(regionKey, job);

    // Skin layout: the four sides in a row (+x, +y, -x, -y) over the top and bottom.
    const float totalW = job.wantWidth, totalH = job.wantHeight;
    const float sideH = 2.0f * half.z / totalH;
    struct Face {
        Vec3 normal, u, v;
        float x0, y0, w, h; // rectangle in the job, 0 to 1, y down
    };
    const float wx = 2.0f * half.y / totalW, wy = 2.0f * half.x / totalW;
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0f, 0.0f, wx, sideH},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, wx, 0.0f, wy, sideH},
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, wx + wy, 0.0f, wx, sideH},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 2.0f * wx + wy, 0.0f, wy, sideH},
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, 0.0f, sideH, wx, 1.0f - sideH},
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, wx, sideH, wx, 1.0f - sideH},
    };
    auto scaled = [&](const Vec3& d) { return Vec3{d.x * half.x, d.y * half.y, d.z * half.z}; };
    std::vector<std::pair<Vec3, int>> corners;
    auto corner = [&](const Vec3& p) {
        for (const auto& [q, index] : corners) {
            // Faces that meet find the same corner here, so an ordinary box ends up with 8
            // vertices instead of 24. The comparison is in box space, before the placement.
            if (Length(q - p) < 1e-5f) {
                return index;
            }
        }
        const int index = AddVertex(bone, placement.Apply(p));
        corners.emplace_back(p, index);
        return index;
    };
    for (const Face& f : faces) {
        const Vec3 c = scaled(f.normal);
        const Vec3 du = scaled(f.u), dv = scaled(f.v);
        // Counter-clockwise seen from outside, because u x v = normal.
        const Vec3 p[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        int vi[4], ti[4];
        for (int k = 0; k < 4; ++k) {
            vi[k] = corner(p[k]);
            // The face's v points up but the skin's runs down, hence 1 - v.
            ti[k] = AddTexCoord(jobIndex, f.x0 + uv[k][0] * f.w, f.y0 + (1.0f - uv[k][1]) * f.h);
        }
        triangles.push_back({{vi[0], vi[1], vi[2]}, {ti[0], ti[1], ti[2]}});
        triangles.push_back({{vi[0], vi[2], vi[3]}, {ti[0], ti[2], ti[3]}});
    }
}

// Has one rotation per bone existing now. Evaluate indexes by bone, so a pose made before further
// bones are added is too short for them.
Pose CharacterBuilder::RestPose() const {
    Pose pose;
    pose.rotation.assign(bones.size(), Mat3{});
    return pose;
}

// Walks the bones once in index order, placing each from its already finished parent, then moves
// each vertex rigidly with its one bone. There is no blending between bones, so overlapping parts
// hide the joints.
std::vector<Vec3> CharacterBuilder::Evaluate(const Pose& pose) const {
    std::vector<Transform> world(bones.size());
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const Transform local{pose.rotation[b], bones[b].joint};
        if (bones[b].parent < 0) {
            world[b] = local;
            // Children build on this transform, so shifting the root moves the whole body below
            // it.
            world[b].origin = world[b].origin + pose.rootOffset;
        } else {
            // Parents are always added before their children.
            world[b] = world[static_cast<std::size_t>(bones[b].parent)] * local;
        }
    }
    std::vector<Vec3> positions(vertexLocal.size());
    for (std::size_t v = 0; v < vertexLocal.size(); ++v) {
        positions[v] = world[static_cast<std::size_t>(vertexBone[v])].Apply(vertexLocal[v]);
    }
    return positions;
}

// Finds a place for each rectangle that owns its pixels, then lets the sharing jobs copy it. size
// is the side of the square skin and must be at least 8, so that the clamps below have a valid
// range.
void CharacterBuilder::PackSkin(int size) {
    skinSize = size;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].owner < 0) {
            order.push_back(i);
        }
    }
    // Taking tall parts first fills each shelf with similar heights and wastes little. The stable
    // sort keeps equal heights in the order they were added, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return jobs[a].wantHeight > jobs[b].wantHeight;
    });
    // Shelf packing at one density for every part; the density shrinks until everything fits.
    const int gap = 2 * SkinPadding;
    for (float density = 12.0f; density > 0.05f; density *= 0.96f) {
        int x = SkinPadding, y = SkinPadding, shelf = 0;
        bool fits = true;
        for (std::size_t i : order) {
            PaintJob& job = jobs[i];
            // At least 4 pixels, so that small parts still show something; at most the skin less
            // its margins. On a 256 skin that is 252, which fills a shelf exactly: 2 + 252 + 2.
            job.w = std::clamp(static_cast<int>(std::ceil(job.wantWidth * density)), 4, size - gap);
            job.h =
                std::clamp(static_cast<int>(std::ceil(job.wantHeight * density)), 4, size - gap);
            // Starts a new shelf when the part and its padding would cross the right border. The
            // gap is twice the padding, so the painted margins of neighbours do not overlap.
            if (x + job.w + SkinPadding > size) {
                x = SkinPadding;
                y += shelf + gap;
                shelf = 0;
            }
            if (y + job.h + SkinPadding > size) {
                // One part that does not fit ends this attempt, and the next density places them
                // again from the start.
                fits = false;
                break;
            }
            job.x = x;
            job.y = y;
            x += job.w + gap;
            shelf = std::max(shelf, job.h);
        }
        if (fits) {
            break;
        }
    }
    // Runs after the search, when the owners' rectangles are final.
    for (PaintJob& job : jobs) {
        if (job.owner >= 0) {
            const PaintJob& owner = jobs[static_cast<std::size_t>(job.owner)];
            job.x = owner.x;
            job.y = owner.y;
            job.w = owner.w;
            job.h = owner.h;
        }
    }
}

Md2TexCoord CharacterBuilder::PixelOf(const PendingTexCoord& tc) const {
    const PaintJob& job = jobs[static_cast<std::size_t>(tc.job)];
    // A coordinate of 1 rounds to the pixel just past the rectangle: x 2 and width 50 give 52,
    // while the rectangle ends at 51. That pixel belongs to the painted padding.
    return {static_cast<std::int16_t>(std::lround(job.x + tc.u * job.w)),
            static_cast<std::int16_t>(std::lround(job.y + tc.v * job.h))};
}

// Visits the rectangle and its padding and rebuilds, from the pixel's place alone, the point that
// AddLathe or AddBox mapped there. Its layout formulas repeat theirs and must stay in step, or
// patterns and light land on the wrong faces.
void CharacterBuilder::PaintJobPixels(IndexedImage& image, const PaintJob& job,
                                      std::uint32_t seed) const {
    const Mat3& rot = job.restRotation;
    for (int py = std::max(0, job.y - SkinPadding);
         py < std::min(image.height, job.y + job.h + SkinPadding); ++py) {
        for (int px = std::max(0, job.x - SkinPadding);
             px < std::min(image.width, job.x + job.w + SkinPadding); ++px) {
            // Samples at pixel centres. The clamp gives padding pixels the border's surface point,
            // so the edge colours carry on outward.
            const float ru = Clamp01((static_cast<float>(px - job.x) + 0.5f) / job.w);
            const float rv = Clamp01((static_cast<float>(py - job.y) + 0.5f) / job.h);
            SurfacePoint s;
            if (job.box) {
                const Vec3& half = job.boxHalf;
                // The same split as in AddBox, worked out again from the half sizes.
                const float totalW = 2.0f * (2.0f * half.y + 2.0f * half.x);
                const float sideH = 2.0f * half.z / (2.0f * half.z + 2.0f * half.x);
                const float wx = 2.0f * half.y / totalW, wy = 2.0f * half.x / totalW;
                const Vec3 normals[6] = {{1, 0, 0},  {0, 1, 0}, {-1, 0, 0},
                                         {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
                float x0 = 0.0f, fw = wx, y0 = 0.0f, fh = sideH;
                if (rv < sideH) {
                    const float starts[4] = {0.0f, wx, wx + wy, 2.0f * wx + wy};
                    const float widths[4] = {wx, wy, wx, wy};
                    // The last side is the default, because the right-hand padding has ru of
                    // exactly 1, which may pass none of the tests below.
                    s.face = 3;
                    for (int f = 0; f < 4; ++f) {
                        if (ru < starts[f] + widths[f]) {
                            s.face = f;
                            break;
                        }
                    }
                    x0 = starts[s.face];
                    fw = widths[s.face];
                } else {
                    // Top and bottom do not fill their row. What lies right of them counts as
                    // bottom, and the clamp on faceU stretches its edge across.
                    s.face = ru < wx ? 4 : 5;
                    x0 = s.face == 4 ? 0.0f : wx;
                    y0 = sideH;
                    fh = 1.0f - sideH;
                }
                s.box = true;
                s.normal = rot * normals[s.face];
                s.faceU = Clamp01((ru - x0) / fw);
                s.faceV = 1.0f - Clamp01((rv - y0) / fh);
                s.around = s.faceU;
                s.along = s.faceV;
                // The face's size in pixels, so that edge is a true pixel distance and bevels keep
                // their width on faces of different sizes.
                const float pw = fw * job.w, ph = fh * job.h;
                s.edge = std::min(
                    {s.faceU * pw, (1.0f - s.faceU) * pw, s.faceV * ph, (1.0f - s.faceV) * ph});
            } else {
                s.around = ru;
                // The same angle as in AddLathe: the back at both ends, the front in the middle.
                const float angle = Pi + 2.0f * Pi * ru;
                const Vec3 radial{std::cos(angle), std::sin(angle), 0.0f};
                if (rv < job.capRows || rv > 1.0f - job.capRows) {
                    const bool top = rv < job.capRows;
                    // 0 at the rectangle's border, where the cap's centre lies, and 1 at the rim.
                    // The normal leans outward with it, by about 31 degrees at the rim, so a flat
                    // cap is shaded as if slightly domed.
                    const float toEdge = top ? rv / job.capRows : (1.0f - rv) / job.capRows;
                    s.cap = true;
                    s.along = top ? 1.0f : 0.0f;
                    s.normal = rot * Normalize(Vec3{0.0f, 0.0f, top ? 1.0f : -1.0f} +
                                               radial * (0.6f * toEdge));
                } else {
                    s.along = 1.0f - (rv - job.capRows) / (1.0f - 2.0f * job.capRows);
                    // Interpolate the profile's slope between the rings around this height.
                    float slope = job.ringSlope.back();
                    // Takes the first interval that reaches this height. If rounding puts the
                    // height above the last ring, the last slope set above stands.
                    for (std::size_t i = 0; i + 1 < job.ringAlong.size(); ++i) {
                        if (s.along <= job.ringAlong[i + 1]) {
                            const float span = job.ringAlong[i + 1] - job.ringAlong[i];
                            const float t =
                                span > 0.0f ? (s.along - job.ringAlong[i]) / span : 0.0f;
                            slope = Lerp(job.ringSlope[i], job.ringSlope[i + 1], t);
                            break;
                        }
                    }
                    // Completes the unit normal: slope 0.8 leaves 0.6 for the radial part. The max
                    // guards the root against a slope that rounding has pushed past 1.
                    const float radialPart = std::sqrt(std::max(0.0f, 1.0f - slope * slope));
                    s.normal = rot * (radial * radialPart + Vec3{0.0f, 0.0f, slope});
                }
            }
            const Texel t = Shade(job.material, s, px, py, job.w, job.h, seed);
            // A full value gives 15 plus a threshold below 1, which still truncates to 15.
            const int shade = std::clamp(static_cast<int>(t.value * 15.0f + Dither(px, py)), 0, 15);
            // The high four bits are the ramp and the low four the shade, matching the palette
            // order in PaintSkin; ramps must therefore be 0 to 15.
            image.At(px, py) = static_cast<std::uint8_t>(t.ramp * 16 + shade);
        }
    }
}

// Expands 16 ramps into 256 palette entries, then paints the owning jobs. The same shapes, palette
// and seed give the same skin.
IndexedImage CharacterBuilder::PaintSkin(const Palette& palette, std::uint32_t seed) const {
    IndexedImage image(skinSize, skinSize);
    for (int ramp = 0; ramp < 16; ++ramp) {
        const Ramp& r = palette[static_cast<std::size_t>(ramp)];
        for (int shade = 0; shade < 16; ++shade) {
            // Shades 0 to 9 run from dark to the base colour, 10 to 15 from it toward light.
            const Rgb& from = shade < 10 ? r.dark : r.base;
            const Rgb& to = shade < 10 ? r.base : r.light;
            // Shade 9 is the base itself, and the upper part starts one step beyond it, so the
            // base does not appear twice. Shade 3 is a third of the way: dark 10 and base 100 mix
            // to 40.
            const float t = shade < 10 ? shade / 9.0f : (shade - 9) / 6.0f;
            auto mix = [t](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(std::lround(Lerp(a, b, t)));
            };
            image.palette[static_cast<std::size_t>(ramp * 16 + shade)] = {
                mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
        }
    }
    // The background between rectangles is never sampled; a dark shade keeps seams quiet.
    std::fill(image.indices.begin(), image.indices.end(), static_cast<std::uint8_t>(2));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].owner < 0) {
            // The offset by job index gives each part its own noise, so adding a part earlier in
            // the list changes the grain of those after it.
            PaintJobPixels(image, jobs[i], seed + static_cast<std::uint32_t>(i) * 131u);
        }
    }
    return image;
}

// Writes the texture coordinates and triangles once, since the frames share them, and a full set
// of vertex positions for each pose.
Md2Content CharacterBuilder::BuildMd2(const std::string& skinName,
                                      const std::vector<NamedPose>& poses) const {
    Md2Content content;
    content.skinName = skinName;
    content.skinWidth = skinSize;
    content.skinHeight = skinSize;
    for (const PendingTexCoord& tc : texCoords) {
        content.texCoords.push_back(PixelOf(tc));
    }
    // The loader swaps the first two axes of every vertex, which mirrors the mesh and so turns
    // each triangle's winding around. Writing corners 1 and 2 exchanged gives triangles that are
    // counter-clockwise seen from outside once loaded.
    for (const Triangle& t : triangles) {
        Md2Triangle out;
        const int order[3] = {0, 2, 1};
        for (int k = 0; k < 3; ++k) {
            // Indices are stored in 16 bits, so a model must stay within 65,536 vertices and as
            // many texture coordinates.
            out.vertex[k] = static_cast<std::uint16_t>(t.vertex[order[k]]);
            out.texCoord[k] = static_cast<std::uint16_t>(t.texCoord[order[k]]);
        }
        content.triangles.push_back(out);
    }
    for (const NamedPose& named : poses) {
        Md2Frame frame;
        frame.name = named.name;
        frame.positions = Evaluate(named.pose);
        // Stands each frame on z = 0: a lowest point of -3 lifts the frame by 3. The vertical part
        // of a pose's rootOffset therefore cancels out, while x and y remain.
        float lowest = 1e30f;
        for (const Vec3& p : frame.positions) {
            lowest = std::min(lowest, p.z);
        }
        for (Vec3& p : frame.positions) {
            p.z -= lowest;
        }
        content.frames.push_back(std::move(frame));
    }
    return content;
}

} // namespace contentgen
