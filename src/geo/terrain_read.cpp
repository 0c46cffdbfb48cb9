#include "geo/terrain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/regular_file.h"
#include "geo/coordinates.h"
#include "geo/terrain_arrays.h"

namespace tundrix {

namespace {

// Reads little-endian numbers from bytes; every read is checked by the
// caller with Has() first.
class ByteReader {
public:
    ByteReader(const std::byte* data, std::size_t size) : bytes_(reinterpret_cast<const std::uint8_t*>(data)), size_(size) {}
    std::uint64_t Offset() const { return pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    bool Has(std::uint64_t n) const { return size_ - pos_ >= n; }
    void Skip(std::uint64_t n) { pos_ += n; }
    void Seek(std::uint64_t offset) { pos_ = offset; }
    const std::uint8_t* Here() const { return bytes_ + pos_; }
    std::int16_t I16() {
        std::uint16_t v;
        std::memcpy(&v, bytes_ + pos_, 2);
        if constexpr (std::endian::native == std::endian::big) v = static_cast<std::uint16_t>(v >> 8 | v << 8);
        pos_ += 2;
        return static_cast<std::int16_t>(v);
    }
    std::int32_t I32() {
        std::uint32_t v;
        std::memcpy(&v, bytes_ + pos_, 4);
        if constexpr (std::endian::native == std::endian::big)
            v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
        pos_ += 4;
        return static_cast<std::int32_t>(v);
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::uint64_t pos_ = 0;
};

// Room for the lines and layers of one load, taken in blocks that never move:
// a layer's lines (and a record's layers) lie side by side in one block, so
// the spans that view them stay valid while later ones are added. A file
// that turns out damaged gives back what it took.
template <class T>
class Blocks {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit Blocks(std::vector<std::unique_ptr<std::byte[]>>& store) : store_(store) {}

    // The size of new blocks, from what the file at hand is likely to need.
    void SetBlockItems(std::size_t n) { blockItems_ = std::max<std::size_t>(n, 1); }
    // Room that is used first, before any block is taken: `items` items at
    // `at`, in memory that lives as long as the blocks.
    void GiveRoom(std::byte* at, std::size_t items) {
        next_ = reinterpret_cast<T*>(at);
        end_ = next_ + items;
    }
    // Where the next `n` items go; each is then added with Add.
    T* Take(std::size_t n) {
        if (static_cast<std::size_t>(end_ - next_) < n) {
            const std::size_t items = std::max(n, blockItems_);
            store_.push_back(std::make_unique_for_overwrite<std::byte[]>(items * sizeof(T)));
            next_ = reinterpret_cast<T*>(store_.back().get());
            end_ = next_ + items;
        }
        return next_;
    }
    void Add(const T& item) { ::new (static_cast<void*>(next_++)) T(item); }

    struct Mark {
        std::size_t blocks;
        T* next;
        T* end;
    };
    Mark Here() const { return {store_.size(), next_, end_}; }
    void BackTo(Mark m) {
        store_.resize(m.blocks);
        next_ = m.next;
        end_ = m.end;
    }

private:
    std::vector<std::unique_ptr<std::byte[]>>& store_;
    std::size_t blockItems_ = 64;
    T* next_ = nullptr;
    T* end_ = nullptr;
};

// The (X, Y) pairs at `at`, made native: on a big-endian machine their bytes
// are swapped where they lie.
const NormXY* PointsAt(std::byte* at, std::size_t count) {
    auto* p = reinterpret_cast<NormXY*>(at);
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < count; ++i) {
            p[i].x = static_cast<std::int16_t>(std::uint16_t(p[i].x) >> 8 | std::uint16_t(p[i].x) << 8);
            p[i].y = static_cast<std::int16_t>(std::uint16_t(p[i].y) >> 8 | std::uint16_t(p[i].y) << 8);
        }
    }
    return p;
}

// One pass over a sheet file's bytes: checks every count and node index
// against the bytes and, as it goes, appends the meshes with their layers
// and lines. On a fault it stops and returns false with the problem; the
// caller takes back what was appended.
bool ReadSheet(std::byte* bytes, std::size_t size, Blocks<TerrainLine>& lines, Blocks<TerrainLayer>& layers,
               std::vector<TerrainMesh>& meshes, SheetProblem& problem) {
    ByteReader r(bytes, size);
    auto fail = [&](std::uint64_t offset, std::string what) {
        problem.kind = SheetProblemKind::Damaged;
        problem.offset = offset;
        problem.what = std::move(what);
        return false;
    };
    std::size_t records = 0;
    while (!r.AtEnd()) {
        const auto recordStart = r.Offset();
        if (!r.Has(8)) return fail(recordStart, "record header cut short");
        // A flood of tiny records (80 MB of zero bytes are ten million empty
        // ones) is no sheet: no model holds more.
        if (records >= static_cast<std::size_t>(kMaxTerrainMeshes))
            return fail(recordStart, "more than " + std::to_string(kMaxTerrainMeshes) + " records");
        ++records;
        TerrainMesh& mesh = meshes.emplace_back();
        mesh.code.assign(reinterpret_cast<const char*>(r.Here()), 6);
        r.Skip(6);
        const auto layerCount = r.I16();
        if (layerCount < 0) return fail(recordStart + 6, "negative layer count");
        TerrainLayer* layer = layers.Take(static_cast<std::size_t>(layerCount));
        mesh.layers = {layer, static_cast<std::size_t>(layerCount)};
        for (std::int16_t l = 0; l < layerCount; ++l) {
            const auto layerStart = r.Offset();
            if (!r.Has(8)) return fail(layerStart, "layer header cut short");
            const auto nodeCount = r.I32();
            const auto lineCount = r.I32();
            if (nodeCount < 0 || lineCount < 0) return fail(layerStart, "negative node or line count");
            if (!r.Has(std::uint64_t(nodeCount) * 4)) return fail(r.Offset(), "node table shorter than its count");
            const NormXY* nodes = PointsAt(bytes + r.Offset(), static_cast<std::size_t>(nodeCount));
            r.Skip(std::uint64_t(nodeCount) * 4);
            // Every line needs at least its 16-byte header.
            if (!r.Has(std::uint64_t(lineCount) * 16)) return fail(r.Offset(), "line list shorter than its count");
            TerrainLine* first = lines.Take(static_cast<std::size_t>(lineCount));
            layers.Add({{nodes, static_cast<std::size_t>(nodeCount)}, {first, static_cast<std::size_t>(lineCount)}});
            for (std::int32_t i = 0; i < lineCount; ++i) {
                const auto lineStart = r.Offset();
                if (!r.Has(16)) return fail(lineStart, "line header cut short");
                TerrainLine line;
                line.kind = r.I32();
                const auto startNode = r.I32();
                const auto endNode = r.I32();
                const auto vertexCount = r.I32();
                if (startNode < 1 || startNode > nodeCount)
                    return fail(lineStart + 4, "start node " + std::to_string(startNode) + " outside 1.." +
                                                   std::to_string(nodeCount));
                if (endNode < 1 || endNode > nodeCount)
                    return fail(lineStart + 8, "end node " + std::to_string(endNode) + " outside 1.." +
                                                   std::to_string(nodeCount));
                if (vertexCount < 0) return fail(lineStart + 12, "negative vertex count");
                if (!r.Has(std::uint64_t(vertexCount) * 4))
                    return fail(r.Offset(), "vertex list shorter than its count");
                line.start = nodes[startNode - 1];
                line.end = nodes[endNode - 1];
                line.vertexCount = vertexCount;
                line.vertices = PointsAt(bytes + r.Offset(), static_cast<std::size_t>(vertexCount));
                lines.Add(line);
                r.Skip(std::uint64_t(vertexCount) * 4);
            }
        }
    }
    return true;
}

// Reads up to `size` bytes from `fd` into `to`; how many it got (fewer at
// the end of the file or on an error).
std::size_t ReadUpTo(int fd, std::byte* to, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, to + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Sheet files laid end to end in one block, each starting on a multiple of 8
// so that its (X, Y) pairs are aligned.
std::size_t Padded(std::size_t size) { return (size + 7) / 8 * 8; }

}  // namespace

// Appends to a model the meshes of sheet files that lie in one block of
// bytes, file by file, each as soon as it is read, while its bytes are still
// in the cache.
struct TerrainModel::Builder {
    struct Slice {
        std::size_t offset = 0, size = 0;
    };

