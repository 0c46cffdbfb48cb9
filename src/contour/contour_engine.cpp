#include "contour/contour_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "contour/exact_place.h"
#include "base/rounding.h"
#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {

// ---------------------------------------------------------------- numbers

std::optional<double> ParseNumber(std::string_view text) {
    std::size_t i = 0, n = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(text[i])) ++i;
    while (n > i && blank(text[n - 1])) --n;
    std::string_view t = text.substr(i, n - i);
    std::size_t p = 0;
    bool negative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
    const std::size_t mantissaStart = p;
    std::size_t digits = 0;
    bool nonZeroSeen = false;
    std::int64_t magnitude = 0;  // about the decimal exponent of the mantissa, to tell overflow from underflow
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
        if (t[p] != '0' && !nonZeroSeen) {
            nonZeroSeen = true;
            magnitude = 0;
        }
        if (nonZeroSeen) ++magnitude;
        ++digits, ++p;
    }
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            if (t[p] != '0' && !nonZeroSeen) nonZeroSeen = true;
            if (!nonZeroSeen) --magnitude;
            ++digits, ++p;
        }
    }
    if (digits == 0) return std::nullopt;
    std::int64_t exponent = 0;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) expNegative = t[p++] == '-';
        const std::size_t expStart = p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            if (exponent < 100000) exponent = exponent * 10 + (t[p] - '0');
            ++p;
        }
        if (p == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (p != t.size()) return std::nullopt;
    double value = 0;
    const auto body = t.substr(mantissaStart);
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double fails; too small reads as zero.
        if (nonZeroSeen && magnitude + exponent > 0) return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string FormatSetValue(double value) {
    if (value == 0 || !std::isfinite(value)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s = buf;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const auto e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0');
        } else {
            out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return negative ? "-" + out : out;
}

bool SegmentsCross(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4) { return SegmentsCrossWhole(p1, p2, p3, p4); }

namespace {

// ---------------------------------------------------------------- grid

// A uniform grid over the evaluation points. Points sit in the cell that holds
// them; a segment of the network (one entry for all edges between the same two
// places) is listed in every cell it may touch (cells widened by one unit, so
// that two segments with a common point always share a cell).
class Grid {
public:
    explicit Grid(const std::vector<GeoPoint>& pts) {
        std::int64_t minX = pts[0].longitude, maxX = minX, minY = pts[0].latitude, maxY = minY;
        for (const auto& p : pts) {
            minX = std::min<std::int64_t>(minX, p.longitude);
            maxX = std::max<std::int64_t>(maxX, p.longitude);
            minY = std::min<std::int64_t>(minY, p.latitude);
            maxY = std::max<std::int64_t>(maxY, p.latitude);
        }
        x0_ = minX;
        y0_ = minY;
        const double cells = std::max(1.0, std::ceil(std::sqrt(double(pts.size()) / 2.0)));
        const std::int64_t extent = std::max<std::int64_t>(maxX - minX, maxY - minY) + 1;
        cell_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(double(extent) / cells)));
        nx_ = static_cast<int>((maxX - minX) / cell_) + 1;
        ny_ = static_cast<int>((maxY - minY) / cell_) + 1;
        points_.resize(static_cast<std::size_t>(nx_) * ny_);
        edges_.resize(points_.size());
        for (std::size_t i = 0; i < pts.size(); ++i) points_[CellOf(pts[i])].push_back(static_cast<std::int32_t>(i));
        diagonal_ = std::hypot(double(maxX - minX), double(maxY - minY));
    }

    int CellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - double(x0_)) / double(cell_))), 0, nx_ - 1); }
    int CellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - double(y0_)) / double(cell_))), 0, ny_ - 1); }
    std::size_t CellOf(GeoPoint p) const {
        return static_cast<std::size_t>(CellY(p.latitude)) * nx_ + static_cast<std::size_t>(CellX(p.longitude));
    }
    int Nx() const { return nx_; }
    int Ny() const { return ny_; }
    std::int64_t CellSize() const { return cell_; }
    double Diagonal() const { return diagonal_; }
    const std::vector<std::int32_t>& PointsIn(int cx, int cy) const { return points_[static_cast<std::size_t>(cy) * nx_ + cx]; }
    const std::vector<std::int32_t>& EdgesIn(std::size_t cell) const { return edges_[cell]; }

    // Calls f(cell index) for every cell the segment a–b may touch: column by
    // column, the rows that the segment's stretch over that column (widened by
    // one unit) spans.
    template <typename F>
    void ForCellsAlong(double ax, double ay, double bx, double by, F&& f) const {
        const double minX = std::min(ax, bx), maxX = std::max(ax, bx);
        const double minY = std::min(ay, by), maxY = std::max(ay, by);
        const int cx1 = CellX(minX - 1), cx2 = CellX(maxX + 1);
        for (int cx = cx1; cx <= cx2; ++cx) {
            const double xlo = std::max(minX, double(x0_) + double(cx) * double(cell_) - 1);
            const double xhi = std::min(maxX, double(x0_) + double(cx + 1) * double(cell_) + 1);
            double ylo = minY, yhi = maxY;
            if (bx != ax) {
                const double slope = (by - ay) / (bx - ax);
                const double y1 = ay + (xlo - ax) * slope, y2 = ay + (xhi - ax) * slope;
                ylo = std::max(minY, std::min(y1, y2));
                yhi = std::min(maxY, std::max(y1, y2));
            }
            const int cy1 = CellY(ylo - 1), cy2 = CellY(yhi + 1);
            for (int cy = cy1; cy <= cy2; ++cy) f(static_cast<std::size_t>(cy) * nx_ + cx);
        }
    }

    void AddEdge(std::int32_t e, GeoPoint a, GeoPoint b) {
        ForCellsAlong(a.longitude, a.latitude, b.longitude, b.latitude, [&](std::size_t c) { edges_[c].push_back(e); });
    }

