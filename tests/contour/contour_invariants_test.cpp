// The engine on many random point sets (dense, sparse, grids): it agrees with
// a slow literal transcription of the steps, its network is a triangulation
// with no crossing edges, every crossing is where the value is met, and its
// segments are those of contouring each triangle on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/contour_dialog.h"
#include "contour/contour_support.h"
#include "contour/exact_place.h"
#include "contour/slow_contour.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

using test::Layout;

struct Case {
    std::vector<EvalPoint> points;
    double setValue;
    ContourResult result;
};

Case RunCase(std::mt19937& rng, Layout layout, int n, bool integerValues) {
    const auto pts = test::RandomCase(rng, layout, n, integerValues);
    Case c;
    c.setValue = integerValues ? double(std::uniform_int_distribution<int>(1, 8)(rng))
                               : std::uniform_real_distribution<double>(10, 90)(rng);
    const auto d = test::SurveyOf(pts);
    auto run = RunContourFromText(0, test::NumberText(c.setValue), d, {}, [](const std::string&) {});
    EXPECT_TRUE(run);
    if (run) c.result = std::move(*run);
    c.points = c.result.points;
    return c;
}

GeoPoint P(const Case& c, std::int32_t i) { return c.points[static_cast<std::size_t>(i - 1)].Place(); }

void ExpectNoCrossingEdges(const Case& c) {
    const auto& net = c.result.network;
    for (std::size_t a = 0; a < net.size(); ++a)
        for (std::size_t b = a + 1; b < net.size(); ++b)
            ASSERT_FALSE(SegmentsCross(P(c, net[a].first), P(c, net[a].second), P(c, net[b].first), P(c, net[b].second)))
                << "edges " << a + 1 << " and " << b + 1;
}

bool AnyThreeCollinear(const Case& c) {
    const auto n = static_cast<std::int32_t>(c.points.size());
    for (std::int32_t a = 1; a <= n; ++a)
        for (std::int32_t b = a + 1; b <= n; ++b)
            for (std::int32_t d = b + 1; d <= n; ++d)
                if (OrientationSign(P(c, a), P(c, b), P(c, d)) == 0) return true;
    return false;
}

