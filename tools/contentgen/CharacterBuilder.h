#pragma once
// Builds an animated character from shaped primitives (lathed profiles for limbs, heads and
// torsos, boxes for plates and guns), each bound rigidly to one bone of a small skeleton, packs
// every primitive's own rectangle into a palettised skin and paints it per material. The result
// is what an MD2 file holds: shared texture coordinates and triangles, and one set of positions
// per pose.
//
// Axes are the MD2 file's: +X is the character's front, +Z is up, the feet stand on z = 0.

#include "contentgen/Image.h"
#include "contentgen/Md2Writer.h"
#include "contentgen/Vec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

// How a material is painted; the material's ramps give the colours.
enum class Style {
    Armour, // plates with bevelled seams, rivets and scratches
    Cloth,  // woven noise with stitched seams
    Skin,   // smooth, faintly mottled
    Helmet, // armour dome with a glowing visor band at the front and a jaw below
    Joint,  // dark ribbed rubber
    Metal,  // brushed metal with a long highlight
    Glow,   // emissive: lights, eyes, visors
    Flesh,  // veined, blotched flesh
    Chitin, // banded shell segments with a glossy ridge
    Bone,   // pale, cracked horn
    Hazard, // diagonal stripes of the two ramps
    Face,   // flesh with eyes and a mouth at the front
};

struct Material {
    int ramp = 0; // palette ramp of the base colour (0 to 15)
    Style style = Style::Armour;
    int accent = 0; // second ramp: visor, stripes, eyes, trim
};

// One ring of a lathed primitive, in the primitive's own frame: the axis is local +z and the
// ring's front (texture centre) is local +x.
struct Ring {
    float z = 0.0f;
    float rx = 0.0f;
    float ry = 0.0f;
    float dx = 0.0f; // shift of the ring centre along local x
};

// Colours of one palette ramp: shade 0 is dark, shade 15 light.
struct Ramp {
    Rgb dark;
    Rgb base;
    Rgb light;
};
using Palette = std::array<Ramp, 16>;

// Rotations of every bone relative to its rest orientation, and a shift of the root.
struct Pose {
    std::vector<Mat3> rotation;
    Vec3 rootOffset;
};

class CharacterBuilder {
public:
    // Bone 0 must be the root (parent -1). A joint is given in its parent's frame at rest; every
    // bone's rest orientation is the file's axes.
    int AddBone(int parent, const Vec3& joint);

    // A closed surface of revolution. Rings run along local +z; a ring of radius 0 is a pole,
    // anything else is closed by a flat cap. Parts given the same regionKey share one rectangle
    // of the skin (left and right limbs).
    void AddLathe(int bone, const Transform& placement, const std::vector<Ring>& rings,
                  int segments, const Material& material, const std::string& regionKey = "");
    // A limb from one point to another in the bone's frame, rounded at both ends.
    void AddLimb(int bone, const Vec3& from, const Vec3& to, float radiusFrom, float radiusTo,
                 int segments, const Material& material, const std::string& regionKey = "");
    // A pointed cone from a base point to its tip, with a rounded base.
    void AddCone(int bone, const Vec3& base, const Vec3& tip, float radius, int segments,
                 const Material& material, const std::string& regionKey = "");
    // An ellipsoid with the given radii along the bone's axes (z is the lathe axis).
    void AddBall(int bone, const Vec3& centre, const Vec3& radii, int segments, int rings,
                 const Material& material, const std::string& regionKey = "");
    void AddBox(int bone, const Transform& placement, const Vec3& halfSize,
                const Material& material, const std::string& regionKey = "");

    Pose RestPose() const;
    // Positions of every vertex in the given pose.
    std::vector<Vec3> Evaluate(const Pose& pose) const;

    // Lays the primitives' rectangles out on a square skin, as large as they fit at a common
    // density. Must run before Texture coordinates and PaintSkin are used.
    void PackSkin(int skinSize);
    IndexedImage PaintSkin(const Palette& palette, std::uint32_t seed) const;

    // The file content: the skin name and size, texture coordinates, the triangles (written so
    // that they face outward once the loader has swapped the first two axes) and one frame per
    // named pose. Every frame is moved up or down so that its lowest point is at z = 0.
    struct NamedPose {
        std::string name;
        Pose pose;
    };
    Md2Content BuildMd2(const std::string& skinName, const std::vector<NamedPose>& poses) const;

    std::size_t TriangleCount() const { return triangles.size(); }
    std::size_t VertexCount() const { return vertexBone.size(); }

private:
    struct Bone {
        int parent = -1;
        Vec3 joint;
    };
    // A texture coordinate before packing: which rectangle, and where in it (0 to 1, v down).
    struct PendingTexCoord {
        int job = 0;
        float u = 0.0f;
        float v = 0.0f;
    };
    struct Triangle {
        int vertex[3];
        int texCoord[3];
    };
    // A primitive's rectangle of skin and what is needed to paint it.
    struct PaintJob {
        std::string key;
        Material material;
        bool box = false;
        Mat3 restRotation;            // primitive frame to character frame at rest
        Vec3 boxHalf;                 // boxes only
        std::vector<float> ringAlong; // lathes: arc-length position of each ring, 0 to 1
        std::vector<float> ringSlope; // lathes: axial part of the surface normal at each ring
        float capRows = 0.0f;         // lathes: fraction of the height kept for each cap
        float wantWidth = 0.0f;       // size at one pixel per unit
        float wantHeight = 0.0f;
        int x = 0, y = 0, w = 0, h = 0; // packed rectangle
        int owner = -1;                 // job whose rectangle this one shares, or -1
    };

    int JobFor(const std::string& key, PaintJob job);
    int AddVertex(int bone, const Vec3& local);
    int AddTexCoord(int job, float u, float v);
    Md2TexCoord PixelOf(const PendingTexCoord& tc) const;
    void PaintJobPixels(IndexedImage& image, const PaintJob& job, std::uint32_t seed) const;

    std::vector<Bone> bones;
    std::vector<int> vertexBone;
    std::vector<Vec3> vertexLocal;
    std::vector<PendingTexCoord> texCoords;
    std::vector<Triangle> triangles;
    std::vector<PaintJob> jobs;
    int skinSize = 0;
};

// A ramp from one base colour: darkened for shade 0, lightened toward white for shade 15.
Ramp MakeRamp(int r, int g, int b);

} // namespace contentgen
