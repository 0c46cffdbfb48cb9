#pragma once
// Start-up and terrain (re)selection: loading the chosen sheets and setting
// the view to all of them.

#include <array>
#include <functional>
#include <string>

#include "app/app_state.h"

namespace tundrix {

struct SheetLoadOutcome {
    bool loaded = false;  // false: nothing to show, the selection is asked again
    std::string report;   // what to tell the user (empty: nothing)
};

// What the sheet selection window does for ChooseUntilLoaded.
class SheetChoiceHost {
public:
    virtual ~SheetChoiceHost() = default;
    // Shows the selection over `chosen`, which it changes; false when the
    // surveyor cancels.
    virtual bool ChooseSheets(std::array<bool, kSheetCount>& chosen) = 0;
    // The busy pointer around a load.
    virtual void SetBusy(bool busy) = 0;
    // What a load has to tell (skipped sheets, nothing loaded).
    virtual void ShowReport(const std::string& report) = 0;
};

// The sheet selection until something loads: each confirmed choice is
// loaded by `load` (which may set `chosen` to what the next round shows),
// its report shown; a choice that loads nothing is offered again. True once
// a choice loaded, false when the surveyor cancels.
bool ChooseUntilLoaded(SheetChoiceHost& host, std::array<bool, kSheetCount>& chosen,
                       const std::function<SheetLoadOutcome(std::array<bool, kSheetCount>&)>& load);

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
