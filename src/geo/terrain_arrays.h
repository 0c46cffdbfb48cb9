#pragma once
// The storage a terrain model's meshes view, shared by the model
// (terrain.cpp) and the reading of sheets into it (terrain_read.cpp).

#include <memory>
#include <vector>

#include "base/regular_file.h"
#include "geo/terrain.h"

namespace tundrix {

// What one load's meshes view: the sheet files' bytes as read (the nodes and
// vertices are used where they lie) and the lines and layers built from them.
struct TerrainModel::Arrays {
    ByteBlock bytes;
    std::vector<std::vector<TerrainLine>> lines;    // per mesh appended
    std::vector<std::vector<TerrainLayer>> layers;  // likewise
    // The lines and layers of a load, in blocks that never move.
    std::vector<std::unique_ptr<std::byte[]>> lineBlocks, layerBlocks;
};

}  // namespace tundrix
