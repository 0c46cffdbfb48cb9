#pragma once
// The contour dialog's preview of a run: every segment of the result as a
// straight line on the map picture, drawn after "実行" in place of the lines
// that "ライン出力" would make.

#include "contour/contour_result.h"

namespace tundrix {

struct ViewRange;
struct MapCanvas;
class DrawingSurface;

// Draws every segment of `result` from crossing to crossing (rounded places)
// on `surface`, in its foreground colour, mapped by GeoToSurface. Draws
// nothing on a view of no width or no height.
void DrawContourPreview(DrawingSurface& surface, const ContourResult& result, const ViewRange& view,
                        const MapCanvas& canvas);

}  // namespace tundrix
