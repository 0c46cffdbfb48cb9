#include "contour/enclosure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "contour/exact_place.h"

namespace tundrix::contour {

GrowingNetwork::GrowingNetwork(const std::vector<GeoPoint>& points, Grid& g)
    : pts(points), grid(g), adjacency(points.size()) {
    if (points.empty()) return;
    std::int64_t x1 = points[0].longitude, x2 = x1, y1 = points[0].latitude, y2 = y1;
    for (const GeoPoint p : points) {
        x1 = std::min<std::int64_t>(x1, p.longitude);
        x2 = std::max<std::int64_t>(x2, p.longitude);
        y1 = std::min<std::int64_t>(y1, p.latitude);
        y2 = std::max<std::int64_t>(y2, p.latitude);
    }
    constexpr std::int64_t kLimit = std::int64_t(1) << 31;
    narrow = x2 - x1 < kLimit && y2 - y1 < kLimit;
}

namespace {

// Whether direction p from c lies in the upper half-turn (east included).
bool Upper(GeoPoint c, GeoPoint p) {
    const auto dy = p.latitude - std::int64_t(c.latitude);
    return dy > 0 || (dy == 0 && p.longitude > c.longitude);
}

// Whether a comes before b round c, anticlockwise from east. Places are
// distinct, and two neighbours on one ray cannot both be joined to c (their
// edges would overlap), so this orders a point's neighbours strictly.
bool Before(GeoPoint c, GeoPoint a, GeoPoint b) {
    const bool ua = Upper(c, a), ub = Upper(c, b);
    if (ua != ub) return ua;
    return OrientationSign(c, a, b) > 0;
}

}  // namespace

void GrowingNetwork::Join(std::int32_t a, std::int32_t b) {
    const auto insert = [&](std::int32_t j, std::int32_t k) {
        const GeoPoint c = pts[static_cast<std::size_t>(j)], p = pts[static_cast<std::size_t>(k)];
        if (narrow) {
            // Before on vectors from c, p's worked out once.
            const std::int64_t px = std::int64_t(p.longitude) - c.longitude, py = std::int64_t(p.latitude) - c.latitude;
            const bool pu = py > 0 || (py == 0 && px > 0);
            adjacency.InsertBefore(j, k, [&](std::int32_t at) {
                const GeoPoint q = pts[static_cast<std::size_t>(at)];
                const std::int64_t qx = std::int64_t(q.longitude) - c.longitude, qy = std::int64_t(q.latitude) - c.latitude;
                const bool qu = qy > 0 || (qy == 0 && qx > 0);
                return pu != qu ? pu : px * qy - py * qx > 0;
            });
        } else {
            adjacency.InsertBefore(j, k, [&](std::int32_t at) { return Before(c, p, pts[static_cast<std::size_t>(at)]); });
        }
    };
    insert(a, b);
    insert(b, a);
}

namespace {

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

// Vectors below this bound make every product below of two differences fit
// in 64 bits with room to spare.
constexpr std::int64_t kNarrow = std::int64_t(1) << 29;

bool Narrow(std::int64_t x, std::int64_t y) { return x > -kNarrow && x < kNarrow && y > -kNarrow && y < kNarrow; }

// InGap against each open gap of j's fan, for many places: on vectors from
// j in 64 bits, each gap's own turn worked out once, while the fan and the
// place are near enough; on the places themselves otherwise.
class OpenGapTest {
public:
    OpenGapTest(const GrowingNetwork& net, std::int32_t j, const Fan& fan)
        : net_(net), fan_(fan), c_(net.pts[static_cast<std::size_t>(j)]) {
        const auto open = fan.Open();
        vectors_ = fan.narrow && fan.around.size() >= 2 && open.size() <= gaps_.size();
        if (!vectors_) return;
        for (std::size_t g = 0; g < open.size(); ++g) {
            const std::uint32_t i = open[g];
            const std::int64_t ax = fan.x[i], ay = fan.y[i], bx = fan.x[i + 1], by = fan.y[i + 1];
            gaps_[g] = {ax, ay, bx, by, ax * by - ay * bx};
        }
        count_ = open.size();
    }

