// The contour engine at the edges of its numbers: item values near the
// largest double on points far apart, the grid's cells of places far off,
// and its sifting of edges by boxes whose bounds leave the 32-bit range.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/contour_dialog.h"
#include "contour/contour_engine.h"
#include "contour/contour_support.h"
#include "contour/point_grid.h"
#include "geo/terrain.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

using test::PlacedValue;
using test::SurveyOf;

// A place's cell was its floor converted to int before clamping: a place at
// minus infinity (two crossings a denormal apart give an infinite slope) is
// undefined behaviour, and plus infinity came out as the first cell, not the
// last.
TEST(ContourGrid, CellsOfPlacesFarOffAreClampedBeforeTheyBecomeIntegers) {
    const contour::Grid grid({{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}, {500, 500}});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double place;
        bool last;  // the last cell, else the first
    } cases[] = {
        {"minus infinity", -inf, false}, {"plus infinity", inf, true}, {"not a number", nan, false},
        {"far below", -1e300, false},    {"far above", 1e300, true},   {"just past the int range", 3e9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.CellX(c.place), c.last ? grid.Nx() - 1 : 0);
        EXPECT_EQ(grid.CellY(c.place), c.last ? grid.Ny() - 1 : 0);
    }
    EXPECT_EQ(grid.CellX(0), 0);
    EXPECT_EQ(grid.CellY(1000), grid.Ny() - 1);
}

// The sifting of a cell's edges works on 32-bit places four at a time: a
// bound beyond the 32-bit range must keep its sense (below every place or
// above every place), an edge with an end at the left-out place must go
// whatever its box, and every edge of a cell that takes more than one block
// must be reached. Each box is checked against the plain test on every edge.
TEST(ContourGrid, EdgesAreSiftedByBoxAndByAnEndAsThePlainTestSays) {
    contour::Grid grid({{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}, {500, 500}});
    const GeoPoint hub{500, 500};
    std::vector<contour::GridEdge> edges;
    // Twenty edges, most through the middle cells: chains of several blocks.
    for (std::int32_t i = 0; i < 20; ++i) {
        const GeoPoint a = i % 3 == 0 ? hub : GeoPoint{37 * i % 1001, 53 * i % 1001};
        const GeoPoint b{1000 - 41 * i % 1001, 29 * i % 1001};
        edges.push_back({i, a, b});
        grid.AddEdge(i, a, b);
    }
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min(), kHigh = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* name;
        std::int64_t x1, y1, x2, y2;
    } boxes[] = {
        {"one place", 500, 500, 500, 500},
        {"a corner", 0, 0, 300, 200},
        {"everything", 0, 0, 1000, 1000},
        {"bounds far past the range", kLow - 5, kLow - 5, kHigh + 5, kHigh + 5},
        {"low bound above the range", kHigh + 1, 0, kHigh + 9, 1000},
        {"high bound below the range", 0, kLow - 9, 1000, kLow - 1},
        {"a strip at the range's end", 600, 0, kHigh + 1, 1000},
        {"nothing inside", 1001, 1001, 2000, 2000},
    };
    for (const auto& box : boxes) {
        for (const bool leaveOutHub : {false, true}) {
            SCOPED_TRACE(std::string(box.name) + (leaveOutHub ? ", edges at the hub left out" : ""));
            std::set<std::int32_t> expected, found;
            for (const auto& e : edges) {
                const auto apart = [](std::int64_t a, std::int64_t b, std::int64_t lo, std::int64_t hi) {
                    return (a < lo && b < lo) || (a > hi && b > hi);
                };
                if (apart(e.a.longitude, e.b.longitude, box.x1, box.x2) || apart(e.a.latitude, e.b.latitude, box.y1, box.y2))
                    continue;
                if (leaveOutHub && (e.a == hub || e.b == hub)) continue;
                expected.insert(e.e);
            }
            const auto note = [&](const contour::GridEdge& e) {
                found.insert(e.e);
                return false;
            };
            for (std::size_t cell = 0; cell < std::size_t(grid.Nx()) * std::size_t(grid.Ny()); ++cell) {
                if (leaveOutHub) grid.AnyEdgeInBox(cell, box.x1, box.y1, box.x2, box.y2, hub, note);
                else grid.AnyEdgeInBox(cell, box.x1, box.y1, box.x2, box.y2, note);
            }
            EXPECT_EQ(found, expected);
        }
    }
}

// Values near the largest double on points far apart: the value differences
// overflow and crossings fall a denormal amount apart. The run and the output
// still end with places inside the points' bounds.
TEST(ContourExtremes, ValuesNearTheLargestDoubleOnFarApartPoints) {
    RecordCursor cursor;
    const std::vector<std::vector<PlacedValue>> sets = {
        {{0, 0, "1.7e308"}, {30000, 0, "-1.7e308"}, {0, 30000, "1e308"}, {30000, 30000, "-1e308"}},
        {{0, 0, "1.79e308"}, {200000, 1, "-1.79e308"}, {1, 200000, "1.79e308"}, {-200000, -3, "-1e308"}},
        {{0, 0, "1e308"}, {100000, 0, "1e308"}, {50000, 90000, "-1e308"}, {50000, -90000, "4.9e-324"}},
    };
    ViewRange view;
    view.lowerLeftCode = "624000";
    view.upperRightCode = "657777";
    view.span = 320000;
    UpdateViewDerived(view, TerrainModel{});
    for (const std::string setValue : {"0", "1e308", "-1e308", "4.9e-324"}) {
        for (std::size_t i = 0; i < sets.size(); ++i) {
            SCOPED_TRACE(setValue + " on set " + std::to_string(i));
            SurveyData d = SurveyOf(sets[i]);
            std::optional<ContourResult> r = RunContourFromText(0, setValue, d, {}, [](const std::string&) {});
            if (!r) continue;
            for (const auto& c : r->crossings) {
                EXPECT_GE(c.longitude, test::kBaseLon - 200000);
                EXPECT_LE(c.longitude, test::kBaseLon + 200000);
            }
            OutputContourLines(*r, d, cursor, view);
        }
    }
}

// The most evaluation points a run takes: exactly that many run to a result,
// one more stops with its message before any work.
TEST(ContourLimits, TwentyThousandEvaluationPoints) {
    std::vector<PlacedValue> pts;
    for (int i = 0; i < kMaxEvalPoints; ++i) pts.push_back({(i % 200) * 40, (i / 200) * 40, std::to_string((i * 7) % 13)});
    std::vector<std::string> log;
    const auto r = RunContourFromText(0, "6.5", SurveyOf(pts), {}, [&](const std::string& s) { log.push_back(s); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->points.size(), static_cast<std::size_t>(kMaxEvalPoints));
    EXPECT_FALSE(r->segments.empty());

    pts.push_back({-40, -40, "1"});
    log.clear();
    EXPECT_FALSE(RunContourFromText(0, "6.5", SurveyOf(pts), {}, [&](const std::string& s) { log.push_back(s); }));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), kTooManyPointsMessage);
}

}  // namespace
}  // namespace tundrix
