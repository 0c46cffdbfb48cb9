/*
 * Plans the map frame and draws the map. DrawMap binds the state's own canvas and clears the
 * contour preview, while RepaintMap binds a copy so the state stays as it was; both draw through
 * DrawMapOnCanvas.
 */
#include "app/redraw.h"

#include "overlay/contour_preview.h"
#include "overlay/overlay_draw.h"
#include "view/mesh_lines.h"

namespace tundrix {

MapFrame PlanRedraw(AppState& state, int pictureHeight) {
    MapFrame frame = ComputeMapFrame(state.view, state.mapSize, pictureHeight);
    // Stored so that the tool windows can be placed by the fitted width.
    state.mapWindowWidthTwips = frame.width.windowWidthTwips;
    return frame;
}

void DrawMap(AppState& state, DrawingSurface& surface) {
    // A full redraw ends the contour dialog's preview.
    state.session.contour.preview.reset();
    BindCanvas(state.canvas, state.view);
    DrawMapOnCanvas(state, state.canvas, surface);
}

void RepaintMap(const AppState& state, DrawingSurface& surface) {
    // A copy, so binding it changes nothing in the const state.
    MapCanvas canvas = state.canvas;
    BindCanvas(canvas, state.view);
    DrawMapOnCanvas(state, canvas, surface);
}

void DrawMapOnCanvas(const AppState& state, const MapCanvas& canvas, DrawingSurface& surface) {
    RenderTerrain(state.terrain, state.view, canvas, surface, state.background);
    DrawMeshLines(state.view, canvas, surface, state.meshLines);
    // The survey objects over the terrain: texts on top, points over lines.
    DrawLines(surface, state.survey, state.view, canvas);
    DrawPoints(surface, state.survey, state.view, canvas);
    DrawTexts(surface, state.survey, state.view, canvas);
    // Drawn last, over the survey objects; when called from DrawMap the preview has just been
    // reset, so nothing is drawn here.
    if (const auto& preview = state.session.contour.preview) DrawContourPreview(surface, *preview, state.view, canvas);
}

}  // namespace tundrix
