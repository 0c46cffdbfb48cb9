// The contour engine at the edges of its numbers: item values near the
// largest double on points far apart, and the grid's cells of places far off.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
