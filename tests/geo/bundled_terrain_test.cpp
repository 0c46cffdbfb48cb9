// Invariants of the 15 sheet files shipped in data/terrain.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "geo/coordinates.h"
#include "geo/sheet_area.h"
#include "geo/sheet_builder.h"
#include "geo/terrain.h"

namespace tundrix {
namespace {

const std::filesystem::path kTerrain = TUNDRIX_TERRAIN_DIR;

// Passes a mask with every one of the kSheetCount entries set, so all bundled sheets load; each
// reported problem becomes a test failure, yet the model is still returned so later checks run on
// whatever did load.
TerrainModel LoadAll() {
    std::array<bool, kSheetCount> all;
    all.fill(true);
    auto result = LoadTerrainSheets(all, kTerrain);
    for (const auto& p : result.problems) ADD_FAILURE() << p.file << " at byte " << p.offset << ": " << p.what;
    return std::move(result.model);
}

// Visits a line's points in drawing order: its start, the vertices the layer stores for it, then
// its end. The vertices are looked up in the layer, so the caller must pass the layer that holds
// the line.
template <typename F>
void ForEachPoint(const TerrainLayer& layer, const TerrainLine& line, F f) {
    f(line.start);
    for (const auto& v : layer.VerticesOf(line)) f(v);
    f(line.end);
}

// Parses each file's raw bytes on its own, without the loader: every mesh must map back to this
// file's sheet index, and each must hold at least one line in some layer.
TEST(BundledTerrain, EachFileHoldsItsOwnSquaresInCodeOrder) {
    for (const auto& sheet : SheetTable()) {
        SCOPED_TRACE(sheet.file);
        std::ifstream in(kTerrain / sheet.file, std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<TerrainMesh> meshes;
        SheetProblem problem;
        ASSERT_TRUE(ParseSheetBytes(bytes, meshes, problem)) << "byte " << problem.offset << ": " << problem.what;
        EXPECT_FALSE(meshes.empty());
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            EXPECT_EQ(SheetOfCode(meshes[i].code), sheet.index) << meshes[i].code;
            if (i > 0) {
                // Strictly less, so a repeated mesh code fails as well as one out of order.
                EXPECT_LT(meshes[i - 1].code, meshes[i].code);
            }
            std::size_t lines = 0;
            for (const auto& layer : meshes[i].layers) lines += layer.lines.size();
            EXPECT_GT(lines, 0u) << meshes[i].code << " has a record but no line";
        }
    }
}

// Mesh-local coordinates run from 0 to 10000 on both axes; any start, vertex or end outside that
// square fails and names the 1-based layer.
TEST(BundledTerrain, LinesStayInTheirMeshAndUseTheDrawnLayersAndKinds) {
    const auto model = LoadAll();
    std::set<std::pair<std::size_t, std::int32_t>> kinds;
    for (const auto& mesh : model.Meshes())
        for (std::size_t l = 0; l < mesh.layers.size(); ++l)
            for (const auto& line : mesh.layers[l].lines) {
                kinds.insert({l + 1, line.kind});
                ForEachPoint(mesh.layers[l], line, [&](NormXY p) {
                    if (p.x < 0 || p.x > 10000 || p.y < 0 || p.y > 10000)
                        ADD_FAILURE() << mesh.code << " layer " << l + 1 << " holds (" << p.x << ", " << p.y << ")";
                });
            }
    // Compared as a whole set, so an extra layer/kind pair fails just as a missing one does.
    const std::set<std::pair<std::size_t, std::int32_t>> expected = {
        {kCoastLayer, kCoastKind}, {kWaterLayer, kLakeShoreKind}, {kWaterLayer, kRiverKind}};
    EXPECT_EQ(kinds, expected);
}

TEST(BundledTerrain, CutLinesMeetAcrossMeshesAndFiles) {
    const auto model = LoadAll();
    // Line ends in grid units (continuous across meshes), by layer, with the
    // mesh that holds each.
    std::map<std::tuple<std::size_t, std::int64_t, std::int64_t>, std::set<std::pair<int, int>>> ends;
    std::set<std::pair<int, int>> loaded;
    // Turns a mesh-local point into continuous grid units: column 5 with x = 10000 gives 60000,
    // the same value as column 6 with x = 0, so ends on a shared border compare equal.
    auto grid = [](const TerrainMesh& m, NormXY p) {
        return std::make_pair(std::int64_t(MeshColumnIndex(m.code)) * 10000 + p.x,
                              std::int64_t(MeshRowIndex(m.code)) * 10000 + p.y);
    };
    for (const auto& mesh : model.Meshes()) {
        const std::pair<int, int> cell{MeshColumnIndex(mesh.code), MeshRowIndex(mesh.code)};
        loaded.insert(cell);
        for (std::size_t l = 0; l < mesh.layers.size(); ++l)
            for (const auto& line : mesh.layers[l].lines)
                for (const auto& p : {line.start, line.end}) {
                    const auto [gx, gy] = grid(mesh, p);
                    // Each grid position (per 0-based layer) collects the cells of every mesh that
                    // has a line end there.
                    ends[{l, gx, gy}].insert(cell);
                }
    }
    int checked = 0;
    for (const auto& mesh : model.Meshes()) {
        const int c = MeshColumnIndex(mesh.code), r = MeshRowIndex(mesh.code);
        for (std::size_t l = 0; l < mesh.layers.size(); ++l)
            for (const auto& line : mesh.layers[l].lines)
                for (const auto& p : {line.start, line.end}) {
                    // -1 for an end on the 0 edge, +1 on the 10000 edge, 0 inside; a corner sets
                    // both.
                    const int dx = p.x == 0 ? -1 : (p.x == 10000 ? 1 : 0);
                    const int dy = p.y == 0 ? -1 : (p.y == 10000 ? 1 : 0);
                    if (dx == 0 && dy == 0) continue;  // not on a border
                    // The meshes across the border (three at a corner).
                    std::vector<std::pair<int, int>> across;
                    if (dx) across.push_back({c + dx, r});
                    if (dy) across.push_back({c, r + dy});
                    if (dx && dy) across.push_back({c + dx, r + dy});
                    bool anyLoaded = false;
                    for (const auto& n : across) anyLoaded |= loaded.count(n) > 0;
                    // With no neighbour loaded there is nothing for the end to meet, so it is not
                    // counted.
                    if (!anyLoaded) continue;  // the edge of the bundled area
                    const auto [gx, gy] = grid(mesh, p);
                    bool met = false;
                    // Searches a 3 by 3 window of grid units around the end, allowing one unit of
                    // offset either way; only a match held by a mesh across the border counts, not
                    // one in the end's own mesh.
                    for (std::int64_t ex = -1; ex <= 1 && !met; ++ex)
                        for (std::int64_t ey = -1; ey <= 1 && !met; ++ey) {
                            const auto it = ends.find({l, gx + ex, gy + ey});
                            if (it == ends.end()) continue;
                            for (const auto& n : across) met |= it->second.count(n) > 0;
                        }
                    ++checked;
                    EXPECT_TRUE(met) << mesh.code << " layer " << l + 1 << ": the line end (" << p.x << ", " << p.y
                                     << ") has no continuation across the border";
                }
    }
    // Guards against the test passing vacuously, for example if no end ever lay on a shared
    // border.
    EXPECT_GT(checked, 100);
}

TEST(BundledTerrain, AllSheetsTogetherCoverHokkaido) {
    const auto model = LoadAll();
    ASSERT_GT(model.MeshCount(), 0);
    std::set<int> bands, degrees;
    int minRow = 1 << 30, maxRow = 0, minColumn = 1 << 30, maxColumn = 0;
    for (const auto& mesh : model.Meshes()) {
        // Eight rows make one band and eight columns one degree of longitude, so r / 8 and c / 8
        // group meshes; the longitude label adds 100 to the column degree.
        const int r = MeshRowIndex(mesh.code), c = MeshColumnIndex(mesh.code);
        bands.insert(r / 8);
        degrees.insert(c / 8);
        minRow = std::min(minRow, r);
        maxRow = std::max(maxRow, r);
        minColumn = std::min(minColumn, c);
        maxColumn = std::max(maxColumn, c);
    }
    for (int band = 62; band <= 68; ++band) EXPECT_TRUE(bands.count(band)) << "band " << band;
    for (int uu = 39; uu <= 45; ++uu) EXPECT_TRUE(degrees.count(uu)) << "longitude " << 100 + uu;
    EXPECT_EQ(minRow / 8, 62);
    EXPECT_EQ(maxRow / 8, 68);
    EXPECT_EQ(minColumn / 8, 39);
    // The columns reach degree 46, one past the 39 to 45 span checked above, so meshes east of
    // 146° E are expected.
    EXPECT_EQ(maxColumn / 8, 46);
    // Hokkaido's southern cape (Shirakami, 41°24'N 140°12'E) and the
    // northern one (Soya, 45°31'N 141°56'E) lie in loaded meshes, and so do,
    // east of the selection picture's 146° E edge, the north-east end of
    // Kunashiri (44°27'N 146°34'E) and Taraku of the Habomai islets
    // (43°38'N 146°19'E).
    for (const GeoPoint cape : {GeoPoint{140 * 36000 + 12 * 600, 41 * 36000 + 24 * 600},
                                GeoPoint{141 * 36000 + 56 * 600, 45 * 36000 + 31 * 600},
                                GeoPoint{146 * 36000 + 34 * 600, 44 * 36000 + 27 * 600},
                                GeoPoint{146 * 36000 + 19 * 600, 43 * 36000 + 38 * 600}}) {
        // Points are in tenths of an arc-second: 36000 per degree and 600 per minute, so 41°24' is
        // 41 * 36000 + 24 * 600 = 1490400.
        const auto mesh = GeoToMesh(cape);
        ASSERT_TRUE(mesh);
        // A zero result means the mesh that holds the point was not among those loaded.
        EXPECT_NE(model.FindTerrainMesh(mesh->code), 0) << mesh->code;
    }
}

}  // namespace
}  // namespace tundrix