    // Whether p lies strictly inside an open gap. (Inlined always: it runs
    // once for every place tested, mostly on the vectors alone.)
    [[gnu::always_inline]] bool Holds(GeoPoint p) const {
        const std::int64_t px = std::int64_t(p.longitude) - c_.longitude, py = std::int64_t(p.latitude) - c_.latitude;
        if (vectors_ && Narrow(px, py)) {
            // (p at j lies in no gap: every product below is then 0.)
            for (std::size_t g = 0; g < count_; ++g) {
                const VectorGap& gap = gaps_[g];
                const std::int64_t ap = gap.ax * py - gap.ay * px, pb = px * gap.by - py * gap.bx;
                const bool inside = gap.ab > 0 ? (ap > 0 && pb > 0) : gap.ab == 0 ? ap > 0 : !(pb <= 0 && ap <= 0);
                if (inside) return true;
            }
            return false;
        }
        return HoldsByPlaces(p);
    }

private:
    bool HoldsByPlaces(GeoPoint p) const {
        const auto around = fan_.around;
        const std::size_t n = around.size();
        for (const std::uint32_t i : fan_.Open())
            if (InGap(c_, net_.pts[static_cast<std::size_t>(around[i])],
                      net_.pts[static_cast<std::size_t>(around[(i + 1) % n])], p, n == 1))
                return true;
        return false;
    }

