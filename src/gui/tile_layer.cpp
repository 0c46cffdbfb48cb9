/*
 * Draws a background map from raster tiles, read from an MBTiles file or fetched from a URL
 * template with a disk cache behind it. Draw picks a zoom and tile range for the view, finds each
 * tile through a memory LRU, the file or the cache, stands in coarser tiles for missing ones,
 * queues missing and stale tiles, and composes one picture pixel by pixel for PainterSurface. Pump
 * starts requests from the view queue before the prefetch queue, up to kConnectionsPerHost;
 * Finished stores each arrival, while failures back off per tile and answers 429 or 503 pause the
 * server. Arrivals reach onTilesArrived through one short single-shot timer.
 */
#include "gui/tile_layer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkReply>
#include <QPainter>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/version.h"
#include "tiles/cache_policy.h"
#include "gui/painter_surface.h"

namespace tundrix {
namespace {

// Decoded tiles kept in memory: a screenful several times over.
constexpr std::size_t kTilesInMemory = 256;
// No background picture is composed larger than this many pixels a side.
constexpr int kMaxPicturePixels = 4000;
// A drawing never needs more tiles than this; a stranger picture gets a coarser zoom.
constexpr std::int64_t kMaxTilesPerDraw = 1024;
// How far up a missing tile is stood in for by a part of a coarser one.
constexpr int kAncestorLevels = 4;

// Seconds since the epoch, the unit of every freshness and backoff time here.
std::int64_t Now() { return QDateTime::currentSecsSinceEpoch(); }

// The tile as opaque pixels: what it leaves transparent shows the white of
// the map, which is all that lies under it.
QImage Decoded(const QByteArray& bytes) {
    // A load failure or an image without pixels gives a null image, which every caller treats as
    // no tile.
    QImage image;
    if (!image.loadFromData(bytes) || image.width() < 1 || image.height() < 1) return {};
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    // A tile with alpha is laid on white, so the picture composed from tiles needs no blending
    // later.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    return opaque;
}

}  // namespace

// XDG_CACHE_HOME is used only when it starts with '/'; otherwise HOME/.cache, and with no HOME the
// temporary directory.
std::filesystem::path DefaultTileCacheFile() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".cache";
    else base = std::filesystem::temp_directory_path();
    return base / "tundrix" / "tiles.sqlite";
}

TileLayer::TileLayer(TileStore* cache) : cache_(cache), network_(std::make_unique<QNetworkAccessManager>()) {
    retryTimer_.setSingleShot(true);
    // A backoff's end only calls Notify, as an arrival would; the timer itself fetches nothing.
    QObject::connect(&retryTimer_, &QTimer::timeout, [this] { Notify(); });
    // Arrivals close together make one repaint.
    notifyTimer_.setSingleShot(true);
    // Notify never restarts an active timer, so arrivals within 60 ms of the first make one call
    // of onTilesArrived.
    notifyTimer_.setInterval(60);
    QObject::connect(&notifyTimer_, &QTimer::timeout, [this] {
        if (onTilesArrived) onTilesArrived();
    });
}

TileLayer::~TileLayer() {
    for (auto& [key, reply] : inFlight_) {
        // Disconnecting before abort keeps the finished signal that abort emits from reaching
        // Finished on a layer being destroyed.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        delete reply;
    }
    inFlight_.clear();
}

// A source that fails its check returns its message and leaves the current source and every queue
// untouched; success returns an empty string.
std::string TileLayer::SetSource(const TileSource& source) {
    std::unique_ptr<MbTilesFile> file;
    if (source.kind == TileSourceKind::Url) {
        if (auto fault = UrlTemplateFault(source.location)) return *fault;
    } else if (source.kind == TileSourceKind::MbTiles) {
        MbTilesFile::Opened opened = MbTilesFile::Open(source.location);
        if (!opened.file) return opened.fault;
        file = std::move(opened.file);
    }
    CancelWaiting();
    for (auto& [key, reply] : inFlight_) {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        // Replies are deleted later here, unlike in the destructor, because the event loop is
        // still running.
        reply->deleteLater();
    }
    inFlight_.clear();
    memory_.clear();
    recent_.clear();
    backoff_.clear();
    serverPausedUntil_ = 0;
    source_ = source;
    mbtiles_ = std::move(file);
    if (mbtiles_) {
        // Zoom bounds from the file are clamped to [0, kMaxTileZoom] and the maximum to no less
        // than the minimum; the file's attribution fills in only an empty one.
        if (mbtiles_->MinZoom()) source_.minZoom = std::clamp(*mbtiles_->MinZoom(), 0, kMaxTileZoom);
        if (mbtiles_->MaxZoom()) source_.maxZoom = std::clamp(*mbtiles_->MaxZoom(), source_.minZoom, kMaxTileZoom);
        if (source_.attribution.empty()) source_.attribution = mbtiles_->Attribution();
    }
    return {};
}

