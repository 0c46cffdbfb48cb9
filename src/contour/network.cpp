#include "contour/network.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "contour/enclosure.h"
#include "contour/exact_place.h"
#include "base/rounding.h"

namespace tundrix::contour {
namespace {

std::int64_t RoundedDistance(GeoPoint a, GeoPoint b) {
    const double dx = std::fabs(double(a.longitude) - double(b.longitude));
    const double dy = std::fabs(double(a.latitude) - double(b.latitude));
    if (dx == 0 && dy == 0) return -1;
    return RoundEven(std::sqrt(dx * dx + dy * dy));
}

// A radius rounded half up, as pairs are compared with it: never below the
// rounded length of a pair inside the radius, whichever way that length's
// tie went.
std::int64_t RoundedRadius(double radius) { return static_cast<std::int64_t>(std::floor(radius + 0.5)); }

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
    NetworkBuilder(const std::vector<GeoPoint>& pts, Grid& grid) : net_(pts, grid), streams_(pts.size()) {}

    Network Build() {
        const auto n = static_cast<std::int32_t>(net_.pts.size());
        for (;;) {
            bool added = false;
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t k = BestCandidate(j);
                if (k < 0) continue;
                AddEdge(std::min(j, k), std::max(j, k));
                added = true;
            }
            if (!added) break;
        }
        return {std::move(edges_), std::move(segmentOf_), std::move(net_.segments)};
    }

private:
    struct Candidate {
        std::int64_t distance;
        std::int32_t k;
    };
    // The pairs of one point, fetched ring by ring in order of (length, number).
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

    // Takes the pair a–b (a < b) into the network, and its pair of places
    // into the grid when it is new.
    void AddEdge(std::int32_t a, std::int32_t b) {
        const auto& pts = net_.pts;
        edges_.push_back({a + 1, b + 1, RoundedDistance(pts[a], pts[b])});
        net_.adjacency[a].push_back(b);
        net_.adjacency[b].push_back(a);
        net_.joined.insert(UnorderedKey(a, b));
        const std::int64_t length = edges_.back().distance;
        streams_[a].farthestNeighbour = std::max(streams_[a].farthestNeighbour, length);
        streams_[b].farthestNeighbour = std::max(streams_[b].farthestNeighbour, length);
        const auto [it, fresh] = segmentIndex_.emplace(UnorderedKey(net_.placeOf[a], net_.placeOf[b]),
                                                       static_cast<std::int32_t>(net_.segments.size()));
        if (fresh) {
            net_.segments.push_back({pts[a], pts[b], 0});
            net_.grid.AddEdge(it->second, pts[a], pts[b]);
            net_.visits.Add();
        }
        ++net_.segments[static_cast<std::size_t>(it->second)].edges;
        segmentOf_.push_back(it->second);
    }

    bool CrossesNetwork(std::int32_t j, std::int32_t k) {
        const std::uint64_t places = UnorderedKey(net_.placeOf[j], net_.placeOf[k]);
        if (crossingPlaces_.count(places)) return true;
        const GeoPoint a = net_.pts[j], b = net_.pts[k];
        net_.visits.NewWalk();
        bool crosses = false;
        net_.grid.ForCellsAlong(a.longitude, a.latitude, b.longitude, b.latitude, [&](std::size_t cell) {
            if (crosses) return;
            for (const std::int32_t g : net_.grid.EdgesIn(cell)) {
                if (!net_.visits.FirstVisit(g)) continue;
                const auto& segment = net_.segments[static_cast<std::size_t>(g)];
                if (SegmentsCross(a, b, segment.a, segment.b)) {
                    crosses = true;
                    return;
                }
            }
        });
        // Only pairs of places that other points share are worth remembering.
        if (crosses && (net_.placeCount[net_.placeOf[j]] > 1 || net_.placeCount[net_.placeOf[k]] > 1))
            crossingPlaces_.insert(places);
        return crosses;
    }

