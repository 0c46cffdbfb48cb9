/*
 * Samples a cubic spline through a line's nodes, where each span's parameter length is its chord
 * rounded to whole geographic units. Distinct drops repeated consecutive nodes, then CurveTangents
 * solves a tridiagonal system for the tangent at each node. For a closed line the system wraps
 * round and is solved with a Sherman–Morrison correction. CurveSamples evaluates each span's cubic
 * at 21 rounded parameter steps and appends the last node. DrawCurve sends those samples to the
 * surface as a polyline continuing from its current point.
 */
#include "overlay/smooth_curve.h"

#include <algorithm>

#include <array>
#include <cmath>

#include "base/rounding.h"
#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

// A span's end is not sampled; it is the next span's first sample. Only the final node is appended
// on its own.
constexpr int kSamplesPerSpan = 21;

struct Vec {
    double x = 0, y = 0;
};

// Solves a tridiagonal system (sub a, diagonal b, super c) in place of r.
// The spline systems are strictly diagonally dominant, so no pivoting is needed.
void SolveTridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c, std::vector<Vec>& r) {
    const std::size_t m = b.size();
    // Forward elimination. Both coordinate columns share one matrix, so x and y are reduced
    // together.
    for (std::size_t i = 1; i < m; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        r[i].x -= w * r[i - 1].x;
        r[i].y -= w * r[i - 1].y;
    }
    r[m - 1].x /= b[m - 1];
    r[m - 1].y /= b[m - 1];
    // Back substitution from m − 2 down to 0. The i-- > 0 test stops after 0 without the unsigned
    // index wrapping.
    for (std::size_t i = m - 1; i-- > 0;) {
        r[i].x = (r[i].x - c[i] * r[i + 1].x) / b[i];
        r[i].y = (r[i].y - c[i] * r[i + 1].y) / b[i];
    }
}

std::vector<double> Chords(std::span<const GeoPoint> p) {
    std::vector<double> h(p.size() - 1);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double dx = double(p[i + 1].longitude) - p[i].longitude;
        const double dy = double(p[i + 1].latitude) - p[i].latitude;
        // Nodes at (0, 0) and (3, 4) give a chord of 5. Chords are whole numbers, which InnerRight
        // relies on when it casts them to integers.
        h[i] = double(RoundEven(std::sqrt(dx * dx + dy * dy)));
    }
    return h;
}

// 3·((P[i] − P[i−1])·h[i] / h[i−1] + (P[i+1] − P[i])·h[i−1] / h[i]), the
// products of whole numbers formed exactly.
Vec InnerRight(std::span<const GeoPoint> p, const std::vector<double>& h, std::size_t i) {
    const auto term = [&](std::int64_t d0, std::int64_t d1) {
        const auto hl = static_cast<std::int64_t>(h[i - 1]), hr = static_cast<std::int64_t>(h[i]);
        // __int128: a difference near 2^32 times a chord near 2^32 passes 64 bits.
        return 3.0 * (double(__int128(d0) * hr) / double(hl) + double(__int128(d1) * hl) / double(hr));
    };
    // Differences are taken in 64 bits, because 2147483647 − (−2147483648) does not fit in 32.
    return {term(std::int64_t(p[i].longitude) - p[i - 1].longitude, std::int64_t(p[i + 1].longitude) - p[i].longitude),
            term(std::int64_t(p[i].latitude) - p[i - 1].latitude, std::int64_t(p[i + 1].latitude) - p[i].latitude)};
}

std::vector<GeoPoint> Distinct(std::span<const GeoPoint> nodes) {
    std::vector<GeoPoint> out;
    out.reserve(nodes.size());
    for (const auto& p : nodes)
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    return out;
}

}  // namespace

