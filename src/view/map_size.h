#pragma once
// The three sizes of the map window and their layout.

namespace tundrix {

enum class MapSize { Small = 0, Middle = 1, Large = 2 };

struct MapSizeLayout {
    int windowWidthTwips;   // the map window, before the width is refitted to the view
    int windowHeightTwips;
    int pictureWidth;       // picBack, in pixels
    int pictureHeight;
};
const MapSizeLayout& MapSizeOf(MapSize size);

}  // namespace tundrix
