/*
 * Adds a blank record in the current edit mode as a command of the edit session.
 */
#include "app/editing.h"

namespace tundrix {

Outcome AddRecordCommand(AppState& state) {
    const EditMode mode = state.session.editMode;
    if (!AddRecord(state.survey, mode)) return Refused();
    if (mode == EditMode::Line) state.session.lineStep = 0;
    Outcome o;
    o.showRecord = true;
    return o;
}

}  // namespace tundrix