    struct VectorGap {
        std::int64_t ax, ay, bx, by, ab;
    };
    const GrowingNetwork& net_;
    const Fan& fan_;
    GeoPoint c_;
    std::array<VectorGap, 16> gaps_;
    std::size_t count_ = 0;
    bool vectors_ = false;
};

// A closed half-plane: the points on or left of the line through o in
// direction d.
struct HalfPlane {
    double ox, oy, dx, dy;
    double Side(double x, double y) const { return dx * (y - oy) - dy * (x - ox); }
};

HalfPlane LeftOf(GeoPoint c, GeoPoint towards) {
    return {double(c.longitude), double(c.latitude), double(towards.longitude) - c.longitude,
            double(towards.latitude) - c.latitude};
}
HalfPlane RightOf(GeoPoint c, GeoPoint towards) {
    HalfPlane h = LeftOf(c, towards);
    h.dx = -h.dx;
    h.dy = -h.dy;
    return h;
}

// The box around the part of `box` in every half-plane (an empty box when
// none is), by cutting the box as a polygon: four corners, and each cut adds
// at most one.
Grid::Box Cut(const Grid::Box& box, std::initializer_list<HalfPlane> planes, bool& empty) {
    struct Polygon {
        std::array<std::pair<double, double>, 8> at;
        std::size_t size = 0;
    };
    Polygon poly{{{{box.x1, box.y1}, {box.x2, box.y1}, {box.x2, box.y2}, {box.x1, box.y2}}}, 4};
    for (const HalfPlane& h : planes) {
        Polygon next;
        for (std::size_t i = 0; i < poly.size; ++i) {
            const auto [px, py] = poly.at[i];
            const auto [qx, qy] = poly.at[(i + 1) % poly.size];
            const double sp = h.Side(px, py), sq = h.Side(qx, qy);
            if (sp >= 0) next.at[next.size++] = {px, py};
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                next.at[next.size++] = {px + (qx - px) * t, py + (qy - py) * t};
            }
        }
        poly = next;
    }
    empty = poly.size == 0;
    Grid::Box out{box.x2, box.y2, box.x1, box.y1};
    for (std::size_t i = 0; i < poly.size; ++i) {
        const auto [x, y] = poly.at[i];
        out.x1 = std::min(out.x1, x);
        out.y1 = std::min(out.y1, y);
        out.x2 = std::max(out.x2, x);
        out.y2 = std::max(out.y2, y);
    }
    return out;
}

// The cells that a point inside an open gap of j may lie in: a range of
// columns and rows (first > last when there is none), one cell wider on every
// side than the cut box, so that rounding in the cut never loses a cell.
struct CellRange {
    int x1, y1, x2, y2;
};

CellRange CellsOfGaps(const GrowingNetwork& net, std::int32_t j, const std::vector<Gap>& open, bool single) {
    const Grid& grid = net.grid;
    const Grid::Box all = grid.Bounds();
    const GeoPoint c = net.pts[static_cast<std::size_t>(j)];
    Grid::Box reach{all.x2, all.y2, all.x1, all.y1};
    const auto add = [&](const Grid::Box& b, bool empty) {
        if (empty) return;
        reach = {std::min(reach.x1, b.x1), std::min(reach.y1, b.y1), std::max(reach.x2, b.x2), std::max(reach.y2, b.y2)};
    };
    for (const auto& [ia, ib] : open) {
        const GeoPoint a = net.pts[static_cast<std::size_t>(ia)], b = net.pts[static_cast<std::size_t>(ib)];
        bool empty = false;
        if (single) {
            add(all, false);
            break;
        }
        const int ab = OrientationSign(c, a, b);
        if (ab > 0) {
            const auto box = Cut(all, {LeftOf(c, a), RightOf(c, b)}, empty);
            add(box, empty);
        } else if (ab == 0) {
            const auto box = Cut(all, {LeftOf(c, a)}, empty);
            add(box, empty);
        } else {
            // Wider than a half-turn: right of the way to b, or left of the way to a.
            const auto right = Cut(all, {RightOf(c, b)}, empty);
            add(right, empty);
            const auto left = Cut(all, {LeftOf(c, a)}, empty);
            add(left, empty);
        }
    }
    if (reach.x1 > reach.x2) return {1, 1, 0, 0};
    return {std::max(0, grid.CellX(reach.x1) - 1), std::max(0, grid.CellY(reach.y1) - 1),
            std::min(grid.Nx() - 1, grid.CellX(reach.x2) + 1), std::min(grid.Ny() - 1, grid.CellY(reach.y2) + 1)};
}

// Whether any point lies inside an open gap of j. The scan runs ring by ring
// outwards from j's cell, over the cells the gaps can reach, and stops at the
// first such point. Most searches end next to j: the cells round j's own are
// looked at first, before the reach of the gaps is worked out.
bool AnyPointInGaps(const GrowingNetwork& net, std::int32_t j, const Fan& fan, const std::vector<Gap>& open,
                    bool single) {
    const Grid& grid = net.grid;
    const GeoPoint c = net.pts[static_cast<std::size_t>(j)];
    const OpenGapTest test(net, j, fan);
    {
        const int cx = grid.CellX(c.longitude), cy = grid.CellY(c.latitude);
        for (int y = std::max(0, cy - 1); y <= std::min(grid.Ny() - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(grid.Nx() - 1, cx + 1); ++x)
                for (const std::int32_t k : grid.PointsIn(x, y))
                    if (test.Holds(net.pts[static_cast<std::size_t>(k)])) return true;
    }
    const CellRange cells = CellsOfGaps(net, j, open, single);
    if (cells.x1 > cells.x2 || cells.y1 > cells.y2) return false;
    const int cx = grid.CellX(c.longitude), cy = grid.CellY(c.latitude);
    const int rings = std::max({std::abs(cx - cells.x1), std::abs(cx - cells.x2), std::abs(cy - cells.y1),
                                std::abs(cy - cells.y2)});
    const auto scan = [&](int x, int y) {
        if (x < cells.x1 || x > cells.x2 || y < cells.y1 || y > cells.y2) return false;
        for (const std::int32_t k : grid.PointsIn(x, y))
            if (test.Holds(net.pts[static_cast<std::size_t>(k)])) return true;
        return false;
    };
    // (Rings 0 and 1 are the cells looked at first.)
    for (int r = 2; r <= rings; ++r) {
        // The ring's rows and columns, cut to the range.
        for (int y = std::max(cy - r, cells.y1); y <= std::min(cy + r, cells.y2); ++y) {
            if (y == cy - r || y == cy + r) {
                for (int x = std::max(cx - r, cells.x1); x <= std::min(cx + r, cells.x2); ++x)
                    if (scan(x, y)) return true;
            } else if (scan(cx - r, y) || scan(cx + r, y)) {
                return true;
            }
        }
    }
    return false;
}

double FarthestSquared(GeoPoint c, const std::vector<GeoPoint>& pts, std::span<const std::int32_t> around) {
    double r2 = 0;
    for (const auto k : around) {
        const double dx = double(pts[k].longitude) - c.longitude, dy = double(pts[k].latitude) - c.latitude;
        r2 = std::max(r2, dx * dx + dy * dy);
    }
    return r2;
}

}  // namespace

void BuildFan(const GrowingNetwork& net, std::int32_t j, Fan& fan) {
    const auto& pts = net.pts;
    const GeoPoint c = pts[static_cast<std::size_t>(j)];
    fan.around = net.adjacency.Of(j);  // already in order of angle
    const std::size_t n = fan.around.size();
    if (fan.x.size() < n + 1) {
        fan.x.resize(2 * n + 2);
        fan.y.resize(2 * n + 2);
        fan.closed.resize(2 * n + 2);
        fan.open.resize(2 * n + 2);
    }
    std::int64_t* x = fan.x.data();
    std::int64_t* y = fan.y.data();
    // Every vector within [-kNarrow, kNarrow): their offsets from -kNarrow,
    // or'd together, below 2 kNarrow.
    std::uint64_t spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const GeoPoint a = pts[static_cast<std::size_t>(fan.around[i])];
        x[i] = std::int64_t(a.longitude) - c.longitude;
        y[i] = std::int64_t(a.latitude) - c.latitude;
        spread |= std::uint64_t(x[i] + kNarrow) | std::uint64_t(y[i] + kNarrow);
    }
    const bool narrow = spread < std::uint64_t(2 * kNarrow);
    fan.narrow = narrow;
    x[n] = n > 0 ? x[0] : 0;
    y[n] = n > 0 ? y[0] : 0;
    std::size_t open = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t ia = fan.around[i], ib = fan.around[i + 1 < n ? i + 1 : 0];
        const bool turnsLeft = narrow ? x[i] * y[i + 1] - y[i] * x[i + 1] > 0
                                      : OrientationSign(c, pts[static_cast<std::size_t>(ia)], pts[static_cast<std::size_t>(ib)]) > 0;
        const bool closed = n >= 2 && turnsLeft && net.Adjacent(ia, ib);
        fan.closed[i] = closed ? 1 : 0;
        if (!closed) fan.open[open++] = static_cast<std::uint32_t>(i);
    }
    fan.openCount = open;
}