// An empty attribution when the layer is not shown.
std::string TileLayer::Attribution() const { return Shown() ? source_.attribution : std::string(); }

// The view is framed on a square canvas of side 10000 and the frame's units divided by 36000 a
// degree, so a left of 4860000 gives 135; the box runs left, bottom, right, top.
GeoBox TileLayer::BoxOf(const ViewRange& view) {
    MapCanvas canvas;
    canvas.side = 10000;
    const auto frame = GeoSurfaceFrameOf(view, canvas);
    if (!frame) return {};
    constexpr double kPerDegree = 36000.0;
    return {frame->left / kPerDegree, frame->bottom / kPerDegree, (frame->left + frame->width) / kPerDegree,
            (frame->bottom + frame->height) / kPerDegree};
}

// The zoom is lowered one level at a time until the range holds at most kMaxTilesPerDraw tiles or
// zoom 0 is reached.
TileRange TileLayer::RangeFor(const GeoBox& box, double pixels) const {
    int z = ZoomForView(box, pixels, source_.minZoom, source_.maxZoom);
    TileRange range = TilesCovering(box, z);
    while (range.Count() > kMaxTilesPerDraw && z > 0) range = TilesCovering(box, --z);
    return range;
}

// A memory hit moves the key to the front of recent_. A tile read from the MBTiles file is always
// fresh; one from the disk cache is fresh until its freshUntil, and a stale tile is still returned
// for drawing.
const TileLayer::Held* TileLayer::Find(const TileKey& key) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        recent_.splice(recent_.begin(), recent_, it->second.second);
        return &it->second.first;
    }
    if (mbtiles_) {
        if (auto bytes = mbtiles_->Read(key)) {
            QImage image = Decoded(QByteArray::fromStdString(*bytes));
            if (!image.isNull()) {
                Remember(key, std::move(image), true);
                return &memory_.find(key)->second.first;
            }
        }
        // With a file source a tile the file lacks, or cannot decode, is nullptr, and nothing is
        // remembered, so it is read again next time.
        return nullptr;
    }
    if (cache_ && source_.kind == TileSourceKind::Url) {
        if (auto entry = cache_->Get(source_.location, key)) {
            QImage image = Decoded(QByteArray::fromStdString(entry->bytes));
            if (!image.isNull()) {
                Remember(key, std::move(image), entry->freshUntil > Now());
                return &memory_.find(key)->second.first;
            }
        }
    }
    return nullptr;
}

// memory_ maps each key to its tile and its position in recent_, newest first; an existing key is
// replaced and promoted, a new one added at the front, and the oldest dropped past kTilesInMemory.
void TileLayer::Remember(const TileKey& key, QImage image, bool fresh) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        it->second.first = {std::move(image), fresh};
        recent_.splice(recent_.begin(), recent_, it->second.second);
        return;
    }
    recent_.push_front(key);
    memory_.emplace(key, std::make_pair(Held{std::move(image), fresh}, recent_.begin()));
    while (memory_.size() > kTilesInMemory) {
        memory_.erase(recent_.back());
        recent_.pop_back();
    }
}

// Holds may load a tile from the file or cache into memory as it answers.
bool TileLayer::Holds(const TileKey& key) { return Find(key) != nullptr; }

