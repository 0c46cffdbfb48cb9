/*
 * Checks the SQLite tile cache and the MBTiles reader against real files in a temporary directory.
 * TileStore keeps tiles keyed by source and tile key, with their fetch time and freshness. It
 * keeps them across openings, evicts the oldest fetched first and rebuilds a cache file it cannot
 * use. MbTilesFile reads files built here with the sqlite3 API and refuses files that are not
 * MBTiles, giving a reason.
 */
#include "tiles/tile_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

using testing::TempDir;

const std::string kSource = "http://127.0.0.1:1/{z}/{x}/{y}.png";

TEST(TileStore, KeepsTilesAcrossOpeningsAndDropsTheOldestFirst) {
    TempDir dir;
    // The test does not make the cache directory, so Open must succeed without it.
    const auto file = dir.Path() / "cache" / "tiles.sqlite";
    {
        auto store = TileStore::Open(file);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->Rebuilt());
        // Fetched at 100, 300, 200: each 1000 bytes.
        ASSERT_TRUE(store->Put(kSource, {5, 1, 2}, std::string(1000, 'a'), 100, 500));
        ASSERT_TRUE(store->Put(kSource, {5, 1, 3}, std::string(1000, 'b'), 300, 500));
        ASSERT_TRUE(store->Put(kSource, {5, 1, 4}, std::string(1000, 'c'), 200, 500));
        ASSERT_TRUE(store->Put("other", {5, 1, 2}, std::string(10, 'd'), 400, 500));
        // Three 1000-byte tiles of kSource plus 10 bytes of the other source make 3010. The same
        // tile key under another source is a separate entry.
        EXPECT_EQ(store->TotalBytes(), 3010);
        // Replacing a tile counts its new size only.
        ASSERT_TRUE(store->Put(kSource, {5, 1, 4}, std::string(500, 'c'), 250, 900));
        EXPECT_EQ(store->TotalBytes(), 2510);
        // The mean counts kSource only: (1000 + 1000 + 500) / 3 = 833.3, truncated to 833.
        EXPECT_EQ(store->MeanBytes(kSource), 833);
    }
    // The first store was closed with its block, so totals and entries must come back from the
    // file.
    auto store = TileStore::Open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->TotalBytes(), 2510);
    const auto entry = store->Get(kSource, {5, 1, 4});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bytes, std::string(500, 'c'));
    EXPECT_EQ(entry->fetched, 250);
    EXPECT_EQ(entry->freshUntil, 900);
    EXPECT_FALSE(store->Get(kSource, {5, 2, 4})) << "another tile";
    EXPECT_FALSE(store->Get("other", {5, 1, 4})) << "another source";

    // Down to 1400 bytes: the tiles fetched at 100 and then 250 go.
    EXPECT_EQ(store->EvictTo(1400), 2);
    EXPECT_EQ(store->TotalBytes(), 1010);
    EXPECT_FALSE(store->Has(kSource, {5, 1, 2}));
    EXPECT_FALSE(store->Has(kSource, {5, 1, 4}));
    EXPECT_TRUE(store->Has(kSource, {5, 1, 3}));
    EXPECT_TRUE(store->Has("other", {5, 1, 2}));
    // Already under the limit, so nothing more goes.
    EXPECT_EQ(store->EvictTo(1400), 0);
}

// Open does not fail on a damaged file: it reports Rebuilt, starts empty and takes tiles again.
TEST(TileStore, ADamagedCacheIsMadeAnew) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not SQLite at all", std::string(5000, 'x')},
        {"a SQLite header and then rubbish", std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto file = dir.Path() / "tiles.sqlite";
        std::ofstream(file, std::ios::binary) << c.bytes;
        auto store = TileStore::Open(file);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->Rebuilt());
        EXPECT_EQ(store->Count(), 0);
        EXPECT_TRUE(store->Put(kSource, {1, 0, 0}, "png", 1, 2));
        EXPECT_TRUE(store->Get(kSource, {1, 0, 0}));
    }
    // A table of another make under the same name.
    TempDir dir;
    const auto file = dir.Path() / "tiles.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE tiles (a TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto store = TileStore::Open(file);
    ASSERT_TRUE(store);
    // This is a readable database, yet it is rebuilt just as a file that is not SQLite is.
    EXPECT_TRUE(store->Rebuilt());
    EXPECT_TRUE(store->Put(kSource, {1, 0, 0}, "png", 1, 2));
}

// An MBTiles file with the given rows (TMS numbering) and metadata.
void MakeMbTiles(const std::filesystem::path& file, const char* extraSql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // extraSql runs after both tables exist, so each test chooses its own rows and metadata.
    const std::string sql = std::string(
                                "CREATE TABLE metadata (name TEXT, value TEXT);"
                                "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER,"
                                " tile_data BLOB);") +
                            extraSql;
    // An ASSERT in this void helper returns from the helper only; the calling test goes on.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// MBTiles numbers rows from the south. At zoom 2 there are 4 rows, so stored row 3 is read as y 0
// and stored row 0 as y 3. The zoom limits and the attribution come from the metadata table.
TEST(MbTiles, RowsAreCountedFromTheSouth) {
    TempDir dir;
    const auto file = dir.Path() / "t.mbtiles";
    MakeMbTiles(file,
                "INSERT INTO metadata VALUES ('minzoom', '2'), ('maxzoom', '9'), ('attribution', 'test map');"
                "INSERT INTO tiles VALUES (2, 1, 3, 'north row'), (2, 1, 0, 'south row');");
    auto opened = MbTilesFile::Open(file);
    ASSERT_TRUE(opened.file) << opened.fault;
    EXPECT_EQ(opened.file->Read({2, 1, 0}), "north row");
    EXPECT_EQ(opened.file->Read({2, 1, 3}), "south row");
    // No stored row has column 2, so nothing is read.
    EXPECT_FALSE(opened.file->Read({2, 2, 0}));
    EXPECT_EQ(opened.file->MinZoom(), 2);
    EXPECT_EQ(opened.file->MaxZoom(), 9);
    EXPECT_EQ(opened.file->Attribution(), "test map");
}

// A missing file, a plain text file and a SQLite file without the expected tables all give no file
// and a non-empty fault.
TEST(MbTiles, FilesThatAreNotOneAreRefusedWithAReason) {
    TempDir dir;
    std::ofstream(dir / "text.mbtiles") << "hello";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "other.mbtiles").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE things (a)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (const char* name : {"missing.mbtiles", "text.mbtiles", "other.mbtiles"}) {
        SCOPED_TRACE(name);
        auto opened = MbTilesFile::Open(dir / name);
        EXPECT_FALSE(opened.file);
        EXPECT_FALSE(opened.fault.empty());
    }
}

}  // namespace
}  // namespace tundrix
