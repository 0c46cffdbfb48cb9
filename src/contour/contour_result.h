#pragma once
// What a contour run produces and what its stages pass along: evaluation
// points, network edges, crossings and segments.
//
// Places are geographic units (tenths of an arc-second) used as plain x and y.
// Evaluation points, crossings and segments are numbered from 1 in the result
// (32-bit numbers, so runs are not limited to 256 points).

#include <cstdint>
#include <vector>

#include "geo/coordinates.h"

namespace tundrix {

struct EvalPoint {
    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    double value = 0;
    GeoPoint Place() const { return {longitude, latitude}; }
};

// An edge of the network; first < second (evaluation point numbers).
struct PointPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int64_t distance = 0;  // rounded straight distance; −1 for one place
};

struct ContourCrossing {
    std::int32_t longitude = 0;  // the place rounded to whole units
    std::int32_t latitude = 0;
    std::int32_t pointA = 0;     // the edge that holds the place
    std::int32_t pointB = 0;
    bool atPoint = false;        // the place is an evaluation point itself
    // The interpolation factor: the exact place is B − (B − A)·fraction
    // (0 at B, 1 at A). Kept so that later tests need not use the rounded place.
    double fraction = 0;
    friend bool operator==(const ContourCrossing&, const ContourCrossing&) = default;
};

struct ContourSegment {
    std::int32_t from = 0;   // crossing numbers
    std::int32_t to = 0;
    std::int32_t vertex = 0; // the evaluation point around which it was found
    friend bool operator==(const ContourSegment&, const ContourSegment&) = default;
};

struct ContourResult {
    std::vector<ContourCrossing> crossings;  // crossing i is crossings[i - 1]
    std::vector<ContourSegment> segments;
    std::int16_t itemNumber = 0;             // 1..10
    double setValue = 0;
    // The run's evaluation points and network, in network order (for the
    // command-line tool and the tests; the output does not read them). A
    // point at the place of an earlier one takes no part and carries that
    // one's value.
    std::vector<EvalPoint> points;
    std::vector<PointPair> network;

    std::int32_t crossingCount() const { return static_cast<std::int32_t>(crossings.size()); }
    std::int32_t segmentCount() const { return static_cast<std::int32_t>(segments.size()); }
};

}  // namespace tundrix
