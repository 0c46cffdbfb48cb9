/*
 * Carries the state of the contour-line dialog through its commands. Opening resets the item list
 * and grid and empties the six-slot log. Choosing an item fills the grid from the survey's points
 * and the cursor's contourUse flags, and picks in the grid either flip those flags or make a point
 * current. 実行 checks the item and set value, gathers the evaluation points and runs the contour
 * engine, sending each message through a callback into the log; it keeps the result and a preview
 * copy for the map. ライン出力 turns the held result's chains into survey lines inside one undo capture
 * and then drops the result, so each result is output at most once.
 */
#include "app/contour_dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/editor.h"
#include "app/undo.h"
#include "base/number_text.h"
#include "contour/contour_engine.h"
#include "view/view_range.h"

namespace tundrix {

// ------------------------------------------------------------ result log

void ResultLog::Append(const std::string& text) {
    // An empty text cannot be stored as a message: it is the signal to blank all six slots, which
    // OpenContourDialog uses to empty the log.
    if (text.empty()) {
        slots_.fill(std::string());
        return;
    }
    // Slots only ever empty all together, so the filled ones are always a run from slot 0 and the
    // first empty slot is the next one in order.
    for (std::string& slot : slots_) {
        if (slot.empty()) {
            slot = text;
            return;
        }
    }
    // All six are full: shift each slot down one, dropping slot 0. With messages m1..m6, appending
    // m7 leaves m2..m7.
    for (std::size_t i = 1; i < kSlots; ++i) slots_[i - 1] = std::move(slots_[i]);
    slots_[kSlots - 1] = text;
}

// Always joins all six slots with five "\n" between them, so a log holding "a" and "b" gives
// "a\nb\n\n\n\n".
std::string ResultLog::Text() const {
    std::string out = slots_[0];
    for (std::size_t i = 1; i < kSlots; ++i) out += "\n" + slots_[i];
    return out;
}

// ------------------------------------------------------------ grid

std::string EvaluationGrid::Cell(int row, int column) const {
    // Anything outside the filled columns, or any cell of a grid with no item chosen, is an empty
    // text; PickContourCell relies on this to ignore stale or empty columns.
    if (Empty() || column < 0 || column >= static_cast<int>(values.size())) return {};
    const auto c = static_cast<std::size_t>(column);
    switch (row) {
        // Columns are 0-based and points 1-based, so column 2 gives "ﾎﾟｲﾝﾄ3".
        case 0: return "ﾎﾟｲﾝﾄ" + std::to_string(column + 1);
        case 1: return values[c];
        case 2: return used[c] ? "○" : "×";
        default: return {};
    }
}

void FillContourPoints(const SurveyData& data, const std::vector<bool>& contourUse, int itemPosition,
                       EvaluationGrid& grid) {
    // The grid is emptied first, so an item position outside 0..kItemCount-1 leaves the empty grid
    // of "no item chosen".
    grid = EvaluationGrid{};
    if (itemPosition < 0 || itemPosition >= kItemCount) return;
    const auto item = static_cast<std::size_t>(itemPosition);
    // Points are read 1-based through At(i), while both grid vectors and the contourUse flags are
    // 0-based (flag i - 1).
    const int count = data.pointCount();
    grid.values.reserve(static_cast<std::size_t>(count));
    grid.used.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const auto flag = static_cast<std::size_t>(i - 1);
        grid.values.push_back(data.points.At(i).items[item]);
        // A point beyond the flags counts as used, as the run takes it.
        grid.used.push_back(flag >= contourUse.size() || contourUse[flag]);
    }
}

// ------------------------------------------------------------ opening and refreshing

void OpenContourDialog(AppState& state, ContourDialog& dialog, bool alreadyShown) {
    // The open flag is set even for a dialog that is already up; only a dialog that was closed is
    // rebuilt below.
    state.session.contourDialogOpen = true;
    if (alreadyShown) return;
    ResetContourDialog(state, dialog);
    // The empty text blanks the whole log (see ResultLog::Append).
    dialog.log.Append("");
    dialog.result.reset();
}

