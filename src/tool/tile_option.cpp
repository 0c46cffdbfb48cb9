/*
 * Checks --tile-timeout and turns the --tiles text into a tile source and layer (ToolTiles::Open).
 * Fetch then requests the view's tiles, waits, and counts those still missing. Open must come
 * first; without a layer Fetch does nothing and reports success.
 */
#include "tool/tile_option.h"

#include <iostream>

#include "tiles/cache_policy.h"
#include "tool/tool_command.h"

namespace tundrix::tool {

bool ParseTileTimeout(const std::string& text, double& seconds) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        // The whole text must be a number, so "30s" is refused, and so are 0, negatives, NaN and
        // anything over 86400 s.
        if (used != text.size() || !(v > 0) || v > 24 * 3600) return false;
        seconds = v;
        return true;
    } catch (...) {
        return false;
    }
}

bool ToolTiles::Open(const std::string& command, const std::string& text) {
    TileSource source;
    if (text == "gsi-std") source = BuiltInTileSource(BuiltInTiles::Standard);
    else if (text == "gsi-pale") source = BuiltInTileSource(BuiltInTiles::Pale);
    else if (text == "gsi-photo") source = BuiltInTileSource(BuiltInTiles::Photo);
    else source = OtherTileSource(text);
    // The on-disk cache is opened only for a URL source.
    if (source.kind == TileSourceKind::Url) cache_ = TileStore::Open(DefaultTileCacheFile());
    layer_ = std::make_unique<TileLayer>(cache_.get());
    layer_->SetCacheLimit(kDefaultCacheLimitBytes);
    if (const std::string fault = layer_->SetSource(source); !fault.empty()) {
        PrintError(command, "--tiles " + text + ": " + fault);
        // Once the layer is dropped, Layer() gives null and Fetch does nothing.
        layer_.reset();
        return false;
    }
    return true;
}

bool ToolTiles::Fetch(const std::string& command, const ViewRange& view, double pixels, double timeoutSeconds) {
    if (!layer_) return true;
    const GeoBox box = TileLayer::BoxOf(view);
    // Each request waits at most 30 s while the whole wait uses the full limit. With 60 s,
    // requests get 30000 ms and the wait 60000 ms; with 5 s, both get 5000 ms.
    layer_->SetTimeout(std::chrono::milliseconds(std::int64_t(std::min(timeoutSeconds, 30.0) * 1000)));
    layer_->RequestView(box, pixels);
    layer_->WaitForTiles(std::chrono::milliseconds(std::int64_t(timeoutSeconds * 1000)));
    // After the wait, tiles are counted over the same range that was requested.
    const std::vector<TileKey> keys = TilesOf(layer_->RangeFor(box, pixels));
    std::size_t missing = 0;
    for (const TileKey& key : keys) missing += layer_->Holds(key) ? 0 : 1;
    if (missing > 0) {
        std::cerr << "tundrix-tool " << command << ": " << missing << " of " << keys.size() << " background tiles ";
        if (layer_->Source().kind == TileSourceKind::MbTiles) std::cerr << "are not in the file";
        else std::cerr << "could not be had within " << timeoutSeconds << " s";
        std::cerr << "; the map is drawn without them\n";
    }
    return missing == 0;
}

}  // namespace tundrix::tool
