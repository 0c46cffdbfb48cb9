// The consumer of a run's result that joins its segments into chains, the
// lines that "ライン出力" stores.

#include <algorithm>
#include <numeric>
#include <span>
#include <unordered_map>

#include "contour/contour_engine.h"

namespace tundrix {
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

// Merges crossings at one rounded place only when they are the same place
// of the network: at-point crossings of one evaluation point, or the two
// ends of a segment of no length. Other crossings that round to one place
// belong to different contour pieces and stay apart. Renumbers the
// crossings and the segments' ends, and drops the segments left with one end.
void MergeCoincidentCrossings(ContourResult& result) {
    auto& crossings = result.crossings;
    auto& segments = result.segments;
    const auto count = static_cast<std::int32_t>(crossings.size());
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
}

using Chain = std::vector<std::int32_t>;  // crossing indices from 0

// The segments at each crossing, in segment order: the lists of all
// crossings in one array.
class Incident {
public:
    Incident(const std::vector<ContourSegment>& segments, std::size_t crossingCount)
        : start_(crossingCount + 1, 0), items_(2 * segments.size()) {
        for (const auto& sg : segments) {
            ++start_[static_cast<std::size_t>(sg.from - 1)];
            ++start_[static_cast<std::size_t>(sg.to - 1)];
        }
        for (std::size_t c = 1; c <= crossingCount; ++c) start_[c] += start_[c - 1];
        // Filled from the back, so each list keeps the order of the segments.
        for (std::size_t s = segments.size(); s-- > 0;) {
            items_[--start_[static_cast<std::size_t>(segments[s].to - 1)]] = static_cast<std::int32_t>(s);
            items_[--start_[static_cast<std::size_t>(segments[s].from - 1)]] = static_cast<std::int32_t>(s);
        }
    }
    std::span<const std::int32_t> Of(std::int32_t c) const {
        const auto i = static_cast<std::size_t>(c);
        return {items_.data() + start_[i], start_[i + 1] - start_[i]};
    }

private:
    std::vector<std::size_t> start_;
    std::vector<std::int32_t> items_;
};

// Follows the segments from `start` until no segment leads on or the chain
// meets a used crossing (its own start, or another chain's crossing). At a
// branching crossing the lowest-numbered segment is taken: the other branches
// later form chains of their own that end on it.
Chain ExtendChain(std::int32_t start, const Incident& incident, const std::vector<ContourSegment>& segments,
                  std::vector<bool>& used) {
    Chain chain{start};
    used[static_cast<std::size_t>(start)] = true;
    for (;;) {
        const std::int32_t cur = chain.back();
        const std::int32_t prev = chain.size() >= 2 ? chain[chain.size() - 2] : -1;
        std::int32_t next = -1;
        for (const std::int32_t s : incident.Of(cur)) {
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
    return chain;
}

// Chains: open ones from the crossings of degree 1, then closed ones.
std::vector<Chain> JoinIntoChains(const std::vector<ContourSegment>& segments, std::size_t crossingCount) {
    const std::size_t m = crossingCount;
    const Incident incident(segments, m);
    std::vector<bool> used(m, false);
    for (std::size_t c = 0; c < m; ++c)
        if (incident.Of(static_cast<std::int32_t>(c)).empty()) used[c] = true;
    std::vector<Chain> chains;
    for (std::size_t c = 0; c < m; ++c)
        if (!used[c] && incident.Of(static_cast<std::int32_t>(c)).size() == 1) chains.push_back(ExtendChain(static_cast<std::int32_t>(c), incident, segments, used));
    for (std::size_t c = 0; c < m; ++c)
        if (!used[c]) chains.push_back(ExtendChain(static_cast<std::int32_t>(c), incident, segments, used));
    return chains;
}

}  // namespace

std::vector<ContourLinePlaces> JoinContourLines(ContourResult& result) {
    MergeCoincidentCrossings(result);
    const std::vector<Chain> chains = JoinIntoChains(result.segments, result.crossings.size());
    std::vector<ContourLinePlaces> lines;
    lines.reserve(chains.size());
    for (const Chain& chain : chains) {
        ContourLinePlaces& places = lines.emplace_back();
        places.reserve(chain.size());
        for (const std::int32_t c : chain) {
            const ContourCrossing& x = result.crossings[static_cast<std::size_t>(c)];
            places.push_back({x.longitude, x.latitude});
        }
    }
    return lines;
}

}  // namespace tundrix
