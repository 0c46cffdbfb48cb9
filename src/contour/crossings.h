#pragma once
// The third stage of a contour run: the places on the network's edges where
// the item takes the set value.

#include <cstdint>
#include <vector>

#include "contour/contour_result.h"
#include "contour/exact_place.h"

namespace tundrix::contour {

struct Crossings {
    std::vector<ContourCrossing> places;  // crossing i is places[i - 1]
    std::vector<std::int32_t> edgeOf;     // network index (from 0) of each crossing's edge
    std::vector<ExactPlace> exact;        // each crossing's place before rounding
};

// Edge by edge in network order: a crossing inside the edge when the set
// value lies strictly between its ends' values, then one at each end whose
// value equals the set value.
Crossings FindCrossings(const std::vector<EvalPoint>& points, const std::vector<PointPair>& edges, double setValue);

}  // namespace tundrix::contour