private:
    std::int64_t x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    double diagonal_ = 0;
    std::vector<std::vector<std::int32_t>> points_;
    std::vector<std::vector<std::int32_t>> edges_;
};

// A pair of places joined by the network, with the number of network edges
// it stands for: copies of survey points at one place give edges with the
// same two ends, and every test on the places gives them the same answer.
struct NetworkSegment {
    GeoPoint a, b;
    std::int32_t edges = 0;
};

struct Network {
    std::vector<PointPair> edges;
    std::vector<std::int32_t> segmentOf;  // network segment of each edge
    std::vector<NetworkSegment> segments;
};

std::uint64_t UnorderedKey(std::int32_t a, std::int32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

std::int64_t RoundedDistance(GeoPoint a, GeoPoint b) {
    const double dx = std::fabs(double(a.longitude) - double(b.longitude));
    const double dy = std::fabs(double(a.latitude) - double(b.latitude));
    if (dx == 0 && dy == 0) return -1;
    return RoundEven(std::sqrt(dx * dx + dy * dy));
}

// ---------------------------------------------------------------- network

// The greedy network, pass by pass: every point in turn takes its shortest
// free pair that crosses no edge taken so far (equal lengths: the lower point
// number). A pair that is taken or crosses an edge stays so for good, so each
// point walks its pairs in order of (length, number) once, fetching them ring
// by ring from the grid; it stops when the edges around it enclose it, since
// every pair beyond the enclosure then crosses one of them.
//
// Crossing tests depend on places only: the grid holds each pair of places
// once, and a pair of places found to cross the network is remembered (the
// network only grows), so copies of a point at one place cost one test.
class NetworkBuilder {
public:
    NetworkBuilder(const std::vector<GeoPoint>& pts, Grid& grid)
        : pts_(pts), grid_(grid), placeOf_(pts.size()), adjacency_(pts.size()), streams_(pts.size()), stamp_() {
        std::vector<std::int32_t> order(pts.size());
        std::iota(order.begin(), order.end(), 0);
        const auto key = [&](std::int32_t i) { return std::pair(pts[i].longitude, pts[i].latitude); };
        std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
        std::int32_t place = -1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i == 0 || key(order[i]) != key(order[i - 1])) ++place;
            placeOf_[order[i]] = place;
        }
        placeCount_.assign(static_cast<std::size_t>(place + 1), 0);
        for (const auto p : placeOf_) ++placeCount_[static_cast<std::size_t>(p)];
    }

    Network Build() {
        const auto n = static_cast<std::int32_t>(pts_.size());
        for (;;) {
            bool added = false;
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t k = BestCandidate(j);
                if (k < 0) continue;
                const std::int32_t a = std::min(j, k), b = std::max(j, k);
                edges_.push_back({a + 1, b + 1, RoundedDistance(pts_[a], pts_[b])});
                adjacency_[a].push_back(b);
                adjacency_[b].push_back(a);
                joined_.insert(UnorderedKey(a, b));
                const std::int64_t length = edges_.back().distance;
                streams_[a].farthestNeighbour = std::max(streams_[a].farthestNeighbour, length);
                streams_[b].farthestNeighbour = std::max(streams_[b].farthestNeighbour, length);
                const auto [it, fresh] = segmentIndex_.emplace(UnorderedKey(placeOf_[a], placeOf_[b]),
                                                               static_cast<std::int32_t>(segments_.size()));
                if (fresh) {
                    segments_.push_back({pts_[a], pts_[b], 0});
                    grid_.AddEdge(it->second, pts_[a], pts_[b]);
                    stamp_.push_back(0);
                }
                ++segments_[static_cast<std::size_t>(it->second)].edges;
                segmentOf_.push_back(it->second);
                added = true;
            }
            if (!added) break;
        }
        return {std::move(edges_), std::move(segmentOf_), std::move(segments_)};
    }