    // Fills the stream with the pairs of j longer than those fetched so far
    // and at most `target` long.
    void Fetch(std::int32_t j, Stream& s, std::int64_t target) {
        const Grid& grid = net_.grid;
        s.buffer.clear();
        s.pos = 0;
        const GeoPoint p = net_.pts[j];
        const double reach = double(target) + 1;
        const int cx1 = grid.CellX(p.longitude - reach), cx2 = grid.CellX(p.longitude + reach);
        const int cy1 = grid.CellY(p.latitude - reach), cy2 = grid.CellY(p.latitude + reach);
        for (int cy = cy1; cy <= cy2; ++cy)
            for (int cx = cx1; cx <= cx2; ++cx)
                for (const std::int32_t k : grid.PointsIn(cx, cy)) {
                    if (k == j) continue;
                    const std::int64_t d = RoundedDistance(p, net_.pts[k]);
                    if (d > s.committed && d <= target) s.buffer.push_back({d, k});
                }
        // Equal lengths: the lower point number first, as the passes take them.
        std::sort(s.buffer.begin(), s.buffer.end(), [](const Candidate& x, const Candidate& y) {
            return x.distance != y.distance ? x.distance < y.distance : x.k < y.k;
        });
        s.committed = target;
    }

    // The enclosure radius, worked out again only after the network has grown;
    // the shadow test joins in for a point that has tested many pairs in vain.
    const std::optional<double>& Radius(std::int32_t j, Stream& s) {
        if (s.checkedAtEdges != edges_.size()) {
            s.checkedAtEdges = edges_.size();
            s.radius = EnclosureRadius(net_, j);
            s.shadowLevel = 0;
        }
        if (!s.radius && s.shadowLevel == 0 && s.examined >= 48) {
            s.shadowLevel = 1;
            s.radius = ShadowRadius(net_, j, 3);
        }
        if (!s.radius && s.shadowLevel == 1 && s.examined >= 1000) {
            s.shadowLevel = 2;
            s.radius = ShadowRadius(net_, j, 12);
        }
        return s.radius;
    }

    // Fetches the next ring of pairs of j: up to the enclosure when j is
    // enclosed, else twice as far as before. False when nothing is left.
    bool FetchMore(std::int32_t j, Stream& s) {
        const auto longest = static_cast<std::int64_t>(std::ceil(net_.grid.Diagonal())) + 1;
        if (s.committed >= longest) return false;
        std::int64_t target;
        if (const auto& radius = Radius(j, s)) {
            // Pairs of rounded length up to round(radius) may still be shorter.
            const std::int64_t need = RoundedRadius(*radius);
            if (s.committed >= need) return false;
            target = need;
        } else {
            const std::int64_t cell = net_.grid.CellSize();
            target = s.committed < 0 ? cell : std::max(2 * s.committed, s.committed + cell);
        }
        Fetch(j, s, std::min(target, longest));
        return true;
    }

    // Past the farthest neighbour, a pair may lie beyond the enclosure: then
    // it and every later one cross an edge.
    bool BeyondEnclosure(std::int32_t j, Stream& s, std::int64_t distance) {
        if (distance <= s.farthestNeighbour) return false;
        const auto& radius = Radius(j, s);
        return radius && distance > RoundedRadius(*radius);
    }

    void Finish(Stream& s) {
        s.done = true;
        s.buffer = {};
        s.pos = 0;
    }

    // The pair j takes in this pass, or −1 when j takes none now or later.
    std::int32_t BestCandidate(std::int32_t j) {
        Stream& s = streams_[j];
        if (s.done) return -1;
        for (;;) {
            if (s.pos == s.buffer.size()) {
                if (!FetchMore(j, s)) {
                    Finish(s);
                    return -1;
                }
                continue;
            }
            const Candidate& cand = s.buffer[s.pos];
            if (BeyondEnclosure(j, s, cand.distance)) {
                Finish(s);
                return -1;
            }
            ++s.examined;
            if (net_.Adjacent(j, cand.k) || CrossesNetwork(j, cand.k)) {
                ++s.pos;
                continue;
            }
            return cand.k;
        }
    }

    GrowingNetwork net_;
    std::vector<Stream> streams_;
    std::vector<PointPair> edges_;
    std::vector<std::int32_t> segmentOf_;
    std::unordered_map<std::uint64_t, std::int32_t> segmentIndex_;  // by the two places
    std::unordered_set<std::uint64_t> crossingPlaces_;              // pairs of places that cross the network
};

}  // namespace

Network BuildNetwork(const std::vector<GeoPoint>& places, Grid& grid) { return NetworkBuilder(places, grid).Build(); }

}  // namespace tundrix::contour
