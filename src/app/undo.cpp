/*
 * Records edits as splices so they can be undone: an EditCapture copies a window of one record
 * collection, plus the item labels and label mask, when it starts, and on Commit copies that
 * window again and pushes a step only when something differs. Undo and Redo take a step from
 * UndoHistory, and Apply swaps the runs back or forward, restores labels and mask, sets the
 * current record and returns what the windows must refresh. A depth count in the history leaves
 * inner captures inactive; MultiCapture joins several captures' steps into one.
 */
#include "app/undo.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/contour_dialog.h"
#include "app/editor.h"

namespace tundrix {
namespace {

template <typename Record>
RecordList<Record>& ListOf(SurveyData& d);
template <>
RecordList<SurveyLine>& ListOf<SurveyLine>(SurveyData& d) { return d.lines; }
template <>
RecordList<SurveyPoint>& ListOf<SurveyPoint>(SurveyData& d) { return d.points; }
template <>
RecordList<SurveyText>& ListOf<SurveyText>(SurveyData& d) { return d.texts; }

template <typename Record>
std::vector<Record> Run(SurveyData& d, int lo, int hi) {
    const auto& raw = ListOf<Record>(d).Raw();
    // The window is clamped into the list and hi never falls below lo: (2, 9) over 5 records gives
    // records 2 to 4, and (7, 3) gives none.
    lo = std::clamp(lo, 0, static_cast<int>(raw.size()));
    hi = std::clamp(hi, lo, static_cast<int>(raw.size()));
    return {raw.begin() + lo, raw.begin() + hi};
}

// A string's own buffer counts only above a capacity of 15, so short strings add nothing to the
// estimate.
std::size_t TextBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() : 0; }
std::size_t RecordBytes(const SurveyLine& r) {
    return sizeof r + TextBytes(r.description) + r.relayPoints.capacity() * sizeof(GeoPoint);
}
std::size_t RecordBytes(const SurveyPoint& r) {
    std::size_t n = sizeof r + TextBytes(r.description) + TextBytes(r.position.meshCode);
    for (const auto& item : r.items) n += TextBytes(item);
    return n;
}
std::size_t RecordBytes(const SurveyText& r) { return sizeof r + TextBytes(r.text); }

// Puts the run that is there now (after a forward step, its inserted run)
// out and the other in.
template <typename Record>
void ApplySplice(SurveyData& d, const RecordSplice<Record>& s, bool forward) {
    auto& raw = ListOf<Record>(d).Raw();
    const auto& out = forward ? s.removed : s.inserted;
    const auto& in = forward ? s.inserted : s.removed;
    // Both are clamped to the list, so a splice reaching past its end takes out only what is
    // there.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(s.at), raw.size());
    const std::size_t outCount = std::min(out.size(), raw.size() - at);
    // Records in place where the runs overlap; only the difference moves the
    // records behind (a one-record confirm moves none).
    const std::size_t same = std::min(outCount, in.size());
    // Example: with 3 out and 1 in at 4, record 4 is overwritten and the two at 5 and 6 are
    // erased; with 1 out and 3 in, one is overwritten and two are inserted after it.
    std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(same), raw.begin() + static_cast<std::ptrdiff_t>(at));
    const auto rest = raw.begin() + static_cast<std::ptrdiff_t>(at + same);
    if (outCount > same) {
        raw.erase(rest, rest + static_cast<std::ptrdiff_t>(outCount - same));
    } else {
        raw.insert(rest, in.begin() + static_cast<std::ptrdiff_t>(same), in.end());
    }
    if (raw.empty()) raw.resize(1);  // a collection never falls below one record
}