private:
    struct Candidate {
        std::int64_t distance;
        std::int32_t k;
    };
    struct Stream {
        std::vector<Candidate> buffer;
        std::size_t pos = 0;
        std::int64_t committed = -1;  // every pair up to this length has been fetched
        bool done = false;
        // EnclosureRadius as of a network of checkedAtEdges edges.
        std::size_t checkedAtEdges = static_cast<std::size_t>(-1);
        std::optional<double> radius;
        int shadowLevel = 0;                  // shadow tests tried at checkedAtEdges
        std::size_t examined = 0;             // pairs tested against the network
        std::int64_t farthestNeighbour = 0;  // rounded
    };

    bool Adjacent(std::int32_t a, std::int32_t b) const { return joined_.count(UnorderedKey(a, b)) != 0; }

    // Whether some neighbour of j at a's place is joined to some neighbour of
    // j at b's place: a triangle with j closes the gap between the two.
    bool PlacesJoined(std::int32_t j, std::int32_t a, std::int32_t b) const {
        std::vector<std::int32_t> atA, atB;
        for (const auto x : adjacency_[j]) {
            if (placeOf_[x] == placeOf_[a]) atA.push_back(x);
            if (placeOf_[x] == placeOf_[b]) atB.push_back(x);
        }
        for (const auto x : atA)
            for (const auto y : atB)
                if (Adjacent(x, y)) return true;
        return false;
    }

    bool CrossesNetwork(std::int32_t j, std::int32_t k) {
        const std::uint64_t places = UnorderedKey(placeOf_[j], placeOf_[k]);
        if (crossingPlaces_.count(places)) return true;
        const GeoPoint a = pts_[j], b = pts_[k];
        ++stampNow_;
        bool crosses = false;
        grid_.ForCellsAlong(a.longitude, a.latitude, b.longitude, b.latitude, [&](std::size_t cell) {
            if (crosses) return;
            for (const std::int32_t g : grid_.EdgesIn(cell)) {
                if (stamp_[g] == stampNow_) continue;
                stamp_[g] = stampNow_;
                const auto& segment = segments_[static_cast<std::size_t>(g)];
                if (SegmentsCrossWhole(a, b, segment.a, segment.b)) {
                    crosses = true;
                    return;
                }
            }
        });
        // Only pairs of places that other points share are worth remembering.
        if (crosses && (placeCount_[placeOf_[j]] > 1 || placeCount_[placeOf_[k]] > 1)) crossingPlaces_.insert(places);
        return crosses;
    }

    void Fetch(std::int32_t j, Stream& s, std::int64_t target) {
        s.buffer.clear();
        s.pos = 0;
        const GeoPoint p = pts_[j];
        const double reach = double(target) + 1;
        const int cx1 = grid_.CellX(p.longitude - reach), cx2 = grid_.CellX(p.longitude + reach);
        const int cy1 = grid_.CellY(p.latitude - reach), cy2 = grid_.CellY(p.latitude + reach);
        for (int cy = cy1; cy <= cy2; ++cy)
            for (int cx = cx1; cx <= cx2; ++cx)
                for (const std::int32_t k : grid_.PointsIn(cx, cy)) {
                    if (k == j) continue;
                    const std::int64_t d = RoundedDistance(p, pts_[k]);
                    if (d > s.committed && d <= target) s.buffer.push_back({d, k});
                }
        std::sort(s.buffer.begin(), s.buffer.end(), [](const Candidate& x, const Candidate& y) {
            return x.distance != y.distance ? x.distance < y.distance : x.k < y.k;
        });
        s.committed = target;
    }

    // The distance from j beyond which every pair crosses an edge, or nothing
    // while j is not enclosed.
    std::optional<double> EnclosureRadius(std::int32_t j) {
        const auto& nb = adjacency_[j];
        if (nb.empty()) return std::nullopt;
        const GeoPoint c = pts_[j];
        // One neighbour per place: copies of a survey point at one place give
        // edges of one direction, which bound no gap between them (taken as
        // two, they once read as a half-plane and closed j too early). A
        // neighbour at j's own place bounds nothing. Two neighbours on one
        // ray at different places cannot both be joined to j: their edges
        // would overlap.
        std::vector<std::int32_t> around;
        for (const auto k : nb)
            if (!(pts_[k] == c)) around.push_back(k);
        const auto placeLess = [&](std::int32_t a, std::int32_t b) {
            return std::pair(pts_[a].longitude, pts_[a].latitude) < std::pair(pts_[b].longitude, pts_[b].latitude);
        };
        std::sort(around.begin(), around.end(), [&](std::int32_t a, std::int32_t b) {
            return placeLess(a, b) || (!placeLess(b, a) && a < b);  // lowest index stands for its place
        });
        around.erase(std::unique(around.begin(), around.end(),
                                 [&](std::int32_t a, std::int32_t b) { return pts_[a] == pts_[b]; }),
                     around.end());
        if (around.empty()) return std::nullopt;
        const auto upper = [&](std::int32_t k) {
            const auto dy = pts_[k].latitude - std::int64_t(c.latitude);
            return dy > 0 || (dy == 0 && pts_[k].longitude > c.longitude);
        };
        std::sort(around.begin(), around.end(), [&](std::int32_t a, std::int32_t b) {
            const bool ua = upper(a), ub = upper(b);
            if (ua != ub) return ua;
            return OrientationSign(c, pts_[a], pts_[b]) > 0;
        });
        double r2 = 0;
        for (const auto k : around) {
            const double dx = double(pts_[k].longitude) - c.longitude, dy = double(pts_[k].latitude) - c.latitude;
            r2 = std::max(r2, dx * dx + dy * dy);
        }
        // The gaps between neighbouring edges that no triangle closes.
        std::vector<std::pair<std::int32_t, std::int32_t>> open;
        for (std::size_t i = 0; i < around.size(); ++i) {
            const std::int32_t a = around[i], b = around[(i + 1) % around.size()];
            if (around.size() >= 2 && OrientationSign(c, pts_[a], pts_[b]) > 0 && PlacesJoined(j, a, b)) continue;
            open.emplace_back(a, b);
        }
        // Enclosed only when no point lies strictly inside an open gap. The
        // scan runs outwards from j and stops at the first such point.
        if (!open.empty() && AnyPointInGaps(j, open, around.size() == 1)) return std::nullopt;
        return std::sqrt(r2);
    }

    bool InGap(GeoPoint c, GeoPoint a, GeoPoint b, GeoPoint p, bool single) const {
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

    bool AnyPointInGaps(std::int32_t j, const std::vector<std::pair<std::int32_t, std::int32_t>>& open,
                        bool single) const {
        const GeoPoint c = pts_[j];
        const int cx = grid_.CellX(c.longitude), cy = grid_.CellY(c.latitude);
        const int rings = std::max(grid_.Nx(), grid_.Ny());
        for (int r = 0; r <= rings; ++r) {
            for (int y = cy - r; y <= cy + r; ++y) {
                if (y < 0 || y >= grid_.Ny()) continue;
                const bool edgeRow = (y == cy - r || y == cy + r);
                for (int x = cx - r; x <= cx + r; x += (edgeRow ? 1 : 2 * r)) {
                    if (x >= 0 && x < grid_.Nx()) {
                        for (const std::int32_t k : grid_.PointsIn(x, y)) {
                            for (const auto& [a, b] : open)
                                if (InGap(c, pts_[a], pts_[b], pts_[k], single)) return true;
                        }
                    }
                    if (r == 0) break;
                }
            }
        }
        return false;
    }

    // Directions from a point as whole vectors, in order of angle from east
    // (east first), anticlockwise; exact.
    struct Direction {
        std::int64_t x = 0, y = 0;
    };
    static bool UpperHalf(Direction d) { return d.y > 0 || (d.y == 0 && d.x > 0); }
    static int CompareDirections(Direction u, Direction v) {
        const bool hu = UpperHalf(u), hv = UpperHalf(v);
        if (hu != hv) return hu ? -1 : 1;
        const __int128 c = __int128(u.x) * v.y - __int128(u.y) * v.x;
        return c > 0 ? -1 : (c < 0 ? 1 : 0);
    }

    // A second proof of enclosure, for points whose own edges leave a gap: the
    // edges near j cast shadows as seen from j (closed arcs of directions);
    // when the shadows cover every direction, a pair to any point farther than
    // all of those edges crosses one of them (or passes through one's end).
    std::optional<double> ShadowRadius(std::int32_t j, int rings) {
        const GeoPoint c = pts_[j];
        const auto dir = [&](GeoPoint p) {
            return Direction{p.longitude - std::int64_t(c.longitude), p.latitude - std::int64_t(c.latitude)};
        };
        struct Arc {
            Direction from, to;
            bool toFull;  // runs on to a whole turn
        };
        std::vector<Arc> arcs;
        double far2 = 0;
        const auto note = [&](GeoPoint p) {
            const double dx = double(p.longitude) - c.longitude, dy = double(p.latitude) - c.latitude;
            far2 = std::max(far2, dx * dx + dy * dy);
        };
        const Direction east{1, 0};
        const auto addArc = [&](Direction from, Direction to) {
            if (CompareDirections(to, from) < 0) {  // passes east: split there
                arcs.push_back({from, {}, true});
                arcs.push_back({east, to, false});
            } else {
                arcs.push_back({from, to, false});
            }
        };
        ++stampNow_;
        const int cx = grid_.CellX(c.longitude), cy = grid_.CellY(c.latitude);
        for (int y = std::max(0, cy - rings); y <= std::min(grid_.Ny() - 1, cy + rings); ++y)
            for (int x = std::max(0, cx - rings); x <= std::min(grid_.Nx() - 1, cx + rings); ++x)
                for (const std::int32_t g : grid_.EdgesIn(static_cast<std::size_t>(y) * grid_.Nx() + x)) {
                    if (stamp_[g] == stampNow_) continue;
                    stamp_[g] = stampNow_;
                    const GeoPoint p = segments_[static_cast<std::size_t>(g)].a, q = segments_[static_cast<std::size_t>(g)].b;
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
                        if (__int128(a.x) * b.x + __int128(a.y) * b.y < 0) return 0.0;
                        addArc(a, a);
                    } else {
                        addArc(o > 0 ? dir(p) : dir(q), o > 0 ? dir(q) : dir(p));
                    }
                    note(p);
                    note(q);
                }
        std::sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) { return CompareDirections(a.from, b.from) < 0; });
        if (arcs.empty() || CompareDirections(arcs[0].from, east) != 0) return std::nullopt;
        Direction reach = arcs[0].to;
        bool full = arcs[0].toFull;
        for (std::size_t i = 1; i < arcs.size() && !full; ++i) {
            if (CompareDirections(arcs[i].from, reach) > 0) return std::nullopt;  // an uncovered gap
            if (arcs[i].toFull) full = true;
            else if (CompareDirections(arcs[i].to, reach) > 0) reach = arcs[i].to;
        }
        if (!full) return std::nullopt;
        return std::sqrt(far2);
    }

    // The enclosure radius, worked out again only after the network has grown;
    // the shadow test joins in for a point that has tested many pairs in vain.
    const std::optional<double>& Radius(std::int32_t j, Stream& s) {
        if (s.checkedAtEdges != edges_.size()) {
            s.checkedAtEdges = edges_.size();
            s.radius = EnclosureRadius(j);
            s.shadowLevel = 0;
        }
        if (!s.radius && s.shadowLevel == 0 && s.examined >= 48) {
            s.shadowLevel = 1;
            s.radius = ShadowRadius(j, 3);
        }
        if (!s.radius && s.shadowLevel == 1 && s.examined >= 1000) {
            s.shadowLevel = 2;
            s.radius = ShadowRadius(j, 12);
        }
        return s.radius;
    }

    void Finish(Stream& s) {
        s.done = true;
        s.buffer = {};
        s.pos = 0;
    }

    std::int32_t BestCandidate(std::int32_t j) {
        Stream& s = streams_[j];
        const auto longest = static_cast<std::int64_t>(std::ceil(grid_.Diagonal())) + 1;
        if (s.done) return -1;
        for (;;) {
            if (s.pos == s.buffer.size()) {
                if (s.committed >= longest) {
                    Finish(s);
                    return -1;
                }
                std::int64_t target;
                if (const auto& radius = Radius(j, s)) {
                    // Pairs of rounded length up to round(radius) may still be shorter.
                    const auto need = static_cast<std::int64_t>(std::floor(*radius + 0.5));
                    if (s.committed >= need) {
                        Finish(s);
                        return -1;
                    }
                    target = need;
                } else {
                    target = s.committed < 0 ? grid_.CellSize()
                                             : std::max(2 * s.committed, s.committed + grid_.CellSize());
                }
                Fetch(j, s, std::min(target, longest));
                continue;
            }
            const Candidate& cand = s.buffer[s.pos];
            // Past the farthest neighbour, a pair may lie beyond the enclosure:
            // then it and every later one cross an edge.
            if (cand.distance > s.farthestNeighbour) {
                const auto& radius = Radius(j, s);
                if (radius && cand.distance > static_cast<std::int64_t>(std::floor(*radius + 0.5))) {
                    Finish(s);
                    return -1;
                }
            }
            ++s.examined;
            if (Adjacent(j, cand.k) || CrossesNetwork(j, cand.k)) {
                ++s.pos;
                continue;
            }
            return cand.k;
        }
    }

    const std::vector<GeoPoint>& pts_;
    Grid& grid_;
    std::vector<std::int32_t> placeOf_;     // points numbered by place
    std::vector<std::int32_t> placeCount_;  // points at each place
    std::vector<std::vector<std::int32_t>> adjacency_;
    std::unordered_set<std::uint64_t> joined_;  // edges by their two points
    std::vector<Stream> streams_;
    std::vector<std::uint32_t> stamp_;  // per network segment
    std::uint32_t stampNow_ = 0;
    std::vector<PointPair> edges_;
    std::vector<std::int32_t> segmentOf_;
    std::vector<NetworkSegment> segments_;
    std::unordered_map<std::uint64_t, std::int32_t> segmentIndex_;  // by the two places
    std::unordered_set<std::uint64_t> crossingPlaces_;              // pairs of places that cross the network
};

