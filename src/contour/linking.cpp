#include "contour/linking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <utility>

#include "contour/exact_place.h"

namespace tundrix::contour {
namespace {

// Numbers listed by point (each twice, under both ends of its edge), in
// their own order: the lists of all points in one array.
class ByPoint {
public:
    template <typename Ends>
    ByPoint(std::size_t pointCount, std::size_t count, const Ends& ends) : start_(pointCount + 1, 0), items_(2 * count) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto [a, b] = ends(i);
            ++start_[static_cast<std::size_t>(a)];
            ++start_[static_cast<std::size_t>(b)];
        }
        for (std::size_t p = 1; p <= pointCount; ++p) start_[p] += start_[p - 1];
        // Filled from the back, so each list keeps the order of the numbers.
        for (std::size_t i = count; i-- > 0;) {
            const auto [a, b] = ends(i);
            items_[--start_[static_cast<std::size_t>(b)]] = static_cast<std::int32_t>(i);
            items_[--start_[static_cast<std::size_t>(a)]] = static_cast<std::int32_t>(i);
        }
    }
    // The list of point j (from 0).
    std::span<const std::int32_t> Of(std::size_t j) const { return {items_.data() + start_[j], start_[j + 1] - start_[j]}; }

private:
    std::vector<std::size_t> start_;
    std::vector<std::int32_t> items_;
};

// Whether an edge at the point, other than the two crossings' own edges,
// lies between crossings k and l.
bool Separated(std::int32_t j, std::int32_t k, std::int32_t l, std::span<const std::int32_t> edgesAtPoint,
               const Crossings& found, const std::vector<EvalPoint>& points, const std::vector<PointPair>& edges) {
    const std::int32_t ek = found.edgeOf[static_cast<std::size_t>(k)], el = found.edgeOf[static_cast<std::size_t>(l)];
    const ExactSegment segment(found.exact[static_cast<std::size_t>(k)], found.exact[static_cast<std::size_t>(l)]);
    // The far ends a and b of the crossings' edges from j. When they turn,
    // the segment lies in the triangle j, a, b; an edge from j whose other
    // end lies strictly outside the angle at j meets that triangle at j
    // alone, which is then an end of both: it does not cross the segment,
    // and the exact test is left out.
    const auto farEnd = [&](std::int32_t e) {
        const PointPair& edge = edges[static_cast<std::size_t>(e)];
        return points[static_cast<std::size_t>((edge.first == j + 1 ? edge.second : edge.first) - 1)].Place();
    };
    const GeoPoint centre = points[static_cast<std::size_t>(j)].Place();
    GeoPoint a = farEnd(ek), b = farEnd(el);
    const int turn = OrientationSign(centre, a, b);
    if (turn < 0) std::swap(a, b);  // a, then b anticlockwise
    for (const std::int32_t e : edgesAtPoint) {
        if (e == ek || e == el) continue;
        if (turn != 0) {
            const GeoPoint m = farEnd(e);
            if (OrientationSign(centre, a, m) < 0 || OrientationSign(centre, m, b) < 0) continue;
        }
        const PointPair& edge = edges[static_cast<std::size_t>(e)];
        if (segment.Crosses(points[static_cast<std::size_t>(edge.first - 1)].Place(),
                            points[static_cast<std::size_t>(edge.second - 1)].Place()))
            return true;
    }
    return false;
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

// The two rounded places of a segment's ends, the lower first.
PlaceKey EndsKey(const ContourCrossing& f, const ContourCrossing& t) {
    const bool ordered = std::pair{f.longitude, f.latitude} <= std::pair{t.longitude, t.latitude};
    return ordered ? PlaceKey{f.longitude, f.latitude, t.longitude, t.latitude}
                   : PlaceKey{t.longitude, t.latitude, f.longitude, f.latitude};
}

// Whether the segment crosses an edge other than its own two. An edge listed
// in two cells of the walk is tested twice, with the same answer.
bool LeavesItsTriangle(const ContourSegment& sg, const Crossings& found, const Grid& grid) {
    const auto fi = static_cast<std::size_t>(sg.from - 1), ti = static_cast<std::size_t>(sg.to - 1);
    const std::int32_t ownF = found.edgeOf[fi], ownT = found.edgeOf[ti];
    const ExactPlace& p = found.exact[fi];
    const ExactPlace& q = found.exact[ti];
    // A box round the segment, widened past any rounding of its ends: an
    // edge outside it has no point in common with the segment.
    const double px = p.ApproxX(), py = p.ApproxY(), qx = q.ApproxX(), qy = q.ApproxY();
    const double slack = 1e-6 * (1 + std::max({std::fabs(px), std::fabs(py), std::fabs(qx), std::fabs(qy)}));
    const double x1 = std::min(px, qx) - slack, x2 = std::max(px, qx) + slack;
    const double y1 = std::min(py, qy) - slack, y2 = std::max(py, qy) + slack;
    // Whole places: below x1 is below its ceiling, above x2 above its floor.
    // A bound out of range keeps its sense, and one that is not a number
    // passes every edge, as the comparisons in doubles would.
    constexpr double kRange = 9e18;
    constexpr auto kLeast = std::numeric_limits<std::int64_t>::min(), kMost = std::numeric_limits<std::int64_t>::max();
    const auto low = [&](double v) {
        return v >= -kRange && v <= kRange ? static_cast<std::int64_t>(std::ceil(v)) : (v > 0 ? kMost : kLeast);
    };
    const auto high = [&](double v) {
        return v >= -kRange && v <= kRange ? static_cast<std::int64_t>(std::floor(v)) : (v < 0 ? kLeast : kMost);
    };
    const std::int64_t ix1 = low(x1), ix2 = high(x2), iy1 = low(y1), iy2 = high(y2);
    const ExactSegment segment(p, q);
    return grid.AnyCellAlong(px, py, qx, qy, [&](std::size_t cell) {
        return grid.AnyEdgeInBox(cell, ix1, iy1, ix2, iy2, [&](const GridEdge& edge) {
            if (edge.e == ownF || edge.e == ownT) return false;
            return segment.Crosses(edge.a, edge.b);
        });
    });
}

}  // namespace