Outcome Apply(AppState& state, const UndoStep& step, bool forward) {
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    // Going back, joined parts are applied newest first; going forward, in the order they were
    // joined.
    if (!forward)
        for (auto it = step.joined.rbegin(); it != step.joined.rend(); ++it)
            std::visit(
                [&](const auto& splice) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(splice)>, std::monostate>)
                        ApplySplice(d, splice, false);
                },
                it->records);
    if (forward)
        for (const auto& j : step.joined)
            std::visit(
                [&](const auto& splice) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(splice)>, std::monostate>)
                        ApplySplice(d, splice, true);
                },
                j.records);
    if (!step.joined.empty()) {
        // Each joined part sets its own collection's current index to its before or after value,
        // clamped into 1..count: 7 with 5 records becomes 5.
        for (const auto& j : step.joined)
            if (j.kind != EditMode::Area)
                CurrentIndex(cur, j.kind) = static_cast<std::int16_t>(
                    std::clamp<int>(forward ? j.currentAfter : j.currentBefore, 1, RecordCount(d, j.kind)));
        // The contour-use list is reset whenever its size no longer matches the point count, as
        // joined point splices may add or remove points.
        if (cur.contourUse.size() != static_cast<std::size_t>(d.pointCount())) ResetContourUse(d, cur);
    }
    std::visit(
        [&](const auto& splice) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(splice)>, std::monostate>)
                ApplySplice(d, splice, forward);
        },
        step.records);
    Outcome o;
    if (step.labels) {
        d.itemLabels = forward ? step.labels->second : step.labels->first;
        o.showLabels = true;
        o.refreshListLabels = state.session.pointListOpen;
    }
    if (step.mask) {
        d.labelMask = forward ? step.mask->second : step.mask->first;
        o.showLabels = true;
    }
    if (step.kind != EditMode::Area) {
        std::int16_t& current = CurrentIndex(cur, step.kind);
        current = static_cast<std::int16_t>(
            std::clamp<int>(forward ? step.currentAfter : step.currentBefore, 1, RecordCount(d, step.kind)));
        // The record it touched is current and shown, in its own mode.
        if (state.session.editMode != step.kind) {
            o |= SetMode(state, step.kind);
        } else {
            o |= ClearMarkers(state);
            LoadCurrent(d, cur, step.kind);
            o |= ShowCurrentRecord(state);
        }
        if (step.kind == EditMode::Line) state.session.lineStep = 0;
    }
    // Point records and item labels both feed the contour dialog, so either change updates it;
    // when labels changed, the labels update is the one used.
    if (step.kind == EditMode::Point || step.labels) {
        o.refreshPointList = state.session.pointListOpen;
        o |= step.labels ? ContourDialogAfterNewLabels(state) : ContourDialogAfterNewPoints(state);
    }
    o.redraw = true;
    o.confirmEnabled = false;
    return o;
}

}  // namespace

std::size_t UndoStep::Bytes() const {
    // An estimate: the step itself, its name's buffer, both runs of records, both label copies and
    // each joined part, counted recursively.
    std::size_t n = sizeof *this + name.capacity();
    std::visit(
        [&](const auto& splice) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(splice)>, std::monostate>) {
                for (const auto& r : splice.removed) n += RecordBytes(r);
                for (const auto& r : splice.inserted) n += RecordBytes(r);
            }
        },
        records);
    if (labels) n += 2 * sizeof(ItemLabels);
    for (const auto& j : joined) n += j.Bytes();
    return n;
}

void UndoHistory::JoinNewest(std::size_t count, const std::string& name) {
    // Only the newest count steps at the very end can be joined: nothing happens for 0, for more
    // steps than exist, or after an undo, when position_ lies short of the end.
    if (count == 0 || count > steps_.size() || position_ != steps_.size()) return;
    const std::size_t first = steps_.size() - count;
    // Their bytes come off first, since Push adds the joined step's bytes back as a whole.
    for (std::size_t i = first; i < steps_.size(); ++i) bytes_ -= steps_[i].Bytes();
    // The oldest of them becomes the main step; the others follow in joined, in the order they
    // were pushed.
    UndoStep step = std::move(steps_[first]);
    for (std::size_t i = first + 1; i < steps_.size(); ++i) step.joined.push_back(std::move(steps_[i]));
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(first), steps_.end());
    step.name = name;
    position_ = steps_.size();
    Push(std::move(step));
    --pushes_;  // the joined step was counted as its parts
}

MultiCapture::MultiCapture(AppState& state, std::vector<std::pair<EditMode, std::pair<int, int>>> windows)
    : state_(state) {
    // Each capture records on its own (they do not nest); Commit joins them.
    const int depth = state_.history.depth;
    for (const auto& [kind, window] : windows) {
        // Resetting depth before each capture makes every one outermost, so each is active on its
        // own window; afterwards depth counts them all and each destructor takes one off.
        state_.history.depth = depth;
        captures_.push_back(std::make_unique<EditCapture>(state_, kind, window.first, window.second));
        kinds_.push_back(kind);
    }
    state_.history.depth = depth + static_cast<int>(windows.size());
}

void MultiCapture::Commit(const std::string& name) {
    // Counting pushes shows how many captures actually pushed a step; captures that changed
    // nothing push none.
    const std::size_t before = state_.history.Pushes();
    for (auto& c : captures_) c->Commit(name);
    const std::size_t added = state_.history.Pushes() - before;
    // A single pushed step stays as it is; two or more become one step under name, undone
    // together.
    if (added > 1) state_.history.JoinNewest(added, name);
}

void UndoHistory::Push(UndoStep step) {
    // Doing something new drops every step after position_, so the steps that could be redone are
    // lost.
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
    bytes_ += step.Bytes();
    ++pushes_;
    steps_.push_back(std::move(step));
    // After this, the loop below drops the oldest steps until at most kMaxSteps remain and the
    // bytes fit kMaxBytes, though the byte limit never drops the last step.
    position_ = steps_.size();
    while (steps_.size() > kMaxSteps || (bytes_ > kMaxBytes && steps_.size() > 1)) DropOldest();
}

