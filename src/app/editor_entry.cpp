// The data entry window: typed positions, the texts, the label check boxes,
// the colours, paging and the data commands.

#include "app/editor.h"
#include "app/contour_dialog.h"
#include "app/editor_internal.h"
#include "app/undo.h"
#include "base/utf8.h"
#include "files/text_file.h"

namespace tundrix {

namespace {

// Copies six coordinate boxes from `first`: 0 gives the start row txtPoint(0..5) and 6 the end row
// txtPoint(6..11).
std::array<std::string, 6> Row(const EntryTexts& entry, int first) {
    std::array<std::string, 6> row;
    for (std::size_t i = 0; i < 6; ++i) row[i] = entry.coordinates[static_cast<std::size_t>(first) + i];
    return row;
}

// The mesh code and offsets of a typed position inside the view, from its
// longitude and latitude.
void PlaceFromGeo(MapPosition& position, const ViewRange& view) {
    // Goes from longitude/latitude to view units and then to the mesh code and offsets of that
    // view spot; the longitude and latitude are left as they were.
    const ViewPoint v = GeoToView(view, position.Geo());
    const MeshPoint at = ViewToPosition(view, v.x, v.y);
    position.meshCode = at.code;
    position.normX = at.x;
    position.normY = at.y;
}

// A typed position left outside the view: its longitude and latitude stay,
// it is no longer placed.
void Unplace(MapPosition& position) {
    position.meshCode.clear();
    position.normX = 0;
    position.normY = 0;
}

// A typed position into a record: its longitude and latitude always, its
// place on the map only when `place` (it lies in the view).
void TakeTypedPosition(MapPosition& position, GeoPoint typed, const ViewRange& view, bool place) {
    position.longitude = typed.longitude;
    position.latitude = typed.latitude;
    if (place) {
        PlaceFromGeo(position, view);
    } else {
        Unplace(position);
    }
}

// Why typed corners cannot be used, in one short line: the first row that
// is no position or lies outside the view.
std::string TypedRangeRefusal(const ViewRange& view, GeoPoint start, GeoPoint end) {
    // Each row is judged in turn. A position equal to {0, 0} from JoinGeoFromEntry is reported as
    // unreadable, and one outside the view as out of range. When both rows pass, only the general
    // message is left.
    const auto why = [&](GeoPoint p, const char* row) -> std::string {
        if (p == GeoPoint{0, 0}) return std::string(row) + "の数値が読めません";
        if (!GeoInView(view, p)) return std::string(row) + "が表示範囲の外です";
        return {};
    };
    if (std::string s = why(start, "始点"); !s.empty()) return s;
    if (std::string s = why(end, "終点"); !s.empty()) return s;
    return "この範囲は使えません";
}

// A point or text not placed on 入力決定: with a typed position, the reason.
Outcome RefusedTypedPlace(const AppState& state, GeoPoint typed) {
    // Without a typed position the refusal is a bare beep with no notice.
    Outcome o = Refused();
    if (!state.session.typedPosition) return o;
    o.notice = typed == GeoPoint{0, 0} ? "位置の数値が読めません" : "位置が表示範囲の外です";
    return o;
}

// The prefix of each undo step name, e.g. "ﾎﾟｲﾝﾄ追加"; Area mode gives "範囲".
std::string KindName(EditMode kind) {
    switch (kind) {
        case EditMode::Line: return "ﾗｲﾝ";
        case EditMode::Point: return "ﾎﾟｲﾝﾄ";
        case EditMode::Text: return "ﾃｷｽﾄ";
        case EditMode::Area: break;
    }
    return "範囲";
}

// After a change to the point collection: the point list and the contour
// dialog, when they are open, show it.
Outcome PointsChanged(AppState& state) {
    // Only Point-mode edits touch the point collection, so every other mode reports nothing.
    Outcome o;
    if (state.session.editMode != EditMode::Point) return o;
    o.refreshPointList = state.session.pointListOpen;
    o |= ContourDialogAfterNewPoints(state);
    return o;
}

std::int16_t& BufferColor(AppState& state) {
    RecordCursor& cur = state.session.cursor;
    switch (state.session.editMode) {
        case EditMode::Line: return cur.editLine.colorIndex;
        case EditMode::Text: return cur.editText.colorIndex;
        case EditMode::Point:
        case EditMode::Area: break;
    }
    // Both Point and Area give the point buffer's colour; ColorClicked refuses Area before it gets
    // here.
    return cur.editPoint.colorIndex;
}


Outcome ConfirmArea(AppState& state, const EntryTexts& entry) {
    const GeoPoint start = JoinGeoFromEntry(Row(entry, 0));
    const GeoPoint end = JoinGeoFromEntry(Row(entry, 6));
    // Both corners must lie in the view; otherwise nothing changes and the notice names the first
    // row that fails.
    if (!GeoInView(state.view, start) || !GeoInView(state.view, end)) {
        Outcome o = Refused();
        o.notice = TypedRangeRefusal(state.view, start, end);
        return o;
    }
    MapCanvas& c = state.canvas;
    const auto setCursor = [&](GeoPoint p) {
        const ViewPoint v = GeoToView(state.view, p);
        c.cursorX = v.x;
        c.cursorY = v.y;
        c.cursorLongitude = p.longitude;
        c.cursorLatitude = p.latitude;
    };
    // As if the surveyor had clicked the two corners: the square is anchored
    // at the start, sized and cut by the end, fixed, then zoomed to.
    setCursor(start);
    // areaStep 0 makes the first simulated click set the anchor. ComputeAreaSquare then sizes the
    // square towards the end corner, the second click fixes it, and the zoom follows. Changing
    // this order would anchor or size the square at the wrong corner.
    state.session.areaStep = 0;
    Outcome o = editor_internal::AreaLeftClick(state);
    setCursor(end);
    ComputeAreaSquare(c, state.view.span);
    o |= editor_internal::AreaLeftClick(state);
    o |= editor_internal::ZoomToFixedSquare(state);
    return o;
}

Outcome ConfirmLine(AppState& state, const EntryTexts& entry) {
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    SurveyLine& line = cur.editLine;
    // Without typed positions, the ends placed by mouse clicks in the buffer are used as they
    // stand.
    if (state.session.typedPosition) {
        const GeoPoint start = JoinGeoFromEntry(Row(entry, 0));
        const GeoPoint end = JoinGeoFromEntry(Row(entry, 6));
        // A line is placed only with both ends in the view.
        const bool place = GeoInView(state.view, start) && GeoInView(state.view, end);
        TakeTypedPosition(line.start, start, state.view, place);
        TakeTypedPosition(line.end, end, state.view, place);
    }
    // An unplaced line also restarts the click placing at its first end.
    if (!isPlaced(line)) {
        state.session.lineStep = 0;
        Outcome o = Refused();
        if (state.session.typedPosition) o.notice = TypedRangeRefusal(state.view, line.start.Geo(), line.end.Geo());
        return o;
    }
    line.description = entry.description;
    StoreLine(d, cur);
    Outcome o;
    // When the line stored was the last record, a blank one is added after it. AddRecordCommand
    // records its own undo step and resets lineStep.
    if (cur.currentLine == d.lineCount()) o |= AddRecordCommand(state);
    o |= ShowLine(state, cur.editLine);
    state.session.lineStep = 0;
    o.redraw = true;
    return o;
}

Outcome ConfirmPoint(AppState& state, const EntryTexts& entry) {
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    SurveyPoint& point = cur.editPoint;
    if (state.session.typedPosition) {
        const GeoPoint p = JoinGeoFromEntry(Row(entry, 0));
        TakeTypedPosition(point.position, p, state.view, GeoInView(state.view, p));
    }
    if (!isPlaced(point)) return RefusedTypedPlace(state, point.position.Geo());
    point.description = entry.description;
    // All ten item texts are taken from the window together with the description.
    point.items = entry.items;
    StorePoint(d, cur);
    Outcome o;
    if (cur.currentPoint == d.pointCount()) o |= AddRecordCommand(state);
    o |= ShowPoint(state, cur.editPoint);
    // A stored point can change the contour grid and the point list, so both are brought up to
    // date.
    o |= PointsChanged(state);
    o.redraw = true;
    return o;
}

Outcome ConfirmText(AppState& state, const EntryTexts& entry) {
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    SurveyText& text = cur.editText;
    if (state.session.typedPosition) {
        const GeoPoint p = JoinGeoFromEntry(Row(entry, 0));
        TakeTypedPosition(text.position, p, state.view, GeoInView(state.view, p));
    }
    if (!isPlaced(text)) return RefusedTypedPlace(state, text.position.Geo());
    // In Text mode the description box holds the free text itself.
    text.text = entry.description;
    StoreText(d, cur);
    Outcome o;
    if (cur.currentText == d.textCount()) o |= AddRecordCommand(state);
    o |= ShowText(state, cur.editText);
    o.redraw = true;
    return o;
}

// C0 control characters and DEL; every other code point is left to the comma and Shift-JIS checks.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

namespace editor_internal {

Outcome ZoomToFixedSquare(AppState& state) {
    Outcome o;
    // A square with a side below 100 is too small: the result is a beep and the view is unchanged.
    // The markers are cleared in both cases.
    if (state.canvas.selSide < 100) {
        o.beep = true;
    } else {
        ZoomInToSquare(state.view, state.canvas);
        // The values derived from the view are recomputed right after the zoom, before the redraw
        // uses them.
        UpdateViewDerived(state.view, state.terrain);
        o.redraw = true;
    }
    o |= ClearMarkers(state);
    return o;
}

}  // namespace editor_internal

Outcome CoordinateBoxClicked(AppState& state) {
    // From now on, confirming reads the positions from the boxes rather than from the buffer.
    state.session.typedPosition = true;
    Outcome o;
    o.confirmEnabled = true;
    return o;
}

Outcome CoordinateTyped(const AppState& state, int box, int length) {
    if (!state.session.typedPosition || box < 0 || box > 11) return {};
    // Full lengths of the six boxes of a row: degrees, minutes, seconds with
    // one decimal, for latitude and then longitude.
    static constexpr std::array<int, 6> kFull = {2, 2, 4, 3, 2, 4};
    // Box 8 is a seconds box (8 % 6 == 2) and is full at 4 characters, e.g. "12.3"; a shorter box
    // keeps the focus.
    if (length < kFull[static_cast<std::size_t>(box % 6)]) return {};
    Outcome o;
    const EditMode mode = state.session.editMode;
    const bool twoRows = mode == EditMode::Area || mode == EditMode::Line;
    // Point and Text have only the start row, so box 5 hands over to 入力決定; Area and Line go on
    // from box 5 to box 6, and box 11 ends in 入力決定.
    if (box == 11 || (box == 5 && !twoRows)) {
        o.focus = FocusMove{FocusTarget::ConfirmButton, 0};
    } else {
        o.focus = FocusMove{FocusTarget::CoordinateBox, box + 1};
    }
    return o;
}

int ItemRowAfterKey(int row, ItemKey key) {
    // The row wraps around: Up from row 0 gives (0 + 10 - 1) % 10 = 9, and Down or Enter from row
    // 9 gives 0.
    return key == ItemKey::Up ? (row + kItemCount - 1) % kItemCount : (row + 1) % kItemCount;
}

Outcome DescriptionChanged(const AppState& state) {
    Outcome o;
    if (state.session.editMode == EditMode::Area) {
        // Area records have no description, so the box is emptied instead of enabling 入力決定.
        o.entry.description = std::string();
    } else {
        o.confirmEnabled = true;
    }
    return o;
}

Outcome ItemValueChanged(const AppState& state) {
    Outcome o;
    if (state.session.editMode != EditMode::Area) o.confirmEnabled = true;
    return o;
}

Outcome ItemLabelChanged(AppState& state, int index, const std::string& text) {
    Outcome o;
    // An index outside 0..kItemCount-1 changes nothing and records no undo step.
    if (index < 0 || index >= kItemCount) return o;
    EditCapture capture(state, EditMode::Area, 0, 0);
    state.survey.itemLabels[static_cast<std::size_t>(index)] = text;
    capture.Commit("項目名の変更", index);
    o.refreshListLabels = state.session.pointListOpen;
    // An open contour dialog starts over: its item list is rebuilt and the chosen item is lost.
    o |= ContourDialogAfterNewLabels(state);
    return o;
}

Outcome LabelCheckChanged(AppState& state, int bit, bool checked) {
    // Bits 0..kItemCount are accepted; bit 3, for example, sets or clears 8 in labelMask.
    if (bit < 0 || bit > kItemCount) return {};
    const std::uint32_t value = 1u << bit;
    EditCapture capture(state, EditMode::Area, 0, 0);
    if (checked) {
        state.survey.labelMask |= value;
    } else {
        state.survey.labelMask &= ~value;
    }
    capture.Commit("ﾗﾍﾞﾙ表示の変更");
    return {};
}

Outcome ColorClicked(AppState& state, int index) {
    const EditMode mode = state.session.editMode;
    if (mode == EditMode::Area) return Refused();
    if (index < 0 || index >= kColorCount) return {};
    std::int16_t& color = BufferColor(state);
    // Clicking the colour already in use does nothing and does not switch 入力決定 on.
    if (color == index) return {};
    color = static_cast<std::int16_t>(index);
    // The marker being placed takes the new colour at once.
    MapMarkers& m = state.session.markers;
    const Rgb rgb = ColorOf(color);
    if (mode == EditMode::Line) m.linLine.color = rgb;
    if (mode == EditMode::Point) m.shpPoint.color = rgb;
    if (mode == EditMode::Text) m.shpText.color = rgb;
    Outcome o = MarkColor(index);
    o.markersChanged = true;
    o.confirmEnabled = true;
    return o;
}

Outcome PageChanged(AppState& state, int value) {
    const EditMode mode = state.session.editMode;
    if (mode == EditMode::Area) return {};
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    const int count = RecordCount(d, mode);
    // The page is clamped to 1..count: with 5 records, 7 gives 5 and 0 gives 1.
    const int page = value < 1 ? 1 : (value > count ? count : value);
    CurrentIndex(cur, mode) = static_cast<std::int16_t>(page);
    LoadCurrent(d, cur, mode);
    return ShowCurrentRecord(state);
}

Outcome PageDragged(AppState& state, int value) {
    switch (state.session.editMode) {
        case EditMode::Area: return Refused();
        // Text mode does not follow the thumb while dragging; PageChanged at the end of the drag
        // loads the page.
        case EditMode::Text: return {};  // follows at the end of the drag
        case EditMode::Line:
        case EditMode::Point: break;
    }
    return PageChanged(state, value);
}

Outcome PageDragStarted(const AppState& state) {
    return state.session.editMode == EditMode::Area ? Refused() : Outcome{};
}

Outcome AddRecordCommand(AppState& state) {
    const EditMode mode = state.session.editMode;
    // The capture window starts and ends at the old count, which is where the new record is
    // appended.
    const int count = mode == EditMode::Area ? 0 : RecordCount(state.survey, mode);
    EditCapture capture(state, mode, count, count);
    // When AddRecord fails, the capture is left uncommitted and no undo step is recorded.
    if (!AddRecord(state.survey, state.session.cursor, mode)) return Refused();
    capture.Commit(KindName(mode) + "追加");
    if (mode == EditMode::Line) state.session.lineStep = 0;
    Outcome o = ShowCurrentRecord(state);
    o |= PointsChanged(state);
    return o;
}

Outcome InsertRecordCommand(AppState& state) {
    const EditMode mode = state.session.editMode;
    // The capture is placed at the first index of the current record window, where the insert
    // goes.
    const int at = CurrentRecordWindow(state.session.cursor, mode).first;
    EditCapture capture(state, mode, at, at);
    if (!InsertRecord(state.survey, state.session.cursor, mode)) return Refused();
    capture.Commit(KindName(mode) + "挿入");
    Outcome o = ShowCurrentRecord(state);
    o |= PointsChanged(state);
    return o;
}

Outcome DeleteRecordCommand(AppState& state) {
    const EditMode mode = state.session.editMode;
    const auto [lo, hi] = CurrentRecordWindow(state.session.cursor, mode);
    EditCapture capture(state, mode, lo, hi);
    const DeleteResult deleted = DeleteRecord(state.survey, state.session.cursor, mode);
    if (!deleted.done) return Refused();
    capture.Commit(KindName(mode) + "削除");
    Outcome o = ShowCurrentRecord(state);
    o |= PointsChanged(state);
    // Only a placed record was drawn on the map, so only its deletion needs a redraw.
    if (deleted.wasPlaced) o.redraw = true;
    return o;
}

Outcome ConfirmCommand(AppState& state, const EntryTexts& entry) {
    Outcome o;
    const EditMode mode = state.session.editMode;
    const auto [lo, hi] = CurrentRecordWindow(state.session.cursor, mode);
    // The capture is taken before the mode's confirm runs, so the undo step holds the records as
    // they were before.
    EditCapture capture(state, mode, lo, hi);
    switch (mode) {
        case EditMode::Area: o = ConfirmArea(state, entry); break;
        case EditMode::Line: o = ConfirmLine(state, entry); break;
        case EditMode::Point: o = ConfirmPoint(state, entry); break;
        case EditMode::Text: o = ConfirmText(state, entry); break;
    }
    // 入力決定 goes off and typed positions end on every confirm, refused or not.
    o.confirmEnabled = false;
    state.session.typedPosition = false;
    // Nothing is recorded when the confirm was refused. Area is not recorded either, because it
    // changes the view and not the records.
    if (!o.beep && mode != EditMode::Area) capture.Commit(KindName(mode) + "入力決定");
    return o;
}

Outcome RedrawCommand() {
    Outcome o;
    o.redraw = true;
    o.confirmEnabled = false;
    return o;
}

bool RefusesTyping(EditMode mode, EntryBox box, std::string_view before, std::string_view after) {
    // What the change added: the part of `after` between what it shares with
    // `before` at the front and at the back.
    const std::u32string a = FromUtf8(before);
    const std::u32string b = FromUtf8(after);
    // The common front and back are trimmed. Before "ab" and after "aXb" give front 1 and back 1,
    // so the added text is "X".
    std::size_t front = 0;
    while (front < a.size() && front < b.size() && a[front] == b[front]) ++front;
    std::size_t back = 0;
    // Back is limited to the length left after the front, so the two matched parts never overlap.
    // Before "aa" and after "aaa" give front 2, back 0, and "a" as the added text.
    while (back < a.size() - front && back < b.size() - front && a[a.size() - 1 - back] == b[b.size() - 1 - back])
        ++back;
    const std::u32string added = b.substr(front, b.size() - front - back);
    // A change that only deletes, e.g. "abc" to "ac", adds nothing and is never refused.
    if (added.empty()) return false;
    // A free text is the last field of its line and may hold commas; every
    // other saved field would be split there. Coordinates are never saved as typed.
    const bool commaSplits = box != EntryBox::Coordinate && !(box == EntryBox::Description && mode == EditMode::Text);
    for (char32_t c : added) {
        if (IsControl(c)) return true;
        if (c == U',' && commaSplits) return true;
    }
    // Only after the control and comma checks pass is the added text checked against Shift-JIS, as
    // a whole.
    return !Cp932CanHold(ToUtf8(added));
}

}  // namespace tundrix