bool BlockedByWideFan(const GrowingNetwork& net, std::int32_t j, const Fan& fan, GeoPoint k) {
    const std::size_t n = fan.around.size();
    const GeoPoint c = net.pts[static_cast<std::size_t>(j)];
    const std::int64_t kx = std::int64_t(k.longitude) - c.longitude, ky = std::int64_t(k.latitude) - c.latitude;
    for (std::size_t i = 0; i < n; ++i) {
        const GeoPoint a = net.pts[static_cast<std::size_t>(fan.around[i])];
        const std::int64_t ax = fan.x[i], ay = fan.y[i];
        const int ak = OrientationSign(c, a, k);
        // On the ray of an edge of j: the pair runs along that edge.
        if (ak == 0 && __int128(ax) * kx + __int128(ay) * ky > 0) return true;
        if (!fan.Closed(i) || ak <= 0) continue;
        // Strictly inside the triangle's angle and beyond its third side:
        // the pair crosses that side.
        const GeoPoint b = net.pts[static_cast<std::size_t>(fan.around[(i + 1) % n])];
        if (OrientationSign(c, k, b) > 0 && OrientationSign(a, b, k) < 0) return true;
    }
    return false;
}

bool InOpenGap(const GrowingNetwork& net, std::int32_t j, const Fan& fan, GeoPoint p) {
    const auto around = fan.around;
    const std::size_t n = around.size();
    const GeoPoint c = net.pts[static_cast<std::size_t>(j)];
    const std::int64_t px = std::int64_t(p.longitude) - c.longitude, py = std::int64_t(p.latitude) - c.latitude;
    if (fan.narrow && Narrow(px, py) && n >= 2) {
        // InGap on vectors from j in 64 bits (p at j lies in no gap: every
        // product below is then 0).
        for (const std::uint32_t i : fan.Open()) {
            const std::int64_t ax = fan.x[i], ay = fan.y[i], bx = fan.x[i + 1], by = fan.y[i + 1];
            const std::int64_t ab = ax * by - ay * bx, ap = ax * py - ay * px, pb = px * by - py * bx;
            const bool inside = ab > 0 ? (ap > 0 && pb > 0) : ab == 0 ? ap > 0 : !(pb <= 0 && ap <= 0);
            if (inside) return true;
        }
        return false;
    }
    for (const std::uint32_t i : fan.Open())
        if (InGap(c, net.pts[static_cast<std::size_t>(around[i])], net.pts[static_cast<std::size_t>(around[(i + 1) % n])],
                  p, n == 1))
            return true;
    return false;
}

bool AnyInOpenGap(const GrowingNetwork& net, std::int32_t j, const Fan& fan, std::span<const std::int32_t> places) {
    const OpenGapTest test(net, j, fan);
    for (const std::int32_t k : places)
        if (test.Holds(net.pts[static_cast<std::size_t>(k)])) return true;
    return false;
}

std::optional<double> EnclosureRadius(const GrowingNetwork& net, std::int32_t j, const Fan& fan,
                                      std::vector<Gap>& open) {
    const auto around = fan.around;
    if (around.empty()) return std::nullopt;
    // Enclosed only when no point lies strictly inside an open gap.
    open.clear();
    for (const std::uint32_t i : fan.Open()) open.emplace_back(around[i], around[(i + 1) % around.size()]);
    if (!open.empty() && AnyPointInGaps(net, j, fan, open, around.size() == 1)) return std::nullopt;
    return std::sqrt(FarthestSquared(net.pts[static_cast<std::size_t>(j)], net.pts, around));
}
}  // namespace tundrix::contour
