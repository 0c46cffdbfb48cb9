#pragma once
// ﾌｧｲﾙ → ｴｸｽﾎﾟｰﾄ... and ｲﾝﾎﾟｰﾄ...: the survey data out to another program's
// format (all of it, or what the view holds) and records of such a file
// added to the data as one step that 元に戻す takes back.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/outcome.h"
#include "exchange/exchange.h"

namespace tundrix {

// The data to export: all of it, or only the objects the view shows (a
// line when any of its places lies in the view).
SurveyData DataToExport(const AppState& state, bool viewOnly);

// The name the undo menu gives an import.
inline constexpr const char* kImportStepName = "ｲﾝﾎﾟｰﾄ";

struct ImportOutcome {
    Outcome outcome;       // what the windows show anew (beep when refused)
    FitResult fit;         // what was added, noted and left out
    std::string message;   // one paragraph in Japanese for the user
};

// Adds the records to the survey data, all or nothing (or what fits), as
// one undo step.
ImportOutcome ImportRecords(AppState& state, const std::vector<ImportedRecord>& records, bool takeWhatFits);

}  // namespace tundrix
