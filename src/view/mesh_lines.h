#pragma once
// The lines of the standard regional mesh over the map, at one level
// (1: 40′ × 1°, 2: 5′ × 7.5′, 3: 30″ × 45″), with each square's code in its
// south-west corner where the square is wide enough to hold it.

#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {

inline constexpr Rgb kMeshLineColor = 0x00C08040;  // a muted blue, apart from the black terrain
// A level is drawn only while it has at most this many lines across the view.
inline constexpr int kMaxMeshLinesAcross = 200;

// Draws the mesh lines of `level` (0 draws nothing) inside the view on the
// canvas's surface. The surface's foreground colour is left as it was.
void DrawMeshLines(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& surface, int level);

}  // namespace tundrix