    // A block of `bytes` for the files, owned by `model` from the start,
    // with room after them for about as many lines and layers as such files
    // hold: all of a load in one block of large pages where the system gives
    // them (the line blocks of the heap, given back and taken again from load
    // to load, cost a page fault every four kilobytes).
    Builder(TerrainModel& m, std::size_t bytes) : model(m), from(m.meshes_.size()), arrays(NewArrays(m, Room(bytes).total)) {
        const RoomLayout room = Room(bytes);
        lines.GiveRoom(Bytes() + room.linesAt, room.lines);
        layers.GiveRoom(Bytes() + room.layersAt, room.layers);
    }
    // Enters the meshes appended into the code index.
    void Finish() { model.Index(from); }
    std::byte* Bytes() { return reinterpret_cast<std::byte*>(arrays->bytes.data()); }

    // Appends the meshes of the file at `slice`; false, with the problem and
    // nothing appended, when it is damaged or would take the model past
    // kMaxTerrainMeshes meshes.
    bool Add(Slice slice, SheetProblem& problem) {
        const std::size_t meshesBefore = model.meshes_.size();
        const auto linesBefore = lines.Here();
        const auto layersBefore = layers.Here();
        // A line takes some hundred bytes with its vertices, a mesh some
        // kilobytes: blocks of about what the file holds, seldom more.
        lines.SetBlockItems(slice.size / 192 + 16);
        layers.SetBlockItems(slice.size / 4096 + 8);
        bool ok = ReadSheet(Bytes() + slice.offset, slice.size, lines, layers, model.meshes_, problem);
        if (ok && model.meshes_.size() > static_cast<std::size_t>(kMaxTerrainMeshes)) {
            problem.kind = SheetProblemKind::TooManyMeshes;
            problem.what = "more meshes than the terrain model holds";
            ok = false;
        }
        if (!ok) {
            model.meshes_.resize(meshesBefore);
            lines.BackTo(linesBefore);
            layers.BackTo(layersBefore);
        }
        return ok;
    }