void CloseContourDialog(AppState& state, ContourDialog& dialog) {
    // Only the result is dropped; the preview is left for the map picture.
    state.session.contourDialogOpen = false;
    dialog.result.reset();
}

void ResetContourDialog(AppState& state, ContourDialog& dialog) {
    // The item list is copied from the labels, so it shows them as they were when the reset ran.
    dialog.itemList = state.survey.itemLabels;
    dialog.chosenItem = -1;
    dialog.grid = EvaluationGrid{};
    // Every point is marked used again; the grid was emptied above, so no stale marks remain.
    ResetContourUse(state.survey, state.session.cursor);
}

void RefreshContourUse(AppState& state, ContourDialog& dialog) {
    ResetContourUse(state.survey, state.session.cursor);
    // With no item chosen, the grid stays as it is.
    if (dialog.chosenItem >= 0) FillContourPoints(state.survey, state.session.cursor.contourUse, dialog.chosenItem, dialog.grid);
}

Outcome ContourDialogAfterNewLabels(AppState& state) {
    if (!state.session.contourDialogOpen) return {};
    ResetContourDialog(state, state.session.contour);
    Outcome o;
    o.contourDialogChanged = true;
    return o;
}

Outcome ContourDialogAfterNewPoints(AppState& state) {
    if (!state.session.contourDialogOpen) return {};
    RefreshContourUse(state, state.session.contour);
    Outcome o;
    o.contourDialogChanged = true;
    return o;
}

void ChooseContourItem(const AppState& state, ContourDialog& dialog, int itemPosition) {
    // Any position outside 0..kItemCount-1 counts as no choice (−1), and the grid is then left
    // untouched.
    dialog.chosenItem = itemPosition >= 0 && itemPosition < kItemCount ? itemPosition : -1;
    if (dialog.chosenItem >= 0) FillContourPoints(state.survey, state.session.cursor.contourUse, dialog.chosenItem, dialog.grid);
}

// ------------------------------------------------------------ picks

Outcome PickContourCell(AppState& state, ContourDialog& dialog, int row, int column) {
    EvaluationGrid& grid = dialog.grid;
    // The header row says whether the column holds a point. A grid filled
    // before the points changed may name one that is gone: nothing to pick.
    if (grid.Cell(0, column).empty()) return {};
    const int p = column + 1;
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    // The grid can be older than the collection and hold more columns than there are points now;
    // such a column is ignored.
    if (p > d.pointCount()) return {};
    const auto c = static_cast<std::size_t>(column);
    if (row == 2) {
        // Flags past the end mean "used". The vector is padded with true up to the point count
        // before one flag is flipped. For example, with 3 flags and 5 points, a pick in column 4
        // pads to 5 flags and sets flag 4 to false.
        if (cur.contourUse.size() < static_cast<std::size_t>(d.pointCount())) cur.contourUse.resize(d.pointCount(), true);
        const bool used = !cur.contourUse[c];
        cur.contourUse[c] = used;
        // The grid's mark is flipped together with the flag, so the "○"/"×" shown stays equal to
        // what the next run takes.
        grid.used[c] = used;
        return {};
    }
    if (row != 0 && row != 1) return {};
    Outcome o;
    // SetMode loads and shows Point mode's own current record. The load and ShowPoint below then
    // replace it with the picked point, and their outcomes are merged into the same o.
    if (state.session.editMode != EditMode::Point) o = SetMode(state, EditMode::Point);
    cur.currentPoint = static_cast<std::int16_t>(p);
    LoadCurrentPoint(d, cur);
    o |= ShowPoint(state, cur.editPoint);
    return o;
}

// ------------------------------------------------------------ 実行 and ライン出力

