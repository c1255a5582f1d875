#pragma once
// One frame of a mesh as the decoders produce it and the upload consumes it: x y z u v per corner
// as 32-bit floats, non-indexed triangles. A large mesh's frame is one of the biggest fresh blocks
// a load asks for, so its memory comes from BulkMemory.

#include "core/BulkAllocator.h"

#include <vector>

using VertexFrame = std::vector<float, BulkAllocator<float>>;