std::vector<ContourSegment> LinkCrossings(const std::vector<EvalPoint>& points, const Network& network,
                                          const Crossings& found) {
    const auto& edges = network.edges;
    const auto& crossings = found.places;
    const ByPoint edgesAt(points.size(), edges.size(), [&](std::size_t e) {
        return std::pair(edges[e].first - 1, edges[e].second - 1);
    });
    const ByPoint crossingsAt(points.size(), crossings.size(), [&](std::size_t i) {
        return std::pair(crossings[i].pointA - 1, crossings[i].pointB - 1);
    });
    std::vector<ContourSegment> segments;
    for (std::size_t j = 0; j < points.size(); ++j) {
        const auto list = crossingsAt.Of(j);
        if (list.size() < 2) continue;
        const ExactPlace centre = ExactPlace::Whole(points[j].Place());
        const auto vertex = static_cast<std::int32_t>(j + 1);
        for (std::size_t a = 0; a < list.size(); ++a) {
            const std::int32_t k = list[a];
            // A crossing at j's own place would only give pieces of no length
            // (the linking rule declines it as the first of a pair only).
            // (Strictly inside its edge, which joins two places, it is at neither end.)
            const ExactPlace& at = found.exact[static_cast<std::size_t>(k)];
            if (!(at.c > 0 && at.c < 1) && SamePlace(at, centre)) continue;
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                const std::int32_t l = list[b];
                if (!Separated(static_cast<std::int32_t>(j), k, l, edgesAt.Of(j), found, points, edges)) segments.push_back({k + 1, l + 1, vertex});
            }
        }
    }
    return segments;
}

std::vector<ContourSegment> DropRepeatedSegments(const std::vector<ContourSegment>& segments,
                                                 const std::vector<ContourCrossing>& crossings) {
    // The first is the one found around the lowest-numbered point.
    std::unordered_map<PlaceKey, bool, PlaceKeyHash> seen;
    std::vector<ContourSegment> kept;
    kept.reserve(segments.size());
    for (const auto& sg : segments) {
        const auto& f = crossings[static_cast<std::size_t>(sg.from - 1)];
        const auto& t = crossings[static_cast<std::size_t>(sg.to - 1)];
        if ((f.atPoint || t.atPoint) && !seen.emplace(EndsKey(f, t), true).second) continue;
        kept.push_back(sg);
    }
    return kept;
}

std::vector<ContourSegment> DropSegmentsLeavingTheirTriangle(const std::vector<ContourSegment>& segments,
                                                             const Crossings& found, const Network& network) {
    std::vector<ContourSegment> kept;
    kept.reserve(segments.size());
    for (const auto& sg : segments)
        if (!LeavesItsTriangle(sg, found, network.grid)) kept.push_back(sg);
    return kept;
}

}  // namespace tundrix::contour
