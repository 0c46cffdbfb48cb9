#include "survey/survey_data.h"

namespace tundrix {

ItemLabels DefaultItemLabels() {
    ItemLabels labels;
    for (int i = 0; i < kItemCount; ++i) labels[static_cast<std::size_t>(i)] = "項目" + std::to_string(i + 1);
    return labels;
}

std::uint32_t ColorOf(std::int16_t colorIndex) {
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

bool isPlaced(const MapPosition& p) { return !p.meshCode.empty(); }
bool isPlaced(const SurveyLine& r) { return isPlaced(r.start) && isPlaced(r.end); }
bool isPlaced(const SurveyPoint& r) { return isPlaced(r.position); }
bool isPlaced(const SurveyText& r) { return isPlaced(r.position); }

MapPosition PositionFromGrid(std::string_view code, std::int64_t gridX, std::int64_t gridY) {
    MapPosition p;
    p.meshCode = ShiftMeshCode(code, gridX, gridY);
    p.normX = WrapOffset(gridX);
    p.normY = WrapOffset(gridY);
    const auto g = MeshToGeo(p.meshCode, p.normX, p.normY);
    p.longitude = g.longitude;
    p.latitude = g.latitude;
    return p;
}

void LoadCurrentLine(SurveyData& d) { copyLine(d.editLine, d.lines.At(d.currentLine)); }
void LoadCurrentPoint(SurveyData& d) { d.editPoint = d.points.At(d.currentPoint); }
void LoadCurrentText(SurveyData& d) { d.editText = d.texts.At(d.currentText); }
void LoadCurrent(SurveyData& d, EditMode kind) {
    switch (kind) {
        case EditMode::Line: LoadCurrentLine(d); break;
        case EditMode::Point: LoadCurrentPoint(d); break;
        case EditMode::Text: LoadCurrentText(d); break;
        case EditMode::Area: break;
    }
}
void StoreLine(SurveyData& d) { copyLine(d.lines.At(d.currentLine), d.editLine); }
void StorePoint(SurveyData& d) { d.points.At(d.currentPoint) = d.editPoint; }
void StoreText(SurveyData& d) { d.texts.At(d.currentText) = d.editText; }

void ResetCollections(SurveyData& d) {
    d.lines.Assign({});
    d.points.Assign({});
    d.texts.Assign({});
    d.currentLine = d.currentPoint = d.currentText = 1;
    LoadCurrentLine(d);
    LoadCurrentPoint(d);
    LoadCurrentText(d);
    d.labelMask = 1;
}

void InitialiseSurvey(SurveyData& d) {
    ResetCollections(d);
    d.contourUse.assign(1, true);
    d.itemLabels = DefaultItemLabels();
}

void ResetContourUse(SurveyData& d) { d.contourUse.assign(static_cast<std::size_t>(d.pointCount()), true); }

namespace {

// Runs `f` on the collection and current index of `kind`.
template <typename F>
auto WithCollection(SurveyData& d, EditMode kind, F&& f) {
    switch (kind) {
        case EditMode::Line: return f(d.lines, d.currentLine);
        case EditMode::Point: return f(d.points, d.currentPoint);
        case EditMode::Text: return f(d.texts, d.currentText);
        case EditMode::Area: break;
    }
    return f(d.lines, d.currentLine);  // not reached: callers check Area first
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

std::int16_t& CurrentIndex(SurveyData& d, EditMode kind) {
    switch (kind) {
        case EditMode::Line: return d.currentLine;
        case EditMode::Text: return d.currentText;
        case EditMode::Point:
        case EditMode::Area: break;
    }
    return d.currentPoint;
}

bool AddRecord(SurveyData& d, EditMode kind) {
    if (kind == EditMode::Area) return false;
    const bool ok = WithCollection(d, kind, [](auto& list, std::int16_t& current) {
        if (list.Count() >= kMaxRecords) return false;
        auto& raw = list.Raw();
        raw.emplace_back();
        current = list.Count();
        return true;
    });
    if (!ok) return false;
    LoadCurrent(d, kind);
    return true;
}

bool InsertRecord(SurveyData& d, EditMode kind) {
    if (kind == EditMode::Area) return false;
    const bool ok = WithCollection(d, kind, [](auto& list, std::int16_t& current) {
        if (list.Count() >= kMaxRecords) return false;
        auto& raw = list.Raw();
        using Record = typename std::decay_t<decltype(raw)>::value_type;
        raw.insert(raw.begin() + (current - 1), Record{});
        return true;
    });
    if (!ok) return false;
    LoadCurrent(d, kind);
    return true;
}

DeleteResult DeleteRecord(SurveyData& d, EditMode kind) {
    DeleteResult result;
    if (kind == EditMode::Area) return result;
    WithCollection(d, kind, [&](auto& list, std::int16_t& current) {
        auto& raw = list.Raw();
        result.wasPlaced = isPlaced(raw[static_cast<std::size_t>(current - 1)]);
        if (raw.size() == 1) {
            resetRecord(raw[0]);
        } else {
            raw.erase(raw.begin() + (current - 1));
            if (current > list.Count()) current = list.Count();
        }
        return 0;
    });
    LoadCurrent(d, kind);
    result.done = true;
    return result;
}

}  // namespace tundrix