std::vector<CurveTangent> CurveTangents(std::span<const GeoPoint> p, bool closed) {
    const std::size_t n = p.size();
    const std::vector<double> h = Chords(p);
    // A closed line's last node repeats the first, so it has one unknown fewer.
    const std::size_t m = closed ? n - 1 : n;
    std::vector<double> a(m, 0), b(m, 0), c(m, 0);
    std::vector<Vec> r(m);
    // Interior row i makes the second derivative agree on both sides of node i.
    for (std::size_t i = 1; i + 1 < m; ++i) {
        a[i] = h[i];
        b[i] = 2 * (h[i - 1] + h[i]);
        c[i] = h[i - 1];
        r[i] = InnerRight(p, h, i);
    }
    std::vector<CurveTangent> d(n);
    if (!closed) {
        // A natural start has zero second derivative: 2·h0·d0 + h0·d1 = 3(P1 − P0). The end row
        // mirrors it.
        b[0] = 2 * h[0];
        c[0] = h[0];
        r[0] = {3.0 * (double(p[1].longitude) - p[0].longitude), 3.0 * (double(p[1].latitude) - p[0].latitude)};
        a[m - 1] = h[n - 2];
        b[m - 1] = 2 * h[n - 2];
        r[m - 1] = {3.0 * (double(p[n - 1].longitude) - p[n - 2].longitude),
                    3.0 * (double(p[n - 1].latitude) - p[n - 2].latitude)};
        SolveTridiagonal(a, b, c, r);
        for (std::size_t i = 0; i < n; ++i) d[i] = {r[i].x, r[i].y};
        return d;
    }
    // Closed: node 1 joins the last span and the first; the system wraps round.
    const auto first = [&](std::int64_t d0, std::int64_t dl) {
        const auto h0 = static_cast<std::int64_t>(h[0]), hl = static_cast<std::int64_t>(h[n - 2]);
        return 3.0 * double(__int128(d0) * hl) / double(h0) + 3.0 * double(__int128(dl) * h0) / double(hl);
    };
    r[0] = {first(std::int64_t(p[1].longitude) - p[0].longitude, std::int64_t(p[n - 1].longitude) - p[n - 2].longitude),
            first(std::int64_t(p[1].latitude) - p[0].latitude, std::int64_t(p[n - 1].latitude) - p[n - 2].latitude)};
    r[m - 1] = InnerRight(p, h, m - 1);
    const double diag0 = 2 * (h[0] + h[n - 2]);
    const double diagLast = 2 * (h[n - 3] + h[n - 2]);
    // Three nodes with closure leave two unknowns. The 2×2 system is solved directly by its
    // determinant.
    if (m == 2) {
        // Both off-diagonal entries are h1 (the corner entries overwrite the others).
        const double det = diag0 * diagLast - h[0] * h[0];
        const Vec r0 = r[0], r1 = r[1];
        r[0] = {(diagLast * r0.x - h[0] * r1.x) / det, (diagLast * r0.y - h[0] * r1.y) / det};
        r[1] = {(diag0 * r1.x - h[0] * r0.x) / det, (diag0 * r1.y - h[0] * r0.y) / det};
    } else {
        // Cyclic tridiagonal: the corners (top right h1, bottom left h[n−2]) by
        // the Sherman–Morrison correction of one plain tridiagonal solve.
        const double top = h[0], bottom = h[n - 3];
        b[0] = diag0;
        c[0] = h[n - 2];
        a[m - 1] = h[n - 2];
        b[m - 1] = diagLast;
        // With gamma = −b[0], the first diagonal becomes 2·b[0]. The last diagonal absorbs
        // bottom·top/gamma, so bb and u together reproduce the two corner entries.
        const double gamma = -b[0];
        std::vector<double> bb(b);
        bb[0] = b[0] - gamma;
        bb[m - 1] = b[m - 1] - bottom * top / gamma;
        std::vector<Vec> u(m);
        u[0] = {gamma, gamma};
        u[m - 1] = {bottom, bottom};
        SolveTridiagonal(a, bb, c, r);
        SolveTridiagonal(a, bb, c, u);
        // This divides v·y by 1 + v·z, with v = (1, 0, …, 0, top/gamma). Subtracting that multiple
        // of u from r then gives the cyclic solution.
        const double fx = (r[0].x + top * r[m - 1].x / gamma) / (1 + u[0].x + top * u[m - 1].x / gamma);
        const double fy = (r[0].y + top * r[m - 1].y / gamma) / (1 + u[0].y + top * u[m - 1].y / gamma);
        for (std::size_t i = 0; i < m; ++i) {
            r[i].x -= fx * u[i].x;
            r[i].y -= fy * u[i].y;
        }
    }
    for (std::size_t i = 0; i < m; ++i) d[i] = {r[i].x, r[i].y};
    // The repeated last node takes node 0's tangent, so the curve closes smoothly.
    d[n - 1] = d[0];
    return d;
}

