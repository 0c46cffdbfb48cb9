#pragma once
// The one full redraw of the map: first the window applies the frame (its
// caption and the width fitted to the view), then the map is drawn on the
// picture's surface.

#include "app/app_state.h"
#include "view/terrain_render.h"

namespace tundrix {

class DrawingSurface;

// The frame of the map window for the current view and map size; keeps the
// fitted window width in the state (the tool windows are placed by it).
MapFrame PlanRedraw(AppState& state, int pictureHeight);

// Binds the canvas to the view and draws the terrain, scale bar and north
// arrow on `surface`, then the placed lines, points with their labels and
// legend, and texts. After it the data entry window's "入力決定" is off and
// the contour dialog's preview is gone.
void DrawMap(AppState& state, DrawingSurface& surface);
// The same picture again without touching the state (a canvas of its own is
// bound), with the contour dialog's preview over it: for the background's
// tiles as they arrive and for a new preview, which must not reset the area
// square or the data entry window.
void RepaintMap(const AppState& state, DrawingSurface& surface);
// What both draw, on a canvas already bound.
void DrawMapOnCanvas(const AppState& state, const MapCanvas& canvas, DrawingSurface& surface);

}  // namespace tundrix
