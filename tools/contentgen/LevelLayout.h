#pragma once
// Where the level's floor, blocks and walls go. The walkable area is a 5 by 5 grid of 8-unit
// cells centred on the navigation nodes (x from 16 down to -16, z from -4 up to 28); the four
// cells without a node are solid blocks, so every gap between two unlinked nodes is a wall.

#include <array>

namespace contentgen {

constexpr float CellSize = 8.0f;
constexpr int GridCells = 5;
constexpr std::array<float, GridCells> CellCentresX = {16.0f, 8.0f, 0.0f, -8.0f, -16.0f};
constexpr std::array<float, GridCells> CellCentresZ = {-4.0f, 4.0f, 12.0f, 20.0f, 28.0f};

struct CellCentre {
    float x;
    float z;
};
constexpr std::array<CellCentre, 4> BlockCells = {
    {{0.0f, 12.0f}, {0.0f, 20.0f}, {-16.0f, 4.0f}, {-16.0f, 12.0f}}};

constexpr float BlockHeight = 3.5f;
constexpr float BorderHeight = 1.5f;
constexpr float BorderThickness = 1.0f;
// The inside of the border wall: the edges of the outer cells.
constexpr float AreaMinX = -20.0f;
constexpr float AreaMaxX = 20.0f;
constexpr float AreaMinZ = -8.0f;
constexpr float AreaMaxZ = 32.0f;

inline bool IsBlockCell(float x, float z) {
    for (const CellCentre& c : BlockCells) {
        if (c.x == x && c.z == z) {
            return true;
        }
    }
    return false;
}

} // namespace contentgen
