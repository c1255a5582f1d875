#pragma once
// The level's one texture: a 1024 x 1024 atlas with a rectangle per surface kind. The mesh maps
// each face into its kind's rectangle, so the rectangles and the painter must agree.

#include "contentgen/Image.h"

namespace contentgen {

constexpr int AtlasSize = 1024;

// A rectangle of the atlas in pixels, y counted down from the top of the picture.
struct AtlasRegion {
    int x, y, w, h;
};

constexpr AtlasRegion FloorFlagstones = {0, 0, 512, 512};   // one 8 x 8 cell
constexpr AtlasRegion FloorSmallTiles = {512, 0, 512, 512}; // one 8 x 8 cell
constexpr AtlasRegion WallBricks = {0, 512, 512, 256};      // 8 wide, 4 high
constexpr AtlasRegion WallCoping = {0, 768, 256, 256};      // the top of the border wall
constexpr AtlasRegion OuterGround = {256, 768, 256, 256};   // 8 x 8 outside the walls
constexpr AtlasRegion BlockTop = {512, 512, 512, 512};      // one 8 x 8 block

// The raised blocks' tread plate and its hazard border, which the program's icon wears too.
constexpr Rgb HazardYellow = {222, 178, 36};
constexpr Rgb HazardBlack = {34, 32, 30};
constexpr Rgb PlateSteel = {120, 126, 134};

RgbImage PaintLevelAtlas();

} // namespace contentgen
