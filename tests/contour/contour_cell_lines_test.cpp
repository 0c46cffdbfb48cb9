// Layouts whose places lie on the lines between the grid's cells and a unit
// to either side of them, so that the walks along pairs (widened by a unit)
// reach into the next cells from a line or stop just short of one, and many
// pairs run along a row or a column of cells. Every edge of the network is
// listed in just the cells of the walk along it, and the network, the
// crossings and the segments agree with the literal transcription.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/contour_dialog.h"
#include "contour/network.h"
#include "contour/contour_support.h"
#include "contour/slow_contour.h"

namespace tundrix {
namespace {

using test::ExpectSameAsSlow;
using test::PlacedValue;

// n distinct places spanning 0..k·20−1 each way make cells of 20 units (the
// grid puts about two places in a cell: ⌈√(n/2)⌉ = k cells a side), all on a
// line or a unit from one; the first two fix the span.
constexpr int kCell = 20;
std::vector<PlacedValue> OnCellLines(std::mt19937& rng, int n, int linesPerSide) {
    const int far = linesPerSide * kCell - 1;
    std::vector<int> coords;
    for (int line = 0; line <= linesPerSide; ++line)
        for (int off = -1; off <= 1; ++off)
            if (const int c = line * kCell + off; c > 0 && c < far) coords.push_back(c);
    std::vector<std::pair<int, int>> spots;
    for (const int x : coords)
        for (const int y : coords) spots.emplace_back(x, y);
    std::shuffle(spots.begin(), spots.end(), rng);
    std::uniform_int_distribution<int> value(0, 9);
    std::vector<PlacedValue> pts{{0, 0, std::to_string(value(rng))}, {far, far, std::to_string(value(rng))}};
    for (int k = 0; k + 2 < n; ++k)
        pts.push_back({spots[static_cast<std::size_t>(k)].first, spots[static_cast<std::size_t>(k)].second,
                       std::to_string(value(rng))});
    return pts;
}

void ExpectEachEdgeInTheCellsOfItsWalk(const std::vector<GeoPoint>& places) {
    const contour::Network network = contour::BuildNetwork(places);
    const contour::Grid& grid = network.grid;
    ASSERT_EQ(grid.CellSize(), kCell);
    // Each edge's cells as the cells list it, and its ends.
    std::map<std::int32_t, std::set<std::size_t>> listed;
    std::map<std::int32_t, std::pair<GeoPoint, GeoPoint>> ends;
    const auto cells = static_cast<std::size_t>(grid.Nx()) * static_cast<std::size_t>(grid.Ny());
    for (std::size_t c = 0; c < cells; ++c)
        grid.AnyEdgeIn(c, [&](const contour::GridEdge& edge) {
            listed[edge.e].insert(c);
            ends[edge.e] = {edge.a, edge.b};
            return false;
        });
    ASSERT_EQ(listed.size(), network.edges.size());
    for (const auto& [e, in] : listed) {
        const auto [a, b] = ends[e];
        std::set<std::size_t> walk;
        grid.ForCellsAlong(a.longitude, a.latitude, b.longitude, b.latitude, [&](std::size_t c) { walk.insert(c); });
        ASSERT_EQ(in, walk) << "edge " << e;
    }
}

TEST(ContourCellLines, EveryEdgeIsListedInJustTheCellsOfItsWalk) {
    std::mt19937 rng(260028);
    for (const auto& [n, lines] : {std::pair{50, 5}, std::pair{200, 10}, std::pair{800, 20}})
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE("n " + std::to_string(n) + ", case " + std::to_string(i));
            std::vector<GeoPoint> places;
            for (const PlacedValue& p : OnCellLines(rng, n, lines)) places.push_back({1000000 + p.x, 2000000 + p.y});
            ExpectEachEdgeInTheCellsOfItsWalk(places);
            if (HasFatalFailure()) return;
        }
    // Near the origin a walk's slope can carry its upper end a hair below
    // it: from (2, 10) to (13, 59) the walk ends at 58.999…, and a unit
    // higher is just short of the line at 60. The first place takes that
    // pair (the others are farther, at the east side, on 0..59 × 0..79 in
    // cells of 20).
    SCOPED_TRACE("a slope rounding below the upper end");
    std::vector<GeoPoint> places{{2, 10}, {13, 59}, {0, 79}};
    for (int i = 0; places.size() < 32; ++i) places.push_back({55 + i % 5, (i * 7) % 80});
    ExpectEachEdgeInTheCellsOfItsWalk(places);
}

TEST(ContourCellLines, PlacesOnAndBesideTheCellLinesAgreeWithTheLiteralSteps) {
    std::mt19937 rng(260027);
    std::uniform_real_distribution<double> level(0.5, 8.5);
    for (const auto& [n, lines, cases] : {std::tuple{50, 5, 10}, std::tuple{200, 10, 1}})
        for (int i = 0; i < cases; ++i) {
            SCOPED_TRACE("n " + std::to_string(n) + ", case " + std::to_string(i));
            ExpectSameAsSlow(OnCellLines(rng, n, lines), level(rng));
            if (HasFatalFailure()) return;
        }
}

}  // namespace
}  // namespace tundrix
