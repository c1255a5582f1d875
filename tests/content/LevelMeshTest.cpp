// The generated level mesh against the navigation graph it has to fit: nodes and links on open
// floor, gaps between unlinked nodes walled off, every face turned toward open space (back faces
// are culled), and texture coordinates in the atlas rectangles meant for them.

#include "ContentFiles.h"

#include <gtest/gtest.h>

#include "assets/ObjFile.h"
#include "assets/PngImage.h"

#include "contentgen/LevelLayout.h"
#include "contentgen/Vec.h"
#include "world/OwnedGraph.h"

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
        ObjFile::Decode(contenttest::ReadBytes(BuiltContent() / SceneFiles::LevelMesh.model));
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
    // The scene's own graph, as Level builds it.
    const OwnedGraph graph;
    for (const PathfindingNode* a : graph.nodes) {
        const float ax = a->position.x, az = a->position.z;
        SCOPED_TRACE(testing::Message() << "node " << graph.IndexOf(a));
        EXPECT_TRUE(OnFloor(level, ax, az));
        EXPECT_FALSE(Covered(level, ax, az));
        // Linked: the player walks the straight segment.
        for (const PathfindingNode* b : a->connections) {
            const float bx = b->position.x, bz = b->position.z;
            for (int step = 0; step <= 32; ++step) {
                const float t = static_cast<float>(step) / 32.0f;
                const float x = ax + (bx - ax) * t, z = az + (bz - az) * t;
                EXPECT_TRUE(OnFloor(level, x, z)) << "to " << graph.IndexOf(b) << " at " << t;
                EXPECT_FALSE(Covered(level, x, z)) << "to " << graph.IndexOf(b) << " at " << t;
            }
        }
        // One cell away in line but not linked: a block must stand in the cell between, so
        // that the gap reads as a wall.
        for (const PathfindingNode* b : graph.nodes) {
            const float bx = b->position.x, bz = b->position.z;
            const float distance = std::hypot(bx - ax, bz - az);
            const float mx = 0.5f * (ax + bx), mz = 0.5f * (az + bz);
            const bool nodeBetween =
                std::any_of(graph.nodes.begin(), graph.nodes.end(), [&](const PathfindingNode* n) {
                    return n->position.x == mx && n->position.z == mz;
                });
            if (distance == 16.0f && (ax == bx || az == bz) && !nodeBetween) {
                EXPECT_TRUE(Covered(level, mx, mz)) << "gap to " << graph.IndexOf(b);
            }
        }
    }
}

// Solid matter of the level as intended: the ground below y = 0, the four blocks and the border
// wall around the 40 x 40 area.
bool Solid(const Vec3& p) {
    if (p.y < 0.0f) {
        return true;
    }
    using namespace contentgen;
    const float half = CellSize / 2.0f;
    for (const CellCentre& b : BlockCells) {
        if (std::fabs(p.x - b.x) < half && std::fabs(p.z - b.z) < half && p.y < BlockHeight) {
            return true;
        }
    }
    const float t = BorderThickness;
    const bool inWallRing = p.x > AreaMinX - t && p.x < AreaMaxX + t && p.z > AreaMinZ - t &&
                            p.z < AreaMaxZ + t &&
                            !(p.x > AreaMinX && p.x < AreaMaxX && p.z > AreaMinZ && p.z < AreaMaxZ);
    return inWallRing && p.y < BorderHeight;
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
        contenttest::ReadBytes(BuiltContent() / SceneFiles::LevelMesh.texture);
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
