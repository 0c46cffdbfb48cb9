#include "contour/linking.h"

#include <cstdint>
#include <unordered_map>

#include "contour/exact_place.h"

namespace tundrix::contour {
namespace {

// The edges and the crossings at every point, in network and crossing order.
struct AtPoints {
    std::vector<std::vector<std::int32_t>> edges;
    std::vector<std::vector<std::int32_t>> crossings;
};

AtPoints GatherAtPoints(std::size_t pointCount, const std::vector<PointPair>& edges,
                        const std::vector<ContourCrossing>& crossings) {
    AtPoints at{std::vector<std::vector<std::int32_t>>(pointCount), std::vector<std::vector<std::int32_t>>(pointCount)};
    for (std::size_t e = 0; e < edges.size(); ++e) {
        at.edges[static_cast<std::size_t>(edges[e].first - 1)].push_back(static_cast<std::int32_t>(e));
        at.edges[static_cast<std::size_t>(edges[e].second - 1)].push_back(static_cast<std::int32_t>(e));
    }
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        at.crossings[static_cast<std::size_t>(crossings[i].pointA - 1)].push_back(static_cast<std::int32_t>(i));
        at.crossings[static_cast<std::size_t>(crossings[i].pointB - 1)].push_back(static_cast<std::int32_t>(i));
    }
    return at;
}

// The whole places of a network edge's ends.
struct EdgeEnds {
    ExactPlace a, b;
};

std::vector<EdgeEnds> EndsOf(const std::vector<EvalPoint>& points, const std::vector<PointPair>& edges) {
    std::vector<EdgeEnds> ends;
    ends.reserve(edges.size());
    for (const auto& e : edges)
        ends.push_back({ExactPlace::Whole(points[static_cast<std::size_t>(e.first - 1)].Place()),
                        ExactPlace::Whole(points[static_cast<std::size_t>(e.second - 1)].Place())});
    return ends;
}

// Whether an edge at the point, other than the two crossings' own edges,
// lies between crossings k and l.
bool Separated(std::int32_t k, std::int32_t l, const std::vector<std::int32_t>& edgesAtPoint, const Crossings& found,
               const std::vector<EdgeEnds>& ends) {
    const std::int32_t ek = found.edgeOf[static_cast<std::size_t>(k)], el = found.edgeOf[static_cast<std::size_t>(l)];
    const ExactPlace& p = found.exact[static_cast<std::size_t>(k)];
    const ExactPlace& q = found.exact[static_cast<std::size_t>(l)];
    for (const std::int32_t e : edgesAtPoint) {
        if (e == ek || e == el) continue;
        const EdgeEnds& edge = ends[static_cast<std::size_t>(e)];
        if (SegmentsCrossExact(p, q, edge.a, edge.b)) return true;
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
    bool crosses = false;
    grid.ForCellsAlong(p.ApproxX(), p.ApproxY(), q.ApproxX(), q.ApproxY(), [&](std::size_t cell) {
        if (crosses) return;
        for (const GridEdge& edge : grid.EdgesIn(cell)) {
            if (edge.e == ownF || edge.e == ownT) continue;
            if (SegmentsCrossExact(p, q, ExactPlace::Whole(edge.a), ExactPlace::Whole(edge.b))) {
                crosses = true;
                return;
            }
        }
    });
    return crosses;
}

}  // namespace

std::vector<ContourSegment> LinkCrossings(const std::vector<EvalPoint>& points, const Network& network,
                                          const Crossings& found) {
    const AtPoints at = GatherAtPoints(points.size(), network.edges, found.places);
    const std::vector<EdgeEnds> ends = EndsOf(points, network.edges);
    std::vector<ContourSegment> segments;
    for (std::size_t j = 0; j < points.size(); ++j) {
        const auto& list = at.crossings[j];
        if (list.size() < 2) continue;
        const ExactPlace centre = ExactPlace::Whole(points[j].Place());
        const auto vertex = static_cast<std::int32_t>(j + 1);
        for (std::size_t a = 0; a < list.size(); ++a) {
            const std::int32_t k = list[a];
            // A crossing at j's own place would only give pieces of no length
            // (the linking rule declines it as the first of a pair only).
            if (SamePlace(found.exact[static_cast<std::size_t>(k)], centre)) continue;
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                const std::int32_t l = list[b];
                if (!Separated(k, l, at.edges[j], found, ends)) segments.push_back({k + 1, l + 1, vertex});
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