// c of the interpolation; halves the values when their differences overflow.
double Fraction(double va, double vb, double s) {
    // A difference that overflows makes c 0 or nan, not just a non-finite c:
    // test the differences themselves.
    double c = (vb - s) / (vb - va);
    if (!std::isfinite(vb - va) || !std::isfinite(vb - s)) c = (vb / 2 - s / 2) / (vb / 2 - va / 2);
    return std::clamp(c, 0.0, 1.0);
}

ExactPlace PlaceOf(const ContourCrossing& x, const std::vector<EvalPoint>& pts) {
    return ExactPlace::OnEdge(pts[x.pointA - 1].Place(), pts[x.pointB - 1].Place(), x.fraction);
}

struct PlaceKey {
    std::int32_t ax, ay, bx, by;
    bool operator==(const PlaceKey&) const = default;
};
struct PlaceKeyHash {
    std::size_t operator()(const PlaceKey& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::int32_t v : {k.ax, k.ay, k.bx, k.by}) h = (h ^ std::uint32_t(v)) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

}  // namespace

// ---------------------------------------------------------------- 実行

bool RunContour(int itemPosition, std::string_view setValueText, const SurveyData& data, ContourResult& result,
                const AppendResultFn& log, const PreviewTarget* preview) {
    result = ContourResult{};
    bool failed = false;
    if (itemPosition < 0 || itemPosition >= kItemCount) {
        log("選択項目が指定されていません");
        failed = true;
    }
    const auto setValue = ParseNumber(setValueText);
    if (!setValue) {
        log("設定値が正しくありません");
        failed = true;
    }
    if (failed) return false;
    const auto item = static_cast<std::size_t>(itemPosition);
    const double s = *setValue;

    log("検索ﾎﾟｲﾝﾄ数 " + std::to_string(data.pointCount()));
    std::vector<EvalPoint> points;
    for (int j = 1; j <= data.pointCount(); ++j) {
        const auto& p = data.points.At(j);
        const auto flag = static_cast<std::size_t>(j - 1);
        const bool used = flag >= data.contourUse.size() || data.contourUse[flag];
        if (!isPlaced(p) || !used) continue;
        const auto v = ParseNumber(p.items[item]);
        if (!v) continue;
        points.push_back({p.position.longitude, p.position.latitude, *v});
    }
    const auto n = static_cast<std::int32_t>(points.size());
    log("評価ﾎﾟｲﾝﾄ数 " + std::to_string(n));
    if (n <= 2) {
        log("評価ﾎﾟｲﾝﾄ数が足りません");
        return false;
    }
    if (n > kMaxEvalPoints) {
        log(kTooManyPointsMessage);
        return false;
    }

    std::vector<GeoPoint> places(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) places[i] = points[i].Place();
    Grid grid(places);
    Network built = NetworkBuilder(places, grid).Build();
    std::vector<PointPair> network = std::move(built.edges);

    // Crossing places, edge by edge.
    std::vector<ContourCrossing> crossings;
    std::vector<std::int32_t> edgeOf;  // network index of each crossing's edge
    for (std::size_t e = 0; e < network.size(); ++e) {
        const auto& edge = network[e];
        const EvalPoint& a = points[static_cast<std::size_t>(edge.first - 1)];
        const EvalPoint& b = points[static_cast<std::size_t>(edge.second - 1)];
        if ((a.value < s && s < b.value) || (a.value > s && s > b.value)) {
            const double c = Fraction(a.value, b.value, s);
            ContourCrossing x;
            x.longitude = static_cast<std::int32_t>(b.longitude - RoundEven((double(b.longitude) - a.longitude) * c));
            x.latitude = static_cast<std::int32_t>(b.latitude - RoundEven((double(b.latitude) - a.latitude) * c));
            x.pointA = edge.first;
            x.pointB = edge.second;
            x.fraction = c;
            crossings.push_back(x);
            edgeOf.push_back(static_cast<std::int32_t>(e));
        }
        if (a.value == s) {
            crossings.push_back({a.longitude, a.latitude, edge.first, edge.second, true, 1.0});
            edgeOf.push_back(static_cast<std::int32_t>(e));
        }
        if (b.value == s) {
            crossings.push_back({b.longitude, b.latitude, edge.first, edge.second, true, 0.0});
            edgeOf.push_back(static_cast<std::int32_t>(e));
        }
    }
    std::vector<ExactPlace> exact(crossings.size());
    for (std::size_t i = 0; i < crossings.size(); ++i) exact[i] = PlaceOf(crossings[i], points);

    // Edges and crossings at every point, in network and crossing order.
    std::vector<std::vector<std::int32_t>> edgesAt(points.size()), crossingsAt(points.size());
    for (std::size_t e = 0; e < network.size(); ++e) {
        edgesAt[static_cast<std::size_t>(network[e].first - 1)].push_back(static_cast<std::int32_t>(e));
        edgesAt[static_cast<std::size_t>(network[e].second - 1)].push_back(static_cast<std::int32_t>(e));
    }
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        crossingsAt[static_cast<std::size_t>(crossings[i].pointA - 1)].push_back(static_cast<std::int32_t>(i));
        crossingsAt[static_cast<std::size_t>(crossings[i].pointB - 1)].push_back(static_cast<std::int32_t>(i));
    }

    // Link crossings around each point: two crossings on edges at j are joined
    // when no other edge at j lies between them. The edges at j are tested by
    // pair of places (copies of a point give edges with the same two ends, and
    // a test cannot tell them apart), leaving out only the two crossings' own
    // edges. A crossing strictly inside its edge lies on every other edge
    // between the same places, so such an edge always blocks it.
    std::vector<ContourSegment> segments;
    std::vector<std::int32_t> slotOf(built.segments.size(), -1);
    struct SegmentAtPoint {
        std::int32_t segment;
        std::int32_t edges;  // edges at j that it stands for
    };
    std::vector<SegmentAtPoint> around;
    for (std::int32_t j = 0; j < n; ++j) {
        const auto& list = crossingsAt[static_cast<std::size_t>(j)];
        if (list.size() < 2) continue;
        for (const auto& x : around) slotOf[static_cast<std::size_t>(x.segment)] = -1;
        around.clear();
        for (const std::int32_t e : edgesAt[static_cast<std::size_t>(j)]) {
            const std::int32_t g = built.segmentOf[static_cast<std::size_t>(e)];
            auto& slot = slotOf[static_cast<std::size_t>(g)];
            if (slot < 0) {
                slot = static_cast<std::int32_t>(around.size());
                around.push_back({g, 0});
            }
            ++around[static_cast<std::size_t>(slot)].edges;
        }
        // The edges at j between the places of g, other than edges ek and el.
        const auto others = [&](std::int32_t g, std::int32_t ek, std::int32_t el) {
            std::int32_t count = around[static_cast<std::size_t>(slotOf[static_cast<std::size_t>(g)])].edges;
            if (built.segmentOf[static_cast<std::size_t>(ek)] == g) --count;
            if (el != ek && built.segmentOf[static_cast<std::size_t>(el)] == g) --count;
            return count;
        };
        const auto inside = [&](std::int32_t c) {
            const double f = crossings[static_cast<std::size_t>(c)].fraction;
            return f > 0.0 && f < 1.0;
        };
        const ExactPlace centre = ExactPlace::Whole(places[static_cast<std::size_t>(j)]);
        for (std::size_t a = 0; a < list.size(); ++a) {
            const std::int32_t k = list[a];
            // A crossing at j's own place would only give pieces of no length.
            if (SamePlace(exact[static_cast<std::size_t>(k)], centre)) continue;
            const std::int32_t ek = edgeOf[static_cast<std::size_t>(k)];
            const std::int32_t gk = built.segmentOf[static_cast<std::size_t>(ek)];
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                const std::int32_t l = list[b];
                const std::int32_t el = edgeOf[static_cast<std::size_t>(l)];
                const std::int32_t gl = built.segmentOf[static_cast<std::size_t>(el)];
                bool blocked = (inside(k) && others(gk, ek, el) > 0) || (inside(l) && others(gl, ek, el) > 0);
                for (std::size_t t = 0; t < around.size() && !blocked; ++t) {
                    const std::int32_t g = around[t].segment;
                    if (others(g, ek, el) <= 0) continue;
                    const auto& segment = built.segments[static_cast<std::size_t>(g)];
                    blocked = SegmentsCrossExact(exact[static_cast<std::size_t>(k)], exact[static_cast<std::size_t>(l)],
                                                 ExactPlace::Whole(segment.a), ExactPlace::Whole(segment.b));
                }
                if (!blocked) segments.push_back({k + 1, l + 1, j + 1});
            }
        }
    }

    // Repeated segments: alike ends (rounded places, either order) that touch
    // an at-point crossing are found around several points; keep the first.
    {
        std::unordered_map<PlaceKey, bool, PlaceKeyHash> seen;
        std::vector<ContourSegment> kept;
        kept.reserve(segments.size());
        for (const auto& sg : segments) {
            const auto& f = crossings[static_cast<std::size_t>(sg.from - 1)];
            const auto& t = crossings[static_cast<std::size_t>(sg.to - 1)];
            if (f.atPoint || t.atPoint) {
                const bool ordered = std::pair{f.longitude, f.latitude} <= std::pair{t.longitude, t.latitude};
                const PlaceKey key = ordered ? PlaceKey{f.longitude, f.latitude, t.longitude, t.latitude}
                                             : PlaceKey{t.longitude, t.latitude, f.longitude, f.latitude};
                if (!seen.emplace(key, true).second) continue;
            }
            kept.push_back(sg);
        }
        segments = std::move(kept);
    }

    // Segments that leave their triangle cross some edge other than their own
    // two. The grid holds each pair of places once: all the edges it stands
    // for cross the segment alike, and only the segment's own edges are left out.
    {
        std::vector<std::uint32_t> stamp(built.segments.size(), 0);
        std::uint32_t now = 0;
        std::vector<ContourSegment> kept;
        kept.reserve(segments.size());
        for (const auto& sg : segments) {
            const auto fi = static_cast<std::size_t>(sg.from - 1), ti = static_cast<std::size_t>(sg.to - 1);
            const ExactPlace& p = exact[fi];
            const ExactPlace& q = exact[ti];
            ++now;
            bool crosses = false;
            grid.ForCellsAlong(p.ApproxX(), p.ApproxY(), q.ApproxX(), q.ApproxY(), [&](std::size_t cell) {
                if (crosses) return;
                for (const std::int32_t g : grid.EdgesIn(cell)) {
                    if (stamp[static_cast<std::size_t>(g)] == now) continue;
                    stamp[static_cast<std::size_t>(g)] = now;
                    const auto& segment = built.segments[static_cast<std::size_t>(g)];
                    const std::int32_t ownF = edgeOf[fi], ownT = edgeOf[ti];
                    int own = built.segmentOf[static_cast<std::size_t>(ownF)] == g ? 1 : 0;
                    if (ownT != ownF && built.segmentOf[static_cast<std::size_t>(ownT)] == g) ++own;
                    if (segment.edges <= own) continue;
                    if (SegmentsCrossExact(p, q, ExactPlace::Whole(segment.a), ExactPlace::Whole(segment.b))) {
                        crosses = true;
                        return;
                    }
                }
            });
            if (!crosses) kept.push_back(sg);
        }
        segments = std::move(kept);
    }

    result.crossings = std::move(crossings);
    result.segments = std::move(segments);
    result.itemNumber = static_cast<std::int16_t>(itemPosition + 1);
    result.setValue = s;
    result.points = std::move(points);
    result.network = std::move(network);
    if (preview && preview->view && preview->canvas && preview->surface)
        DrawContourPreview(result, *preview->view, *preview->canvas, *preview->surface);
    log("接続ライン数 " + std::to_string(result.segmentCount()));
    return true;
}