std::vector<GeoPoint> CurveSamples(std::span<const GeoPoint> nodes) {
    const std::vector<GeoPoint> p = Distinct(nodes);
    if (p.size() < 2) return p;
    const bool closed = p.front() == p.back();
    const std::size_t n = p.size();
    const std::vector<double> h = Chords(p);
    const std::vector<CurveTangent> d = CurveTangents(p, closed);
    std::vector<GeoPoint> out;
    // Three distinct nodes give 2 spans and 21·2 + 1 = 43 samples.
    out.reserve(kSamplesPerSpan * (n - 1) + 1);
    for (std::size_t s = 0; s + 1 < n; ++s) {
        const double hs = h[s];
        const auto coefficients = [&](double pv, double qv, double dp, double dq) {
            // c2 and c3 follow from the end values and tangents over span length hs. At t = hs
            // they give qv and dq.
            const double c2 = (3 * (qv - pv) / hs - (dq + 2 * dp)) / hs;
            const double c3 = (2 * (pv - qv) / hs + (dq + dp)) / hs / hs;
            return std::array<double, 4>{pv, dp, c2, c3};
        };
        const auto cx = coefficients(p[s].longitude, p[s + 1].longitude, d[s].x, d[s + 1].x);
        const auto cy = coefficients(p[s].latitude, p[s + 1].latitude, d[s].y, d[s + 1].y);
        for (int k = 0; k < kSamplesPerSpan; ++k) {
            // Parameter steps are rounded. For hs = 100 and k = 1, the step is 100/21 ≈ 4.76,
            // which rounds to 5.
            const double t = double(RoundEven(k * hs / kSamplesPerSpan));
            const auto at = [t](const std::array<double, 4>& c) {
                // A curve through extreme relay points may swing past 32 bits: clamp.
                const double v = std::clamp(c[0] + t * (c[1] + t * (c[2] + t * c[3])), -2147483648.0, 2147483647.0);
                return static_cast<std::int32_t>(RoundEven(v));
            };
            out.push_back({at(cx), at(cy)});
        }
    }
    // The final node is appended exactly, not evaluated.
    out.push_back(p.back());
    return out;
}

std::vector<GeoPoint> CurveSamples(const SurveyLine& line) {
    std::vector<GeoPoint> nodes;
    nodes.reserve(line.relayPoints.size() + 2);
    nodes.push_back(line.start.Geo());
    nodes.insert(nodes.end(), line.relayPoints.begin(), line.relayPoints.end());
    nodes.push_back(line.end.Geo());
    return CurveSamples(nodes);
}

// A view of no width or height gives no frame, and nothing is drawn.
void DrawCurve(DrawingSurface& surface, const SurveyLine& line, const ViewRange& view, const MapCanvas& canvas) {
    const auto frame = GeoSurfaceFrameOf(view, canvas);
    if (!frame) return;
    const std::vector<GeoPoint> samples = CurveSamples(line);
    // Sample 0 is the start, which the caller has already set as the current point.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const SurfacePoint s = GeoToSurface(*frame, samples[i]);
        surface.LineTo(s.x, s.y);
    }
}

}  // namespace tundrix
