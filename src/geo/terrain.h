#pragma once
// Terrain sheets: the 15 binary sheet files of Hokkaido and the in-memory
// terrain model they load into.
//
// File format (little-endian, no header): a run of mesh records
//   code[6 ASCII] layerCount:int16, then per layer
//   nodeCount:int32 lineCount:int32 nodes[nodeCount]{int16 X, int16 Y}, then per line
//   kind:int32 startNode:int32 endNode:int32 vertexCount:int32 vertices[vertexCount]{int16 X, int16 Y}
// Node indices are 1-based; coordinates are normalised units of the record's mesh.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tundrix {

struct SheetInfo {
    int index;              // 1..15, the order of loading
    const char* file;       // "6239.dat"
    const char* name;       // "函館"
};

inline constexpr int kSheetCount = 15;
const std::array<SheetInfo, kSheetCount>& SheetTable();
// The sheet (1..15) whose first-level square is `firstLevel` ("6239"), or 0.
int SheetIndexOfSquare(std::string_view firstLevel);

struct NormXY {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const NormXY&, const NormXY&) = default;
};

struct TerrainLine {
    std::int32_t kind = 0;
    NormXY start;             // copied from the node table on load
    NormXY end;
    std::int32_t vertexCount = 0;
    const NormXY* vertices = nullptr;  // the intermediate vertices, in the model's arrays
};

// A layer views arrays that its model owns: valid as long as the model (or a
// copy of it) lives. Nodes and vertices stay where the sheet file's bytes
// were read.
struct TerrainLayer {
    std::span<const NormXY> nodes;
    std::span<const TerrainLine> lines;

    std::span<const NormXY> VerticesOf(const TerrainLine& line) const {
        return {line.vertices, static_cast<std::size_t>(line.vertexCount)};
    }
};

struct TerrainMesh {
    std::string code;  // fixed 6 characters
    std::span<const TerrainLayer> layers;  // layer 1 is layers[0]; views the model's arrays
};

class TerrainModel {
public:
    // 1-based, in load order.
    const TerrainMesh& Mesh(int index) const { return meshes_[static_cast<std::size_t>(index - 1)]; }
    int MeshCount() const { return static_cast<int>(meshes_.size()); }
    bool Empty() const { return meshes_.empty(); }
    const std::vector<TerrainMesh>& Meshes() const { return meshes_; }

    // Appends a mesh, copying what its layers view into the model; the first
    // record loaded for a code stays the one found.
    void Append(const TerrainMesh& mesh);
    void Clear();

    // 1-based index of the first mesh with exactly this code (a shorter code
    // is padded to 6 characters first), 0 when none is loaded.
    int FindTerrainMesh(std::string_view code) const;

    // The arrays that one load's meshes view, and what builds them (both in
    // terrain.cpp).
    struct Arrays;
    struct Builder;

private:
    void Index(std::size_t from);  // enters meshes from `from` (0-based) on into the code index

    std::vector<std::shared_ptr<const Arrays>> arrays_;  // shared by copies of the model
    std::vector<TerrainMesh> meshes_;
    // Open addressing on the six code bytes; a slot holds a 1-based mesh
    // index, 0 when free. At most half full.
    std::vector<std::uint64_t> slotCode_;
    std::vector<std::int32_t> slotMesh_;
};

// The largest number of meshes the model holds (its count is 16-bit); one
// sheet file of more records is damaged, not a sheet.
inline constexpr int kMaxTerrainMeshes = 32767;
// The largest sheet file read: far beyond any sheet of real terrain (the
// bundled ones are some kilobytes), and small enough to hold in memory.
inline constexpr std::uint64_t kMaxSheetFileBytes = 512ull << 20;

// Why a sheet was skipped: the windows say it in the user's language by kind,
// the tool and log print `what`.
enum class SheetProblemKind { Missing, NotAFile, Unreadable, Damaged, TooManyMeshes };

struct SheetProblem {
    std::string file;         // the file name, "6239.dat"
    SheetProblemKind kind = SheetProblemKind::Damaged;
    std::uint64_t offset = 0; // byte offset of the fault
    std::string what;         // what was wrong, in English for the tool and log
};

// Parses one sheet file's bytes. On success appends its records to `model`
// and returns true; on a fault appends nothing and fills `problem`. More than
// kMaxTerrainMeshes records is a fault, and so is a model that would hold
// more than kMaxTerrainMeshes meshes. A first pass checks and counts, a
// second fills arrays of exactly the size needed.
bool ParseSheetBytes(std::span<const std::uint8_t> bytes, TerrainModel& model, SheetProblem& problem);

struct TerrainLoadResult {
    TerrainModel model;
    std::vector<SheetProblem> problems;  // one per sheet skipped
};

// Loads every selected sheet (selection[i] is sheet i + 1) from `folder`, in
// sheet index order. A missing, unreadable or malformed file is skipped whole
// and reported; the others load.
TerrainLoadResult LoadTerrainSheets(const std::array<bool, kSheetCount>& selection,
                                    const std::filesystem::path& folder);

}  // namespace tundrix
