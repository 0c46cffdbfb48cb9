#include "app/print.h"

#include "overlay/overlay_draw.h"
#include "view/drawing_surface.h"
#include "view/mesh_lines.h"
#include "view/terrain_render.h"

namespace tundrix {

Status PrintMap(AppState& state, PrinterDevice& printer, DrawingSurface& paper, const std::string& pictureFont) {
    // The page gets a canvas bound to the view of its own: binding resets the
    // area square and pointer fields, which the map window still shows.
    MapCanvas canvas = state.canvas;
    BindCanvas(canvas, state.view);
    if (Status fault = SetUpPrinter(state.view, canvas, printer, paper, pictureFont); !fault.Ok()) return fault;

    // The page is wider than the map's square: whatever runs past the frame
    // (a coastline, a line leaving the view, a label at the edge) stops there.
    paper.ClipTo(0, 0, canvas.side, canvas.side);
    RenderTerrain(state.terrain, state.view, canvas, paper, state.background);
    DrawMeshLines(state.view, canvas, paper, state.meshLines);
    DrawLines(paper, state.survey, state.view, canvas);
    DrawPoints(paper, state.survey, state.view, canvas);
    DrawTexts(paper, state.survey, state.view, canvas);
    // Again, so that no overlay covers it on paper.
    DrawNorthArrow(canvas, paper);

    if (Status fault = printer.DrawingFault(); !fault.Ok()) {
        printer.AbandonDocument();
        return fault;
    }
    return printer.EndDocument();
}

}  // namespace tundrix
