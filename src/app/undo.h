#pragma once
// Undo and redo of every change to the survey data. A step holds what one
// command changed, not a copy of the data: the run of records of one
// collection it replaced (before and after), the current index, and the item
// labels and label mask when those changed. Navigation is no step; 新規作成,
// 開く and 地形ﾃﾞｰﾀ再選択 start a new history.
//
// A command that changes records opens an EditCapture on the window of the
// collection it may touch (0-based, half-open, before the change) and commits
// it with its name once done; the window after the change is the same run
// grown or shrunk by the change of count. Captures nest: only the outermost
// one records, so a command built of others is one step.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/outcome.h"
#include "survey/survey_data.h"

namespace tundrix {

struct AppState;

template <typename Record>
struct RecordSplice {
    int at = 0;                     // 0-based index of the run
    std::vector<Record> removed;    // the run before the change
    std::vector<Record> inserted;   // the run after it
};

struct UndoStep {
    std::string name;  // "ﾎﾟｲﾝﾄ削除": what the menu item names
    EditMode kind = EditMode::Area;  // the collection it touched (Area: none)
    std::variant<std::monostate, RecordSplice<SurveyLine>, RecordSplice<SurveyPoint>, RecordSplice<SurveyText>>
        records;
    std::int16_t currentBefore = 1;
    std::int16_t currentAfter = 1;
    std::optional<std::pair<ItemLabels, ItemLabels>> labels;      // before, after
    std::optional<std::pair<std::uint32_t, std::uint32_t>> mask;  // before, after
    // A label edit still being typed: the next edit of the same label joins it.
    int typingLabel = -1;
    // Steps of other collections taken with this one as one (an import
    // touches lines, points and texts): done after it, undone before it.
    std::vector<UndoStep> joined;

    // What the step holds, roughly, in bytes.
    std::size_t Bytes() const;
};

class UndoHistory {
public:
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = 64u << 20;

    // A new step: the redo branch goes; the oldest steps go beyond the bounds.
    void Push(UndoStep step);
    void Clear();
    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < steps_.size(); }
    const std::string& UndoName() const { return steps_[position_ - 1].name; }
    const std::string& RedoName() const { return steps_[position_].name; }
    // The step to undo (moves back) or redo (moves on); nothing when none.
    const UndoStep* TakeUndo();
    const UndoStep* TakeRedo();
    // The last step, to join a label still being typed; null when the last
    // step was undone or there is none.
    UndoStep* Last() { return position_ > 0 && position_ == steps_.size() ? &steps_.back() : nullptr; }
    std::size_t Size() const { return steps_.size(); }
    // The newest `count` steps become one: the first of them, the others
    // joined to it, under `name`.
    void JoinNewest(std::size_t count, const std::string& name);
    // How many steps were ever pushed.
    std::size_t Pushes() const { return pushes_; }
    std::size_t Bytes() const { return bytes_; }

    // Nesting of captures (EditCapture).
    int depth = 0;

private:
    void DropOldest();
    std::deque<UndoStep> steps_;
    std::size_t position_ = 0;  // steps before it are done
    std::size_t bytes_ = 0;
    std::size_t pushes_ = 0;
};

class EditCapture {
public:
    // The window [lo, hi) of the collection of `kind` (Area: labels and mask only).
    EditCapture(AppState& state, EditMode kind, int lo, int hi);
    ~EditCapture();
    EditCapture(const EditCapture&) = delete;
    EditCapture& operator=(const EditCapture&) = delete;
    // Records the step when anything changed. `typingLabel`: a label edit
    // that joins the previous edit of the same label.
    void Commit(std::string name, int typingLabel = -1);

private:
    AppState& state_;
    bool active_ = false;
    EditMode kind_;
    int lo_ = 0, hi_ = 0, countBefore_ = 0;
    std::int16_t currentBefore_ = 1;
    UndoStep before_;
};

// A command that changes several collections at once (an import): the
// window [lo, hi) of each collection, before the change, committed as one
// step named `name` (the labels and mask with it).
class MultiCapture {
public:
    MultiCapture(AppState& state, std::vector<std::pair<EditMode, std::pair<int, int>>> windows);
    void Commit(const std::string& name);

private:
    AppState& state_;
    std::vector<std::unique_ptr<EditCapture>> captures_;
    std::vector<EditMode> kinds_;
};

// The window of a collection that a command at the current record may
// touch: the current record (and what is appended after it when it is the last).
std::pair<int, int> CurrentRecordWindow(const RecordCursor& cursor, EditMode kind);

// 元に戻す / やり直し: the step's records back or again, its record current
// and shown in its mode, the map, the point list and the contour dialog
// following. Refused (beep) when there is nothing.
Outcome Undo(AppState& state);
Outcome Redo(AppState& state);
// "元に戻す: ﾎﾟｲﾝﾄ削除", or "元に戻す" alone when there is nothing to undo.
std::string UndoMenuText(const AppState& state);
std::string RedoMenuText(const AppState& state);

}  // namespace tundrix
