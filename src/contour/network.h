#pragma once
// The second stage of a contour run: the network of evaluation points, built
// greedily (every point in turn takes its shortest free pair that crosses no
// edge taken so far, pass after pass, until a pass adds nothing).
//
// A point at the place of an earlier one (a survey station measured again)
// takes no part: no pair with it at one end is ever a candidate. The network
// joins the distinct places, each carried by its first point, so copies
// neither change it nor make it grow.

#include <cstdint>
#include <utility>
#include <vector>

#include "contour/contour_result.h"
#include "contour/point_grid.h"
#include "geo/coordinates.h"

namespace tundrix::contour {

struct Network {
    explicit Network(Grid g) : grid(std::move(g)) {}

    std::vector<PointPair> edges;  // in the order taken, by evaluation point number
    // A grid over the distinct places that lists every edge (by its index in
    // `edges`), for the tests of the later stages.
    Grid grid;
};

// The network of the evaluation points at `places` (evaluation point i + 1 at
// places[i]; at least one).
Network BuildNetwork(const std::vector<GeoPoint>& places);

}  // namespace tundrix::contour
