#include "contentgen/LevelMesh.h"

#include "contentgen/LevelAtlas.h"
#include "contentgen/LevelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <tuple>

namespace contentgen {

namespace {

constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
// Texture coordinates stay this many pixels inside their rectangle, so that filtering never
// reaches the neighbouring rectangle at full resolution.
constexpr float AtlasInset = 2.0f;

class MeshWriter {
public:
    explicit MeshWriter(LevelMesh& target) : mesh(target) {}

    // A quad whose corners p0..p3 are counter-clockwise seen from its visible side. p0 takes the
    // region fraction (fu0, fv0), p1 (fu1, fv0), p2 (fu1, fv1), p3 (fu0, fv1); fv counts up from
    // the bottom of the rectangle as the picture stands.
    void Quad(const Vec3 (&p)[4], const AtlasRegion& region, float fu0, float fv0, float fu1,
              float fv1) {
        const Vec3 n = Normalize(Cross(p[1] - p[0], p[3] - p[0]));
        const int normal = Index(normals, mesh.normals, n);
        const float fu[4] = {fu0, fu1, fu1, fu0};
        const float fv[4] = {fv0, fv0, fv1, fv1};
        int pi[4], ti[4];
        for (int k = 0; k < 4; ++k) {
            pi[k] = Index(positions, mesh.positions, p[k]);
            const float px = region.x + AtlasInset + fu[k] * (region.w - 2.0f * AtlasInset);
            const float py =
                region.y + AtlasInset + (1.0f - fv[k]) * (region.h - 2.0f * AtlasInset);
            // The engine uploads PNG rows bottom row first, so v = 0 is the bottom of the picture.
            ti[k] = Index(texCoords, mesh.texCoords, Vec2{px / AtlasSize, 1.0f - py / AtlasSize});
        }
        mesh.faces.push_back(
            {{pi[0], pi[1], pi[2]}, {ti[0], ti[1], ti[2]}, {normal, normal, normal}});
        mesh.faces.push_back(
            {{pi[0], pi[2], pi[3]}, {ti[0], ti[2], ti[3]}, {normal, normal, normal}});
    }

    // A horizontal rectangle facing up, the picture upright as the camera (on the +z side)
    // sees it.
    void Flat(float x0, float x1, float z0, float z1, float y, const AtlasRegion& region,
              float fu0 = 0.0f, float fv0 = 0.0f, float fu1 = 1.0f, float fv1 = 1.0f) {
        const Vec3 p[4] = {{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}};
        Quad(p, region, fu0, fv0, fu1, fv1);
    }

    // A vertical rectangle facing `outward`, centred on `bottomCentre`, from y0 to y1.
    void Upright(const Vec3& outward, const Vec3& bottomCentre, float halfWidth, float y0, float y1,
                 const AtlasRegion& region, float fv0, float fv1) {
        const Vec3 right = Cross(Up, outward); // left to right as seen from outside
        const Vec3 a = bottomCentre - right * halfWidth, b = bottomCentre + right * halfWidth;
        const Vec3 p[4] = {{a.x, y0, a.z}, {b.x, y0, b.z}, {b.x, y1, b.z}, {a.x, y1, a.z}};
        Quad(p, region, 0.0f, fv0, 1.0f, fv1);
    }

private:
    template <typename T> static std::tuple<float, float, float> Key(const T& v) {
        if constexpr (sizeof(T) == sizeof(Vec3)) {
            return {v.x, v.y, v.z};
        } else {
            return {v.x, v.y, 0.0f};
        }
    }
    template <typename T>
    int Index(std::map<std::tuple<float, float, float>, int>& seen, std::vector<T>& list,
              const T& value) {
        const auto [it, added] = seen.emplace(Key(value), static_cast<int>(list.size()));
        if (added) {
            list.push_back(value);
        }
        return it->second;
    }

