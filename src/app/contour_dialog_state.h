#pragma once
// What the contour-line dialog "等値線作成" holds while it is open: the item
// list, the evaluation-point grid with its "○"/"×" marks, the six-line result
// log and the result of the last run. It is part of the edit session, so that
// the commands that change the points or labels bring it up to date
// themselves (app/contour_dialog holds its rules).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "contour/contour_result.h"
#include "survey/survey_data.h"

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
    // What the map picture shows of the last run (its crossings and
    // segments) until the next full redraw of the map.
    std::optional<ContourResult> preview;

    // "実行" is always on while the dialog is open; "ライン出力" only with a result.
    bool CanOutput() const { return result.has_value(); }
};

}  // namespace tundrix
