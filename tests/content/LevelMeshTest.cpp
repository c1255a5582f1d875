// The generated level mesh against the navigation graph it has to fit: nodes and links on open
// floor, gaps between unlinked nodes walled off, every face turned toward open space (back faces
// are culled), and texture coordinates in the atlas rectangles meant for them.

#include "GeneratedContent.h"

#include "assets/ObjFile.h"
#include "assets/PngImage.h"

#include "contentgen/Vec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using contentgen::Vec3;

struct Triangle {
    Vec3 p[3];
    float u[3], v[3];
    Vec3 Normal() const { return contentgen::Cross(p[1] - p[0], p[2] - p[0]); }
};

std::vector<Triangle> LoadLevel() {
    const ObjFile obj =
        ObjFile::Decode(contenttest::ReadBytes(contenttest::Generated() / "models/level/0.obj"));
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i + 15 <= obj.vertices.size(); i += 15) {
        Triangle t;
        for (std::size_t k = 0; k < 3; ++k) {
            const float* c = &obj.vertices[i + 5 * k];
            t.p[k] = {c[0], c[1], c[2]};
            t.u[k] = c[3];
            t.v[k] = c[4];
        }
        triangles.push_back(t);
    }
    return triangles;
}

// The navigation nodes of the scene, (x, z); every y is 0.
constexpr std::array<std::array<float, 2>, 21> Nodes = {
    {{16, -4}, {8, -4},   {0, -4},  {-8, -4}, {-16, -4}, {16, 4},  {8, 4},
     {0, 4},   {-8, 4},   {16, 12}, {8, 12},  {-8, 12},  {16, 20}, {8, 20},
     {-8, 20}, {-16, 20}, {16, 28}, {8, 28},  {0, 28},   {-8, 28}, {-16, 28}}};

bool InsideXz(const Triangle& t, float x, float z) {
    float sign[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3& a = t.p[k];
        const Vec3& b = t.p[(k + 1) % 3];
        sign[k] = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
    }
    const bool noneNegative = sign[0] >= 0 && sign[1] >= 0 && sign[2] >= 0;
    const bool nonePositive = sign[0] <= 0 && sign[1] <= 0 && sign[2] <= 0;
    return noneNegative || nonePositive;
}

bool OnFloor(const std::vector<Triangle>& level, float x, float z) {
    for (const Triangle& t : level) {
        const bool flat = t.p[0].y == 0.0f && t.p[1].y == 0.0f && t.p[2].y == 0.0f;
        if (flat && t.Normal().y > 0.0f && InsideXz(t, x, z)) {
            return true;
        }
    }
    return false;
}

// Something solid stands over the point: a face above the floor covers it.
bool Covered(const std::vector<Triangle>& level, float x, float z) {
    for (const Triangle& t : level) {
        const float lowest = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
        if (lowest > 0.01f && std::fabs(t.Normal().y) > 0.0f && InsideXz(t, x, z)) {
            return true;
        }
    }
    return false;
}

TEST(LevelMesh, NodesAndLinksLieOnOpenFloorAndGapsAreWalled) {
    const std::vector<Triangle> level = LoadLevel();
    ASSERT_FALSE(level.empty());
    int links = 0;
    for (std::size_t a = 0; a < Nodes.size(); ++a) {
        const float ax = Nodes[a][0], az = Nodes[a][1];
        EXPECT_TRUE(OnFloor(level, ax, az)) << "node " << a;
        EXPECT_FALSE(Covered(level, ax, az)) << "node " << a;
        for (std::size_t b = a + 1; b < Nodes.size(); ++b) {
            const float bx = Nodes[b][0], bz = Nodes[b][1];
            const float distance = std::hypot(bx - ax, bz - az);
            if (distance == 8.0f) {
                // Linked: the player walks the straight segment.
                ++links;
                for (int step = 0; step <= 32; ++step) {
                    const float t = static_cast<float>(step) / 32.0f;
                    const float x = ax + (bx - ax) * t, z = az + (bz - az) * t;
                    EXPECT_TRUE(OnFloor(level, x, z)) << a << "-" << b << " at " << t;
                    EXPECT_FALSE(Covered(level, x, z)) << a << "-" << b << " at " << t;
                }
            } else if (distance == 16.0f && (ax == bx || az == bz)) {
                // In line but not linked only when the cell between them is missing; then a
                // block must stand there so the gap reads as a wall.
                const float mx = 0.5f * (ax + bx), mz = 0.5f * (az + bz);
                bool nodeBetween = false;
                for (const auto& n : Nodes) {
                    nodeBetween = nodeBetween || (n[0] == mx && n[1] == mz);
                }
                if (!nodeBetween) {
                    EXPECT_TRUE(Covered(level, mx, mz)) << "gap between " << a << " and " << b;
                }
            }
        }
    }
    EXPECT_EQ(links, 28);
}

