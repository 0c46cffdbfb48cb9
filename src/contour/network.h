#pragma once
// The second stage of a contour run: the network of evaluation points, built
// greedily (every point in turn takes its shortest free pair that crosses no
// edge taken so far, pass after pass, until a pass adds nothing).

#include <cstdint>
#include <vector>

#include "contour/contour_result.h"
#include "contour/point_grid.h"
#include "geo/coordinates.h"

namespace tundrix::contour {

// A pair of places joined by the network, with the number of network edges
// it stands for: copies of survey points at one place give edges with the
// same two ends, and every test on the places gives them the same answer.
struct NetworkSegment {
    GeoPoint a, b;
    std::int32_t edges = 0;
};

struct Network {
    std::vector<PointPair> edges;          // in the order taken
    std::vector<std::int32_t> segmentOf;   // network segment of each edge
    std::vector<NetworkSegment> segments;  // each pair of places once
};

// The network of the points at `places` (evaluation point i + 1 at
// places[i]; at least one). Lists every network segment in `grid`, which
// must have been made over the same places.
Network BuildNetwork(const std::vector<GeoPoint>& places, Grid& grid);

}  // namespace tundrix::contour
