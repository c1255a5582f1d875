#pragma once
// The level mesh: floor tiles, blocks, the border wall and the ground outside it, with texture
// coordinates into the level atlas, written as the small OBJ subset the engine reads (v, vt, vn,
// triangles with a/b/c corners). World units, +y up; every face is counter-clockwise seen from
// the side it is meant to be seen from, because back faces are culled.

#include "contentgen/Vec.h"

#include <string>
#include <vector>

namespace contentgen {

struct LevelMesh {
    struct Face {
        int position[3]; // 0-based
        int texCoord[3];
        int normal[3];
    };
    std::vector<Vec3> positions;
    std::vector<Vec2> texCoords; // u right, v up: v = 0 is the bottom of the atlas picture
    std::vector<Vec3> normals;
    std::vector<Face> faces;
};

LevelMesh BuildLevelMesh();

// OBJ text with fixed-precision numbers, so the same mesh always gives the same bytes.
std::string EncodeObj(const LevelMesh& mesh);

} // namespace contentgen
