#pragma once
// The on-disk tile cache: one SQLite file holding the tiles of every source
// with the time each was fetched and until when it is fresh, kept under a
// size limit by dropping the oldest fetched first. A file that is not a
// usable cache (damaged, not SQLite, another schema) is removed and made
// anew: the cache is a copy of what servers hold, never worth stopping for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tiles/tile_math.h"

struct sqlite3;

namespace tundrix {

class TileStore {
public:
    // Opens or makes the cache at `file` (its folder is made too). Nothing
    // when even a new file cannot be made there (no room, no permission).
    static std::unique_ptr<TileStore> Open(const std::filesystem::path& file);
    ~TileStore();
    TileStore(const TileStore&) = delete;
    TileStore& operator=(const TileStore&) = delete;

    struct Entry {
        std::string bytes;
        std::int64_t fetched = 0;
        std::int64_t freshUntil = 0;
    };
    std::optional<Entry> Get(const std::string& source, const TileKey& key);
    // Whether the tile is held (fresh or not), without reading it.
    bool Has(const std::string& source, const TileKey& key);
    // Keeps (or replaces) a tile. False when the file refused it.
    bool Put(const std::string& source, const TileKey& key, const std::string& bytes, std::int64_t fetched,
             std::int64_t freshUntil);
    // Bytes of tile data held, over every source.
    std::int64_t TotalBytes() const { return totalBytes_; }
    std::int64_t Count();
    // Mean size of the source's tiles; nothing when it has none.
    std::optional<std::int64_t> MeanBytes(const std::string& source);
    // Drops the oldest fetched tiles until at most `limitBytes` are held;
    // returns how many went.
    std::int64_t EvictTo(std::int64_t limitBytes);
    // Whether the file had to be made anew when it was opened, or since.
    bool Rebuilt() const { return rebuilt_; }
    const std::filesystem::path& File() const { return file_; }

private:
    explicit TileStore(std::filesystem::path file) : file_(std::move(file)) {}
    bool OpenFile();
    void Close();
    // Removes the file and opens it anew, after a damaged file was found.
    bool Rebuild();
    // Called with every SQLite result: a damaged file is rebuilt.
    void Check(int rc);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::int64_t totalBytes_ = 0;
    bool rebuilt_ = false;
};

// An MBTiles file (SQLite, table `tiles` with rows counted from the south as
// in TMS), read only.
class MbTilesFile {
public:
    // The file, or the reason it is refused (Japanese, for the message box).
    struct Opened {
        std::unique_ptr<MbTilesFile> file;
        std::string fault;
    };
    static Opened Open(const std::filesystem::path& path);
    ~MbTilesFile();
    MbTilesFile(const MbTilesFile&) = delete;
    MbTilesFile& operator=(const MbTilesFile&) = delete;

    // The tile (XYZ numbering) as its image bytes; nothing when the file lacks it.
    std::optional<std::string> Read(const TileKey& key);
    // From the metadata table, where it says.
    std::optional<int> MinZoom() const { return minZoom_; }
    std::optional<int> MaxZoom() const { return maxZoom_; }
    const std::string& Attribution() const { return attribution_; }

private:
    MbTilesFile() = default;
    sqlite3* db_ = nullptr;
    std::optional<int> minZoom_, maxZoom_;
    std::string attribution_;
};

}  // namespace tundrix
