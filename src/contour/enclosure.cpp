#include "contour/enclosure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "contour/exact_place.h"

namespace tundrix::contour {

GrowingNetwork::GrowingNetwork(const std::vector<GeoPoint>& points, Grid& g)
    : pts(points), grid(g), placeOf(points.size()), adjacency(points.size()) {
    std::vector<std::int32_t> order(pts.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](std::int32_t i) { return std::pair(pts[i].longitude, pts[i].latitude); };
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
    std::int32_t place = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || key(order[i]) != key(order[i - 1])) ++place;
        placeOf[order[i]] = place;
    }
    placeCount.assign(static_cast<std::size_t>(place + 1), 0);
    for (const auto p : placeOf) ++placeCount[static_cast<std::size_t>(p)];
}

bool GrowingNetwork::PlacesJoined(std::int32_t j, std::int32_t a, std::int32_t b) const {
    std::vector<std::int32_t> atA, atB;
    for (const auto x : adjacency[j]) {
        if (placeOf[x] == placeOf[a]) atA.push_back(x);
        if (placeOf[x] == placeOf[b]) atB.push_back(x);
    }
    for (const auto x : atA)
        for (const auto y : atB)
            if (Adjacent(x, y)) return true;
    return false;
}

namespace {

using Gap = std::pair<std::int32_t, std::int32_t>;  // two neighbours of j, anticlockwise

// The neighbours of j that bound directions, one per place, in order of angle
// round j (anticlockwise from east).
std::vector<std::int32_t> NeighbourPlacesByAngle(const GrowingNetwork& net, std::int32_t j) {
    const auto& pts = net.pts;
    const GeoPoint c = pts[j];
    // One neighbour per place: copies of a survey point at one place give
    // edges of one direction, which bound no gap between them (taken as
    // two, they once read as a half-plane and closed j too early). A
    // neighbour at j's own place bounds nothing. Two neighbours on one
    // ray at different places cannot both be joined to j: their edges
    // would overlap.
    std::vector<std::int32_t> around;
    for (const auto k : net.adjacency[j])
        if (!(pts[k] == c)) around.push_back(k);
    const auto placeLess = [&](std::int32_t a, std::int32_t b) {
        return std::pair(pts[a].longitude, pts[a].latitude) < std::pair(pts[b].longitude, pts[b].latitude);
    };
    std::sort(around.begin(), around.end(), [&](std::int32_t a, std::int32_t b) {
        return placeLess(a, b) || (!placeLess(b, a) && a < b);  // lowest index stands for its place
    });
    around.erase(std::unique(around.begin(), around.end(),
                             [&](std::int32_t a, std::int32_t b) { return pts[a] == pts[b]; }),
                 around.end());
    const auto upper = [&](std::int32_t k) {
        const auto dy = pts[k].latitude - std::int64_t(c.latitude);
        return dy > 0 || (dy == 0 && pts[k].longitude > c.longitude);
    };
    std::sort(around.begin(), around.end(), [&](std::int32_t a, std::int32_t b) {
        const bool ua = upper(a), ub = upper(b);
        if (ua != ub) return ua;
        return OrientationSign(c, pts[a], pts[b]) > 0;
    });
    return around;
}

// The gaps between neighbouring edges of j that no triangle closes.
std::vector<Gap> OpenGaps(const GrowingNetwork& net, std::int32_t j, const std::vector<std::int32_t>& around) {
    const GeoPoint c = net.pts[j];
    std::vector<Gap> open;
    for (std::size_t i = 0; i < around.size(); ++i) {
        const std::int32_t a = around[i], b = around[(i + 1) % around.size()];
        if (around.size() >= 2 && OrientationSign(c, net.pts[a], net.pts[b]) > 0 && net.PlacesJoined(j, a, b)) continue;
        open.emplace_back(a, b);
    }
    return open;
}

// Whether p lies strictly inside the gap from a to b round c (with a single
// neighbour, everywhere off its ray).
bool InGap(GeoPoint c, GeoPoint a, GeoPoint b, GeoPoint p, bool single) {
    if (p == c) return false;
    const std::int64_t ax = a.longitude - std::int64_t(c.longitude), ay = a.latitude - std::int64_t(c.latitude);
    const std::int64_t px = p.longitude - std::int64_t(c.longitude), py = p.latitude - std::int64_t(c.latitude);
    if (single) {
        // Everything but the ray through the one neighbour.
        return OrientationSign(c, a, p) != 0 || (__int128(ax) * px + __int128(ay) * py) < 0;
    }
    const int ab = OrientationSign(c, a, b);
    if (ab > 0) return OrientationSign(c, a, p) > 0 && OrientationSign(c, p, b) > 0;
    if (ab == 0) return OrientationSign(c, a, p) > 0;  // a half-plane
    // Wider than a half-turn: outside the closed sector from b to a.
    return !(OrientationSign(c, b, p) >= 0 && OrientationSign(c, p, a) >= 0);
}

// Whether any point lies inside an open gap of j. The scan runs ring by ring
// outwards from j's cell and stops at the first such point.
bool AnyPointInGaps(const GrowingNetwork& net, std::int32_t j, const std::vector<Gap>& open, bool single) {
    const Grid& grid = net.grid;
    const GeoPoint c = net.pts[j];
    const int cx = grid.CellX(c.longitude), cy = grid.CellY(c.latitude);
    const int rings = std::max(grid.Nx(), grid.Ny());
    for (int r = 0; r <= rings; ++r) {
        for (int y = cy - r; y <= cy + r; ++y) {
            if (y < 0 || y >= grid.Ny()) continue;
            const bool edgeRow = (y == cy - r || y == cy + r);
            for (int x = cx - r; x <= cx + r; x += (edgeRow ? 1 : 2 * r)) {
                if (x >= 0 && x < grid.Nx()) {
                    for (const std::int32_t k : grid.PointsIn(x, y)) {
                        for (const auto& [a, b] : open)
                            if (InGap(c, net.pts[a], net.pts[b], net.pts[k], single)) return true;
                    }
                }
                if (r == 0) break;
            }
        }
    }
    return false;
}

double FarthestSquared(GeoPoint c, const std::vector<GeoPoint>& pts, const std::vector<std::int32_t>& around) {
    double r2 = 0;
    for (const auto k : around) {
        const double dx = double(pts[k].longitude) - c.longitude, dy = double(pts[k].latitude) - c.latitude;
        r2 = std::max(r2, dx * dx + dy * dy);
    }
    return r2;
}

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

struct Arc {
    Direction from, to;
    bool toFull;  // runs on to a whole turn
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
            for (const std::int32_t g : grid.EdgesIn(static_cast<std::size_t>(y) * grid.Nx() + x)) {
                if (!net.visits.FirstVisit(g)) continue;
                const GeoPoint p = net.segments[static_cast<std::size_t>(g)].a, q = net.segments[static_cast<std::size_t>(g)].b;
                if (p == c || q == c) {
                    const GeoPoint other = p == c ? q : p;
                    addArc(dir(other), dir(other));
                    note(other);
                    continue;
                }
                const int o = OrientationSign(c, p, q);
                if (o == 0) {
                    const Direction a = dir(p), b = dir(q);
                    // j inside an edge: every pair from j touches it there.
                    if (__int128(a.x) * b.x + __int128(a.y) * b.y < 0) {
                        shadows.insideAnEdge = true;
                        return shadows;
                    }
                    addArc(a, a);
                } else {
                    addArc(o > 0 ? dir(p) : dir(q), o > 0 ? dir(q) : dir(p));
                }
                note(p);
                note(q);
            }
    return shadows;
}

// Whether the arcs, taken in order of their start from east, leave no
// direction uncovered.
bool CoverEveryDirection(std::vector<Arc>& arcs) {
    const Direction east{1, 0};
    std::sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) { return CompareDirections(a.from, b.from) < 0; });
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

std::optional<double> EnclosureRadius(const GrowingNetwork& net, std::int32_t j) {
    const std::vector<std::int32_t> around = NeighbourPlacesByAngle(net, j);
    if (around.empty()) return std::nullopt;
    // Enclosed only when no point lies strictly inside an open gap.
    const std::vector<Gap> open = OpenGaps(net, j, around);
    if (!open.empty() && AnyPointInGaps(net, j, open, around.size() == 1)) return std::nullopt;
    return std::sqrt(FarthestSquared(net.pts[j], net.pts, around));
}

std::optional<double> ShadowRadius(GrowingNetwork& net, std::int32_t j, int rings) {
    Shadows shadows = CastShadows(net, j, rings);
    if (shadows.insideAnEdge) return 0.0;
    if (!CoverEveryDirection(shadows.arcs)) return std::nullopt;
    return std::sqrt(shadows.far2);
}

}  // namespace tundrix::contour
