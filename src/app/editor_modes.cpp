// The edit modes: switching, the show operations that fill the data entry
// window, and the markers of the current record.

#include "app/editor.h"
#include "app/editor_internal.h"

namespace tundrix {

// Each mode maps to a fixed set of controls: a label, a second caption, then five flags in the
// field order of ModeControls.
ModeControls ControlsForMode(EditMode mode) {
    switch (mode) {
        case EditMode::Area: return {"範囲指定モード", "始点", true, false, false, true, false};
        case EditMode::Line: return {"ライン設置モード", "始点", true, false, true, false, true};
        case EditMode::Point: return {"ﾎﾟｲﾝﾄ設置モード", "位置", false, true, true, false, true};
        case EditMode::Text: return {"ﾃｷｽﾄ設置モード", "位置", false, false, true, false, true};
    }
    // A value outside the four enumerators falls out of the switch and gets the controls of Area
    // mode.
    return ControlsForMode(EditMode::Area);
}

// Asking for the mode already set returns an empty Outcome, so no markers are cleared and no
// record is reloaded. Otherwise the markers are cleared before the new mode's record is shown, so
// only that record's marks end up visible.
Outcome SetMode(AppState& state, EditMode mode) {
    if (state.session.editMode == mode) return {};
    Outcome o;
    state.session.editMode = mode;
    o.modeChanged = mode;
    // The entry's description is emptied only when the new mode's controls do not let it be
    // edited.
    if (!ControlsForMode(mode).descriptionEditable) o.entry.description = std::string();
    o |= ClearMarkers(state);
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    switch (mode) {
        case EditMode::Area: o |= ShowArea(state); break;
        case EditMode::Line:
            // The current record is loaded into the cursor's edit buffer first, because ShowLine
            // reads cur.editLine, and the same holds for points and texts.
            LoadCurrentLine(d, cur);
            o |= ShowLine(state, cur.editLine);
            break;
        case EditMode::Point:
            LoadCurrentPoint(d, cur);
            o |= ShowPoint(state, cur.editPoint);
            break;
        case EditMode::Text:
            LoadCurrentText(d, cur);
            o |= ShowText(state, cur.editText);
            break;
    }
    return o;
}

// Both click sequences go back to step 0, so the next click in Area or Line mode starts anew.
// Every marker is hidden except the jump mark, which is left as it is.
Outcome ClearMarkers(AppState& state) {
    state.session.areaStep = 0;
    state.session.lineStep = 0;
    MapMarkers& m = state.session.markers;
    m.shpAreaBox.visible = false;
    // Solid is dropped so that a later area box starts as the outline that follows the pointer;
    // only the second left click in Area mode sets it again.
    m.shpAreaBox.solid = false;
    m.linLine.visible = false;
    m.shpPoint.visible = false;
    m.shpText.visible = false;
    for (MarkerStroke& s : m.pCursol) s.visible = false;
    m.lintext.visible = false;
    Outcome o;
    o.markersChanged = true;
    return o;
}

// An Outcome with only the entry's colour mark set; the show operations build on it, and Area
// always uses index 0.
Outcome MarkColor(int index) {
    Outcome o;
    o.entry.colorMark = index;
    return o;
}

namespace {

// Fills count, current and the page text in that order, e.g. current 3 of count 7 gives {7, 3,
// "3/7"}.
PageShown Page(int current, int count) {
    return {count, current, std::to_string(current) + "/" + std::to_string(count)};
}

// The parts every show operation of a record fills.
Outcome ShowRecordParts(GeoPoint start, std::int16_t colorIndex, const std::string& description, int current,
                        int count) {
    // Items are emptied and "入力決定" is turned off, because showing a stored record is not a new
    // placement; only a click on the map turns it on again.
    Outcome o = MarkColor(colorIndex);
    o.entry.startRow = SplitGeoForEntry(start);
    o.entry.description = description;
    o.entry.page = Page(current, count);
    o.entry.items = std::array<std::string, kItemCount>{};
    o.confirmEnabled = false;
    o.markersChanged = true;
    return o;
}

// A point's cross takes slots 0 and 1 of pCursol; lines use slots 0 to 3.
void MarkPoint(AppState& state, const SurveyPoint& point) {
    const MarkerCross cross = PointMarker(point, state.view, editor_internal::BoundCanvas(state.view));
    state.session.markers.pCursol[0] = cross.vertical;
    state.session.markers.pCursol[1] = cross.horizontal;
}

// The start's cross goes into slots 0 and 1 and the end's into slots 2 and 3.
void MarkLine(AppState& state, const SurveyLine& line) {
    const LineMarkerSet set = LineMarkers(line, state.view, editor_internal::BoundCanvas(state.view));
    auto& c = state.session.markers.pCursol;
    c[0] = set.start.vertical;
    c[1] = set.start.horizontal;
    c[2] = set.end.vertical;
    c[3] = set.end.horizontal;
}

void MarkText(AppState& state, const SurveyText& text) {
    TextUnderlineMark& mark = state.session.markers.lintext;
    mark.visible = true;
    mark.at = SurfacePositionOf(text.position, state.view, editor_internal::BoundCanvas(state.view));
    mark.text = text.text;
}

// Callers pass 2 for a point's cross and 4 for the two crosses of a line.
void HideCrosses(AppState& state, int count) {
    for (int i = 0; i < count; ++i) state.session.markers.pCursol[static_cast<std::size_t>(i)].visible = false;
}

}  // namespace

namespace editor_internal {

MapCanvas BoundCanvas(const ViewRange& view) {
    // Only side and divisor matter to the markers, and they follow from the
    // view alone: bound afresh, the markers stand right also when the map
    // has not yet been drawn for a changed view.
    MapCanvas canvas;
    BindCanvas(canvas, view);
    return canvas;
}

}  // namespace editor_internal

// Area has no record, so everything shown comes from the view range.
Outcome ShowArea(const AppState& state) { return ShowArea(state.view); }

Outcome ShowArea(const ViewRange& v) {
    Outcome o = MarkColor(0);
    // The start row takes the lower-left corner of the view and the end row the upper-right
    // corner; no markers are flagged as changed.
    o.entry.startRow = SplitGeoForEntry({v.lowerLeftLongitude, v.lowerLeftLatitude});
    o.entry.endRow = SplitGeoForEntry({v.upperRightLongitude, v.upperRightLatitude});
    o.entry.description = std::string();
    o.entry.page = Page(1, 1);
    o.entry.items = std::array<std::string, kItemCount>{};
    o.confirmEnabled = false;
    return o;
}

// The rubber line of a pending click is hidden. Both crosses are drawn only when the line counts
// as placed; otherwise all four slots are hidden.
Outcome ShowLine(AppState& state, const SurveyLine& line) {
    const SurveyData& d = state.survey;
    const RecordCursor& cur = state.session.cursor;
    // The page shows cur.currentLine out of the line count.
    Outcome o = ShowRecordParts(line.start.Geo(), line.colorIndex, line.description, cur.currentLine, d.lineCount());
    o.entry.endRow = SplitGeoForEntry(line.end.Geo());
    state.session.markers.linLine.visible = false;
    if (isPlaced(line)) {
        MarkLine(state, line);
    } else {
        HideCrosses(state, 4);
    }
    return o;
}

// The dot left by a click is hidden, and a placed point is marked by its cross instead.
Outcome ShowPoint(AppState& state, const SurveyPoint& point) {
    const SurveyData& d = state.survey;
    const RecordCursor& cur = state.session.cursor;
    Outcome o = ShowRecordParts(point.position.Geo(), point.colorIndex, point.description, cur.currentPoint,
                                d.pointCount());
    // Overwrites the emptied items with the point's own, so only points show items.
    o.entry.items = point.items;
    state.session.markers.shpPoint.visible = false;
    if (isPlaced(point)) {
        MarkPoint(state, point);
    } else {
        HideCrosses(state, 2);
    }
    return o;
}

Outcome ShowText(AppState& state, const SurveyText& text) {
    const SurveyData& d = state.survey;
    const RecordCursor& cur = state.session.cursor;
    // A text's own text is shown in the description field.
    Outcome o = ShowRecordParts(text.position.Geo(), text.colorIndex, text.text, cur.currentText, d.textCount());
    state.session.markers.shpText.visible = false;
    if (isPlaced(text)) {
        MarkText(state, text);
    } else {
        state.session.markers.lintext.visible = false;
    }
    return o;
}

// Shows the edit buffers held by the cursor, not the stored records, so a placement not yet
// confirmed is what appears.
Outcome ShowCurrentRecord(AppState& state) {
    RecordCursor& cur = state.session.cursor;
    switch (state.session.editMode) {
        case EditMode::Area: return ShowArea(state);
        case EditMode::Line: return ShowLine(state, cur.editLine);
        case EditMode::Point: return ShowPoint(state, cur.editPoint);
        case EditMode::Text: return ShowText(state, cur.editText);
    }
    return {};
}

// Unlike ShowCurrentRecord, this reads the stored record at the cursor's index and touches only
// the markers. Area returns an empty Outcome without flagging any marker change.
Outcome MarkCurrentRecord(AppState& state) {
    const SurveyData& d = state.survey;
    const RecordCursor& cur = state.session.cursor;
    switch (state.session.editMode) {
        case EditMode::Area: return {};
        case EditMode::Point: {
            const SurveyPoint& p = d.points.At(cur.currentPoint);
            if (isPlaced(p)) {
                MarkPoint(state, p);
            } else {
                HideCrosses(state, 2);
            }
            break;
        }
        case EditMode::Line: {
            // The start alone decides here; an end that is not placed gets no cross.
            const SurveyLine& l = d.lines.At(cur.currentLine);
            if (isPlaced(l.start)) {
                MarkLine(state, l);
            } else {
                HideCrosses(state, 4);
            }
            break;
        }
        case EditMode::Text: {
            const SurveyText& t = d.texts.At(cur.currentText);
            if (isPlaced(t)) {
                MarkText(state, t);
            } else {
                state.session.markers.lintext.visible = false;
            }
            break;
        }
    }
    Outcome o;
    o.markersChanged = true;
    return o;
}

}  // namespace tundrix
