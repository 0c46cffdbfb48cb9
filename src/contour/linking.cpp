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

// The edges at one point, by network segment (pair of places): copies of a
// point give edges with the same two ends, and a test cannot tell them apart.
class EdgesAtPoint {
public:
    EdgesAtPoint(const Network& network, const Crossings& found)
        : network_(network), found_(found), slotOf_(network.segments.size(), -1) {}

    void Gather(const std::vector<std::int32_t>& edgesAtPoint) {
        for (const auto& x : around_) slotOf_[static_cast<std::size_t>(x.segment)] = -1;
        around_.clear();
        for (const std::int32_t e : edgesAtPoint) {
            const std::int32_t g = network_.segmentOf[static_cast<std::size_t>(e)];
            auto& slot = slotOf_[static_cast<std::size_t>(g)];
            if (slot < 0) {
                slot = static_cast<std::int32_t>(around_.size());
                around_.push_back({g, 0});
            }
            ++around_[static_cast<std::size_t>(slot)].edges;
        }
    }

    // Whether an edge at the point, other than the two crossings' own edges,
    // lies between crossings k and l. A crossing strictly inside its edge lies
    // on every other edge between the same places, so such an edge always
    // blocks it.
    bool Separates(std::int32_t k, std::int32_t l) const {
        const std::int32_t ek = EdgeOf(k), el = EdgeOf(l);
        if ((Inside(k) && Others(SegmentOf(ek), ek, el) > 0) || (Inside(l) && Others(SegmentOf(el), ek, el) > 0))
            return true;
        for (const auto& x : around_) {
            if (Others(x.segment, ek, el) <= 0) continue;
            const auto& segment = network_.segments[static_cast<std::size_t>(x.segment)];
            if (SegmentsCrossExact(found_.exact[static_cast<std::size_t>(k)], found_.exact[static_cast<std::size_t>(l)],
                                   ExactPlace::Whole(segment.a), ExactPlace::Whole(segment.b)))
                return true;
        }
        return false;
    }

private:
    struct SegmentAtPoint {
        std::int32_t segment;
        std::int32_t edges;  // edges at the point that it stands for
    };

    std::int32_t EdgeOf(std::int32_t c) const { return found_.edgeOf[static_cast<std::size_t>(c)]; }
    std::int32_t SegmentOf(std::int32_t e) const { return network_.segmentOf[static_cast<std::size_t>(e)]; }
    bool Inside(std::int32_t c) const {
        const double f = found_.places[static_cast<std::size_t>(c)].fraction;
        return f > 0.0 && f < 1.0;
    }
    // The edges at the point between the places of g, other than edges ek and el.
    std::int32_t Others(std::int32_t g, std::int32_t ek, std::int32_t el) const {
        std::int32_t count = around_[static_cast<std::size_t>(slotOf_[static_cast<std::size_t>(g)])].edges;
        if (SegmentOf(ek) == g) --count;
        if (el != ek && SegmentOf(el) == g) --count;
        return count;
    }

    const Network& network_;
    const Crossings& found_;
    std::vector<std::int32_t> slotOf_;  // per network segment: its place in around_, or −1
    std::vector<SegmentAtPoint> around_;
};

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

// How many of the edges that network segment g stands for are the edges of
// the segment's own two crossings.
int OwnEdgesOn(std::int32_t g, std::size_t fi, std::size_t ti, const Crossings& found, const Network& network) {
    const std::int32_t ownF = found.edgeOf[fi], ownT = found.edgeOf[ti];
    int own = network.segmentOf[static_cast<std::size_t>(ownF)] == g ? 1 : 0;
    if (ownT != ownF && network.segmentOf[static_cast<std::size_t>(ownT)] == g) ++own;
    return own;
}

// Whether the segment crosses an edge other than its own two. The grid holds
// each pair of places once: all the edges it stands for cross the segment
// alike, and only the segment's own edges are left out.
bool LeavesItsTriangle(const ContourSegment& sg, const Crossings& found, const Network& network, const Grid& grid,
                       SegmentVisits& visits) {
    const auto fi = static_cast<std::size_t>(sg.from - 1), ti = static_cast<std::size_t>(sg.to - 1);
    const ExactPlace& p = found.exact[fi];
    const ExactPlace& q = found.exact[ti];
    visits.NewWalk();
    bool crosses = false;
    grid.ForCellsAlong(p.ApproxX(), p.ApproxY(), q.ApproxX(), q.ApproxY(), [&](std::size_t cell) {
        if (crosses) return;
        for (const std::int32_t g : grid.EdgesIn(cell)) {
            if (!visits.FirstVisit(g)) continue;
            const auto& segment = network.segments[static_cast<std::size_t>(g)];
            if (segment.edges <= OwnEdgesOn(g, fi, ti, found, network)) continue;
            if (SegmentsCrossExact(p, q, ExactPlace::Whole(segment.a), ExactPlace::Whole(segment.b))) {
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
    std::vector<ContourSegment> segments;
    EdgesAtPoint around(network, found);
    for (std::size_t j = 0; j < points.size(); ++j) {
        const auto& list = at.crossings[j];
        if (list.size() < 2) continue;
        around.Gather(at.edges[j]);
        const ExactPlace centre = ExactPlace::Whole(points[j].Place());
        const auto vertex = static_cast<std::int32_t>(j + 1);
        for (std::size_t a = 0; a < list.size(); ++a) {
            const std::int32_t k = list[a];
            // A crossing at j's own place would only give pieces of no length
            // (the linking rule declines it as the first of a pair only).
            if (SamePlace(found.exact[static_cast<std::size_t>(k)], centre)) continue;
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                const std::int32_t l = list[b];
                if (!around.Separates(k, l)) segments.push_back({k + 1, l + 1, vertex});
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
                                                             const Crossings& found, const Network& network,
                                                             const Grid& grid) {
    SegmentVisits visits;
    visits.Resize(network.segments.size());
    std::vector<ContourSegment> kept;
    kept.reserve(segments.size());
    for (const auto& sg : segments)
        if (!LeavesItsTriangle(sg, found, network, grid, visits)) kept.push_back(sg);
    return kept;
}

}  // namespace tundrix::contour
