/*
 * Builds the survey data to export, either whole or cut down to what the view shows, and takes
 * imported records into the survey as one undo step. An import takes its undo capture first, then
 * fits the records into the collections. When the fit fails, it refuses before committing the
 * step. Otherwise it commits, builds the message, refreshes the contour dialog and shows the
 * current record again.
 */
#include "app/exchange_commands.h"

#include "app/contour_dialog.h"
#include "app/editor.h"
#include "app/undo.h"

namespace tundrix {

namespace {

bool Shows(const ViewRange& view, const MapPosition& p) {
    // A position counts as shown when its mesh code and offsets, turned into longitude and
    // latitude, fall inside the view.
    return GeoInView(view, MeshToGeo(p.meshCode, p.normX, p.normY));
}

template <typename Record>
bool OnlyBlankList(const RecordList<Record>& list) {
    // True only for exactly one record that is not placed.
    return list.Count() == 1 && !isPlaced(list.Raw()[0]);
}

template <typename Record>
std::pair<int, int> AppendWindow(const RecordList<Record>& list) {
    // A collection of one blank record is replaced; any other grows at its end.
    return OnlyBlankList(list) ? std::pair<int, int>{0, 1} : std::pair<int, int>{list.Count(), list.Count()};
}

}  // namespace

// The data is copied either way. A view-only export keeps only placed records, and keeps a line
// when its start, its end or any of its relay points lies in the view.
SurveyData DataToExport(const AppState& state, bool viewOnly) {
    SurveyData d = state.survey;
    if (!viewOnly) return d;
    const ViewRange& v = state.view;
    std::vector<SurveyLine> lines;
    for (const auto& l : d.lines.Raw()) {
        if (!isPlaced(l)) continue;
        bool in = Shows(v, l.start) || Shows(v, l.end);
        for (const auto& g : l.relayPoints) in = in || GeoInView(v, g);
        if (in) lines.push_back(l);
    }
    std::vector<SurveyPoint> points;
    for (const auto& p : d.points.Raw())
        if (isPlaced(p) && Shows(v, p.position)) points.push_back(p);
    std::vector<SurveyText> texts;
    for (const auto& t : d.texts.Raw())
        if (isPlaced(t) && Shows(v, t.position)) texts.push_back(t);
    d.lines.Assign(std::move(lines));
    d.points.Assign(std::move(points));
    d.texts.Assign(std::move(texts));
    return d;
}

ImportOutcome ImportRecords(AppState& state, const std::vector<ImportedRecord>& records, bool takeWhatFits) {
    ImportOutcome r;
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    // What the history keeps: the end of each collection that grows.
    MultiCapture capture(state, {{EditMode::Line, AppendWindow(d.lines)},
                                 {EditMode::Point, AppendWindow(d.points)},
                                 {EditMode::Text, AppendWindow(d.texts)}});
    // The labels are kept so that a change made by the fit can be detected below.
    const ItemLabels labelsBefore = d.itemLabels;
    r.fit = FitRecords(d, records, takeWhatFits);
    // This runs before the result is checked, so it runs on a refused import as well.
    ContourUseAfterFit(r.fit, d, cur.contourUse);
    if (!r.fit.Ok()) {
        r.outcome = Refused();
        r.message = "取り込める範囲を超えているため、何も取り込みませんでした。\n" + r.fit.Reason();
        return r;
    }
    // Reached only after a successful fit, so a refused import leaves no step in the history.
    capture.Commit(kImportStepName);
    r.message = "ﾗｲﾝ " + std::to_string(r.fit.linesAdded) + " 件、ﾎﾟｲﾝﾄ " + std::to_string(r.fit.pointsAdded) +
                " 件、ﾃｷｽﾄ " + std::to_string(r.fit.textsAdded) + " 件を取り込みました。";
    // Only the count and the first record left out are reported.
    if (!r.fit.leftOut.empty())
        r.message += "\n取り込めなかったもの " + std::to_string(r.fit.leftOut.size()) + " 件: " + r.fit.leftOut.front();
    Outcome& o = r.outcome;
    o.redraw = true;
    // The point list is refreshed only when it is open.
    o.refreshPointList = state.session.pointListOpen;
    if (d.itemLabels != labelsBefore) {
        o.showLabels = true;
        o.refreshListLabels = state.session.pointListOpen;
        o |= ContourDialogAfterNewLabels(state);
    } else {
        o |= ContourDialogAfterNewPoints(state);
    }
    // The current record of the mode is shown again (its collection may have
    // had its blank record replaced).
    if (state.session.editMode != EditMode::Area) {
        LoadCurrent(d, cur, state.session.editMode);
        o |= ShowCurrentRecord(state);
    }
    return r;
}

}  // namespace tundrix