    // A line takes 24 bytes here and seldom fewer than 160 of a file with
    // its vertices; a layer 32, and a record some kilobytes. What does not
    // fit goes to blocks of its own.
    struct RoomLayout {
        std::size_t linesAt, lines, layersAt, layers, total;
    };
    static RoomLayout Room(std::size_t bytes) {
        static_assert(alignof(TerrainLine) <= 8 && alignof(TerrainLayer) <= 8 && sizeof(TerrainLine) % 8 == 0);
        RoomLayout r{};
        r.linesAt = Padded(bytes);
        r.lines = bytes / 160;
        r.layersAt = r.linesAt + r.lines * sizeof(TerrainLine);
        r.layers = bytes / 2048;
        r.total = r.layersAt + r.layers * sizeof(TerrainLayer);
        return r;
    }

    static Arrays* NewArrays(TerrainModel& m, std::size_t bytes) {
        auto a = std::make_shared<Arrays>();
        // On large pages where the system gives them: megabytes of sheets
        // then fill a few pages rather than thousands.
        a->bytes = ByteBlock(std::max<std::size_t>(1, bytes));
        m.arrays_.push_back(a);
        return a.get();
    }

    TerrainModel& model;
    std::size_t from;
    Arrays* arrays;
    Blocks<TerrainLine> lines{arrays->lineBlocks};
    Blocks<TerrainLayer> layers{arrays->layerBlocks};
};

bool ParseSheetBytes(std::span<const std::uint8_t> bytes, TerrainModel& model, SheetProblem& problem) {
    // Line offsets are kept in 32 bits: no sheet comes near that.
    static_assert(kMaxSheetFileBytes < (std::uint64_t(1) << 32));
    if (bytes.size() > kMaxSheetFileBytes) {
        problem.kind = SheetProblemKind::Unreadable;
        problem.what = "larger than " + std::to_string(kMaxSheetFileBytes) + " bytes";
        return false;
    }
    TerrainModel::Builder builder(model, bytes.size());
    if (!bytes.empty()) std::memcpy(builder.Bytes(), bytes.data(), bytes.size());
    if (!builder.Add({0, bytes.size()}, problem)) return false;
    builder.Finish();
    return true;
}

TerrainLoadResult LoadTerrainSheets(const std::array<bool, kSheetCount>& selection,
                                    const std::filesystem::path& folder) {
    // All selected files are read into one block and parsed there: their
    // nodes and vertices are never copied.
    struct Sheet {
        int fd = -1;
        SheetProblem problem;
        bool failed = false;
        TerrainModel::Builder::Slice slice;
        Sheet() = default;
        Sheet(Sheet&& o) noexcept : fd(std::exchange(o.fd, -1)), problem(std::move(o.problem)), failed(o.failed), slice(o.slice) {}
        Sheet& operator=(Sheet&&) = delete;
        ~Sheet() { Close(); }
        void Close() {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    };
    std::vector<Sheet> sheets;
    sheets.reserve(kSheetCount);
    const auto fail = [](Sheet& s, SheetProblemKind kind, std::string what) {
        s.failed = true;
        s.problem.kind = kind;
        s.problem.what = std::move(what);
        s.Close();
    };
    for (const auto& info : SheetTable()) {
        if (!selection[static_cast<std::size_t>(info.index - 1)]) continue;
        Sheet& s = sheets.emplace_back();
        s.problem.file = info.file;
        const auto path = folder / info.file;
        // Opened first and then asked what it is: one call fewer than asking
        // by name. Without O_NONBLOCK, opening a pipe would wait for a writer
        // that may never come; nothing but a regular file is ever read.
        s.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (s.fd < 0) {
            fail(s, SheetProblemKind::Missing, "cannot open the file");
            continue;
        }
        struct stat st {};
        if (::fstat(s.fd, &st) != 0 || st.st_size < 0) {
            fail(s, SheetProblemKind::Unreadable, "cannot read the file");
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            fail(s, SheetProblemKind::NotAFile, "not a regular file");
            continue;
        }
        // Never more than a sheet can be.
        if (static_cast<std::uint64_t>(st.st_size) > kMaxSheetFileBytes) {
            fail(s, SheetProblemKind::Unreadable, "larger than " + std::to_string(kMaxSheetFileBytes) + " bytes");
            continue;
        }
        s.slice.size = static_cast<std::size_t>(st.st_size);
    }
    // One block for every file; a file too large to hold is left out.
    TerrainLoadResult result;
    std::optional<TerrainModel::Builder> builder;
    while (!builder) {
        std::size_t total = 0;
        Sheet* largest = nullptr;
        for (Sheet& s : sheets) {
            if (s.failed) continue;
            s.slice.offset = total;
            total += Padded(s.slice.size);
            if (!largest || s.slice.size > largest->slice.size) largest = &s;
        }
        try {
            builder.emplace(result.model, total);
        } catch (const std::bad_alloc&) {
            if (!largest) throw;
            fail(*largest, SheetProblemKind::Unreadable, "too large to read");
        }
    }
    for (Sheet& s : sheets) {
        if (s.failed) continue;
        // The size seen when it was opened: a file cut short since then
        // is unreadable, one grown since then is read as it was.
        const std::size_t got = ReadUpTo(s.fd, builder->Bytes() + s.slice.offset, s.slice.size);
        s.Close();
        if (got < s.slice.size) {
            s.problem.offset = got;
            fail(s, SheetProblemKind::Unreadable, "read failed");
            continue;
        }
        if (!builder->Add(s.slice, s.problem)) s.failed = true;
    }
    builder->Finish();
    for (const Sheet& s : sheets)
        if (s.failed) result.problems.push_back(s.problem);
    return result;
}

}  // namespace tundrix