void UndoHistory::DropOldest() {
    bytes_ -= steps_.front().Bytes();
    steps_.pop_front();
    if (position_ > 0) --position_;
}

void UndoHistory::Clear() {
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
}

const UndoStep* UndoHistory::TakeUndo() {
    if (!CanUndo()) return nullptr;
    // Undo moves position_ back one and returns that step; Redo returns the step at position_ and
    // moves past it, so an undo followed by a redo gives the same step.
    return &steps_[--position_];
}

const UndoStep* UndoHistory::TakeRedo() {
    if (!CanRedo()) return nullptr;
    return &steps_[position_++];
}

EditCapture::EditCapture(AppState& state, EditMode kind, int lo, int hi) : state_(state), kind_(kind) {
    if (state_.history.depth++ > 0) return;  // an outer capture records it all
    active_ = true;
    SurveyData& d = state_.survey;
    RecordCursor& cur = state_.session.cursor;
    lo_ = lo;
    hi_ = hi;
    countBefore_ = RecordCount(d, kind);
    currentBefore_ = kind == EditMode::Area ? 1 : CurrentIndex(cur, kind);
    switch (kind) {
        // The removed run is the window [lo, hi) as it is now; Commit fills inserted.
        case EditMode::Line: before_.records = RecordSplice<SurveyLine>{lo, Run<SurveyLine>(d, lo, hi), {}}; break;
        case EditMode::Point: before_.records = RecordSplice<SurveyPoint>{lo, Run<SurveyPoint>(d, lo, hi), {}}; break;
        case EditMode::Text: before_.records = RecordSplice<SurveyText>{lo, Run<SurveyText>(d, lo, hi), {}}; break;
        case EditMode::Area: break;
    }
    // Both halves start as copies of now; Commit replaces the second, or drops the pair when
    // nothing changed.
    before_.labels = std::make_pair(d.itemLabels, d.itemLabels);
    before_.mask = std::make_pair(d.labelMask, d.labelMask);
}

EditCapture::~EditCapture() { --state_.history.depth; }

void EditCapture::Commit(std::string name, int typingLabel) {
    if (!active_) return;
    active_ = false;
    SurveyData& d = state_.survey;
    RecordCursor& cur = state_.session.cursor;
    UndoStep step = std::move(before_);
    step.name = std::move(name);
    step.kind = kind_;
    step.currentBefore = currentBefore_;
    step.currentAfter = kind_ == EditMode::Area ? 1 : CurrentIndex(cur, kind_);
    // The window's end moves by the change in record count: a window (3, 4) with two records
    // inserted reads (3, 6) afterwards.
    const int hiAfter = hi_ + (RecordCount(d, kind_) - countBefore_);
    bool changed = false;
    std::visit(
        [&](auto& splice) {
            using S = std::decay_t<decltype(splice)>;
            if constexpr (!std::is_same_v<S, std::monostate>) {
                using Record = typename decltype(splice.removed)::value_type;
                splice.inserted = Run<Record>(d, lo_, hiAfter);
                changed = splice.inserted != splice.removed;
            }
        },
        step.records);
    if (step.labels->first == d.itemLabels) {
        step.labels.reset();
    } else {
        step.labels->second = d.itemLabels;
        changed = true;
    }
    if (step.mask->first == d.labelMask) {
        step.mask.reset();
    } else {
        step.mask->second = d.labelMask;
        changed = true;
    }
    if (!changed) return;
    step.typingLabel = typingLabel;
    // A label typed letter by letter is one step.
    if (typingLabel >= 0 && std::holds_alternative<std::monostate>(step.records) && !step.mask) {
        // A further letter of the same label only moves the last step's after value, so one undo
        // goes back to before the first letter.
        if (UndoStep* last = state_.history.Last(); last && last->typingLabel == typingLabel && last->labels) {
            last->labels->second = step.labels->second;
            return;
        }
    }
    state_.history.Push(std::move(step));
}

// A one-record window around the current record: current 3 gives (2, 3), the record at index 2;
// Area edits get an empty window.
std::pair<int, int> CurrentRecordWindow(const RecordCursor& cursor, EditMode kind) {
    if (kind == EditMode::Area) return {0, 0};
    const int current = CurrentIndex(cursor, kind);
    return {current - 1, current};
}

Outcome Undo(AppState& state) {
    const UndoStep* step = state.history.TakeUndo();
    if (!step) return Refused();
    return Apply(state, *step, false);
}

Outcome Redo(AppState& state) {
    const UndoStep* step = state.history.TakeRedo();
    if (!step) return Refused();
    return Apply(state, *step, true);
}

std::string UndoMenuText(const AppState& state) {
    return state.history.CanUndo() ? "元に戻す: " + state.history.UndoName() : "元に戻す";
}

std::string RedoMenuText(const AppState& state) {
    return state.history.CanRedo() ? "やり直し: " + state.history.RedoName() : "やり直し";
}

}  // namespace tundrix
