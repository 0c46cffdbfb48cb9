/*
 * Keeps downloaded tiles in a SQLite cache file and reads tiles from a local MBTiles file.
 * TileStore::Open tries OpenFile, which makes the schema, runs a quick integrity check and loads
 * the byte total; if that fails, Rebuild deletes the file and its side files and opens again. Get,
 * Has and Put hand failing SQLite results to Check, which rebuilds only on damage codes. Put and
 * EvictTo keep totalBytes_ in step with the rows, so EvictTo can decide without a query.
 * MbTilesFile opens read only, keeps zoom limits and attribution from metadata, and flips row
 * numbers on each Read.
 */
#include "tiles/tile_store.h"

#include <sqlite3.h>

#include <system_error>

namespace tundrix {
namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // sqlite3_prepare_v2 can report SQLITE_OK yet leave no statement for text holding only
    // whitespace or comments, hence the null test.
    bool Ok() const { return rc_ == SQLITE_OK && stmt_; }
    int PrepareResult() const { return rc_; }
    sqlite3_stmt* operator*() const { return stmt_; }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may change or go away after
    // Bind.
    void Bind(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    void BindBlob(int i, const std::string& v) { sqlite3_bind_blob(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    int Step() { return sqlite3_step(stmt_); }
    std::string Blob(int column) const {
        const void* p = sqlite3_column_blob(stmt_, column);
        const int n = sqlite3_column_bytes(stmt_, column);
        // A zero-length blob or a NULL comes back as a null pointer, which gives an empty string.
        return p ? std::string(static_cast<const char*>(p), std::size_t(n)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

bool Damaged(int rc) {
    // The low byte is the primary result, so extended codes such as SQLITE_CORRUPT_INDEX count as
    // damage too.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_SCHEMA;
}

// Fills ?1 to ?4 in the order source, z, x, y that every key query here uses.
void BindKey(Statement& s, const std::string& source, const TileKey& key) {
    s.Bind(1, source);
    s.Bind(2, key.z);
    s.Bind(3, key.x);
    s.Bind(4, key.y);
}

}  // namespace

std::unique_ptr<TileStore> TileStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<TileStore> store(new TileStore(file));
    std::error_code ec;
    // A folder that cannot be made is not an error here; opening then fails and so does Rebuild,
    // giving nullptr.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (store->OpenFile()) return store;
    if (store->Rebuild()) return store;
    return nullptr;
}

TileStore::~TileStore() { Close(); }

void TileStore::Close() {
    // sqlite3_close_v2 leaves the connection to close itself once its open statements are
    // finalised, so Check may rebuild while a Statement on the old connection is still alive.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool TileStore::OpenFile() {
    Close();
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    // The program and tundrix-tool may share the file.
    sqlite3_busy_timeout(db_, 3000);
    // The primary key makes INSERT OR REPLACE in Put overwrite a tile, and the index on fetched
    // serves EvictTo's oldest-first order.
    const char* schema =
        "CREATE TABLE IF NOT EXISTS tiles (source TEXT NOT NULL, z INTEGER NOT NULL, x INTEGER NOT NULL,"
        " y INTEGER NOT NULL, data BLOB NOT NULL, size INTEGER NOT NULL, fetched INTEGER NOT NULL,"
        " fresh_until INTEGER NOT NULL, PRIMARY KEY (source, z, x, y));"
        "CREATE INDEX IF NOT EXISTS tiles_by_age ON tiles (fetched);";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    Statement check(db_, "PRAGMA quick_check");
    // Anything but a first row reading ok, a failed prepare included, makes Open or Rebuild treat
    // the file as unusable.
    if (!check.Ok() || check.Step() != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(*check, 0))) != "ok") {
        Close();
        return false;
    }
    // A table of the same name but another make fails here.
    Statement total(db_, "SELECT COALESCE(SUM(size), 0), COUNT(source), MIN(fresh_until) FROM tiles");
    if (!total.Ok() || total.Step() != SQLITE_ROW) {
        Close();
        return false;
    }
    // COALESCE turns the NULL sum of an empty table into 0.
    totalBytes_ = sqlite3_column_int64(*total, 0);
    return true;
}

bool TileStore::Rebuild() {
    Close();
    // Set before the work, so Rebuilt() reports the attempt even if the new file cannot be opened.
    rebuilt_ = true;
    std::error_code ec;
    // The journal and WAL side files go too, so nothing of the old file is replayed into the new
    // one.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::path p = file_;
        p += suffix;
        std::filesystem::remove(p, ec);
    }
    totalBytes_ = 0;
    return OpenFile();
}

void TileStore::Check(int rc) {
    if (Damaged(rc)) Rebuild();
}

std::optional<TileStore::Entry> TileStore::Get(const std::string& source, const TileKey& key) {
    if (!db_) return std::nullopt;
    Statement s(db_, "SELECT data, fetched, fresh_until FROM tiles WHERE source=?1 AND z=?2 AND x=?3 AND y=?4");
    if (!s.Ok()) {
        Check(s.PrepareResult());
        return std::nullopt;
    }
    BindKey(s, source, key);
    const int rc = s.Step();
    if (rc != SQLITE_ROW) {
        Check(rc);
        return std::nullopt;
    }
    return Entry{s.Blob(0), sqlite3_column_int64(*s, 1), sqlite3_column_int64(*s, 2)};
}

bool TileStore::Has(const std::string& source, const TileKey& key) {
    if (!db_) return false;
    Statement s(db_, "SELECT 1 FROM tiles WHERE source=?1 AND z=?2 AND x=?3 AND y=?4");
    if (!s.Ok()) {
        Check(s.PrepareResult());
        return false;
    }
    BindKey(s, source, key);
    const int rc = s.Step();
    Check(rc);
    return rc == SQLITE_ROW;
}

bool TileStore::Put(const std::string& source, const TileKey& key, const std::string& bytes, std::int64_t fetched,
                    std::int64_t freshUntil) {
    if (!db_) return false;
    std::int64_t old = 0;
    {
        // The old size is read first so the total moves by the difference: replacing a 1200-byte
        // tile with 1500 bytes adds 300. The block finalises that statement before the insert.
        Statement s(db_, "SELECT size FROM tiles WHERE source=?1 AND z=?2 AND x=?3 AND y=?4");
        if (s.Ok()) {
            BindKey(s, source, key);
            if (s.Step() == SQLITE_ROW) old = sqlite3_column_int64(*s, 0);
        }
    }
    Statement s(db_,
                "INSERT OR REPLACE INTO tiles (source, z, x, y, data, size, fetched, fresh_until)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!s.Ok()) {
        Check(s.PrepareResult());
        return false;
    }
    BindKey(s, source, key);
    s.BindBlob(5, bytes);
    s.Bind(6, std::int64_t(bytes.size()));
    s.Bind(7, fetched);
    s.Bind(8, freshUntil);
    const int rc = s.Step();
    if (rc != SQLITE_DONE) {
        Check(rc);
        return false;
    }
    totalBytes_ += std::int64_t(bytes.size()) - old;
    return true;
}

std::int64_t TileStore::Count() {
    if (!db_) return 0;
    Statement s(db_, "SELECT COUNT(*) FROM tiles");
    return s.Ok() && s.Step() == SQLITE_ROW ? sqlite3_column_int64(*s, 0) : 0;
}

std::optional<std::int64_t> TileStore::MeanBytes(const std::string& source) {
    if (!db_) return std::nullopt;
    Statement s(db_, "SELECT AVG(size), COUNT(*) FROM tiles WHERE source=?1");
    if (!s.Ok()) return std::nullopt;
    s.Bind(1, source);
    // AVG of no rows is NULL, so the count decides. Rounding adds 0.5, e.g. 1234.5 becomes 1235.
    if (s.Step() != SQLITE_ROW || sqlite3_column_int64(*s, 1) == 0) return std::nullopt;
    return std::int64_t(sqlite3_column_double(*s, 0) + 0.5);
}

std::int64_t TileStore::EvictTo(std::int64_t limitBytes) {
    // The running total spares a query and a transaction when the cache is already within the
    // limit.
    if (!db_ || totalBytes_ <= limitBytes) return 0;
    std::int64_t dropped = 0;
    // One transaction holds all the deletes, so they are committed together.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    {
        // Oldest fetch comes first; rowid breaks ties between tiles with the same fetched value.
        Statement oldest(db_, "SELECT rowid, size FROM tiles ORDER BY fetched, rowid");
        Statement drop(db_, "DELETE FROM tiles WHERE rowid=?1");
        if (!oldest.Ok() || !drop.Ok()) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return 0;
        }
        std::int64_t total = totalBytes_;
        while (total > limitBytes && oldest.Step() == SQLITE_ROW) {
            drop.Bind(1, sqlite3_column_int64(*oldest, 0));
            if (drop.Step() != SQLITE_DONE) break;
            // Reset makes drop reusable for the next rowid.
            sqlite3_reset(*drop);
            total -= sqlite3_column_int64(*oldest, 1);
            ++dropped;
        }
        // Stored even when a delete failed midway, so the total matches the rows removed so far.
        totalBytes_ = total;
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return dropped;
}

