// The background layer against a tile server of the test's own: the right
// tiles at the right zoom, each where its corner falls, the cache serving
// with the server gone, failing tiles left blank, and an MBTiles file
// drawing the same picture.

#include "gui/tile_layer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>
#include <fstream>

#include "geo/coordinates.h"
#include "geo/terrain.h"
#include "support/qt_test_app.h"
#include "support/sheet_record_bytes.h"
#include "tiles/test_tile_server.h"
#include "gui/painter_surface.h"

namespace tundrix {
namespace {

using testing::TestTileServer;
using testing::TileColour;

// Side of the square test picture in pixels, used by both PixelOf and Draw.
constexpr int kPixels = 700;

// The second-level mesh 644142 (central Sapporo), 43°00′–43°05′ N,
// 141°15′–141°22.5′ E, as the map shows it on a 700-pixel square.
struct SapporoMap {
    // The view covers exactly one mesh and the canvas is bound to it; UpdateViewDerived is given
    // an empty terrain model.
    ViewRange view;
    MapCanvas canvas;
    SapporoMap() {
        view.lowerLeftCode = FixedCode("644142");
        view.upperRightCode = FixedCode("644142");
        view.upperRightX = 9999;
        view.upperRightY = 9999;
        view.span = 10000;
        TerrainModel none;
        UpdateViewDerived(view, none);
        BindCanvas(canvas, view);
    }
    GeoBox Box() const { return TileLayer::BoxOf(view); }
    // The picture pixel of a place: the map is linear in both angles.
    QPoint PixelOf(double longitude, double latitude) const {
        // Maps an angle pair linearly onto the square, west and north at pixel 0; e.g. a place a
        // quarter of the way east of the west edge lands at column floor(0.25 * 700) = 175.
        const GeoBox b = Box();
        return {int(std::floor((longitude - b.west) / (b.east - b.west) * kPixels)),
                int(std::floor((b.north - latitude) / (b.north - b.south) * kPixels))};
    }
    QImage Draw(TileLayer& layer) const {
        PainterSurface surface(QSize(kPixels, kPixels));
        // The surface scale runs from 0 to canvas.side on both axes, and the surface is cleared
        // before the layer draws over it.
        surface.SetScale(0, 0, canvas.side, canvas.side);
        surface.Clear();
        layer.Draw(view, canvas, surface);
        // copy() gives the returned image its own pixels, since the surface is destroyed when Draw
        // returns.
        return surface.Image().copy();
    }
};

// 0.125° across 700 pixels: zoom-12 tiles are coarser than the picture
// (0.088° for 256 pixels), zoom-13 tiles finer.
constexpr int kExpectedZoom = 13;

QImage DrawWhenFetched(TileLayer& layer, const SapporoMap& map) {
    // The first draw only starts the tile requests; once they have finished, the second draw shows
    // the fetched tiles.
    map.Draw(layer);
    EXPECT_TRUE(layer.WaitForTiles(std::chrono::seconds(20)));
    return map.Draw(layer);
}

TEST(TileLayer, EachTileIsDrawnWhereItsCornersFall) {
    testing::EnsureQtApp();
    TestTileServer server;
    testing::TempDir dir;
    auto cache = TileStore::Open(dir / "tiles.sqlite");
    TileLayer layer(cache.get());
    // An empty string from SetSource means the source was accepted.
    ASSERT_EQ(layer.SetSource({TileSourceKind::Url, server.UrlTemplate(), "試験タイル", 0, 18}), "");
    const SapporoMap map;
    const QImage picture = DrawWhenFetched(layer, map);
    EXPECT_TRUE(server.lastUserAgent.startsWith("Tundrix/")) << server.lastUserAgent.toStdString();

    // TilesCovering gives the range of zoom-13 tiles over the view's box; at least four are
    // required before the corner checks run.
    const TileRange range = TilesCovering(map.Box(), kExpectedZoom);
    ASSERT_GE(range.Count(), 4);
    EXPECT_EQ(int(server.served.size()), range.Count()) << "those tiles and no others";
    for (const TileKey& key : server.served) EXPECT_EQ(key.z, kExpectedZoom);
    // Around every inner corner where four tiles meet, each of the four
    // shows on its own side, two pixels off the corner.
    int corners = 0;
    // Inner tile edges are x0+1..x1 and y0+1..y1; edge k lies at k * 256 world pixels, turned back
    // into degrees and then into a picture pixel.
    for (int x = range.x0 + 1; x <= range.x1; ++x) {
        for (int y = range.y0 + 1; y <= range.y1; ++y) {
            const QPoint c = map.PixelOf(WorldXToLongitude(x * 256.0, kExpectedZoom), WorldYToLatitude(y * 256.0, kExpectedZoom));
            SCOPED_TRACE("corner of tile " + std::to_string(x) + "/" + std::to_string(y));
            // Two-pixel offsets stay clear of rounding at the seam: down-right is tile (x, y),
            // down-left (x-1, y), up-right (x, y-1), up-left (x-1, y-1), as tile rows grow
            // southwards.
            EXPECT_EQ(picture.pixel(c + QPoint(2, 2)), TileColour({kExpectedZoom, x, y}));
            EXPECT_EQ(picture.pixel(c + QPoint(-2, 2)), TileColour({kExpectedZoom, x - 1, y}));
            EXPECT_EQ(picture.pixel(c + QPoint(2, -2)), TileColour({kExpectedZoom, x, y - 1}));
            EXPECT_EQ(picture.pixel(c + QPoint(-2, -2)), TileColour({kExpectedZoom, x - 1, y - 1}));
            ++corners;
        }
    }
    EXPECT_GT(corners, 0);
    // The picture's own corners are covered too.
    EXPECT_EQ(picture.pixel(0, 0), TileColour({kExpectedZoom, range.x0, range.y0}));
    EXPECT_EQ(picture.pixel(kPixels - 1, kPixels - 1), TileColour({kExpectedZoom, range.x1, range.y1}));
}

TEST(TileLayer, CachedTilesDrawWithTheServerGoneAndNothingIsAskedAgain) {
    testing::EnsureQtApp();
    testing::TempDir dir;
    const SapporoMap map;
    QImage online;
    std::string url;
    {
        TestTileServer server;
        url = server.UrlTemplate();
        auto cache = TileStore::Open(dir / "tiles.sqlite");
        TileLayer layer(cache.get());
        layer.SetSource({TileSourceKind::Url, url, "", 0, 18});
        online = DrawWhenFetched(layer, map);
        server.Stop();
    }
    auto cache = TileStore::Open(dir / "tiles.sqlite");
    TileLayer layer(cache.get());
    layer.SetSource({TileSourceKind::Url, url, "", 0, 18});
    // Matching the online image on the very first draw shows every tile came from the cache.
    EXPECT_EQ(map.Draw(layer), online) << "drawn at once from the cache";
    EXPECT_EQ(layer.RequestsSent(), 0);
    EXPECT_EQ(layer.MissingInLastDraw(), 0);
}

TEST(TileLayer, FailingTilesStayBlankAndAreNotAskedForAgainAtOnce) {
    testing::EnsureQtApp();
    TestTileServer server;
    const SapporoMap map;
    const TileRange range = TilesCovering(map.Box(), kExpectedZoom);
    // Three of the four corner tiles get one fault each, leaving (x1, y1) healthy as a check that
    // the rest still draw.
    const TileKey notFound{kExpectedZoom, range.x0, range.y0};
    const TileKey garbage{kExpectedZoom, range.x1, range.y0};
    const TileKey oversized{kExpectedZoom, range.x0, range.y1};
    server.SetFault(notFound, TestTileServer::Fault::NotFound);
    server.SetFault(garbage, TestTileServer::Fault::Garbage);
    server.SetFault(oversized, TestTileServer::Fault::Oversized);
    testing::TempDir dir;
    auto cache = TileStore::Open(dir / "tiles.sqlite");
    TileLayer layer(cache.get());
    layer.SetSource({TileSourceKind::Url, server.UrlTemplate(), "", 0, 18});
    const QImage picture = DrawWhenFetched(layer, map);
    EXPECT_EQ(layer.Failures(), 3);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255)) << "404: the white map shows";
    EXPECT_EQ(picture.pixel(kPixels - 1, 0), qRgb(255, 255, 255)) << "not an image";
    EXPECT_EQ(picture.pixel(0, kPixels - 1), qRgb(255, 255, 255)) << "too large";
    EXPECT_EQ(picture.pixel(kPixels - 1, kPixels - 1), TileColour({kExpectedZoom, range.x1, range.y1}));
    // Every other tile was stored once, so the store holds exactly range.Count() - 3 entries.
    EXPECT_EQ(cache->Count(), range.Count() - 3) << "nothing kept of a failed tile";
    // Drawn again at once: the failed tiles wait for their back-off.
    const std::int64_t sent = layer.RequestsSent();
    map.Draw(layer);
    EXPECT_EQ(layer.UnderWay(), 0);
    EXPECT_EQ(layer.RequestsSent(), sent);
}

