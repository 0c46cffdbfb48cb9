/*
 * Returns the fixed window and picture dimensions of each MapSize, indexed by the enum's value 0
 * to 2.
 */
#include "view/map_size.h"

#include <array>
#include <cstddef>

namespace tundrix {

const MapSizeLayout& MapSizeOf(MapSize size) {
    static const std::array<MapSizeLayout, 3> kSizes = {{
        {4320, 4605, 280, 280},
        {7620, 7185, 500, 450},
        {11100, 11385, 730, 730},
    }};
    return kSizes[static_cast<std::size_t>(size)];
}

}  // namespace tundrix