namespace {

// A place is converted from longitude/latitude to view units and then to a mesh code with offsets;
// the longitude and latitude themselves are kept unchanged.
MapPosition PositionOfPlace(const ViewRange& view, GeoPoint g) {
    const ViewPoint v = GeoToView(view, g);
    const MeshPoint m = ViewToPosition(view, v.x, v.y);
    MapPosition p;
    p.meshCode = m.code;
    p.normX = m.x;
    p.normY = m.y;
    p.longitude = g.longitude;
    p.latitude = g.latitude;
    return p;
}

// The first line from `from` on whose start is not placed; lineCount + 1 when
// every one is placed.
int FirstFreeLine(const SurveyData& data, int from) {
    while (from <= data.lineCount() && !data.lines.At(from).start.meshCode.empty()) ++from;
    return from;
}

// The line is reset first so nothing of an earlier record remains. The first place becomes its
// start, the last its end, and every place between them a relay point: a chain of five places
// gives three relay points.
void FillLine(SurveyLine& line, const ContourLinePlaces& places, const std::string& description, const ViewRange& view) {
    resetRecord(line);
    line.start = PositionOfPlace(view, places.front());
    line.end = PositionOfPlace(view, places.back());
    line.relayPoints.assign(places.begin() + 1, places.end() - 1);
    line.description = description;
}

// The item's label as it is now, ":" and the set value.
std::string LineDescription(const SurveyData& data, const ContourResult& result) {
    // The item number is clamped to 1..kItemCount before being turned into an index, so itemNumber
    // 3 takes itemLabels[2]. The label is the one current at output time, not at run time.
    return data.itemLabels[static_cast<std::size_t>(std::clamp<int>(result.itemNumber, 1, kItemCount) - 1)] + ":" +
           FormatSetValue(result.setValue);
}

}  // namespace

namespace {

// The checks of 実行: both run, so both messages can appear, in this order.
std::optional<double> CheckedSetValue(int itemPosition, std::string_view setValueText, const AppendResultFn& log) {
    // Both checks always run and log, so one press can report both problems; only after that is
    // either failure turned into no value.
    const bool itemChosen = itemPosition >= 0 && itemPosition < kItemCount;
    if (!itemChosen) log("選択項目が指定されていません");
    const std::optional<double> setValue = ParseNumber(setValueText);
    if (!setValue) log("設定値が正しくありません");
    if (!itemChosen) return std::nullopt;
    return setValue;
}

std::optional<ContourResult> RunChecked(int itemPosition, double setValue, std::vector<EvalPoint> points,
                                        const AppendResultFn& log) {
    // The number logged is the evaluation points after filtering, which is never more than the
    // point records logged before it.
    log("評価ﾎﾟｲﾝﾄ数 " + std::to_string(points.size()));
    ContourRun run = RunContour(std::move(points), setValue);
    if (!run.result) {
        switch (run.refusal) {
            case ContourRefusal::TooFewPoints: log("評価ﾎﾟｲﾝﾄ数が足りません"); break;
            case ContourRefusal::TooManyPoints: log(kTooManyPointsMessage); break;
        }
        return std::nullopt;
    }
    // The list position is 0-based and the item number 1-based: position 0 is stored as item 1.
    run.result->itemNumber = static_cast<std::int16_t>(itemPosition + 1);
    log("接続ライン数 " + std::to_string(run.result->segmentCount()));
    return std::move(run.result);
}

}  // namespace

std::optional<ContourResult> RunContourFromText(int itemPosition, std::string_view setValueText, const SurveyData& data,
                                                const std::vector<bool>& contourUse, const AppendResultFn& log) {
    // On a failed check nothing more is logged and the engine is never called.
    const std::optional<double> setValue = CheckedSetValue(itemPosition, setValueText, log);
    if (!setValue) return std::nullopt;
    // The count of all point records, before the "×" marks and unusable values are filtered out by
    // EvaluationPoints.
    log("検索ﾎﾟｲﾝﾄ数 " + std::to_string(data.pointCount()));
    return RunChecked(itemPosition, *setValue, EvaluationPoints(data, itemPosition, contourUse), log);
}