int HullSize(const Case& c) {
    std::vector<GeoPoint> pts;
    for (const auto& p : c.points) pts.push_back(p.Place());
    std::sort(pts.begin(), pts.end(), [](GeoPoint a, GeoPoint b) {
        return a.longitude != b.longitude ? a.longitude < b.longitude : a.latitude < b.latitude;
    });
    std::vector<GeoPoint> hull(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && OrientationSign(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && OrientationSign(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    return static_cast<int>(k) - 1;
}

void ExpectCrossingsMeetTheValue(const Case& c) {
    for (const auto& x : c.result.crossings) {
        const auto& a = c.points[static_cast<std::size_t>(x.pointA - 1)];
        const auto& b = c.points[static_cast<std::size_t>(x.pointB - 1)];
        if (x.atPoint) {
            const auto& at = x.fraction == 1.0 ? a : b;
            EXPECT_EQ(at.value, c.setValue);
            EXPECT_EQ(x.longitude, at.longitude);
            continue;
        }
        EXPECT_GT(x.fraction, 0.0);
        EXPECT_LT(x.fraction, 1.0);
        EXPECT_NEAR(b.value - (b.value - a.value) * x.fraction, c.setValue, 1e-9);
        // The rounded place lies within half a unit of the edge's exact place.
        const ExactPlace e = ExactPlace::OnEdge(a.Place(), b.Place(), x.fraction);
        EXPECT_LE(std::fabs(e.ApproxX() - x.longitude), 0.5 + 1e-9);
        EXPECT_LE(std::fabs(e.ApproxY() - x.latitude), 0.5 + 1e-9);
    }
}

using EdgeKey = std::pair<std::int32_t, std::int32_t>;

// Whether each point (from 1) lies at the place of an earlier point.
std::vector<bool> LaterCopies(const Case& c) {
    std::vector<bool> copy(c.points.size() + 1, false);
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    for (std::size_t q = 1; q <= c.points.size(); ++q)
        copy[q] = !seen.insert({c.points[q - 1].longitude, c.points[q - 1].latitude}).second;
    return copy;
}

// Contours every empty triangle of the network on its own: with no value at
// the set value, a triangle holds one segment between its two crossed edges.
// A point at the place of an earlier one takes no part in the network, so
// triangles are those of the first point at each place.
void ExpectPerTriangleSegments(const Case& c) {
    const std::vector<bool> laterCopy = LaterCopies(c);
    const auto n = static_cast<std::int32_t>(c.points.size());
    std::set<EdgeKey> edges;
    std::vector<std::set<std::int32_t>> adj(static_cast<std::size_t>(n + 1));
    for (const auto& e : c.result.network) {
        edges.insert({e.first, e.second});
        adj[static_cast<std::size_t>(e.first)].insert(e.second);
        adj[static_cast<std::size_t>(e.second)].insert(e.first);
    }
    const auto crossed = [&](std::int32_t a, std::int32_t b) {
        const double va = c.points[static_cast<std::size_t>(a - 1)].value, vb = c.points[static_cast<std::size_t>(b - 1)].value;
        return (va < c.setValue) != (vb < c.setValue);
    };
    std::multiset<std::pair<EdgeKey, EdgeKey>> expected, actual;
    for (std::int32_t a = 1; a <= n; ++a)
        for (const std::int32_t b : adj[static_cast<std::size_t>(a)]) {
            if (b <= a) continue;
            for (const std::int32_t t : adj[static_cast<std::size_t>(b)]) {
                if (t <= b || !adj[static_cast<std::size_t>(a)].count(t)) continue;
                const int o = OrientationSign(P(c, a), P(c, b), P(c, t));
                if (o == 0) continue;
                bool empty = true;
                for (std::int32_t q = 1; q <= n && empty; ++q) {
                    if (laterCopy[static_cast<std::size_t>(q)]) continue;
                    if (q == a || q == b || q == t || P(c, q) == P(c, a) || P(c, q) == P(c, b) || P(c, q) == P(c, t)) continue;
                    const int o1 = OrientationSign(P(c, a), P(c, b), P(c, q)) * o;
                    const int o2 = OrientationSign(P(c, b), P(c, t), P(c, q)) * o;
                    const int o3 = OrientationSign(P(c, t), P(c, a), P(c, q)) * o;
                    if (o1 >= 0 && o2 >= 0 && o3 >= 0) empty = false;
                }
                if (!empty) continue;
                std::vector<EdgeKey> hit;
                for (const EdgeKey& e : {EdgeKey{a, b}, EdgeKey{b, t}, EdgeKey{a, t}})
                    if (crossed(e.first, e.second)) hit.push_back(e);
                ASSERT_TRUE(hit.empty() || hit.size() == 2);
                if (hit.size() == 2) expected.insert(std::minmax(hit[0], hit[1]));
            }
        }
    for (const auto& s : c.result.segments) {
        const auto& f = c.result.crossings[static_cast<std::size_t>(s.from - 1)];
        const auto& t = c.result.crossings[static_cast<std::size_t>(s.to - 1)];
        actual.insert(std::minmax(EdgeKey{f.pointA, f.pointB}, EdgeKey{t.pointA, t.pointB}));
    }
    EXPECT_EQ(actual, expected);
}

void ExpectSameAsSlow(const Case& c) { test::ExpectSameAsSlow(c.points, c.result, c.setValue); }

struct Family {
    const char* name;
    Layout layout;
    int points;
    bool integerValues;
    int cases;
};

const Family kFamilies[] = {
    {"dense, values in general position", Layout::Dense, 60, false, 40},
    {"dense, small integer values", Layout::Dense, 60, true, 40},
    {"sparse, values in general position", Layout::Sparse, 40, false, 30},
    {"sparse, small integer values", Layout::Sparse, 40, true, 30},
    {"grid, values in general position", Layout::Grid, 49, false, 15},
    {"grid, small integer values", Layout::Grid, 49, true, 15},
};

TEST(ContourInvariants, RandomSets) {
    std::mt19937 rng(20240613);
    for (const auto& f : kFamilies) {
        for (int i = 0; i < f.cases; ++i) {
            SCOPED_TRACE(std::string(f.name) + ", case " + std::to_string(i));
            const Case c = RunCase(rng, f.layout, f.points, f.integerValues);
            ExpectNoCrossingEdges(c);
            ExpectCrossingsMeetTheValue(c);
            ExpectSameAsSlow(c);
            if (!f.integerValues) ExpectPerTriangleSegments(c);
            if (!AnyThreeCollinear(c)) {
                const auto n = static_cast<int>(c.points.size());
                EXPECT_EQ(static_cast<int>(c.result.network.size()), 3 * n - 3 - HullSize(c));
            }
            if (HasFatalFailure()) return;
        }
    }
}

// Survey points repeated at one place: a point whose neighbours so far were
// copies at one place was once taken as closed in by a half-plane, and the
// network lost pairs the literal rule takes.
TEST(ContourInvariants, RepeatedPlacesAgreeWithTheLiteralSteps) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> coord(0, 40);
    std::uniform_int_distribution<int> value(0, 9);
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        std::vector<test::PlacedValue> pts;
        const int n = 4 + i % 12;
        for (int k = 0; k < n; ++k) {
            if (k > 0 && coord(rng) < 12) {
                auto copy = pts[static_cast<std::size_t>(coord(rng)) % pts.size()];
                copy.value = std::to_string(value(rng));
                pts.push_back(copy);
            } else {
                pts.push_back({coord(rng), coord(rng), std::to_string(value(rng))});
            }
        }
        Case c;
        c.setValue = 4.5;
        auto run = RunContourFromText(0, test::NumberText(c.setValue), test::SurveyOf(pts), {}, [](const std::string&) {});
        ASSERT_TRUE(run);
        c.result = std::move(*run);
        c.points = c.result.points;
        ExpectSameAsSlow(c);
        ExpectPerTriangleSegments(c);
        if (HasFatalFailure()) return;
    }
    // The reviewer's case: 3-5 belongs to the network, and one segment is drawn.
    const std::vector<test::PlacedValue> dup = {{41, 35, "9"}, {41, 35, "3"}, {40, 42, "2"}, {10, 40, "8"}, {33, 34, "8"}};
    Case c;
    c.setValue = 5;
    auto run = RunContourFromText(0, "5", test::SurveyOf(dup), {}, [](const std::string&) {});
    ASSERT_TRUE(run);
    c.result = std::move(*run);
    c.points = c.result.points;
    ExpectSameAsSlow(c);
}

// Many survey points on few places (every place measured again and again):
// the network then holds many edges with the same two ends, which the engine
// tests once per pair of places. Some places hold a single point, so that
// segments are found too.
TEST(ContourInvariants, ManyCopiesOnFewPlacesAgreeWithTheLiteralSteps) {
    std::mt19937 rng(9091);
    std::uniform_int_distribution<int> value(0, 9);
    struct PlaceGrid {
        int side;     // side × side places
        int spacing;  // between places; 1 puts places next to each other
        int points;
    };
    for (const PlaceGrid layout : {PlaceGrid{3, 40, 100}, PlaceGrid{4, 1, 100}}) {
        SCOPED_TRACE("side " + std::to_string(layout.side));
        const int places = layout.side * layout.side;
        std::uniform_int_distribution<int> busy(0, places / 2);
        std::vector<test::PlacedValue> pts;
        for (int i = 0; i < layout.points; ++i) {
            // The first round gives every place one point; later copies go to
            // the lower half of the places only.
            const int place = i < places ? i : busy(rng);
            pts.push_back({(place % layout.side) * layout.spacing, (place / layout.side) * layout.spacing,
                           std::to_string(value(rng))});
        }
        for (const double setValue : {4.5, 4.0}) {
            Case c;
            c.setValue = setValue;
            auto run = RunContourFromText(0, test::NumberText(setValue), test::SurveyOf(pts), {}, [](const std::string&) {});
            ASSERT_TRUE(run);
            c.result = std::move(*run);
            c.points = c.result.points;
            ExpectSameAsSlow(c);
            ExpectNoCrossingEdges(c);
            if (HasFatalFailure()) return;
        }
    }
}

// Survey stations measured again and again: every later copy of a place
// once took the neighbours of the first, its identical edges blocked every
// segment, and 5,000 points on 121 places gave no line at all (and took
// seconds). Copies take no part now: the network is a triangulation of the
// 121 places and the lines are those of the places alone, each with the
// value of its first point.
TEST(ContourInvariants, CopiesOfAPlaceGiveTheLinesOfThePlacesAlone) {
    RecordCursor cursor;
    constexpr int kSide = 11, kPoints = 5000;
    std::mt19937 rng(121);
    std::normal_distribution<double> noise(0, 2);
    std::vector<int> placeOf(kPoints);
    for (int i = 0; i < kPoints; ++i) placeOf[static_cast<std::size_t>(i)] = i % (kSide * kSide);
    std::shuffle(placeOf.begin(), placeOf.end(), rng);  // first copies anywhere in the list
    std::vector<test::PlacedValue> all, alone;
    std::set<int> seen;
    for (const int place : placeOf) {
        const int x = (place % kSide) * 600, y = (place / kSide) * 600;
        const double v = 50 + 30 * std::sin(x / 900.0) * std::cos(y / 1100.0) + noise(rng);
        all.push_back({x, y, test::NumberText(v)});
        if (seen.insert(place).second) alone.push_back(all.back());
    }
    ASSERT_EQ(alone.size(), 121u);
    std::vector<std::string> log;
    SurveyData withCopies = test::SurveyOf(all), placesAlone = test::SurveyOf(alone);
    auto copies = RunContourFromText(0, "50.5", withCopies, {}, [&](const std::string& m) { log.push_back(m); });
    auto places = RunContourFromText(0, "50.5", placesAlone, {}, [](const std::string&) {});
    ASSERT_TRUE(copies && places);
    EXPECT_EQ(log[1], "評価ﾎﾟｲﾝﾄ数 5000");  // the copies still count
    // 121 places, 40 of them on the hull (collinear ones included): 3n − 3 − h.
    EXPECT_EQ(copies->network.size(), 320u);
    EXPECT_EQ(places->network.size(), 320u);
    EXPECT_EQ(copies->crossings.size(), places->crossings.size());
    ASSERT_GT(copies->segmentCount(), 0);
    EXPECT_EQ(copies->segmentCount(), places->segmentCount());
    Case c;
    c.setValue = 50.5;
    c.result = *copies;
    c.points = c.result.points;
    ExpectPerTriangleSegments(c);
    const ViewRange view = [] {
        ViewRange v;
        v.lowerLeftCode = v.upperRightCode = "644140";
        return v;
    }();
    const int lines = OutputContourLines(*copies, withCopies, cursor, view);
    ASSERT_EQ(lines, OutputContourLines(*places, placesAlone, cursor, view));
    ASSERT_GT(lines, 0);
    for (int i = 1; i <= lines; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const SurveyLine& a = withCopies.lines.At(i);
        const SurveyLine& b = placesAlone.lines.At(i);
        EXPECT_EQ(a.start.Geo(), b.start.Geo());
        EXPECT_EQ(a.end.Geo(), b.end.Geo());
        EXPECT_EQ(a.relayPoints, b.relayPoints);
    }
}

// A hub joined to every point of a ring round it: more neighbours than the
// network keeps in a row of its own, and more gaps round the hub than one
// word of closed-gap bits holds. Also far apart, where differences between
// places no longer fit 31 bits and the 64-bit shortcuts must stand aside.
TEST(ContourInvariants, AHubWithManyNeighboursAgreesWithTheLiteralSteps) {
    constexpr int kRim = 72;
    for (const double radius : {1000.0, 1.1e9}) {
        SCOPED_TRACE("radius " + test::NumberText(radius));
        std::vector<test::PlacedValue> pts = {{0, 0, "10"}};
        for (int i = 0; i < kRim; ++i) {
            const double a = 2 * M_PI * i / kRim;
            pts.push_back({static_cast<std::int32_t>(std::lround(radius * std::cos(a))),
                           static_cast<std::int32_t>(std::lround(radius * std::sin(a))), std::to_string(i % 3)});
        }
        Case c;
        c.setValue = 1.5;
        auto run = RunContourFromText(0, "1.5", test::SurveyOf(pts), {}, [](const std::string&) {});
        ASSERT_TRUE(run);
        c.result = std::move(*run);
        c.points = c.result.points;
        // The ring and a spoke to each of its points.
        EXPECT_EQ(c.result.network.size(), static_cast<std::size_t>(2 * kRim));
        ExpectSameAsSlow(c);
        ExpectNoCrossingEdges(c);
        if (HasFatalFailure()) return;
    }
}

// A bigger set, beyond the old limit of 256 points, checked for the
// properties that do not need the slow transcription.
TEST(ContourInvariants, ThousandPoints) {
    std::mt19937 rng(7);
    const Case c = RunCase(rng, Layout::Sparse, 1000, false);
    ExpectPerTriangleSegments(c);
    ExpectCrossingsMeetTheValue(c);
}

}  // namespace
}  // namespace tundrix