void DrawContourPreview(const ContourResult& result, const ViewRange& view, const MapCanvas& canvas,
                        DrawingSurface& surface) {
    const double w = double(view.upperRightLongitude) - view.lowerLeftLongitude;
    const double h = double(view.upperRightLatitude) - view.lowerLeftLatitude;
    if (w == 0 || h == 0) return;
    const double side = canvas.side;
    const auto sx = [&](std::int32_t lon) { return side * (double(lon) - view.lowerLeftLongitude) / w; };
    const auto sy = [&](std::int32_t lat) { return side - side * (double(lat) - view.lowerLeftLatitude) / h; };
    for (const auto& sg : result.segments) {
        const auto& a = result.crossings[static_cast<std::size_t>(sg.from - 1)];
        const auto& b = result.crossings[static_cast<std::size_t>(sg.to - 1)];
        surface.Line(sx(a.longitude), sy(a.latitude), sx(b.longitude), sy(b.latitude));
    }
}

// ---------------------------------------------------------------- ライン出力

namespace {

std::int32_t FindRoot(std::vector<std::int32_t>& parent, std::int32_t x) {
    while (parent[static_cast<std::size_t>(x)] != x) {
        parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
        x = parent[static_cast<std::size_t>(x)];
    }
    return x;
}

void Unite(std::vector<std::int32_t>& parent, std::int32_t a, std::int32_t b) {
    a = FindRoot(parent, a);
    b = FindRoot(parent, b);
    if (a == b) return;
    // The lowest number stands for the group: a merged crossing keeps the
    // fields of the first crossing at its place.
    if (a < b) parent[static_cast<std::size_t>(b)] = a;
    else parent[static_cast<std::size_t>(a)] = b;
}

MapPosition PositionOfPlace(const ViewRange& view, GeoPoint g) {
    const ViewPoint v = GeoToView(view, g);
    const MeshPoint m = ViewToPosition(view, v.x, v.y);
    MapPosition p;
    p.meshCode = m.code;
    p.normX = m.x;
    p.normY = m.y;
    p.longitude = g.longitude;
    p.latitude = g.latitude;
    return p;
}

}  // namespace

