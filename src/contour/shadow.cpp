// The shadow proof of enclosure (ShadowRadius in enclosure.h): the network
// edges near a point cast arcs of directions as seen from it; when the arcs
// cover every direction, a pair reaching beyond all of those edges crosses
// one of them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/enclosure.h"
#include "contour/exact_place.h"

namespace tundrix::contour {
namespace {

// Directions from a point as whole vectors, in order of angle from east
// (east first), anticlockwise; exact.
struct Direction {
    std::int64_t x = 0, y = 0;
};
bool UpperHalf(Direction d) { return d.y > 0 || (d.y == 0 && d.x > 0); }
int CompareDirections(Direction u, Direction v) {
    const bool hu = UpperHalf(u), hv = UpperHalf(v);
    if (hu != hv) return hu ? -1 : 1;
    const __int128 c = __int128(u.x) * v.y - __int128(u.y) * v.x;
    return c > 0 ? -1 : (c < 0 ? 1 : 0);
}

// A number that grows with the angle of d from east, anticlockwise (0 up
// to 4, by the share of x in |x| + |y|, each half-turn apart). Each step
// rounds once and monotonically, so a direction before another never has the
// larger number; two close directions may have the same one.
double PseudoAngle(Direction d) {
    const double t = double(d.x) / (std::fabs(double(d.x)) + std::fabs(double(d.y)));
    return UpperHalf(d) ? 1 - t : 3 + t;
}

struct Arc {
    Direction from, to;
    bool toFull;  // runs on to a whole turn
    double order = 0;  // PseudoAngle(from)
};

struct Shadows {
    std::vector<Arc> arcs;  // none passes east: such an arc is split there
    double far2 = 0;        // squared distance to the farthest end of the edges
    bool insideAnEdge = false;
};

// The shadows of the network segments listed within `rings` cells of j.
// Stops early when j lies inside a segment.
Shadows CastShadows(GrowingNetwork& net, std::int32_t j, int rings) {
    const Grid& grid = net.grid;
    const GeoPoint c = net.pts[j];
    const auto dir = [&](GeoPoint p) {
        return Direction{p.longitude - std::int64_t(c.longitude), p.latitude - std::int64_t(c.latitude)};
    };
    Shadows shadows;
    const auto note = [&](GeoPoint p) {
        const double dx = double(p.longitude) - c.longitude, dy = double(p.latitude) - c.latitude;
        shadows.far2 = std::max(shadows.far2, dx * dx + dy * dy);
    };
    const Direction east{1, 0};
    const auto addArc = [&](Direction from, Direction to) {
        if (CompareDirections(to, from) < 0) {  // passes east: split there
            shadows.arcs.push_back({from, {}, true});
            shadows.arcs.push_back({east, to, false});
        } else {
            shadows.arcs.push_back({from, to, false});
        }
    };
    net.visits.NewWalk();
    const int cx = grid.CellX(c.longitude), cy = grid.CellY(c.latitude);
    for (int y = std::max(0, cy - rings); y <= std::min(grid.Ny() - 1, cy + rings); ++y)
        for (int x = std::max(0, cx - rings); x <= std::min(grid.Nx() - 1, cx + rings); ++x)
            if (grid.AnyEdgeIn(static_cast<std::size_t>(y) * grid.Nx() + x, [&](const GridEdge& edge) {
                    if (!net.visits.FirstVisit(edge.e)) return false;
                    const GeoPoint p = edge.a, q = edge.b;
                    if (p == c || q == c) {
                        const GeoPoint other = p == c ? q : p;
                        addArc(dir(other), dir(other));
                        note(other);
                        return false;
                    }
                    const int o = OrientationSign(c, p, q);
                    if (o == 0) {
                        const Direction a = dir(p), b = dir(q);
                        // j inside an edge: every pair from j touches it there.
                        if (__int128(a.x) * b.x + __int128(a.y) * b.y < 0) {
                            shadows.insideAnEdge = true;
                            return true;
                        }
                        addArc(a, a);
                    } else {
                        addArc(o > 0 ? dir(p) : dir(q), o > 0 ? dir(q) : dir(p));
                    }
                    note(p);
                    note(q);
                    return false;
                }))
                return shadows;
    return shadows;
}

// Whether the arcs, taken in order of their start from east, leave no
// direction uncovered.
bool CoverEveryDirection(std::vector<Arc>& arcs) {
    const Direction east{1, 0};
    // By the pseudo-angle first (a comparison of numbers), then each run of
    // equal pseudo-angles exactly. (Arcs from one direction may lie in any
    // order: the sweep below answers the same.)
    for (Arc& arc : arcs) arc.order = PseudoAngle(arc.from);
    std::sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < arcs.size();) {
        std::size_t end = i + 1;
        while (end < arcs.size() && arcs[end].order == arcs[i].order) ++end;
        if (end - i > 1)
            std::sort(arcs.begin() + static_cast<std::ptrdiff_t>(i), arcs.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Arc& a, const Arc& b) { return CompareDirections(a.from, b.from) < 0; });
        i = end;
    }
    if (arcs.empty() || CompareDirections(arcs[0].from, east) != 0) return false;
    Direction reach = arcs[0].to;
    bool full = arcs[0].toFull;
    for (std::size_t i = 1; i < arcs.size() && !full; ++i) {
        if (CompareDirections(arcs[i].from, reach) > 0) return false;  // an uncovered gap
        if (arcs[i].toFull) full = true;
        else if (CompareDirections(arcs[i].to, reach) > 0) reach = arcs[i].to;
    }
    return full;
}

}  // namespace

std::optional<double> ShadowRadius(GrowingNetwork& net, std::int32_t j, int rings) {
    Shadows shadows = CastShadows(net, j, rings);
    if (shadows.insideAnEdge) return 0.0;
    if (!CoverEveryDirection(shadows.arcs)) return std::nullopt;
    return std::sqrt(shadows.far2);
}

}  // namespace tundrix::contour
