/*
 * Handles the survey document's records: default labels and colours, blank records, copies between
 * the collections and the cursor's edit buffers, placement tests, and the add, insert and delete
 * edits of the data entry window. Each collection is a RecordList indexed from 1, and the cursor
 * keeps one current index per kind. Each add, insert and delete, and each cursor reset, reloads
 * the affected buffer through the Load functions, so the buffer matches the record now current.
 * Area mode has no collection: these edits refuse it and LoadCurrent skips it.
 */
#include "survey/survey_data.h"

namespace tundrix {

ItemLabels DefaultItemLabels() {
    ItemLabels labels;
    // Labels are numbered from 1: index 0 gets number 1 and index 9 number 10.
    for (int i = 0; i < kItemCount; ++i) labels[static_cast<std::size_t>(i)] = "項目" + std::to_string(i + 1);
    return labels;
}

std::uint32_t ColorOf(std::int16_t colorIndex) {
    // A negative or too-large index falls back to entry 0 instead of reading past the table.
    if (colorIndex < 0 || colorIndex >= kColorCount) return kColorTable[0];
    return kColorTable[static_cast<std::size_t>(colorIndex)];
}

void resetRecord(MapPosition& p) { p = MapPosition{}; }
void resetRecord(SurveyLine& r) { r = SurveyLine{}; }
void resetRecord(SurveyPoint& r) { r = SurveyPoint{}; }
void resetRecord(SurveyText& r) { r = SurveyText{}; }

void copyLine(SurveyLine& target, const SurveyLine& source) {
    // std::vector copies its elements: the target owns a relay array of its own.
    target = source;
}

// Only the mesh code decides placement; offsets and coordinates are not looked at.
bool isPlaced(const MapPosition& p) { return !p.meshCode.empty(); }
bool isPlaced(const SurveyLine& r) { return isPlaced(r.start) && isPlaced(r.end); }
bool isPlaced(const SurveyPoint& r) { return isPlaced(r.position); }
bool isPlaced(const SurveyText& r) { return isPlaced(r.position); }

MapPosition PositionFromGrid(std::string_view code, std::int64_t gridX, std::int64_t gridY) {
    MapPosition p;
    p.meshCode = ShiftMeshCode(code, gridX, gridY);
    p.normX = WrapOffset(gridX);
    p.normY = WrapOffset(gridY);
    // Longitude and latitude come from the shifted mesh and wrapped offsets, so they describe the
    // position as stored, not the raw grid values.
    const auto g = MeshToGeo(p.meshCode, p.normX, p.normY);
    p.longitude = g.longitude;
    p.latitude = g.latitude;
    return p;
}

// At uses vector::at, which throws std::out_of_range when the current index is outside 1..Count,
// so every cursor index must stay in range.
void LoadCurrentLine(const SurveyData& d, RecordCursor& c) { copyLine(c.editLine, d.lines.At(c.currentLine)); }
void LoadCurrentPoint(const SurveyData& d, RecordCursor& c) { c.editPoint = d.points.At(c.currentPoint); }
void LoadCurrentText(const SurveyData& d, RecordCursor& c) { c.editText = d.texts.At(c.currentText); }
void LoadCurrent(const SurveyData& d, RecordCursor& c, EditMode kind) {
    switch (kind) {
        case EditMode::Line: LoadCurrentLine(d, c); break;
        case EditMode::Point: LoadCurrentPoint(d, c); break;
        case EditMode::Text: LoadCurrentText(d, c); break;
        case EditMode::Area: break;
    }
}
void StoreLine(SurveyData& d, const RecordCursor& c) { copyLine(d.lines.At(c.currentLine), c.editLine); }
void StorePoint(SurveyData& d, const RecordCursor& c) { d.points.At(c.currentPoint) = c.editPoint; }
void StoreText(SurveyData& d, const RecordCursor& c) { d.texts.At(c.currentText) = c.editText; }

void ResetCollections(SurveyData& d) {
    d.lines.Assign({});
    d.points.Assign({});
    d.texts.Assign({});
    // After a reset only bit 0, the description box, stays checked.
    d.labelMask = 1;
}

void InitialiseSurvey(SurveyData& d) {
    ResetCollections(d);
    d.itemLabels = DefaultItemLabels();
}

void ResetCursor(const SurveyData& d, RecordCursor& c) {
    // The indices are set before the loads because each load reads the record at its current
    // index.
    c.currentLine = c.currentPoint = c.currentText = 1;
    LoadCurrentLine(d, c);
    LoadCurrentPoint(d, c);
    LoadCurrentText(d, c);
}

void InitialiseCursor(const SurveyData& d, RecordCursor& c) {
    ResetCursor(d, c);
    ResetContourUse(d, c);
}

void ResetCursor(const SurveyData& d, RecordCursor& c, EditMode kind) {
    if (kind == EditMode::Area) return;
    // Area returned above, so this always names a real collection's index.
    CurrentIndex(c, kind) = 1;
    LoadCurrent(d, c, kind);
}

void ResetContourUse(const SurveyData& d, RecordCursor& c) {
    // With 3 points contourUse becomes {true, true, true}, whatever its old length was.
    c.contourUse.assign(static_cast<std::size_t>(d.pointCount()), true);
}

namespace {

// Runs `f` on the collection and current index of `kind`.
template <typename F>
auto WithCollection(SurveyData& d, RecordCursor& c, EditMode kind, F&& f) {
    switch (kind) {
        case EditMode::Line: return f(d.lines, c.currentLine);
        case EditMode::Point: return f(d.points, c.currentPoint);
        case EditMode::Text: return f(d.texts, c.currentText);
        case EditMode::Area: break;
    }
    return f(d.lines, c.currentLine);  // not reached: callers check Area first
}

}  // namespace

int RecordCount(const SurveyData& d, EditMode kind) {
    switch (kind) {
        case EditMode::Line: return d.lineCount();
        case EditMode::Point: return d.pointCount();
        case EditMode::Text: return d.textCount();
        case EditMode::Area: break;
    }
    return 1;
}

std::int16_t& CurrentIndex(RecordCursor& c, EditMode kind) {
    switch (kind) {
        case EditMode::Line: return c.currentLine;
        case EditMode::Text: return c.currentText;
        case EditMode::Point:
        case EditMode::Area: break;
    }
    return c.currentPoint;
}

bool AddRecord(SurveyData& d, RecordCursor& c, EditMode kind) {
    if (kind == EditMode::Area) return false;
    const bool ok = WithCollection(d, c, kind, [](auto& list, std::int16_t& current) {
        // A full collection refuses before anything changes; the 32767 limit keeps Count, a 16-bit
        // signed value, from overflowing.
        if (list.Count() >= kMaxRecords) return false;
        auto& raw = list.Raw();
        raw.emplace_back();
        // The new blank record at the end becomes current: with 4 records the index becomes 5.
        current = list.Count();
        return true;
    });
    if (!ok) return false;
    LoadCurrent(d, c, kind);
    return true;
}

bool InsertRecord(SurveyData& d, RecordCursor& c, EditMode kind) {
    if (kind == EditMode::Area) return false;
    const bool ok = WithCollection(d, c, kind, [](auto& list, std::int16_t& current) {
        if (list.Count() >= kMaxRecords) return false;
        auto& raw = list.Raw();
        using Record = typename std::decay_t<decltype(raw)>::value_type;
        // The blank goes in before the current record, so the unchanged index now names the blank:
        // current 3 of 5 gives a blank at 3 and the old record 3 at 4.
        raw.insert(raw.begin() + (current - 1), Record{});
        return true;
    });
    if (!ok) return false;
    LoadCurrent(d, c, kind);
    return true;
}

DeleteResult DeleteRecord(SurveyData& d, RecordCursor& c, EditMode kind) {
    DeleteResult result;
    if (kind == EditMode::Area) return result;
    WithCollection(d, c, kind, [&](auto& list, std::int16_t& current) {
        auto& raw = list.Raw();
        // Placement is read before the record goes, so the caller can tell whether the map needs a
        // redraw.
        result.wasPlaced = isPlaced(raw[static_cast<std::size_t>(current - 1)]);
        // The last remaining record is blanked instead of erased, so the count stays at least 1.
        if (raw.size() == 1) {
            resetRecord(raw[0]);
        } else {
            raw.erase(raw.begin() + (current - 1));
            // Deleting the final record moves the index back: current 5 of 5 becomes 4 of 4;
            // otherwise the index stays and names the following record.
            if (current > list.Count()) current = list.Count();
        }
        // The value is ignored; every branch of WithCollection returns the lambda's result.
        return 0;
    });
    // The buffer is reloaded on both paths, so after a blank-out it holds the blank record.
    LoadCurrent(d, c, kind);
    result.done = true;
    return result;
}

}  // namespace tundrix
