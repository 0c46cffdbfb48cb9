#include "geo/terrain.h"

#include <cstring>
#include <iterator>

#include "base/regular_file.h"
#include "geo/coordinates.h"

namespace tundrix {

const std::array<SheetInfo, kSheetCount>& SheetTable() {
    static const std::array<SheetInfo, kSheetCount> table = {{
        {1, "6239.dat", "函館"},  {2, "6339.dat", "室蘭"},   {3, "6341.dat", "苫小牧"},
        {4, "6243.dat", "広尾"},  {5, "6439.dat", "岩内"},   {6, "6441.dat", "札幌"},
        {7, "6541.dat", "留萌"},  {8, "6641.dat", "名寄"},   {9, "6741.dat", "稚内"},
        {10, "6742.dat", "枝幸"}, {11, "6643.dat", "網走"},  {12, "6545.dat", "標津"},
        {13, "6444.dat", "釧路"}, {14, "6443.dat", "帯広"},  {15, "6544.dat", "斜里"},
    }};
    return table;
}

int SheetIndexOfSquare(std::string_view firstLevel) {
    for (const auto& s : SheetTable())
        if (std::string_view(s.file).substr(0, 4) == firstLevel) return s.index;
    return 0;
}

void TerrainModel::Append(TerrainMesh mesh) {
    mesh.code = FixedCode(mesh.code);
    meshes_.push_back(std::move(mesh));
    // try_emplace keeps the first record of a code: the one loaded first wins.
    byCode_.try_emplace(meshes_.back().code, static_cast<int>(meshes_.size()));
}

void TerrainModel::Clear() {
    meshes_.clear();
    byCode_.clear();
}

int TerrainModel::FindTerrainMesh(std::string_view code) const {
    std::string key = code.size() == 6 ? std::string(code) : FixedCode(code);
    const auto it = byCode_.find(key);
    return it == byCode_.end() ? 0 : it->second;
}

namespace {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> b) : bytes_(b) {}
    std::uint64_t Offset() const { return pos_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    std::uint64_t Remaining() const { return bytes_.size() - pos_; }
    bool Has(std::uint64_t n) const { return Remaining() >= n; }
    std::int16_t I16() {
        std::int16_t v = static_cast<std::int16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::int32_t I32() {
        std::uint32_t v = std::uint32_t(bytes_[pos_]) | (std::uint32_t(bytes_[pos_ + 1]) << 8) |
                          (std::uint32_t(bytes_[pos_ + 2]) << 16) | (std::uint32_t(bytes_[pos_ + 3]) << 24);
        pos_ += 4;
        return static_cast<std::int32_t>(v);
    }
    NormXY XY() {
        NormXY p;
        p.x = I16();
        p.y = I16();
        return p;
    }
    std::string Text(std::size_t n) {
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return s;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t pos_ = 0;
};

}  // namespace

bool ParseSheetBytes(std::span<const std::uint8_t> bytes, std::vector<TerrainMesh>& out, SheetProblem& problem) {
    ByteReader r(bytes);
    std::vector<TerrainMesh> meshes;
    auto fail = [&](std::uint64_t offset, std::string what) {
        problem.kind = SheetProblemKind::Damaged;
        problem.offset = offset;
        problem.what = std::move(what);
        return false;
    };
    while (!r.AtEnd()) {
        const auto recordStart = r.Offset();
        if (!r.Has(8)) return fail(recordStart, "record header cut short");
        // Stop before a flood of tiny records (80 MB of zero bytes are ten
        // million empty ones) fills the memory: no model holds more.
        if (meshes.size() >= static_cast<std::size_t>(kMaxTerrainMeshes))
            return fail(recordStart, "more than " + std::to_string(kMaxTerrainMeshes) + " records");
        TerrainMesh mesh;
        mesh.code = FixedCode(r.Text(6));
        const auto layerCount = r.I16();
        if (layerCount < 0) return fail(recordStart + 6, "negative layer count");
        // Layers are added as they are read, so a count the bytes cannot
        // hold never reserves memory for it.
        for (std::int16_t l = 0; l < layerCount; ++l) {
            TerrainLayer& layer = mesh.layers.emplace_back();
            const auto layerStart = r.Offset();
            if (!r.Has(8)) return fail(layerStart, "layer header cut short");
            const auto nodeCount = r.I32();
            const auto lineCount = r.I32();
            if (nodeCount < 0 || lineCount < 0) return fail(layerStart, "negative node or line count");
            if (!r.Has(std::uint64_t(nodeCount) * 4))
                return fail(r.Offset(), "node table shorter than its count");
            layer.nodes.resize(static_cast<std::size_t>(nodeCount));
            for (auto& n : layer.nodes) n = r.XY();
            // Every line needs at least its 16-byte header: reject an absurd
            // count before reserving for it.
            if (!r.Has(std::uint64_t(lineCount) * 16)) return fail(r.Offset(), "line list shorter than its count");
            layer.lines.reserve(static_cast<std::size_t>(lineCount));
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
                line.start = layer.nodes[static_cast<std::size_t>(startNode - 1)];
                line.end = layer.nodes[static_cast<std::size_t>(endNode - 1)];
                line.firstVertex = static_cast<std::uint32_t>(layer.vertices.size());
                line.vertexCount = vertexCount;
                layer.vertices.resize(layer.vertices.size() + static_cast<std::size_t>(vertexCount));
                NormXY* dst = layer.vertices.data() + line.firstVertex;
                for (std::int32_t v = 0; v < vertexCount; ++v) dst[v] = r.XY();
                layer.lines.push_back(line);
            }
            layer.vertices.shrink_to_fit();
        }
        meshes.push_back(std::move(mesh));
    }
    out.insert(out.end(), std::make_move_iterator(meshes.begin()), std::make_move_iterator(meshes.end()));
    return true;
}

TerrainLoadResult LoadTerrainSheets(const std::array<bool, kSheetCount>& selection,
                                    const std::filesystem::path& folder) {
    TerrainLoadResult result;
    for (const auto& sheet : SheetTable()) {
        if (!selection[static_cast<std::size_t>(sheet.index - 1)]) continue;
        SheetProblem problem;
        problem.file = sheet.file;
        const auto path = folder / sheet.file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            const bool exists = std::filesystem::exists(path, ec);
            problem.kind = exists ? SheetProblemKind::NotAFile : SheetProblemKind::Missing;
            problem.what = exists ? "not a regular file" : "cannot open the file";
            result.problems.push_back(problem);
            continue;
        }
        // Read as a regular file only, and never more than a sheet can be.
        const RegularFileRead file = ReadRegularFile(path, kMaxSheetFileBytes);
        if (!file.ok) {
            problem.kind = SheetProblemKind::Unreadable;
            problem.what = file.error;
            result.problems.push_back(problem);
            continue;
        }
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                                  file.bytes.size());
        std::vector<TerrainMesh> meshes;
        if (!ParseSheetBytes(bytes, meshes, problem)) {
            result.problems.push_back(problem);
            continue;
        }
        if (result.model.MeshCount() + static_cast<int>(meshes.size()) > kMaxTerrainMeshes) {
            problem.kind = SheetProblemKind::TooManyMeshes;
            problem.what = "more meshes than the terrain model holds";
            result.problems.push_back(problem);
            continue;
        }
        for (auto& m : meshes) result.model.Append(std::move(m));
    }
    return result;
}

}  // namespace tundrix
