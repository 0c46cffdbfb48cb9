#pragma once
// The contour-line dialog "等値線作成" without its widgets: the item list, the
// evaluation-point grid with its "○"/"×" marks, the six-line result log, the
// result of the last run and what its two buttons may do. The window turns
// its events into these calls and shows the dialog state afterwards; what the
// other windows must do comes back as an Outcome.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/contour_dialog_state.h"
#include "app/outcome.h"
#include "contour/contour_result.h"

namespace tundrix {

// The dialog's result log (six slots) or any other sink of a run's messages.
using AppendResultFn = std::function<void(const std::string&)>;
inline constexpr const char* kTooManyPointsMessage = "評価ﾎﾟｲﾝﾄ数が多すぎます";

// "実行" as the dialog runs it: itemPosition is the item list position 0..9
// (−1: none chosen) and setValueText the set value as typed. Writes the run's
// messages through `log` ("選択項目が指定されていません" and "設定値が正しくありません"
// both when both apply, the numbers of point records and evaluation points,
// why a run stops, the number of segments) and returns the result (its
// itemNumber set), or nothing when the run stops early. Points are used by
// the flags of `contourUse` ([0] is point 1; a point past its end is used).
std::optional<ContourResult> RunContourFromText(int itemPosition, std::string_view setValueText, const SurveyData& data,
                                                const std::vector<bool>& contourUse, const AppendResultFn& log);
// The same run on evaluation points gathered elsewhere (tundrix-tool reads
// them straight from a point file): `pointCount` is the number of point
// records searched, as the log gives it.
std::optional<ContourResult> RunContourOnPoints(int itemPosition, std::string_view setValueText, int pointCount,
                                                std::vector<EvalPoint> points, const AppendResultFn& log);

// "ライン出力": merges coincident crossings of the result (in place), joins the
// segments into chains and stores each chain as a line of `data` (filling
// lines whose start is not placed before appending; mesh codes are derived
// against `view`; the description is the item's label, ":" and the set
// value). Sets the cursor's currentLine to the last line written and editLine
// to a copy of it. Returns the number of chains. When the line collection is
// full, the chains that no longer fit are not stored (and not counted).
std::int32_t OutputContourLines(ContourResult& result, SurveyData& data, RecordCursor& cursor, const ViewRange& view);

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
// After the item labels changed or a new set of points came: an open dialog
// starts over (ResetContourDialog) and shows it; a closed one is left alone.
Outcome ContourDialogAfterNewLabels(AppState& state);
// After points were added, changed or removed: an open dialog marks every
// point "○" again and refills its grid (RefreshContourUse) and shows it.
Outcome ContourDialogAfterNewPoints(AppState& state);
// One column per point record for list position `itemPosition` (0..9), each
// marked by its flag in `contourUse`.
void FillContourPoints(const SurveyData& data, const std::vector<bool>& contourUse, int itemPosition,
                       EvaluationGrid& grid);
// A choice in the item list (−1: none); the grid follows a chosen item.
void ChooseContourItem(const AppState& state, ContourDialog& dialog, int itemPosition);

// The user picked cell (row, column) of the grid. The header or the value of
// a point makes it the current point, in Point mode (switching to it when
// another mode is on); its mark flips "○"/"×". An empty grid, or a column of
// no point, does nothing.
Outcome PickContourCell(AppState& state, ContourDialog& dialog, int row, int column);

// "実行": the previous result goes, then the run with the chosen item and the
// set-value text, its messages in the log. A result becomes the preview,
// which the map picture shows (over the map as it is) until its next full
// redraw.
Outcome RunContourCommand(AppState& state, ContourDialog& dialog, std::string_view setValueText);

// "ライン出力": the held result becomes lines of the survey (mesh codes against
// the current view), "作成ライン数 " and their number go to the log, and the
// result is used up. The map is redrawn; in Line mode the last created line
// shows as the current line. Refused without a result.
Outcome OutputContourCommand(AppState& state, ContourDialog& dialog);

}  // namespace tundrix
