#pragma once
// Pieces the editor's files share; not for other callers.

#include "app/app_state.h"
#include "app/outcome.h"

namespace tundrix::editor_internal {

// A canvas bound to the view (side and divisor as the next redraw sets them).
MapCanvas BoundCanvas(const ViewRange& view);
// The left click of Area mode at the pointer's last position.
Outcome AreaLeftClick(AppState& state);
// "拡大" on the fixed area square: refused below a side of 100; the markers
// go either way.
Outcome ZoomToFixedSquare(AppState& state);

}  // namespace tundrix::editor_internal