TEST(TileLayer, ASlowServerNeverHoldsUpTheDrawingAndGetsFourRequestsAtATime) {
    testing::EnsureQtApp();
    TestTileServer server;
    // A 2-second delay on every answer keeps requests open long enough to see how many are out
    // together.
    server.SetDelay(2000);
    const SapporoMap map;
    // The layer is given no tile store here, so each tile has to come from the server.
    TileLayer layer(nullptr);
    layer.SetSource({TileSourceKind::Url, server.UrlTemplate(), "", 0, 18});
    // The drawing comes back with nothing yet arrived, the requests under way.
    const QImage first = map.Draw(layer);
    // The centre is still white: Draw returned before any tile arrived.
    EXPECT_EQ(first.pixel(kPixels / 2, kPixels / 2), qRgb(255, 255, 255));
    // Four requests are out at once and the rest are held waiting.
    EXPECT_EQ(layer.UnderWay(), 4);
    EXPECT_GT(layer.Waiting(), 0);
    int arrivals = 0;
    layer.onTilesArrived = [&] { ++arrivals; };
    EXPECT_TRUE(layer.WaitForTiles(std::chrono::seconds(30)));
    // The server's own peak of open requests confirms the limit of four from the other side.
    EXPECT_EQ(server.mostAtOnce, 4);
    // A short wait lets the arrival callbacks queued on the event loop run.
    QTest::qWait(200);
    EXPECT_GT(arrivals, 0) << "each arrival asks for a repaint";
    EXPECT_EQ(map.Draw(layer).pixel(kPixels / 2, kPixels / 2) & 0xff000000, 0xff000000);
}

