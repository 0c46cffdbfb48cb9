#pragma once
// The print command: the current view with its lines, points and texts on one
// landscape page of the printer, true to the ground, with no dialog.

#include <string>

#include "app/app_state.h"
#include "print/printer_setup.h"

namespace tundrix {

class DrawingSurface;

// Binds a canvas to the view, sets the printer up (SetUpPrinter), then draws
// on `paper`, the printer's surface, cut to the frame of the square: the terrain with that frame,
// the scale bar and the north arrow; the lines, points and texts; the north
// arrow once more, over the overlays; and ends the document, which sends the
// page. Nothing when the page went to the printer, else the reason, to be
// shown under kPrinterMessageTitle: a failed set-up draws nothing, a failure
// met while drawing abandons the page. The display range and the map window's
// canvas (its area square and pointer fields) are not changed, and the map
// picture is not drawn on: the printer's surface serves this call only, so
// the next redraw goes to the picture whatever happened here.
Status PrintMap(AppState& state, PrinterDevice& printer, DrawingSurface& paper, const std::string& pictureFont);

}  // namespace tundrix
