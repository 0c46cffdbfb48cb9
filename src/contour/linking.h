#pragma once
// The fourth stage of a contour run: the crossings on the edges at each point
// joined into segments, then two cleanings of those segments.

#include <vector>

#include "contour/contour_result.h"
#include "contour/crossings.h"
#include "contour/network.h"
#include "contour/point_grid.h"

namespace tundrix::contour {

// Around each evaluation point in turn, every two crossings on its edges
// that no other edge at the point separates, in crossing order.
std::vector<ContourSegment> LinkCrossings(const std::vector<EvalPoint>& points, const Network& network,
                                          const Crossings& found);

// The segments without repeats: segments with alike ends (rounded places,
// either order) that touch an at-point crossing are found around several
// points, and only the first is kept.
std::vector<ContourSegment> DropRepeatedSegments(const std::vector<ContourSegment>& segments,
                                                 const std::vector<ContourCrossing>& crossings);

// The segments that stay inside their triangle: a segment that crosses a
// network edge other than its own two has left it. `grid` lists the
// network's segments.
std::vector<ContourSegment> DropSegmentsLeavingTheirTriangle(const std::vector<ContourSegment>& segments,
                                                             const Crossings& found, const Network& network,
                                                             const Grid& grid);

}  // namespace tundrix::contour