TEST(TileLayer, TheCacheKeepsToItsLimit) {
    testing::EnsureQtApp();
    TestTileServer server;
    testing::TempDir dir;
    auto cache = TileStore::Open(dir / "tiles.sqlite");
    TileLayer layer(cache.get());
    const std::int64_t tileBytes = testing::TilePng({kExpectedZoom, 0, 0}).size();
    // The limit fits three encoded tiles plus 10 bytes, fewer than the four or more the view
    // needs, so the store has to drop tiles to stay within it.
    layer.SetCacheLimit(3 * tileBytes + 10);
    layer.SetSource({TileSourceKind::Url, server.UrlTemplate(), "", 0, 18});
    DrawWhenFetched(layer, SapporoMap());
    EXPECT_LE(cache->TotalBytes(), 3 * tileBytes + 10);
    // At least two tiles remain, so keeping to the limit trims the store rather than emptying it.
    EXPECT_GE(cache->Count(), 2);
    // More than three requests show the layer fetched more tiles than the store could keep.
    EXPECT_GT(server.requests, 3);
}

TEST(TileLayer, AnMbTilesFileDrawsTheSamePictureAsTheServer) {
    testing::EnsureQtApp();
    TestTileServer server;
    const SapporoMap map;
    TileLayer fromServer(nullptr);
    fromServer.SetSource({TileSourceKind::Url, server.UrlTemplate(), "", 0, 18});
    const QImage served = DrawWhenFetched(fromServer, map);

    testing::TempDir dir;
    const auto file = dir / "sapporo.mbtiles";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Builds a minimal MBTiles file by hand: a metadata table holding an attribution and a tiles
    // table for the covering tiles.
    sqlite3_exec(db,
                 "CREATE TABLE metadata (name TEXT, value TEXT);"
                 "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
                 "INSERT INTO metadata VALUES ('attribution', 'ファイルの地図');",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (const TileKey& key : TilesOf(TilesCovering(map.Box(), kExpectedZoom))) {
        const QByteArray png = testing::TilePng(key);
        sqlite3_bind_int(insert, 1, key.z);
        sqlite3_bind_int(insert, 2, key.x);
        // MBTiles rows count from the south, so row y is flipped to 2^z - 1 - y; at zoom 13, row 0
        // is stored as 8191.
        sqlite3_bind_int(insert, 3, (1 << key.z) - 1 - key.y);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since png is destroyed at the end of each
        // loop pass.
        sqlite3_bind_blob(insert, 4, png.constData(), int(png.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);

    TileLayer fromFile(nullptr);
    ASSERT_EQ(fromFile.SetSource({TileSourceKind::MbTiles, file.string(), "", 0, 18}), "");
    // The file-backed picture must match the served one pixel for pixel, with no network request
    // made.
    EXPECT_EQ(map.Draw(fromFile), served);
    EXPECT_EQ(fromFile.RequestsSent(), 0);
    EXPECT_EQ(fromFile.Attribution(), "ファイルの地図");
}

TEST(TileLayer, ARefusedSourceLeavesTheLayerAsItWas) {
    testing::EnsureQtApp();
    testing::TempDir dir;
    std::ofstream(dir / "not.mbtiles") << "plain text";
    TileLayer layer(nullptr);
    // A template lacking {y} and a plain-text file are both refused with a non-empty reason.
    EXPECT_NE(layer.SetSource({TileSourceKind::Url, "http://127.0.0.1:9/{z}/{x}.png", "", 0, 18}), "");
    EXPECT_NE(layer.SetSource({TileSourceKind::MbTiles, (dir / "not.mbtiles").string(), "", 0, 18}), "");
    // Neither refusal turns the layer on or sets an attribution.
    EXPECT_FALSE(layer.Shown());
    EXPECT_EQ(layer.Attribution(), "");
}

}  // namespace
}  // namespace tundrix