std::optional<ContourResult> RunContourOnPoints(int itemPosition, std::string_view setValueText, int pointCount,
                                                std::vector<EvalPoint> points, const AppendResultFn& log) {
    const std::optional<double> setValue = CheckedSetValue(itemPosition, setValueText, log);
    if (!setValue) return std::nullopt;
    // The caller supplies the record count here, because the points were gathered outside any
    // SurveyData.
    log("検索ﾎﾟｲﾝﾄ数 " + std::to_string(pointCount));
    return RunChecked(itemPosition, *setValue, std::move(points), log);
}

std::int32_t OutputContourLines(ContourResult& result, SurveyData& data, RecordCursor& cursor, const ViewRange& view) {
    // The result is passed by reference because joining the chains works on it in place.
    const std::vector<ContourLinePlaces> chains = JoinContourLines(result);
    const std::string description = LineDescription(data, result);
    std::int32_t created = 0;
    // The search for free lines resumes from the last target rather than from 1, so each chain
    // starts looking where the previous one was stored.
    int target = 1;
    for (const auto& chain : chains) {
        target = FirstFreeLine(data, target);
        if (target > data.lineCount()) {
            // Once the collection holds kMaxRecords lines, the remaining chains are neither stored
            // nor counted.
            if (data.lineCount() >= kMaxRecords) break;  // the collection is full
            data.lines.Raw().emplace_back();
        }
        FillLine(data.lines.At(target), chain, description, view);
        // After the loop this names the last line written. With no chains it keeps its old value,
        // and editLine then gets a copy of that earlier current line.
        cursor.currentLine = static_cast<std::int16_t>(target);
        ++created;
    }
    copyLine(cursor.editLine, data.lines.At(cursor.currentLine));
    return created;
}

Outcome RunContourCommand(AppState& state, ContourDialog& dialog, std::string_view setValueText) {
    // The previous result is dropped before the run, so a run that stops early leaves no result
    // and ライン出力 stays off.
    dialog.result.reset();
    dialog.result = RunContourFromText(dialog.chosenItem, setValueText, state.survey, state.session.cursor.contourUse,
                                       [&dialog](const std::string& message) { dialog.log.Append(message); });
    Outcome o;
    if (dialog.result) {
        // The preview joins what the picture shows; the map under it stays.
        ContourResult& shown = dialog.preview.emplace();
        shown.crossings = dialog.result->crossings;
        shown.segments = dialog.result->segments;
        o.repaintMap = true;
    }
    return o;
}

Outcome OutputContourCommand(AppState& state, ContourDialog& dialog) {
    // Without a held result, from a run that failed or from an earlier output, the command is
    // refused.
    if (!dialog.result) return Refused();
    // The lines go into the free records from the first unplaced one on and
    // after the last: that run is the step 元に戻す takes back.
    const auto& lines = state.survey.lines.Raw();
    int firstFree = 0;
    while (firstFree < static_cast<int>(lines.size()) && isPlaced(lines[static_cast<std::size_t>(firstFree)])) ++firstFree;
    EditCapture capture(state, EditMode::Line, firstFree, static_cast<int>(lines.size()));
    const std::int32_t count = OutputContourLines(*dialog.result, state.survey, state.session.cursor, state.view);
    // The capture is committed only after the lines are written, so the output becomes one step
    // that 元に戻す can take back.
    capture.Commit("ﾗｲﾝ出力");
    // The result is used up; a second press of ライン出力 is then refused.
    dialog.result.reset();
    dialog.log.Append("作成ライン数 " + std::to_string(count));
    Outcome o;
    if (state.session.editMode == EditMode::Line) {
        // The edit buffer now holds the last created line: a line half
        // placed before would take its place, so the placing ends first.
        o |= ClearMarkers(state);
        o |= ShowLine(state, state.session.cursor.editLine);
    }
    // The new lines must appear on the map, whatever the current mode.
    o.redraw = true;
    return o;
}

}  // namespace tundrix
