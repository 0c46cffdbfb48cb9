#include "app/print.h"

#include "overlay/overlay_draw.h"
#include "view/drawing_surface.h"
#include "view/terrain_render.h"

namespace tundrix {

PrinterFault PrintMap(AppState& state, PrinterDevice& printer, DrawingSurface& paper, const std::string& pictureFont) {
    BindCanvas(state.canvas, state.view);
    if (PrinterFault fault = SetUpPrinter(state.view, state.canvas, printer, paper, pictureFont)) return fault;

    RenderTerrain(state.terrain, state.view, state.canvas, paper);
    DrawLines(paper, state.survey, state.view, state.canvas);
    DrawPoints(paper, state.survey, state.view, state.canvas);
    DrawTexts(paper, state.survey, state.view, state.canvas);
    // Again, so that no overlay covers it on paper.
    DrawNorthArrow(state.canvas, paper);

    if (PrinterFault fault = printer.DrawingFault()) {
        printer.AbandonDocument();
        return fault;
    }
    return printer.EndDocument();
}

}  // namespace tundrix
