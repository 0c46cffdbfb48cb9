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

// The same rules on whole places (segment p1–p2 against p3–p4): the network's
// one intersection test. The products fit in 128 bits for any 32-bit
// coordinates.
bool SegmentsCross(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4);
int OrientationSign(GeoPoint p, GeoPoint q, GeoPoint r);

}  // namespace tundrix
