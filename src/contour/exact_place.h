#pragma once
// Exact geometry on contour places. A crossing sits on a network edge at
// B − (B − A)·c, where A and B are the edge's whole places (tenths of an
// arc-second) and c the double interpolation factor; rounding that place to
// whole units moves it off the edge and makes segments appear or vanish, so
// the tests that decide which segments exist work on the unrounded place.
//
// Every predicate here is a polynomial in the factors c with integer
// coefficients (orientation is at most bilinear). Its sign is first estimated
// in floating point with an error bound; only when the estimate is too close
// to zero is it recomputed exactly by scaling every c = M·2^-k to an integer
// and summing in a multi-word integer. __int128 alone cannot hold that sum for
// tiny factors (k runs up to 1074), while the fallback is rare enough that a
// plain multi-word integer costs nothing measurable.

#include <algorithm>
#include <cstdint>

#include "geo/coordinates.h"

namespace tundrix {

struct ExactPlace {
    std::int64_t bx = 0, by = 0;  // B
    std::int64_t dx = 0, dy = 0;  // B − A
    double c = 0;                 // in [0, 1]

    static ExactPlace Whole(GeoPoint p) { return {p.longitude, p.latitude, 0, 0, 0.0}; }
    static ExactPlace OnEdge(GeoPoint a, GeoPoint b, double c) {
        return {b.longitude, b.latitude, std::int64_t(b.longitude) - a.longitude,
                std::int64_t(b.latitude) - a.latitude, c};
    }
    bool IsWhole() const { return (dx == 0 && dy == 0) || c == 0.0; }
    // A floating-point approximation, for bounding boxes only.
    double ApproxX() const { return double(bx) - double(dx) * c; }
    double ApproxY() const { return double(by) - double(dy) * c; }
};

// Sign (−1, 0, 1) of the orientation of r against the directed line p → q
// (positive: r lies to the left).
int OrientationSign(const ExactPlace& p, const ExactPlace& q, const ExactPlace& r);
// Lexicographic comparison (x, then y): −1, 0, 1.
int ComparePlaces(const ExactPlace& p, const ExactPlace& q);
bool SamePlace(const ExactPlace& p, const ExactPlace& q);

// Whether segments p1–p2 and p3–p4 cross: any common point counts, except
// that identical segments (either order) do not cross, and segments whose only
// common point is an end of both do not cross (collinear segments sharing an
// end cross when they overlap beyond it).
bool SegmentsCrossExact(const ExactPlace& p1, const ExactPlace& p2, const ExactPlace& p3,
                        const ExactPlace& p4);

// A place in floating point with a bound on its error (for the quick
// answers of the predicates above).
struct ApproxPlace {
    double x, y, ex, ey;
};

// One segment between places, tested against many segments between whole
// places: the answers of SegmentsCrossExact, with the segment's own
// approximations worked out once.
class ExactSegment {
public:
    ExactSegment(const ExactPlace& p, const ExactPlace& q);
    bool Crosses(GeoPoint a, GeoPoint b) const;

private:
    const ExactPlace& p_;
    const ExactPlace& q_;
    ApproxPlace a_, b_;
    double x1_, x2_, y1_, y2_;  // the box round both, widened by their errors
};

// The same rules on whole places (segment p1–p2 against p3–p4): the network's
// one intersection test. The products fit in 128 bits for any 32-bit
// coordinates.
bool SegmentsCrossNear(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4);
inline bool SegmentsCross(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4) {
    // Boxes apart: no common point. Most pairs tested end here.
    if (std::max(p1.longitude, p2.longitude) < std::min(p3.longitude, p4.longitude) ||
        std::max(p3.longitude, p4.longitude) < std::min(p1.longitude, p2.longitude) ||
        std::max(p1.latitude, p2.latitude) < std::min(p3.latitude, p4.latitude) ||
        std::max(p3.latitude, p4.latitude) < std::min(p1.latitude, p2.latitude))
        return false;
    return SegmentsCrossNear(p1, p2, p3, p4);
}

int OrientationSignWide(GeoPoint p, GeoPoint q, GeoPoint r);
inline int OrientationSign(GeoPoint p, GeoPoint q, GeoPoint r) {
    const std::int64_t ax = std::int64_t(q.longitude) - p.longitude, ay = std::int64_t(q.latitude) - p.latitude;
    const std::int64_t bx = std::int64_t(r.longitude) - p.longitude, by = std::int64_t(r.latitude) - p.latitude;
    // Differences below 2^31 keep both products and their difference within
    // 64 bits; wider ones take 128.
    constexpr std::int64_t kLimit = std::int64_t(1) << 31;
    if (ax > -kLimit && ax < kLimit && ay > -kLimit && ay < kLimit && bx > -kLimit && bx < kLimit && by > -kLimit &&
        by < kLimit) {
        const std::int64_t c = ax * by - ay * bx;
        return c > 0 ? 1 : (c < 0 ? -1 : 0);
    }
    return OrientationSignWide(p, q, r);
}

}  // namespace tundrix
