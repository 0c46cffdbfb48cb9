#pragma once
// The background map of web tiles under the terrain: it draws at once with
// the tiles it holds (in memory, in the disk cache or in an MBTiles file),
// asks the server for the missing ones in the background (Qt Network, at
// most four at a time per host) and reports each arrival, so that the map is
// repainted as they come. Nothing here waits for the network, except
// WaitForTiles, which the printer and tundrix-tool call on purpose.

#include <QImage>
#include <QNetworkAccessManager>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "tiles/tile_math.h"
#include "tiles/tile_source.h"
#include "tiles/tile_store.h"
#include "view/terrain_render.h"

class QNetworkReply;

namespace tundrix {

// Where the cache lives: $XDG_CACHE_HOME/tundrix/tiles.sqlite, or under
// ~/.cache when the variable is not set.
std::filesystem::path DefaultTileCacheFile();

// The background of a printed page is composed this many pixels across
// the map square (some 330 dpi on an A4 page's square).
inline constexpr int kPrintTileColumns = 2400;

class TileLayer : public MapBackground {
public:
    // `cache` (may be null: nothing is kept) must outlive the layer.
    explicit TileLayer(TileStore* cache);
    ~TileLayer() override;

    // Takes a new source; an MBTiles file that is not one, or a URL template
    // without {z}, {x} and {y}, is refused with the reason (Japanese) and the
    // source stays as it was. Empty when taken.
    std::string SetSource(const TileSource& source);
    const TileSource& Source() const { return source_; }
    bool Shown() const { return source_.Shown(); }

    // Called (on the window's thread) when tiles have arrived or a retry is
    // due: the map should be repainted.
    std::function<void()> onTilesArrived;

    void SetCacheLimit(std::int64_t bytes) { cacheLimit_ = bytes; }
    // Another cache (may be null), which must outlive the layer.
    void SetCache(TileStore* cache) { cache_ = cache; }
    // How long one request may take.
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // MapBackground: the tiles of the view at the zoom that matches the
    // surface's pixels, each picture row mapped from web Mercator exactly.
    void Draw(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& surface) override;
    std::string Attribution() const override;

    // The zoom and tiles that drawing the box `pixels` pixels wide uses.
    TileRange RangeFor(const GeoBox& box, double pixels) const;
    // The box a view shows (degrees).
    static GeoBox BoxOf(const ViewRange& view);
    // Puts the box's tiles for a picture `pixels` wide in line to be fetched
    // (those not yet held), ahead of anything waiting; the number asked for.
    int RequestView(const GeoBox& box, double pixels);
    // Puts every tile of the range that is not held fresh in line (prefetch).
    int RequestRange(const TileRange& range);
    // Drops every request still waiting in line (not those under way).
    void CancelWaiting();
    // Runs the event loop until nothing is waiting or under way, or until
    // the time is up; true when all was done in time.
    bool WaitForTiles(std::chrono::milliseconds limit);

    // Whether the tile is held (memory, cache or the MBTiles file).
    bool Holds(const TileKey& key);
    int Waiting() const { return int(viewQueue_.size() + prefetchQueue_.size()); }
    int UnderWay() const { return int(inFlight_.size()); }
    // Counts since the layer was made: requests sent, tiles received and kept,
    // requests that failed.
    std::int64_t RequestsSent() const { return requestsSent_; }
    std::int64_t TilesReceived() const { return tilesReceived_; }
    std::int64_t Failures() const { return failures_; }
    // Tiles of the last drawing that could not be shown.
    int MissingInLastDraw() const { return missingInLastDraw_; }

private:
    struct Held {
        QImage image;
        bool fresh = true;
    };
    // The tile from memory, else the cache or file (decoded and kept in
    // memory); null image when not held.
    const Held* Find(const TileKey& key);
    void Remember(const TileKey& key, QImage image, bool fresh);
    void Pump();
    bool Fetchable(const TileKey& key, std::int64_t now) const;
    void Start(const TileKey& key);
    void Finished(QNetworkReply* reply, const TileKey& key);
    void Failed(const TileKey& key, std::int64_t now, const QString& retryAfter);
    void ScheduleRetry(std::int64_t seconds);
    void Notify();

    TileStore* cache_;
    TileSource source_;
    std::unique_ptr<MbTilesFile> mbtiles_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::chrono::milliseconds timeout_{15000};
    std::int64_t cacheLimit_ = 500LL * 1024 * 1024;

    // Decoded tiles, the most recently used at the front.
    std::list<TileKey> recent_;
    std::unordered_map<TileKey, std::pair<Held, std::list<TileKey>::iterator>, TileKeyHash> memory_;

    std::deque<TileKey> viewQueue_;
    std::deque<TileKey> prefetchQueue_;
    std::unordered_map<TileKey, QNetworkReply*, TileKeyHash> inFlight_;
    struct Backoff {
        int failures = 0;
        std::int64_t notBefore = 0;
    };
    std::unordered_map<TileKey, Backoff, TileKeyHash> backoff_;
    // The server asked everyone to wait (429, 503 with Retry-After).
    std::int64_t serverPausedUntil_ = 0;
    QTimer retryTimer_;
    QTimer notifyTimer_;

    std::int64_t requestsSent_ = 0;
    std::int64_t tilesReceived_ = 0;
    std::int64_t failures_ = 0;
    int missingInLastDraw_ = 0;
};

}  // namespace tundrix