// Solid matter of the level as intended: the ground below y = 0, the four blocks and the border
// wall around the 40 x 40 area.
bool Solid(const Vec3& p) {
    if (p.y < 0.0f) {
        return true;
    }
    const float blocks[4][2] = {{0, 12}, {0, 20}, {-16, 4}, {-16, 12}};
    for (const auto& b : blocks) {
        if (std::fabs(p.x - b[0]) < 4.0f && std::fabs(p.z - b[1]) < 4.0f && p.y < 3.5f) {
            return true;
        }
    }
    const bool inWallRing = p.x > -21.0f && p.x < 21.0f && p.z > -9.0f && p.z < 33.0f &&
                            !(p.x > -20.0f && p.x < 20.0f && p.z > -8.0f && p.z < 32.0f);
    return inWallRing && p.y < 1.5f;
}

TEST(LevelMesh, EveryFaceFacesOpenSpaceWithSolidBehindIt) {
    const std::vector<Triangle> level = LoadLevel();
    int upwardFloor = 0;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const Triangle& t = level[i];
        const Vec3 n = contentgen::Normalize(t.Normal());
        const Vec3 centre = (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3.0f);
        // Probes step well clear of the face but stay inside the 1-unit border wall.
        const Vec3 front = centre + n * 0.3f, back = centre - n * 0.3f;
        EXPECT_FALSE(Solid(front)) << "triangle " << i << " faces into solid matter";
        EXPECT_TRUE(Solid(back)) << "triangle " << i << " has open space behind it";
        if (t.p[0].y == 0.0f && t.p[1].y == 0.0f && t.p[2].y == 0.0f && n.y > 0.99f) {
            ++upwardFloor;
        }
    }
    // 21 floor cells of two triangles each, at the least.
    EXPECT_GE(upwardFloor, 42);
}

TEST(LevelMesh, TextureCoordinatesLandInTheirAtlasRectangles) {
    const std::string bytes =
        contenttest::ReadBytes(contenttest::Generated() / "models/level/0.png");
    const PngImage png = PngImage::Decode(bytes);
    ASSERT_EQ(png.error, PngError::None);
    const float width = static_cast<float>(png.width), height = static_cast<float>(png.height);
    for (const Triangle& t : LoadLevel()) {
        float u = 0.0f, v = 0.0f;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(t.u[k], 0.0f);
            EXPECT_LE(t.u[k], 1.0f);
            EXPECT_GE(t.v[k], 0.0f);
            EXPECT_LE(t.v[k], 1.0f);
            u += t.u[k] / 3.0f;
            v += t.v[k] / 3.0f;
        }
        // The decoder stores the bottom row first and the texture is uploaded as it lies, so
        // v = 0 is the bottom of the picture: the picture row is (1 - v) * height.
        const float column = u * width, row = (1.0f - v) * height;
        const bool inArea = std::fabs(t.p[0].x) <= 20.0f && std::fabs(t.p[1].x) <= 20.0f &&
                            std::fabs(t.p[2].x) <= 20.0f && t.p[0].z >= -8.0f && t.p[0].z <= 32.0f;
        const bool flat = t.p[0].y == t.p[1].y && t.p[1].y == t.p[2].y;
        if (flat && t.p[0].y == 0.0f && inArea) {
            EXPECT_LT(row, height / 2.0f) << "floor tiles use the top half of the atlas";
        } else if (flat && t.p[0].y > 3.0f) {
            EXPECT_GE(row, height / 2.0f) << "block tops use the lower right quarter";
            EXPECT_GE(column, width / 2.0f) << "block tops use the lower right quarter";
        }
    }
}

} // namespace