void TileLayer::Draw(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& surface) {
    // Only a PainterSurface can take the composed picture; other surfaces, a hidden layer or an
    // empty canvas draw nothing.
    auto* painter = dynamic_cast<PainterSurface*>(&surface);
    if (!painter || !Shown() || canvas.side <= 0) return;
    const GeoBox box = BoxOf(view);
    if (!(box.east > box.west) || !(box.north > box.south)) return;
    // The canvas square's extent in device pixels decides how large a picture is composed.
    const QPointF a = painter->ScaleToPixel(0, 0);
    const QPointF b = painter->ScaleToPixel(canvas.side, canvas.side);
    const double w = std::abs(b.x() - a.x());
    const double h = std::abs(b.y() - a.y());
    if (w < 0.5 || h < 0.5) return;
    // Paper gets a fixed width whatever the printer's resolution, so that the
    // tiles can be fetched before the page is set up.
    const double across = surface.IsPrinter() ? kPrintTileColumns : std::min(w, double(kMaxPicturePixels));
    const int columns = int(std::lround(across));
    // Rows keep the canvas's aspect: a screen extent of 5000 by 2500 gives 4000 columns and 2000
    // rows.
    const int rows = int(std::lround(std::min(h * across / w, double(kMaxPicturePixels))));
    if (columns < 1 || rows < 1) return;

    const TileRange range = RangeFor(box, columns);
    const int nx = range.x1 - range.x0 + 1;
    const int ny = range.y1 - range.y0 + 1;
    if (nx <= 0 || ny <= 0) return;

    // Each tile of the range, or the part of a coarser tile that stands in
    // for it while it is missing.
    struct Slot {
        QImage image;
        int shift = 0;          // levels up
        double originX = 0;     // world pixels of the image's corner at its level
        double originY = 0;
    };
    // Slots are row-major by tile: (y - y0) * nx + (x - x0).
    std::vector<Slot> pieces(std::size_t(nx) * std::size_t(ny));
    std::deque<TileKey> wanted;
    // A tile counts as missing even when an ancestor stands in for it.
    missingInLastDraw_ = 0;
    for (const TileKey& key : TilesOf(range)) {
        Slot& slot = pieces[std::size_t(key.y - range.y0) * std::size_t(nx) + std::size_t(key.x - range.x0)];
        if (const Held* held = Find(key)) {
            slot = {held->image, 0, double(key.x) * kTilePixels, double(key.y) * kTilePixels};
            // A stale tile is drawn now and queued to be fetched again.
            if (!held->fresh) wanted.push_back(key);
            continue;
        }
        ++missingInLastDraw_;
        wanted.push_back(key);
        // Each level up halves the tile coordinates: z 12, x 3639, y 1612 is covered one level up
        // by z 11, x 1819, y 806; the search stops at the source's minimum zoom.
        for (int k = 1; k <= kAncestorLevels && key.z - k >= source_.minZoom; ++k) {
            const TileKey up{key.z - k, key.x >> k, key.y >> k};
            if (const Held* held = Find(up)) {
                slot = {held->image, k, double(up.x) * kTilePixels, double(up.y) * kTilePixels};
                break;
            }
        }
    }
    if (source_.kind == TileSourceKind::Url) {
        // The view queue is replaced, so tiles wanted by an earlier drawing and not yet started
        // are dropped; the prefetch queue is kept.
        viewQueue_ = std::move(wanted);
        Pump();
    }

    // Picture pixel -> world pixel: columns linear, each row exact.
    const std::vector<double> worldX = WorldColumnsOfPicture(box, columns, range.z);
    const std::vector<double> worldY = WorldRowsOfPicture(box, rows, range.z);
    // The columns fall into runs, one a tile column; within a tile of the
    // zoom itself a column's pixel in the tile is the same on every row.
    struct Run {
        int slotColumn, first, last;
    };
    std::vector<Run> runs;
    std::vector<int> pixelInTile(worldX.size());
    for (int c = 0; c < columns; ++c) {
        const double wx = worldX[std::size_t(c)];
        // The tile column is clamped into the range, and pixelInTile is the column's world pixel
        // less that tile's left edge, clamped to one tile.
        const int slotColumn = std::clamp(int(std::floor(wx / kTilePixels)) - range.x0, 0, nx - 1);
        pixelInTile[std::size_t(c)] =
            std::clamp(int(std::floor(wx)) - (range.x0 + slotColumn) * kTilePixels, 0, kTilePixels - 1);
        // Adjacent columns in the same tile column share one run.
        if (runs.empty() || runs.back().slotColumn != slotColumn) runs.push_back({slotColumn, c, c});
        else runs.back().last = c;
    }
    // Missing tiles show the white of the paper; the tiles were laid on white as they were decoded.
    QImage picture(columns, rows, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int r = 0; r < rows; ++r) {
        const double wy = worldY[std::size_t(r)];
        const int sy = std::clamp(int(std::floor(wy / kTilePixels)) - range.y0, 0, ny - 1);
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(r));
        for (const Run& run : runs) {
            const Slot& slot = pieces[std::size_t(sy) * std::size_t(nx) + std::size_t(run.slotColumn)];
            if (slot.image.isNull()) continue;
            const int iw = slot.image.width();
            const int ih = slot.image.height();
            // scale = 2^-shift maps a world pixel at the drawn zoom to the ancestor's level, so
            // with shift 2 row 1000 becomes 250, less the ancestor's corner; the product with ih /
            // kTilePixels allows tile images of any size.
            const double scale = std::ldexp(1.0, -slot.shift);
            const int py = std::clamp(int(std::floor((wy * scale - slot.originY) * ih / kTilePixels)), 0, ih - 1);
            const auto* source = reinterpret_cast<const QRgb*>(slot.image.constScanLine(py));
            // The precomputed pixelInTile holds only for the tile's own zoom at kTilePixels width;
            // any other slot maps each column.
            if (slot.shift == 0 && iw == kTilePixels) {
                for (int c = run.first; c <= run.last; ++c) line[c] = source[pixelInTile[std::size_t(c)]];
                continue;
            }
            for (int c = run.first; c <= run.last; ++c) {
                const double x = (worldX[std::size_t(c)] * scale - slot.originX) * iw / kTilePixels;
                line[c] = source[std::clamp(int(std::floor(x)), 0, iw - 1)];
            }
        }
    }
    // The picture is stretched over the whole canvas square of the user scale.
    painter->DrawImage(0, 0, canvas.side, canvas.side, picture);
}

