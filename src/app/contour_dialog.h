#pragma once
// The contour-line dialog "等値線作成" without its widgets: the item list, the
// evaluation-point grid with its "○"/"×" marks, the six-line result log, the
// result of the last run and what its two buttons may do. The window turns
// its events into these calls and shows the dialog state afterwards; what the
// other windows must do comes back as an Outcome.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/outcome.h"
#include "contour/contour_result.h"

namespace tundrix {

// The result log lblresult: the six most recent messages, oldest first.
class ResultLog {
public:
    static constexpr std::size_t kSlots = 6;
    // AppendResult: the text goes into the first empty slot; when all six are
    // full, the oldest is dropped and the text becomes the sixth. An empty
    // text empties the log.
    void Append(const std::string& text);
    const std::array<std::string, kSlots>& Slots() const { return slots_; }
    // The slots one to a line ("\n" between them, empty slots included).
    std::string Text() const;

private:
    std::array<std::string, kSlots> slots_;
};

// The evaluation-point grid grdspt: one column per point record for the
// chosen item, or one empty column when no item is chosen.
struct EvaluationGrid {
    std::vector<std::string> values;  // column c: the chosen item's text of point c + 1
    std::vector<bool> used;           // column c: the mark of point c + 1 ("○" true)

    bool Empty() const { return values.empty(); }
    int ColumnCount() const { return Empty() ? 1 : static_cast<int>(values.size()); }
    // Row 0 "ﾎﾟｲﾝﾄ" and the point number, row 1 the item text, row 2 the mark;
    // empty texts in an empty grid or outside it.
    std::string Cell(int row, int column) const;
};

struct ContourDialog {
    std::array<std::string, kItemCount> itemList;  // the labels as the list shows them
    int chosenItem = -1;                           // list position 0..9; −1 none
    EvaluationGrid grid;
    ResultLog log;
    // The last completed run, while it may still be output.
    std::optional<ContourResult> result;

    // "実行" is always on while the dialog is open; "ライン出力" only with a result.
    bool CanOutput() const { return result.has_value(); }
};

// "等値ﾗｲﾝ作成(&E)": the dialog is open from now on. A dialog that was closed
// is loaded afresh: item list and grid rebuilt, log emptied, no result.
// `alreadyShown` leaves a dialog that is up as it is.
void OpenContourDialog(AppState& state, ContourDialog& dialog, bool alreadyShown);
// "終了" (or any other close): the dialog is closed and its result dropped.
void CloseContourDialog(AppState& state, ContourDialog& dialog);

// The item list from the current labels with no item chosen, one empty grid
// column, every point marked "○". The result and the buttons stay.
void ResetContourDialog(AppState& state, ContourDialog& dialog);
// Every point marked "○" again, and the grid refilled for the chosen item.
// The result and the buttons stay.
void RefreshContourUse(AppState& state, ContourDialog& dialog);
// One column per point record for list position `itemPosition` (0..9).
void FillContourPoints(const SurveyData& data, int itemPosition, EvaluationGrid& grid);
// A choice in the item list (−1: none); the grid follows a chosen item.
void ChooseContourItem(const AppState& state, ContourDialog& dialog, int itemPosition);

// The user picked cell (row, column) of the grid. The header or the value of
// a point makes it the current point, in Point mode (switching to it when
// another mode is on); its mark flips "○"/"×". An empty grid, or a column of
// no point, does nothing.
Outcome PickContourCell(AppState& state, ContourDialog& dialog, int row, int column);

// "実行": the previous result goes, then the run with the chosen item and the
// set-value text, its messages in the log. True when it produced a result,
// whose preview the map picture must now show.
bool RunContourCommand(AppState& state, ContourDialog& dialog, std::string_view setValueText);

// "ライン出力": the held result becomes lines of the survey (mesh codes against
// the current view), "作成ライン数 " and their number go to the log, and the
// result is used up. The map is redrawn; in Line mode the last created line
// shows as the current line. Refused without a result.
Outcome OutputContourCommand(AppState& state, ContourDialog& dialog);

}  // namespace tundrix
