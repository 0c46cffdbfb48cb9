#pragma once
// Start-up and terrain (re)selection: loading the chosen sheets and setting
// the view to all of them.

#include <string>

#include "app/app_state.h"

namespace tundrix {

struct SheetLoadOutcome {
    bool loaded = false;  // false: nothing to show, the selection is asked again
    std::string report;   // what to tell the user (empty: nothing)
};

// Loads the sheets of state.sheetSelection from the program folder. When at
// least one mesh loaded, the terrain is replaced, the view becomes the full
// extent of the terrain and the canvas is bound to it; otherwise the state
// is left as it was.
SheetLoadOutcome LoadSelectedSheets(AppState& state);

// When the display range shows no loaded terrain at all, the sheets that it
// touches, that are not loaded and that the program folder holds are added
// to the selection and loaded, the range kept as it is (a project
// opened elsewhere than the sheets chosen at start shows its terrain). What
// was loaded, or could not be, in a message; empty when nothing was needed.
std::string LoadSheetsForView(AppState& state);

// One line of the load report, in the language of the windows; the byte
// offset and the English detail stay for the surveyor who reports it.
std::string SheetProblemText(const SheetProblem& problem);

}  // namespace tundrix
