#include "app/redraw.h"

namespace tundrix {

MapFrame PlanRedraw(AppState& state, int pictureHeight) {
    MapFrame frame = ComputeMapFrame(state.view, state.mapSize, pictureHeight);
    state.mapWindowWidthTwips = frame.width.windowWidthTwips;
    return frame;
}

void DrawMap(AppState& state, DrawingSurface& surface) {
    BindCanvas(state.canvas, state.view);
    RenderTerrain(state.terrain, state.view, state.canvas, surface);
}

}  // namespace tundrix