std::int32_t OutputContourLines(ContourResult& result, SurveyData& data, const ViewRange& view) {
    auto& crossings = result.crossings;
    auto& segments = result.segments;
    const auto count = static_cast<std::int32_t>(crossings.size());

    // Merge crossings at one rounded place only when they are the same place
    // of the network: at-point crossings of one evaluation point, or the two
    // ends of a segment of no length. Other crossings that round to one place
    // belong to different contour pieces and stay apart.
    std::vector<std::int32_t> parent(static_cast<std::size_t>(count));
    std::iota(parent.begin(), parent.end(), 0);
    std::unordered_map<std::int32_t, std::int32_t> firstAtPoint;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto& x = crossings[static_cast<std::size_t>(i)];
        if (!x.atPoint) continue;
        const std::int32_t point = x.fraction == 1.0 ? x.pointA : x.pointB;
        const auto [it, inserted] = firstAtPoint.emplace(point, i);
        if (!inserted) Unite(parent, it->second, i);
    }
    for (const auto& sg : segments) {
        const auto& f = crossings[static_cast<std::size_t>(sg.from - 1)];
        const auto& t = crossings[static_cast<std::size_t>(sg.to - 1)];
        if (f.longitude == t.longitude && f.latitude == t.latitude) Unite(parent, sg.from - 1, sg.to - 1);
    }
    std::vector<std::int32_t> renumber(static_cast<std::size_t>(count), 0);
    std::vector<ContourCrossing> merged;
    for (std::int32_t i = 0; i < count; ++i) {
        if (FindRoot(parent, i) != i) continue;
        merged.push_back(crossings[static_cast<std::size_t>(i)]);
        renumber[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(merged.size());
    }
    std::vector<ContourSegment> kept;
    for (auto sg : segments) {
        sg.from = renumber[static_cast<std::size_t>(FindRoot(parent, sg.from - 1))];
        sg.to = renumber[static_cast<std::size_t>(FindRoot(parent, sg.to - 1))];
        if (sg.from != sg.to) kept.push_back(sg);  // a piece of no length is no line
    }
    crossings = std::move(merged);
    segments = std::move(kept);
    const auto m = static_cast<std::size_t>(crossings.size());

    // Chains: open ones from the crossings of degree 1, then closed ones.
    std::vector<std::vector<std::int32_t>> incident(m);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        incident[static_cast<std::size_t>(segments[s].from - 1)].push_back(static_cast<std::int32_t>(s));
        incident[static_cast<std::size_t>(segments[s].to - 1)].push_back(static_cast<std::int32_t>(s));
    }
    std::vector<bool> used(m, false);
    for (std::size_t c = 0; c < m; ++c)
        if (incident[c].empty()) used[c] = true;
    std::vector<std::vector<std::int32_t>> chains;
    const auto extend = [&](std::int32_t start) {
        std::vector<std::int32_t> chain{start};
        used[static_cast<std::size_t>(start)] = true;
        for (;;) {
            const std::int32_t cur = chain.back();
            const std::int32_t prev = chain.size() >= 2 ? chain[chain.size() - 2] : -1;
            std::int32_t next = -1;
            for (const std::int32_t s : incident[static_cast<std::size_t>(cur)]) {
                const auto& sg = segments[static_cast<std::size_t>(s)];
                const std::int32_t g = (sg.from - 1 == cur) ? sg.to - 1 : sg.from - 1;
                if (g != prev) {
                    next = g;
                    break;
                }
            }
            if (next < 0) break;
            chain.push_back(next);
            if (used[static_cast<std::size_t>(next)]) break;
            used[static_cast<std::size_t>(next)] = true;
        }
        chains.push_back(std::move(chain));
    };
    for (std::size_t c = 0; c < m; ++c)
        if (!used[c] && incident[c].size() == 1) extend(static_cast<std::int32_t>(c));
    for (std::size_t c = 0; c < m; ++c)
        if (!used[c]) extend(static_cast<std::int32_t>(c));

    // Lines.
    const std::string description =
        data.itemLabels[static_cast<std::size_t>(std::clamp<int>(result.itemNumber, 1, kItemCount) - 1)] + ":" +
        FormatSetValue(result.setValue);
    std::int32_t created = 0;
    int searchFrom = 1;
    for (const auto& chain : chains) {
        while (searchFrom <= data.lineCount() && !data.lines.At(searchFrom).start.meshCode.empty()) ++searchFrom;
        if (searchFrom > data.lineCount()) {
            if (data.lineCount() >= kMaxRecords) break;
            data.lines.Raw().emplace_back();
        }
        const int target = searchFrom;
        SurveyLine& line = data.lines.At(target);
        resetRecord(line);
        const auto placeOf = [&](std::int32_t c) {
            const auto& x = crossings[static_cast<std::size_t>(c)];
            return GeoPoint{x.longitude, x.latitude};
        };
        line.start = PositionOfPlace(view, placeOf(chain.front()));
        line.end = PositionOfPlace(view, placeOf(chain.back()));
        for (std::size_t i = 1; i + 1 < chain.size(); ++i) line.relayPoints.push_back(placeOf(chain[i]));
        line.description = description;
        data.currentLine = static_cast<std::int16_t>(target);
        ++created;
    }
    copyLine(data.editLine, data.lines.At(data.currentLine));
    return created;
}

}  // namespace tundrix
