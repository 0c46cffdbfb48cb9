#include "app/redraw.h"

#include "overlay/overlay_draw.h"
#include "view/mesh_lines.h"

namespace tundrix {

MapFrame PlanRedraw(AppState& state, int pictureHeight) {
    MapFrame frame = ComputeMapFrame(state.view, state.mapSize, pictureHeight);
    state.mapWindowWidthTwips = frame.width.windowWidthTwips;
    return frame;
}

void DrawMap(AppState& state, DrawingSurface& surface) {
    BindCanvas(state.canvas, state.view);
    RenderTerrain(state.terrain, state.view, state.canvas, surface);
    DrawMeshLines(state.view, state.canvas, surface, state.meshLines);
    // The survey objects over the terrain: texts on top, points over lines.
    DrawLines(surface, state.survey, state.view, state.canvas);
    DrawPoints(surface, state.survey, state.view, state.canvas);
    DrawTexts(surface, state.survey, state.view, state.canvas);
}

}  // namespace tundrix
