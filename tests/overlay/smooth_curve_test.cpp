// Smooth curves: sample counts and ends, closed curves, straight runs, and
// agreement with a natural or periodic cubic spline over the chord-length
// parameter computed another way (second derivatives, dense elimination).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geo/rounding.h"
#include "overlay/smooth_curve.h"
#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

// A fixed base point. The tests build every node as a small offset from it, so the curve
// arithmetic only ever sees those offsets.
constexpr std::int32_t kLon = 141 * 36000, kLat = 43 * 36000;

GeoPoint At(std::int32_t x, std::int32_t y) { return {kLon + x, kLat + y}; }

// Reference: the spline by its second derivatives M at the knots, solved by
// dense Gaussian elimination with partial pivoting, evaluated in closed form.
struct Reference {
    // t holds the knot parameters, y the coordinate values at the knots, and m the second
    // derivative solved at each knot.
    std::vector<double> t, y, m;

    // A natural spline has n unknowns, with its first and last rows pinned to zero curvature. A
    // periodic spline drops the repeated last node, leaving n−1 unknowns, and wraps its neighbours
    // around instead.
    Reference(const std::vector<double>& knots, const std::vector<double>& values, bool periodic) : t(knots), y(values) {
        const std::size_t n = t.size();
        const std::size_t size = periodic ? n - 1 : n;
        std::vector<std::vector<double>> a(size, std::vector<double>(size + 1, 0.0));
        const auto h = [&](std::size_t i) { return t[i + 1] - t[i]; };
        for (std::size_t row = 0; row < size; ++row) {
            if (!periodic && (row == 0 || row == n - 1)) {
                a[row][row] = 1;  // natural end: no curvature
                continue;
            }
            const std::size_t i = row;
            // Each interior row is h(i−1)·M(i−1) + 2(h(i−1)+h(i))·M(i) + h(i)·M(i+1) = 6·(slope
            // right − slope left). The column at index size holds that right-hand side.
            const std::size_t prev = (i == 0) ? n - 2 : i - 1;  // periodic: node 0 follows node n−2
            const std::size_t next = (i + 1) % size;
            const double hl = h(prev), hr = h(i);
            const double yl = (i == 0) ? y[n - 2] : y[i - 1];
            // Entries are added rather than assigned. With only two unknowns, prev and next fall
            // in the same column and their coefficients must sum there.
            a[row][prev % size] += hl;
            a[row][i] += 2 * (hl + hr);
            a[row][next] += hr;
            a[row][size] = 6 * ((y[i + 1] - y[i]) / hr - (y[i] - yl) / hl);
        }
        // Forward elimination: for each column, the row with the largest magnitude becomes the
        // pivot before the rows below are cleared.
        for (std::size_t c = 0; c < size; ++c) {
            std::size_t piv = c;
            for (std::size_t r = c + 1; r < size; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
            std::swap(a[c], a[piv]);
            for (std::size_t r = c + 1; r < size; ++r) {
                const double f = a[r][c] / a[c][c];
                for (std::size_t k = c; k <= size; ++k) a[r][k] -= f * a[c][k];
            }
        }
        m.assign(n, 0.0);
        // Back substitution runs from the last unknown upward. In the natural case, the pinned
        // rows give m[0] = m[n−1] = 0.
        for (std::size_t c = size; c-- > 0;) {
            double s = a[c][size];
            for (std::size_t k = c + 1; k < size; ++k) s -= a[c][k] * m[k];
            m[c] = s / a[c][c];
        }
        // The closing node is node 0, so it takes node 0's curvature.
        if (periodic) m[n - 1] = m[0];
    }

    // This is the closed-form cubic on span i. At u = 0 the curvature terms cancel and it returns
    // y[i] exactly. At u = h it returns y[i+1].
    double At(std::size_t i, double u) const {  // u from knot i
        const double h = t[i + 1] - t[i], v = h - u;
        return m[i] * v * v * v / (6 * h) + m[i + 1] * u * u * u / (6 * h) + (y[i] / h - m[i] * h / 6) * v +
               (y[i + 1] / h - m[i + 1] * h / 6) * u;
    }
};

// The knots are running sums of chord lengths, rounded with RoundEven to match the code under
// test. For example, nodes (0,0) and (300,400) give a chord of 500, so the next knot is 500.
void ExpectMatchesReference(const std::vector<GeoPoint>& nodes) {
    // A line whose last node repeats its first is checked against the periodic spline. Any other
    // line is checked against the natural spline.
    const bool closed = nodes.front() == nodes.back();
    std::vector<double> knots{0}, xs{double(nodes[0].longitude)}, ys{double(nodes[0].latitude)};
    std::vector<double> chord;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const double dx = double(nodes[i].longitude) - nodes[i - 1].longitude;
        const double dy = double(nodes[i].latitude) - nodes[i - 1].latitude;
        chord.push_back(double(RoundEven(std::sqrt(dx * dx + dy * dy))));
        knots.push_back(knots.back() + chord.back());
        xs.push_back(nodes[i].longitude);
        ys.push_back(nodes[i].latitude);
    }
    const Reference rx(knots, xs, closed), ry(knots, ys, closed);
    const auto samples = CurveSamples(nodes);
    // Each span gives 21 samples, and the last node is appended once more.
    ASSERT_EQ(samples.size(), 21 * (nodes.size() - 1) + 1);
    for (std::size_t s = 0; s + 1 < nodes.size(); ++s)
        for (int k = 0; k < 21; ++k) {
            // The sample parameter is also rounded. For example, with chord 500 and k = 1, 500/21
            // ≈ 23.8 becomes 24.
            const double u = double(RoundEven(k * chord[s] / 21));
            const auto& got = samples[s * 21 + static_cast<std::size_t>(k)];
            // Samples are integer points, so a correct value may sit up to half a unit from the
            // exact spline.
            ASSERT_NEAR(got.longitude, rx.At(s, u), 0.5 + 1e-6) << "span " << s << " sample " << k;
            ASSERT_NEAR(got.latitude, ry.At(s, u), 0.5 + 1e-6) << "span " << s << " sample " << k;
        }
    EXPECT_EQ(samples.back(), nodes.back());
}

