/*
 * Computes a contour by brute force and compares it with the engine's result. SlowContour measures
 * every pair, tabulates which pairs cross, then grows a network in passes where each point in turn
 * adds its nearest free pair, stopping after a pass that adds nothing. It puts crossings on
 * network edges, joins crossings around each point into segments, removes alike segments through
 * points, and drops segments that leave their cell. The pair crossing table has m² cells for m =
 * n(n − 1) / 2 pairs: 40 points give 780 pairs and 608,400 cells.
 */
#pragma once
// A slow, literal transcription of the "実行" steps (pair list, pairIndex and
// pairCrosses tables, greedy passes over every pair, crossings, linking
// around each point, repeated and leaving segments), with whole-place tests
// for the network and exact places for the segment tests, and points at the
// place of an earlier point left out of the network. It exists only to check
// the fast engine and is meant for a few dozen points.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/contour_dialog.h"
#include "contour/contour_engine.h"
#include "contour/contour_support.h"
#include "contour/exact_place.h"
#include "base/rounding.h"

namespace tundrix::test {

// Network edges are in the order added; segments refer to crossings by 1-based number and to the
// point they were joined around.
struct SlowResult {
    std::vector<PointPair> network;
    std::vector<ContourCrossing> crossings;
    std::vector<ContourSegment> segments;
};

inline SlowResult SlowContour(const std::vector<EvalPoint>& ep, double s) {
    const int n = static_cast<int>(ep.size());
    auto P = [&](int i) { return ep[static_cast<std::size_t>(i - 1)].Place(); };
    // Step 7: pairs (1,2), (1,3), ..., (n-1,n).
    std::vector<PointPair> pairs(1);  // 1-based
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b) {
            const double dx = std::fabs(double(P(a).longitude) - P(b).longitude);
            const double dy = std::fabs(double(P(a).latitude) - P(b).latitude);
            // Coincident points get distance −1, which excludes the pair later; otherwise the
            // rounded length, e.g. dx 3, dy 4 gives 5. Squares above 2^53 round before the square
            // root.
            const std::int64_t d = (dx == 0 && dy == 0) ? -1 : RoundEven(std::sqrt(dx * dx + dy * dy));
            pairs.push_back({a, b, d});
        }
    const int m = static_cast<int>(pairs.size()) - 1;
    // Step 8.
    std::vector<std::vector<int>> pairIndex(static_cast<std::size_t>(n + 1), std::vector<int>(static_cast<std::size_t>(n + 1), 0));
    // Each pair number is stored under both orders, so pairIndex[j][k] works whichever point comes
    // first.
    for (int s2 = 1; s2 <= m; ++s2) {
        pairIndex[static_cast<std::size_t>(pairs[s2].first)][static_cast<std::size_t>(pairs[s2].second)] = s2;
        pairIndex[static_cast<std::size_t>(pairs[s2].second)][static_cast<std::size_t>(pairs[s2].first)] = s2;
    }
    std::vector<std::vector<bool>> pairCrosses(static_cast<std::size_t>(m + 1), std::vector<bool>(static_cast<std::size_t>(m + 1), false));
    for (int a = 1; a <= m; ++a) {
        pairCrosses[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = true;
        for (int b = a + 1; b <= m; ++b) {
            const bool c = SegmentsCross(P(pairs[a].first), P(pairs[a].second), P(pairs[b].first), P(pairs[b].second));
            pairCrosses[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = c;
            pairCrosses[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = c;
        }
    }
    // Step 9. A point at the place of an earlier one takes no part: no pair
    // with it at one end is a candidate.
    std::vector<bool> copy(static_cast<std::size_t>(n + 1), false);
    // Only later duplicates are marked; the first point at a place still takes part.
    for (int k = 1; k <= n; ++k)
        for (int e = 1; e < k && !copy[static_cast<std::size_t>(k)]; ++e)
            if (P(e) == P(k)) copy[static_cast<std::size_t>(k)] = true;
    SlowResult r;
    std::vector<bool> taken(static_cast<std::size_t>(m + 1), false);
    std::vector<int> netPairs;
    // Within a pass points take turns 1..n, and a pair added for one point already blocks crossing
    // pairs for the later points of the same pass.
    for (;;) {
        bool added = false;
        for (int j = 1; j <= n; ++j) {
            int best = 0;
            for (int k = 1; k <= n; ++k) {
                if (k == j || copy[static_cast<std::size_t>(j)] || copy[static_cast<std::size_t>(k)]) continue;
                const int sIdx = pairIndex[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
                if (taken[static_cast<std::size_t>(sIdx)] || pairs[sIdx].distance == -1) continue;
                // A candidate must be strictly nearer than the current best, so among equal
                // distances the lowest k that is free wins; nearer pairs that cross the network
                // are passed over.
                if (best != 0 && !(pairs[sIdx].distance < pairs[best].distance)) continue;
                bool free = true;
                for (const int e : netPairs)
                    if (pairCrosses[static_cast<std::size_t>(sIdx)][static_cast<std::size_t>(e)]) {
                        free = false;
                        break;
                    }
                if (free) best = sIdx;
            }
            if (best != 0) {
                taken[static_cast<std::size_t>(best)] = true;
                netPairs.push_back(best);
                added = true;
            }
        }
        // Each pass that continues adds one of finitely many pairs, so the loop ends.
        if (!added) break;
    }
    for (const int e : netPairs) r.network.push_back(pairs[e]);
    // Step 11.
    for (const auto& e : r.network) {
        const auto& A = ep[static_cast<std::size_t>(e.first - 1)];
        const auto& B = ep[static_cast<std::size_t>(e.second - 1)];
        // c is the fraction from B toward A: with A.value 20, B.value 40 and s 30, c = 10 / 20 =
        // 0.5, halfway along the edge.
        if ((A.value < s && s < B.value) || (A.value > s && s > B.value)) {
            const double c = (B.value - s) / (B.value - A.value);
            r.crossings.push_back({static_cast<std::int32_t>(B.longitude - RoundEven((double(B.longitude) - A.longitude) * c)),
                                   static_cast<std::int32_t>(B.latitude - RoundEven((double(B.latitude) - A.latitude) * c)),
                                   e.first, e.second, false, c});
        }
        // A point exactly at the set value gives a crossing on its own place, fraction 1 at A and
        // 0 at B, once for each network edge it ends.
        if (A.value == s) r.crossings.push_back({A.longitude, A.latitude, e.first, e.second, true, 1.0});
        if (B.value == s) r.crossings.push_back({B.longitude, B.latitude, e.first, e.second, true, 0.0});
    }
    const int cc = static_cast<int>(r.crossings.size());
    auto X = [&](int i) { return r.crossings[static_cast<std::size_t>(i - 1)]; };
    // Segment tests rebuild the place from the edge ends and the fraction, not from the rounded
    // coordinates.
    auto exact = [&](int i) { return ExactPlace::OnEdge(P(X(i).pointA), P(X(i).pointB), X(i).fraction); };
    auto atJ = [&](int i, int j) { return X(i).pointA == j || X(i).pointB == j; };
    // Step 12.
    std::vector<ContourSegment> segs;
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= cc; ++k) {
            // A first crossing lying exactly on point j is not joined around j.
            if (!atJ(k, j) || SamePlace(exact(k), ExactPlace::Whole(P(j)))) continue;
            for (int l = k + 1; l <= cc; ++l) {
                if (!atJ(l, j)) continue;
                bool rejected = false;
                // Only network edges at j count, other than the two edges carrying the crossings;
                // the chord is rejected if it crosses any of them.
                for (const auto& e : r.network) {
                    if (e.first != j && e.second != j) continue;
                    if (e.first == X(k).pointA && e.second == X(k).pointB) continue;
                    if (e.first == X(l).pointA && e.second == X(l).pointB) continue;
                    if (SegmentsCrossExact(exact(k), exact(l), ExactPlace::Whole(P(e.first)), ExactPlace::Whole(P(e.second)))) {
                        rejected = true;
                        break;
                    }
                }
                if (!rejected) segs.push_back({k, l, j});
            }
        }
    // Step 13.
    auto same = [&](int a, int b) { return X(a).longitude == X(b).longitude && X(a).latitude == X(b).latitude; };
    std::vector<bool> removed(segs.size(), false);
    for (std::size_t a = 0; a < segs.size(); ++a) {
        // Only segments with an end on a point are compared; the first of alike segments, in
        // either direction, by rounded coordinates, is kept.
        if (removed[a] || !(X(segs[a].from).atPoint || X(segs[a].to).atPoint)) continue;
        for (std::size_t b = a + 1; b < segs.size(); ++b) {
            if (!(X(segs[b].from).atPoint || X(segs[b].to).atPoint)) continue;
            const bool alike = (same(segs[a].from, segs[b].from) && same(segs[a].to, segs[b].to)) ||
                               (same(segs[a].from, segs[b].to) && same(segs[a].to, segs[b].from));
            if (alike) removed[b] = true;
        }
    }
    std::vector<ContourSegment> kept;
    for (std::size_t a = 0; a < segs.size(); ++a)
        if (!removed[a]) kept.push_back(segs[a]);
    // Step 14.
    for (const auto& sg : kept) {
        bool leaves = false;
        // A kept segment is dropped when its chord crosses any network edge but the two that carry
        // its ends.
        for (const auto& e : r.network) {
            if (e.first == X(sg.from).pointA && e.second == X(sg.from).pointB) continue;
            if (e.first == X(sg.to).pointA && e.second == X(sg.to).pointB) continue;
            if (SegmentsCrossExact(exact(sg.from), exact(sg.to), ExactPlace::Whole(P(e.first)), ExactPlace::Whole(P(e.second)))) {
                leaves = true;
                break;
            }
        }
        if (!leaves) r.segments.push_back(sg);
    }
    return r;
}

// The engine's result on `points` (the evaluation points it ran on) against
// the transcription's, edge by edge, then the crossings and segments.
inline void ExpectSameAsSlow(const std::vector<EvalPoint>& points, const ContourResult& result, double setValue) {
    const auto slow = SlowContour(points, setValue);
    // Sizes are asserted first, so the indexed loop stays in range and names the first differing
    // edge.
    ASSERT_EQ(result.network.size(), slow.network.size());
    for (std::size_t i = 0; i < slow.network.size(); ++i) {
        ASSERT_EQ(result.network[i].first, slow.network[i].first) << "edge " << i + 1;
        ASSERT_EQ(result.network[i].second, slow.network[i].second) << "edge " << i + 1;
        ASSERT_EQ(result.network[i].distance, slow.network[i].distance) << "edge " << i + 1;
    }
    EXPECT_EQ(result.crossings, slow.crossings);
    EXPECT_EQ(result.segments, slow.segments);
}

// The same for the dialog's run on places with values at `setValue`.
inline void ExpectSameAsSlow(const std::vector<PlacedValue>& pts, double setValue) {
    // The set value goes in as 17-digit text, so it reads back as the same double the slow steps
    // compare against.
    auto run = RunContourFromText(0, NumberText(setValue), SurveyOf(pts), {}, [](const std::string&) {});
    ASSERT_TRUE(run);
    ExpectSameAsSlow(run->points, *run, setValue);
}

}  // namespace tundrix::test