// Wanted tiles go ahead of the view queue; the count includes stale tiles, and a non-URL source
// queues nothing.
int TileLayer::RequestView(const GeoBox& box, double pixels) {
    if (source_.kind != TileSourceKind::Url) return 0;
    const double width = std::min<double>(pixels, kMaxPicturePixels);
    std::deque<TileKey> wanted;
    for (const TileKey& key : TilesOf(RangeFor(box, width))) {
        const Held* held = Find(key);
        if (!held || !held->fresh) wanted.push_back(key);
    }
    const int count = int(wanted.size());
    viewQueue_.insert(viewQueue_.begin(), wanted.begin(), wanted.end());
    Pump();
    return count;
}

// Tiles already in memory, fresh or stale, or reported held by the disk cache are not queued; the
// count is of tiles queued.
int TileLayer::RequestRange(const TileRange& range) {
    if (source_.kind != TileSourceKind::Url) return 0;
    int count = 0;
    for (const TileKey& key : TilesOf(range)) {
        if (memory_.count(key) || (cache_ && cache_->Has(source_.location, key))) continue;
        prefetchQueue_.push_back(key);
        ++count;
    }
    Pump();
    return count;
}

// Requests already under way continue.
void TileLayer::CancelWaiting() {
    viewQueue_.clear();
    prefetchQueue_.clear();
}

// A nested event loop checks every 20 ms and quits when nothing is waiting or under way or the
// limit has passed; true only when all is done.
bool TileLayer::WaitForTiles(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if ((Waiting() == 0 && UnderWay() == 0) || std::chrono::steady_clock::now() >= end) loop.quit();
    });
    tick.start(20);
    if (Waiting() || UnderWay()) loop.exec();
    return Waiting() == 0 && UnderWay() == 0;
}

// A key already in flight, any key while the server is paused, or a key still in backoff cannot
// start.
bool TileLayer::Fetchable(const TileKey& key, std::int64_t now) const {
    if (inFlight_.count(key) || now < serverPausedUntil_) return false;
    const auto it = backoff_.find(key);
    return it == backoff_.end() || it->second.notBefore <= now;
}

