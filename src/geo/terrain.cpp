/*
 * Implements the sheet table lookup and the terrain model's code index and appending. Append
 * copies one mesh's nodes and vertices into a fresh block of its own, rebuilds its lines and
 * layers to point there, then indexes only that new mesh. The index is open addressing over the
 * six code bytes, kept at most half full, and rebuilt from scratch when it must grow.
 * FindTerrainMesh probes the same sequence that Index filled.
 */
#include "geo/terrain.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "geo/coordinates.h"
#include "geo/terrain_arrays.h"

namespace tundrix {

const std::array<SheetInfo, kSheetCount>& SheetTable() {
    // Entry order is the load order; the first four characters of each file name are its
    // first-level square.
    static const std::array<SheetInfo, kSheetCount> table = {{
        {1, "6239.dat", "函館"},  {2, "6339.dat", "室蘭"},   {3, "6341.dat", "苫小牧"},
        {4, "6243.dat", "広尾"},  {5, "6439.dat", "岩内"},   {6, "6441.dat", "札幌"},
        {7, "6541.dat", "留萌"},  {8, "6641.dat", "名寄"},   {9, "6741.dat", "稚内"},
        {10, "6742.dat", "枝幸"}, {11, "6643.dat", "網走"},  {12, "6545.dat", "標津"},
        {13, "6444.dat", "釧路"}, {14, "6443.dat", "帯広"},  {15, "6544.dat", "斜里"},
    }};
    return table;
}

// Linear search of the 15 entries: "6239" gives 1, a square of no sheet gives 0.
int SheetIndexOfSquare(std::string_view firstLevel) {
    for (const auto& s : SheetTable())
        if (std::string_view(s.file).substr(0, 4) == firstLevel) return s.index;
    return 0;
}

namespace {

// The six code bytes as one number, for the code index.
std::uint64_t CodeKey(std::string_view code) {
    std::uint64_t key = 0;
    // Byte i lands in bits 8i to 8i+7, so six bytes of the code are always read.
    for (std::size_t i = 0; i < 6; ++i) key |= std::uint64_t(static_cast<unsigned char>(code[i])) << (8 * i);
    return key;
}

std::size_t SlotOf(std::uint64_t key, std::size_t mask) {
    // Multiplicative hash taking the bits from 32 up; the mask works because capacity is always a
    // power of two.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void TerrainModel::Index(std::size_t from) {
    std::size_t capacity = slotMesh_.size();
    // For example 33 meshes at capacity 64 need 66 slots, so capacity doubles to 128; every mesh
    // is re-entered because old slots were placed with the old mask.
    if (capacity < 2 * meshes_.size()) {
        capacity = std::max<std::size_t>(capacity, 64);
        while (capacity < 2 * meshes_.size()) capacity *= 2;
        slotCode_.assign(capacity, 0);
        slotMesh_.assign(capacity, 0);
        from = 0;
    }
    const std::size_t mask = capacity - 1;
    for (std::size_t i = from; i < meshes_.size(); ++i) {
        const std::uint64_t key = CodeKey(meshes_[i].code);
        std::size_t slot = SlotOf(key, mask);
        while (slotMesh_[slot] != 0 && slotCode_[slot] != key) slot = (slot + 1) & mask;
        // The first record of a code keeps its slot: the one loaded first wins.
        if (slotMesh_[slot] != 0) continue;
        slotCode_[slot] = key;
        slotMesh_[slot] = static_cast<std::int32_t>(i + 1);
    }
}

void TerrainModel::Append(const TerrainMesh& mesh) {
    auto arrays = std::make_shared<Arrays>();
    std::size_t points = 0, lineCount = 0;
    for (const auto& layer : mesh.layers) {
        points += layer.nodes.size();
        for (const auto& line : layer.lines) points += static_cast<std::size_t>(line.vertexCount);
        lineCount += layer.lines.size();
    }
    // At least one point's room, so a mesh with no nodes or vertices still gets a block.
    arrays->bytes = ByteBlock(std::max<std::size_t>(1, points) * sizeof(NormXY));
    auto* point = reinterpret_cast<NormXY*>(arrays->bytes.data());
    auto& lines = arrays->lines.emplace_back();
    auto& layers = arrays->layers.emplace_back();
    // Reserving up front keeps push_back from reallocating, so the `first` pointers taken per
    // layer stay valid.
    lines.reserve(lineCount);
    layers.reserve(mesh.layers.size());
    const auto copy = [&](std::span<const NormXY> from) {
        NormXY* at = point;
        point = std::copy(from.begin(), from.end(), point);
        return at;
    };
    for (const auto& layer : mesh.layers) {
        const NormXY* nodes = copy(layer.nodes);
        const TerrainLine* first = lines.data() + lines.size();
        for (TerrainLine line : layer.lines) {
            line.vertices = copy(layer.VerticesOf(line));
            lines.push_back(line);
        }
        layers.push_back({{nodes, layer.nodes.size()}, {first, layer.lines.size()}});
    }
    meshes_.push_back({FixedCode(mesh.code), layers});
    arrays_.push_back(std::move(arrays));
    Index(meshes_.size() - 1);
}

void TerrainModel::Clear() {
    arrays_.clear();
    meshes_.clear();
    slotCode_.clear();
    slotMesh_.clear();
}

int TerrainModel::FindTerrainMesh(std::string_view code) const {
    if (slotMesh_.empty()) return 0;
    const std::uint64_t key = code.size() == 6 ? CodeKey(code) : CodeKey(FixedCode(code));
    const std::size_t mask = slotMesh_.size() - 1;
    // Ends at a free slot, which always exists because the table is at most half full.
    for (std::size_t slot = SlotOf(key, mask); slotMesh_[slot] != 0; slot = (slot + 1) & mask)
        if (slotCode_[slot] == key) return slotMesh_[slot];
    return 0;
}

}  // namespace tundrix