// Two spans give 2·21 + 1 = 43 samples. Sample 21 is the second span at u = 0, which is exactly
// its node.
TEST(SmoothCurve, OpenLineWithOneRelayHas43Samples) {
    const std::vector<GeoPoint> nodes{At(0, 0), At(300, 400), At(900, 100)};
    const auto s = CurveSamples(nodes);
    ASSERT_EQ(s.size(), 43u);
    EXPECT_EQ(s[0], nodes[0]);
    EXPECT_EQ(s[21], nodes[1]);  // every span starts at its node
    EXPECT_EQ(s[42], nodes[2]);
    ExpectMatchesReference(nodes);
}

// Three spans give 3·21 + 1 = 64 samples. Because the last node is the first, the periodic
// solution gives it the same tangent.
TEST(SmoothCurve, ClosedLineWithTwoRelaysClosesSmoothly) {
    const std::vector<GeoPoint> nodes{At(0, 0), At(600, 100), At(300, 500), At(0, 0)};
    const auto d = CurveTangents(nodes, true);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[3].x, d[0].x);
    EXPECT_EQ(d[3].y, d[0].y);
    const auto s = CurveSamples(nodes);
    EXPECT_EQ(s.size(), 64u);
    EXPECT_EQ(s.front(), s.back());
    ExpectMatchesReference(nodes);
}

TEST(SmoothCurve, ClosedLineWithOneRelayRunsThereAndBack) {
    // System of size 2 with both off-diagonal entries h1: the two halves of the
    // right-hand side cancel, so the tangents vanish and the curve stays on the chord.
    const std::vector<GeoPoint> nodes{At(0, 0), At(500, 200), At(0, 0)};
    const auto d = CurveTangents(nodes, true);
    EXPECT_EQ(d[0].x, 0);
    EXPECT_EQ(d[1].y, 0);
    for (const auto& p : CurveSamples(nodes)) {
        const double x = p.longitude - kLon, y = p.latitude - kLat;
        // This is the distance from the chord through the origin with direction (500, 200). Every
        // sample must lie within one unit of it.
        EXPECT_LE(std::fabs(x * 200 - y * 500) / std::hypot(500.0, 200.0), 1.0);
    }
}

// The nodes step (300, 400) each time along direction (3, 4). Each tangent must therefore be
// parallel to that direction, meaning x·4 equals y·3.
TEST(SmoothCurve, ThreeEvenlySpacedCollinearNodesGiveAStraightLine) {
    const std::vector<GeoPoint> nodes{At(0, 0), At(300, 400), At(600, 800)};
    const auto d = CurveTangents(nodes, false);
    for (const auto& t : d) EXPECT_NEAR(t.x * 4, t.y * 3, 1e-9);
    for (const auto& p : CurveSamples(nodes)) {
        const double x = p.longitude - kLon, y = p.latitude - kLat;
        // |4x − 3y| / 5 is the distance from the line through the origin along (3, 4).
        EXPECT_LE(std::fabs(x * 4 - y * 3) / 5, 1.0);
    }
}

TEST(SmoothCurve, RepeatedNodesAreDrawnAsOne) {
    const std::vector<GeoPoint> once{At(0, 0), At(300, 400), At(900, 100)};
    const std::vector<GeoPoint> repeated{At(0, 0), At(0, 0), At(300, 400), At(300, 400), At(900, 100)};
    EXPECT_EQ(CurveSamples(repeated), CurveSamples(once));
    // A line whose nodes all coincide collapses to one node. It yields 21·0 + 1 = 1 sample.
    EXPECT_EQ(CurveSamples(std::vector<GeoPoint>{At(5, 5), At(5, 5)}), std::vector<GeoPoint>{At(5, 5)});
}

