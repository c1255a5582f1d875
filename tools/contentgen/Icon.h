#pragma once
// The program's icon: the player's visored helmet, seen from the front, on a rounded tile of the
// raised blocks' steel inside their hazard border. Painted from its shapes at each size, so that
// the small sizes stay sharp instead of being shrunk from the large one. The PNG files of the
// desktop's icon theme and the Windows icon file are written from the same pictures.

#include "contentgen/Image.h"

#include <array>

namespace contentgen {

// The sizes of the desktop's icon themes and of Windows' icon views.
constexpr std::array<int, 7> IconSizes = {16, 24, 32, 48, 64, 128, 256};

// A size x size picture, transparent outside the tile.
RgbaImage PaintIcon(int size);

} // namespace contentgen
