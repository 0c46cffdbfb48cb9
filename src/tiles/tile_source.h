#pragma once
// Where background tiles come from: a URL template of an XYZ tile server or a
// local MBTiles file, with the built-in choices of the national survey's tile
// services, and the rules that a template must follow.

#include <optional>
#include <string>
#include <string_view>

#include "tiles/tile_math.h"

namespace tundrix {

enum class TileSourceKind { None, Url, MbTiles };

struct TileSource {
    TileSourceKind kind = TileSourceKind::None;
    std::string location;     // the URL template or the MBTiles file's path
    std::string attribution;  // drawn in a corner of the map while tiles show
    int minZoom = 0;
    int maxZoom = 18;
    bool Shown() const { return kind != TileSourceKind::None && !location.empty(); }
    friend bool operator==(const TileSource&, const TileSource&) = default;
};

// The built-in choices of 表示 → 背景地図, in menu order after なし.
enum class BuiltInTiles { Standard, Pale, Photo };
inline constexpr int kBuiltInTileCount = 3;
TileSource BuiltInTileSource(BuiltInTiles which);
// The menu text of a built-in choice ("標準地図", "淡色地図", "写真").
const char* BuiltInTileName(BuiltInTiles which);

// Why a URL template is refused (Japanese, for the message box), or nothing
// when it is usable: http or https, a host, and each of {z}, {x} and {y}
// (also {-y}, the row counted from the south, in place of {y}).
std::optional<std::string> UrlTemplateFault(std::string_view urlTemplate);
// The template with the tile's numbers put in.
std::string ExpandUrlTemplate(std::string_view urlTemplate, const TileKey& key);
// The host part of a URL ("example.org:8080"), empty when there is none.
std::string UrlHost(std::string_view url);

// What その他 was given: a path ending in .mbtiles (any case) is an MBTiles
// file, anything else a URL template; the source has no attribution of its own.
TileSource OtherTileSource(std::string_view text);

}  // namespace tundrix
