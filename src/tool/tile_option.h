#pragma once
// --tiles of render and print: the background map from a tile server's URL
// template, an MBTiles file or a built-in name, fetched in full (with a time
// limit) before the picture is drawn. Needs the Qt application to exist.

#include <memory>
#include <string>

#include "gui/tile_layer.h"

namespace tundrix::tool {

// The paragraph of their --help (a literal, to join their usage text).
#define TUNDRIX_TILES_USAGE \
    "--tiles takes a URL template with {z}, {x} and {y} (http or https), an\n" \
    "MBTiles file (*.mbtiles), or gsi-std, gsi-pale or gsi-photo for the\n" \
    "national survey's standard, pale and photo maps (地理院タイル). The tiles\n" \
    "are drawn under the terrain; the command waits for all of them, at most\n" \
    "--tile-timeout seconds (60 by default), and says how many are missing.\n" \
    "Fetched tiles are kept in the cache under $XDG_CACHE_HOME/tundrix.\n"

// Seconds, more than 0; false when the text is not that.
bool ParseTileTimeout(const std::string& text, double& seconds);

class ToolTiles {
public:
    // Takes the --tiles value; prints the reason and returns false when it is refused.
    bool Open(const std::string& command, const std::string& text);
    MapBackground* Layer() { return layer_.get(); }
    // Fetches the tiles of the view for a picture `pixels` wide, waiting at
    // most `timeoutSeconds`; prints how many could not be had. True when all came.
    bool Fetch(const std::string& command, const ViewRange& view, double pixels, double timeoutSeconds);

private:
    std::unique_ptr<TileStore> cache_;
    std::unique_ptr<TileLayer> layer_;
};

}  // namespace tundrix::tool