MbTilesFile::Opened MbTilesFile::Open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {nullptr, "MBTiles ファイルが見つかりません。"};
    std::unique_ptr<MbTilesFile> f(new MbTilesFile());
    if (sqlite3_open_v2(path.c_str(), &f->db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {nullptr, "MBTiles ファイルを開けません。"};
    {
        // Preparing this fails unless a tiles table with these four columns exists; an empty table
        // (SQLITE_DONE) is still accepted.
        Statement probe(f->db_, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 1");
        if (!probe.Ok()) return {nullptr, "MBTiles ファイルではありません (タイルの表がありません)。"};
        const int rc = probe.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return {nullptr, "MBTiles ファイルが壊れています。"};
    }
    // The metadata table is optional: without it the zooms stay unset and the attribution empty.
    Statement meta(f->db_, "SELECT name, value FROM metadata");
    if (meta.Ok()) {
        while (meta.Step() == SQLITE_ROW) {
            const unsigned char* n = sqlite3_column_text(*meta, 0);
            const unsigned char* v = sqlite3_column_text(*meta, 1);
            if (!n || !v) continue;
            const std::string name(reinterpret_cast<const char*>(n));
            const std::string value(reinterpret_cast<const char*>(v));
            // A value std::stoi cannot read leaves the zoom unset; a number with trailing text,
            // such as 12px, reads as 12.
            try {
                if (name == "minzoom") f->minZoom_ = std::stoi(value);
                else if (name == "maxzoom") f->maxZoom_ = std::stoi(value);
            } catch (...) {
            }
            // For every name, a later row overwrites an earlier one.
            if (name == "attribution") f->attribution_ = value;
        }
    }
    return {std::move(f), {}};
}

MbTilesFile::~MbTilesFile() {
    if (db_) sqlite3_close_v2(db_);
}

std::optional<std::string> MbTilesFile::Read(const TileKey& key) {
    Statement s(db_, "SELECT tile_data FROM tiles WHERE zoom_level=?1 AND tile_column=?2 AND tile_row=?3");
    if (!s.Ok()) return std::nullopt;
    s.Bind(1, key.z);
    s.Bind(2, key.x);
    // MBTiles counts rows from the south (TMS).
    s.Bind(3, (std::int64_t(1) << key.z) - 1 - key.y);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return s.Blob(0);
}

}  // namespace tundrix