void TileLayer::Pump() {
    const std::int64_t now = Now();
    // All requests go to the template's one host.
    while (int(inFlight_.size()) < kConnectionsPerHost && (!viewQueue_.empty() || !prefetchQueue_.empty())) {
        const bool fromView = !viewQueue_.empty();
        std::deque<TileKey>& queue = fromView ? viewQueue_ : prefetchQueue_;
        const TileKey key = queue.front();
        queue.pop_front();
        // A key that cannot start now is dropped from its queue, not kept; a later Draw or request
        // queues it again.
        if (!Fetchable(key, now)) continue;
        // A prefetch key the cache took in since it was queued is skipped.
        if (!fromView && cache_ && cache_->Has(source_.location, key)) continue;
        Start(key);
    }
}

void TileLayer::Start(const TileKey& key) {
    QNetworkRequest request(QUrl(QString::fromStdString(ExpandUrlTemplate(source_.location, key))));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tundrix/") + QString::fromUtf8(kProgramVersion));
    request.setTransferTimeout(int(timeout_.count()));
    // Qt's own cache is bypassed; freshness is kept by the disk cache and FreshUntil.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_->get(request);
    inFlight_[key] = reply;
    ++requestsSent_;
    // A body larger than any tile is cut off as it comes, not read whole.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxTileBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxTileBytes) reply->abort();
    });
    // With network_ as context, Finished is not called once the manager is gone.
    QObject::connect(reply, &QNetworkReply::finished, network_.get(), [this, reply, key] { Finished(reply, key); });
}

void TileLayer::Finished(QNetworkReply* reply, const TileKey& key) {
    reply->deleteLater();
    // Only an entry that still maps to this very reply is removed.
    if (auto it = inFlight_.find(key); it != inFlight_.end() && it->second == reply) inFlight_.erase(it);
    const std::int64_t now = Now();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString retryAfter = QString::fromLatin1(reply->rawHeader("Retry-After"));
    // A 429 or 503 pauses every request, not only this tile, for the Retry-After delay as a first
    // failure.
    if (status == 429 || status == 503) {
        serverPausedUntil_ = now + RetryDelaySeconds(1, now, retryAfter.toStdString());
    }
    QImage image;
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        bytes = reply->readAll();
        // The size is checked again, as a body may arrive without a length header or progress
        // signal.
        if (bytes.size() <= kMaxTileBytes) image = Decoded(bytes);
    }
    if (image.isNull()) {
        Failed(key, now, retryAfter);
    } else {
        const std::int64_t freshUntil =
            FreshUntil(now, reply->rawHeader("Cache-Control").toStdString(), reply->rawHeader("Expires").toStdString(),
                       reply->rawHeader("Date").toStdString());
        if (cache_) {
            // The raw bytes, not the decoded image, are stored, and the cache is trimmed to
            // cacheLimit_ after each store.
            cache_->Put(source_.location, key, bytes.toStdString(), now, freshUntil);
            cache_->EvictTo(cacheLimit_);
        }
        Remember(key, std::move(image), true);
        backoff_.erase(key);
        ++tilesReceived_;
        Notify();
    }
    // Each finished reply frees a connection, so the queues are pumped again.
    Pump();
}

void TileLayer::Failed(const TileKey& key, std::int64_t now, const QString& retryAfter) {
    ++failures_;
    // The tile's failure count grows with each failure and feeds RetryDelaySeconds together with
    // Retry-After.
    Backoff& b = backoff_[key];
    ++b.failures;
    const std::int64_t delay = RetryDelaySeconds(b.failures, now, retryAfter.toStdString());
    b.notBefore = now + delay;
    ScheduleRetry(delay);
}

void TileLayer::ScheduleRetry(std::int64_t seconds) {
    // The delay is capped at a day, 86400000 ms, which fits an int.
    const int ms = int(std::min<std::int64_t>(seconds, 24 * 3600) * 1000);
    // A running timer is only ever moved earlier: 30 s remaining and a new 5 s restarts it at 5 s,
    // a new 60 s leaves it.
    if (!retryTimer_.isActive() || retryTimer_.remainingTime() > ms) retryTimer_.start(ms);
}

void TileLayer::Notify() {
    if (!notifyTimer_.isActive()) notifyTimer_.start();
}

}  // namespace tundrix
