// The one intersection rule of the contour engine, on whole places and on
// exact places along network edges.

#include <gtest/gtest.h>

#include <random>

#include "contour/contour_engine.h"
#include "contour/exact_place.h"

namespace tundrix {
namespace {

struct CrossCase {
    const char* name;
    GeoPoint p1, p2, p3, p4;
    bool expected;
};

const CrossCase kCrossCases[] = {
    {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
    {"parallel apart", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
    {"near miss below a diagonal", {0, 0}, {10, 10}, {6, 5}, {10, 5}, false},
    {"end of one inside the other", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true},
    {"end of a vertical touched by another's inside", {0, 0}, {0, 10}, {-5, 10}, {5, 10}, true},
    {"end of a vertical touched, order swapped", {-5, 10}, {5, 10}, {0, 10}, {0, 0}, true},
    {"end of a sloped segment touched by another's inside", {0, 0}, {10, 5}, {5, 10}, {15, 0}, true},
    {"shared end, different directions", {0, 0}, {10, 0}, {0, 0}, {0, 10}, false},
    {"shared end, opposite directions on one line", {0, 0}, {10, 0}, {0, 0}, {-10, 0}, false},
    {"shared end, same direction, overlapping", {0, 0}, {10, 0}, {0, 0}, {5, 0}, true},
    {"shared far end, same direction, overlapping", {0, 0}, {10, 0}, {4, 0}, {10, 0}, true},
    {"shared end, vertical, overlapping", {0, 0}, {0, 10}, {0, 5}, {0, 0}, true},
    {"shared end, sloped, overlapping", {0, 0}, {6, 4}, {3, 2}, {0, 0}, true},
    {"collinear overlap without a shared end", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true},
    {"collinear, one inside the other", {0, 0}, {10, 0}, {2, 0}, {8, 0}, true},
    {"collinear, end to end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, false},
    {"collinear apart", {0, 0}, {10, 0}, {11, 0}, {20, 0}, false},
    {"vertical, overlapping", {0, 0}, {0, 10}, {0, 5}, {0, 15}, true},
    {"vertical, end to end", {0, 0}, {0, 10}, {0, 10}, {0, 20}, false},
    {"identical", {0, 0}, {10, 7}, {0, 0}, {10, 7}, false},
    {"identical, reversed", {0, 0}, {10, 7}, {10, 7}, {0, 0}, false},
    {"geographic places, products beyond 32 bits", {5076000, 1548000}, {5076400, 1548300},
     {5076000, 1548300}, {5076400, 1548000}, true},
    {"extreme places, products beyond 64 bits", {-2147483647, -2147483647}, {2147483647, 2147483646},
     {-2147483647, 2147483647}, {2147483647, -2147483647}, true},
};

TEST(SegmentsCross, Table) {
    for (const auto& c : kCrossCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.p3, c.p4), c.expected);
        // The answer does not depend on which segment is named first.
        EXPECT_EQ(SegmentsCross(c.p3, c.p4, c.p1, c.p2), c.expected);
        const auto w = [](GeoPoint p) { return ExactPlace::Whole(p); };
        EXPECT_EQ(SegmentsCrossExact(w(c.p1), w(c.p2), w(c.p3), w(c.p4)), c.expected);
    }
}

TEST(ExactPlace, DecidesWhereDoublesRoundOntoAWholePlace) {
    // 10 − 10 × 0.1 is 9 in doubles, but the double 0.1 is a little more than
    // a tenth, so the place lies just west of x = 9.
    const ExactPlace p = ExactPlace::OnEdge({0, 0}, {10, 0}, 0.1);
    EXPECT_FALSE(SamePlace(p, ExactPlace::Whole({9, 0})));
    EXPECT_EQ(ComparePlaces(p, ExactPlace::Whole({9, 0})), -1);
    EXPECT_EQ(OrientationSign(ExactPlace::Whole({9, -1}), ExactPlace::Whole({9, 1}), p), 1);
    // A segment from that place eastwards therefore touches the vertical x = 9
    // inside it: a crossing, not a touch at an end.
    EXPECT_TRUE(SegmentsCrossExact(p, ExactPlace::Whole({12, 0}), ExactPlace::Whole({9, -1}),
                                   ExactPlace::Whole({9, 1})));
    // One half is exact: the place is (5, 0) itself.
    const ExactPlace half = ExactPlace::OnEdge({0, 0}, {10, 0}, 0.5);
    EXPECT_TRUE(SamePlace(half, ExactPlace::Whole({5, 0})));
    EXPECT_EQ(OrientationSign(ExactPlace::Whole({5, -1}), ExactPlace::Whole({5, 1}), half), 0);
}

TEST(ExactPlace, TinyFactorsAreDecidedExactly) {
    const ExactPlace p = ExactPlace::OnEdge({0, 0}, {10, 0}, 1e-300);  // a hair west of (10, 0)
    EXPECT_EQ(OrientationSign(ExactPlace::Whole({10, -1}), ExactPlace::Whole({10, 1}), p), 1);
    EXPECT_FALSE(SamePlace(p, ExactPlace::Whole({10, 0})));
    const ExactPlace q = ExactPlace::OnEdge({0, 0}, {10, 0}, 4.9e-324);  // the smallest double
    EXPECT_EQ(ComparePlaces(q, ExactPlace::Whole({10, 0})), -1);
    EXPECT_EQ(ComparePlaces(q, p), 1);
    // Two exact places: the double 0.3 is a little less than 0.3, so both ends
    // lie a hair above y = 7 and the chord between them passes above (5, 7).
    const ExactPlace a = ExactPlace::OnEdge({0, 0}, {0, 10}, 0.3);
    const ExactPlace b = ExactPlace::OnEdge({10, 0}, {10, 10}, 0.3);
    EXPECT_EQ(OrientationSign(a, b, ExactPlace::Whole({5, 7})), -1);
    EXPECT_TRUE(SegmentsCrossExact(a, b, ExactPlace::Whole({5, 7}), ExactPlace::Whole({5, 20})));
    EXPECT_FALSE(SegmentsCrossExact(a, b, ExactPlace::Whole({5, 0}), ExactPlace::Whole({5, 7})));
    // Both ends a hair below y = 10: the chord passes just below (5, 10), which
    // doubles cannot tell from a point on it.
    const ExactPlace lo1 = ExactPlace::OnEdge({0, 0}, {0, 10}, 1e-300);
    const ExactPlace lo2 = ExactPlace::OnEdge({10, 0}, {10, 10}, 3e-300);
    EXPECT_EQ(OrientationSign(lo1, lo2, ExactPlace::Whole({5, 10})), 1);
    EXPECT_FALSE(SegmentsCrossExact(lo1, lo2, ExactPlace::Whole({5, 10}), ExactPlace::Whole({5, 20})));
    EXPECT_TRUE(SegmentsCrossExact(lo1, lo2, ExactPlace::Whole({5, 9}), ExactPlace::Whole({5, 10})));
}

// The segment kept with its approximations answers as the test of four
// places, on places chosen to be degenerate often: a small lattice (shared
// ends, collinear and point segments) and factors that are whole, exact,
// inexact and tiny.
TEST(ExactPlace, KeptSegmentAgreesWithTheFourPlaceTest) {
    for (const auto& c : kCrossCases) {
        SCOPED_TRACE(c.name);
        const ExactPlace p = ExactPlace::Whole(c.p1), q = ExactPlace::Whole(c.p2);
        EXPECT_EQ(ExactSegment(p, q).Crosses(c.p3, c.p4), c.expected);
    }
    std::mt19937 random(26);
    const auto coordinate = [&] { return std::int32_t(random() % 5); };
    const double factors[] = {0.0, 1.0, 0.5, 0.25, 0.1, 0.3, 1.0 / 3, 1e-300, 1 - 1e-16};
    const auto factor = [&] { return factors[random() % std::size(factors)]; };
    int crossings = 0;
    for (int i = 0; i < 20000; ++i) {
        const GeoPoint a1{coordinate(), coordinate()}, b1{coordinate(), coordinate()};
        const GeoPoint a2{coordinate(), coordinate()}, b2{coordinate(), coordinate()};
        const GeoPoint e{coordinate(), coordinate()}, f{coordinate(), coordinate()};
        const ExactPlace p = ExactPlace::OnEdge(a1, b1, factor()), q = ExactPlace::OnEdge(a2, b2, factor());
        const bool expected = SegmentsCrossExact(p, q, ExactPlace::Whole(e), ExactPlace::Whole(f));
        crossings += expected;
        ASSERT_EQ(ExactSegment(p, q).Crosses(e, f), expected) << i;
    }
    EXPECT_GT(crossings, 1000);  // both answers well represented
}

}  // namespace
}  // namespace tundrix