// Wobbly open and closed lines like contours: the tangents solve the system
// (a rounded elimination used to leave them far off, or stop at a zero pivot).
TEST(SmoothCurve, AgreesWithNaturalAndPeriodicSplines) {
    // A fixed seed makes the twenty shapes the same on every run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> wobble(0.8, 1.2);
    for (int c = 0; c < 20; ++c) {
        SCOPED_TRACE(c);
        // Node counts run from 5 to 24. Odd cases are closed.
        const int n = 5 + c;
        const bool closed = c % 2 == 1;
        std::vector<GeoPoint> nodes;
        for (int i = 0; i < n; ++i) {
            // Closed shapes go once around the full circle. Open ones cover 2.5 radians, so their
            // ends stay apart. Radii vary by ±20% around 3000.
            const double a = (closed ? 2 * M_PI : 2.5) * i / n;
            const double r = 3000 * wobble(rng);
            nodes.push_back(At(static_cast<std::int32_t>(r * std::cos(a)), static_cast<std::int32_t>(r * std::sin(a))));
        }
        // Repeating the first node closes the line and selects the periodic reference.
        if (closed) nodes.push_back(nodes.front());
        ExpectMatchesReference(nodes);
    }
}

TEST(SmoothCurve, LongLinesUseWideCounters) {
    std::vector<GeoPoint> nodes;
    // With 1561 spans, the count is 21·1561 + 1 = 32782 samples. That exceeds 32767, the largest
    // signed 16-bit value.
    for (int i = 0; i < 1562; ++i) nodes.push_back(At(i * 40, (i % 7) * 25));
    const auto s = CurveSamples(nodes);
    EXPECT_EQ(s.size(), 21u * 1561u + 1u);
    EXPECT_EQ(s.back(), nodes.back());
}

// This surface records only the end point and colour of each piece. Line forwards to LineTo, so
// both kinds of call are recorded and both move the current point.
class RecordingSurface : public DrawingSurface {
public:
    struct Op {
        double x, y;
        Rgb color;
    };
    std::vector<Op> lines;
    double cx = 0, cy = 0;
    Rgb fore = kBlack;
    void SetScale(double, double, double, double) override {}
    void Clear() override {}
    Rgb ForeColor() const override { return fore; }
    void SetForeColor(Rgb c) override { fore = c; }
    double CurrentX() const override { return cx; }
    double CurrentY() const override { return cy; }
    void SetCurrent(double x, double y) override { cx = x, cy = y; }
    void Line(double, double, double x2, double y2, Rgb c) override { LineTo(x2, y2, c); }
    void LineTo(double x, double y, Rgb c) override {
        lines.push_back({x, y, c});
        cx = x, cy = y;
    }
    void Box(double, double, double, double, Rgb) override {}
    void Print(const std::string&) override {}
    double TextWidth(const std::string&) const override { return 0; }
    double TextHeight(const std::string&) const override { return 0; }
    bool IsPrinter() const override { return false; }
};

TEST(SmoothCurve, DrawsFromTheCurrentPointThroughTheSamplesUnrounded) {
    SurveyLine line;
    line.start.longitude = kLon, line.start.latitude = kLat;
    line.end.longitude = kLon + 900, line.end.latitude = kLat + 101;
    line.relayPoints = {At(300, 400)};
    ViewRange view;
    view.lowerLeftLongitude = kLon - 1000;
    view.lowerLeftLatitude = kLat - 1000;
    view.upperRightLongitude = kLon + 2000;
    view.upperRightLatitude = kLat + 2000;
    RecordingSurface surface;
    surface.fore = 0x0000FF;
    MapCanvas canvas;
    canvas.surface = &surface;
    canvas.side = 7000;
    // The view is 3000 units wide, mapped onto a side of 7000, with y flipped. The end, 1900 units
    // in, lands at x = 7000·1900/3000 ≈ 4433.33. The test expects that fraction, not a rounded
    // value.
    DrawCurve(surface, line, view, canvas);
    // The 43 samples of two spans are joined by 42 pieces.
    ASSERT_EQ(surface.lines.size(), 42u);
    EXPECT_DOUBLE_EQ(surface.lines.back().x, 7000.0 * 1900 / 3000);
    EXPECT_DOUBLE_EQ(surface.lines.back().y, 7000 - 7000.0 * 1101 / 3000);
    // The pieces are expected in the colour set as the foreground at 633.
    EXPECT_EQ(surface.lines.back().color, 0x0000FFu);
}

}  // namespace
}  // namespace tundrix
