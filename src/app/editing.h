#pragma once
// The collection edits of the data entry window as commands of the edit
// session.

#include "app/app_state.h"
#include "app/outcome.h"

namespace tundrix {

// "データ追加" in the current mode: a blank record after the last, made
// current; a new line starts again from its first click. Refused (beep) in
// Area mode and at 32767 records.
Outcome AddRecordCommand(AppState& state);

}  // namespace tundrix