    LevelMesh& mesh;
    std::map<std::tuple<float, float, float>, int> positions, texCoords, normals;
};

} // namespace

LevelMesh BuildLevelMesh() {
    LevelMesh mesh;
    MeshWriter out(mesh);
    const float half = 0.5f * CellSize;

    // Floor tiles, alternating two patterns so that every cell reads as its own tile.
    for (std::size_t iz = 0; iz < CellCentresZ.size(); ++iz) {
        for (std::size_t ix = 0; ix < CellCentresX.size(); ++ix) {
            const float cx = CellCentresX[ix], cz = CellCentresZ[iz];
            if (IsBlockCell(cx, cz)) {
                continue;
            }
            out.Flat(cx - half, cx + half, cz - half, cz + half, 0.0f,
                     (ix + iz) % 2 == 0 ? FloorFlagstones : FloorSmallTiles);
        }
    }

    // Blocks: a top and every side that does not touch another block.
    const float sideFraction = BlockHeight / 4.0f; // the brick rectangle is 4 units high
    for (const CellCentre& c : BlockCells) {
        out.Flat(c.x - half, c.x + half, c.z - half, c.z + half, BlockHeight, BlockTop);
        const Vec3 directions[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vec3& d : directions) {
            const float nx = c.x + d.x * CellSize, nz = c.z + d.z * CellSize;
            if (IsBlockCell(nx, nz)) {
                continue;
            }
            // Against the border wall only the part above the wall is open.
            const bool outside = nx < AreaMinX || nx > AreaMaxX || nz < AreaMinZ || nz > AreaMaxZ;
            const float y0 = outside ? BorderHeight : 0.0f;
            out.Upright(d, {c.x + d.x * half, 0.0f, c.z + d.z * half}, half, y0, BlockHeight,
                        WallBricks, y0 / 4.0f, sideFraction);
        }
    }

    // Border wall: inner faces along the cell edges, outer faces and the coping on top.
    const float wallFraction = BorderHeight / 4.0f;
    const float t = BorderThickness;
    // A stretch of wall behind a block is covered by it and left out.
    auto innerFace = [&](const Vec3& inward, float x, float z) {
        if (!IsBlockCell(x + inward.x * half, z + inward.z * half)) {
            out.Upright(inward, {x, 0.0f, z}, half, 0.0f, BorderHeight, WallBricks, 0.0f,
                        wallFraction);
        }
    };
    for (float x = AreaMinX; x < AreaMaxX; x += CellSize) {
        innerFace({0, 0, 1}, x + half, AreaMinZ);
        innerFace({0, 0, -1}, x + half, AreaMaxZ);
    }
    for (float z = AreaMinZ; z < AreaMaxZ; z += CellSize) {
        innerFace({1, 0, 0}, AreaMinX, z + half);
        innerFace({-1, 0, 0}, AreaMaxX, z + half);
    }
    // Outside, the wall runs one thickness further at each corner.
    const float outerX[] = {AreaMinX - t, -12.0f, -4.0f, 4.0f, 12.0f, AreaMaxX + t};
    const float outerZ[] = {AreaMinZ - t, 0.0f, 8.0f, 16.0f, 24.0f, AreaMaxZ + t};
    const float coping0 = 0.5f, coping1 = 0.625f; // one course of the coping picture
    for (int k = 0; k + 1 < 6; ++k) {
        const float x0 = outerX[k], x1 = outerX[k + 1];
        const float xm = 0.5f * (x0 + x1), xh = 0.5f * (x1 - x0);
        out.Upright({0, 0, -1}, {xm, 0.0f, AreaMinZ - t}, xh, 0.0f, BorderHeight, WallBricks, 0.0f,
                    wallFraction);
        out.Upright({0, 0, 1}, {xm, 0.0f, AreaMaxZ + t}, xh, 0.0f, BorderHeight, WallBricks, 0.0f,
                    wallFraction);
        out.Flat(x0, x1, AreaMinZ - t, AreaMinZ, BorderHeight, WallCoping, 0.0f, coping0, 1.0f,
                 coping1);
        out.Flat(x0, x1, AreaMaxZ, AreaMaxZ + t, BorderHeight, WallCoping, 0.0f, coping0, 1.0f,
                 coping1);
        const float z0 = outerZ[k], z1 = outerZ[k + 1];
        const float zm = 0.5f * (z0 + z1), zh = 0.5f * (z1 - z0);
        out.Upright({-1, 0, 0}, {AreaMinX - t, 0.0f, zm}, zh, 0.0f, BorderHeight, WallBricks, 0.0f,
                    wallFraction);
        out.Upright({1, 0, 0}, {AreaMaxX + t, 0.0f, zm}, zh, 0.0f, BorderHeight, WallBricks, 0.0f,
                    wallFraction);
        // The side walls' coping runs along z: the picture is turned so its courses follow.
        const float zc0 = std::max(z0, AreaMinZ), zc1 = std::min(z1, AreaMaxZ);
        for (const float xw : {AreaMinX - t, AreaMaxX}) {
            const Vec3 turned[4] = {{xw + t, BorderHeight, zc1},
                                    {xw + t, BorderHeight, zc0},
                                    {xw, BorderHeight, zc0},
                                    {xw, BorderHeight, zc1}};
            out.Quad(turned, WallCoping, 0.0f, coping0, 1.0f, coping1);
        }
    }

    // Ground outside the wall, in patches of about one cell, far enough to fill the view.
    const float groundX[] = {-61, -53, -45, -37, -29, -21, -12, -4, 4, 12, 21, 29, 37, 45, 53, 61};
    const float groundZ[] = {-57, -49, -41, -33, -25, -17, -9, 0, 8, 16, 24, 33, 41, 49};
    for (std::size_t iz = 0; iz + 1 < std::size(groundZ); ++iz) {
        for (std::size_t ix = 0; ix + 1 < std::size(groundX); ++ix) {
            const float x0 = groundX[ix], x1 = groundX[ix + 1];
            const float z0 = groundZ[iz], z1 = groundZ[iz + 1];
            const bool inside = x0 >= AreaMinX - t && x1 <= AreaMaxX + t && z0 >= AreaMinZ - t &&
                                z1 <= AreaMaxZ + t;
            if (!inside) {
                out.Flat(x0, x1, z0, z1, 0.0f, OuterGround);
            }
        }
    }
    return mesh;
}

namespace {

// Fixed precision, and never "-0.0000", so equal meshes give equal text.
void AppendNumber(std::string& out, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    if (std::string(text) == "-0.0000") {
        std::snprintf(text, sizeof text, "0.0000");
    }
    out += text;
}

} // namespace

std::string EncodeObj(const LevelMesh& mesh) {
    std::string out = "# level mesh written by contentgen\no level\n";
    for (const Vec3& p : mesh.positions) {
        out += "v ";
        AppendNumber(out, p.x);
        out += ' ';
        AppendNumber(out, p.y);
        out += ' ';
        AppendNumber(out, p.z);
        out += '\n';
    }
    for (const Vec2& t : mesh.texCoords) {
        out += "vt ";
        AppendNumber(out, t.x);
        out += ' ';
        AppendNumber(out, t.y);
        out += '\n';
    }
    for (const Vec3& n : mesh.normals) {
        out += "vn ";
        AppendNumber(out, n.x);
        out += ' ';
        AppendNumber(out, n.y);
        out += ' ';
        AppendNumber(out, n.z);
        out += '\n';
    }
    for (const LevelMesh::Face& f : mesh.faces) {
        out += 'f';
        for (int k = 0; k < 3; ++k) {
            out += ' ' + std::to_string(f.position[k] + 1) + '/' +
                   std::to_string(f.texCoord[k] + 1) + '/' + std::to_string(f.normal[k] + 1);
        }
        out += '\n';
    }
    return out;
}

} // namespace contentgen
