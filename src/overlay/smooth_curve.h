#pragma once
// Smooth curves through a line's start, relay points and end: a cubic spline
// in Hermite form over the chord-length parameter (natural ends for an open
// line, periodic for a line that ends where it starts), sampled 21 times per
// span. Contour lines are the main source of such lines.

#include <span>
#include <vector>

#include "geo/coordinates.h"
#include "survey/survey_data.h"

namespace tundrix {

class DrawingSurface;

struct ViewRange;
struct MapCanvas;

// The samples of the curve through `nodes`, in geographic units (tenths of
// an arc-second): 21 per span, then the last node. Consecutive nodes at one
// place count as one node; the curve is closed when the first and last nodes
// are at one place. Fewer than two distinct nodes give the single node.
std::vector<GeoPoint> CurveSamples(std::span<const GeoPoint> nodes);
// The curve of a line: start, relay points in order, end.
std::vector<GeoPoint> CurveSamples(const SurveyLine& line);

// The node tangents of the spline (per unit of chord length), one per
// distinct node; exposed for the tests.
struct CurveTangent {
    double x = 0;
    double y = 0;
};
std::vector<CurveTangent> CurveTangents(std::span<const GeoPoint> distinctNodes, bool closed);

// Draws the curve of a line on `surface` in its foreground colour, from the
// surface's current point (the start, set by the caller) through the samples.
// Samples map to the surface unrounded, by the view's corners (GeoToSurface).
void DrawCurve(DrawingSurface& surface, const SurveyLine& line, const ViewRange& view, const MapCanvas& canvas);

}  // namespace tundrix
