/*
 * Decides what the point list grid shows, how wide its columns and window are, and what a click on
 * a point's column does. The row labels and cell texts feed the width measures: each column is 1.1
 * times its widest measured text, the label column first, and PointListFittedWidth turns those
 * widths into the window's opening width. FitIntoArea keeps a window inside the free screen area.
 * The open flag and the click handler change the session, and a click loads the point into the
 * cursor before Point mode shows it.
 */
#include "app/point_list.h"

#include <algorithm>

#include "app/editor.h"
#include "base/rounding.h"

namespace tundrix {

std::array<std::string, kPointListRows - 1> PointListRowLabels(const ItemLabels& labels) {
    std::array<std::string, kPointListRows - 1> rows;
    // Index 0 is grid row 1, so the item labels fill indices 3 onward and the colour index label
    // at index 13 is grid row 14.
    rows[0] = "北緯";
    rows[1] = "東経";
    rows[2] = "説明";
    for (std::size_t i = 0; i < labels.size(); ++i) rows[3 + i] = labels[i];
    rows[13] = "ｶﾗｰｲﾝﾃﾞｯｸｽ";
    return rows;
}

std::string PointColumnHeader(int point) { return "ﾎﾟｲﾝﾄ" + std::to_string(point); }

std::string PointCellText(const SurveyData& data, int point, int row) {
    // Row 0 is the header row and has no cell text here, so it is refused along with any point or
    // row past the data.
    if (point < 1 || point > data.pointCount() || row < 1 || row >= kPointListRows) return {};
    const SurveyPoint& p = data.points.At(point);
    if (!isPlaced(p)) return {};
    switch (row) {
        case 1: return FormatGeoLong(p.position.latitude);
        case 2: return FormatGeoLong(p.position.longitude);
        case 3: return p.description;
        case 14: return std::to_string(p.colorIndex);
        // Rows 4 to 13 are items 1 to 10: row 4 reads items[0], row 13 reads items[9].
        default: return p.items[static_cast<std::size_t>(row - 4)];
    }
}

// A widest text of 1000 twips gives a column of 1100.
int ListColumnWidth(double widestTwips) { return static_cast<int>(RoundEven(1.1 * widestTwips)); }

int PointListLabelWidth(const ItemLabels& labels, const TextMeasure& measure) {
    double widest = 0;
    for (const std::string& label : PointListRowLabels(labels)) widest = std::max(widest, measure.WidthTwips(label));
    return ListColumnWidth(widest);
}

int PointColumnWidth(const SurveyData& data, int point, const TextMeasure& measure) {
    // The header always counts, so an unplaced or unknown point still gets a column that fits its
    // header.
    double widest = measure.WidthTwips(PointColumnHeader(point));
    if (point >= 1 && point <= data.pointCount() && isPlaced(data.points.At(point))) {
        for (int row = 1; row < kPointListRows; ++row)
            widest = std::max(widest, measure.WidthTwips(PointCellText(data, point, row)));
    }
    return ListColumnWidth(widest);
}

std::vector<int> PointListColumnWidths(const SurveyData& data, const TextMeasure& measure) {
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(data.pointCount()) + 1);
    widths.push_back(PointListLabelWidth(data.itemLabels, measure));
    for (int i = 1; i <= data.pointCount(); ++i) widths.push_back(PointColumnWidth(data, i, measure));
    return widths;
}

// Trace: widths {1000, 2000, 3000} and screen 2500 give left edges {0, 1000, 3000}; column 2
// starts past the screen, so n is 1 and the width is 1000 + 2400 = 3400. The label column always
// counts, since n stops at 0.
int PointListFittedWidth(const std::vector<int>& widths, int screenWidth) {
    if (widths.empty()) return 0;
    // Left edges of the columns, from the grid's left edge.
    std::vector<long long> left(widths.size(), 0);
    for (std::size_t c = 1; c < widths.size(); ++c) left[c] = left[c - 1] + widths[c - 1];
    std::size_t n = widths.size() - 1;
    while (n > 0 && left[n] >= screenWidth) --n;
    return static_cast<int>(left[n] + RoundEven(1.2 * widths[n]));
}

ScreenBox FitIntoArea(const ScreenBox& area, WindowPosition at, int width, int height) {
    if (area.width <= 0 || area.height <= 0) return {at.left, at.top, width, height};
    ScreenBox box;
    // The size is clamped first so that the position's upper bound never falls below the area's
    // left or top edge, which std::clamp requires.
    box.width = std::clamp(width, 0, area.width);
    box.height = std::clamp(height, 0, area.height);
    box.left = std::clamp(at.left, area.left, area.left + area.width - box.width);
    box.top = std::clamp(at.top, area.top, area.top + area.height - box.height);
    return box;
}

void PointListOpened(AppState& state) { state.session.pointListOpen = true; }
void PointListClosed(AppState& state) { state.session.pointListOpen = false; }

Outcome PointListClicked(AppState& state, int point) {
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    if (point < 1 || point > d.pointCount()) return {};
    cur.currentPoint = static_cast<std::int16_t>(point);
    // The buffer is loaded in every mode, so that choosing Point mode later shows this point.
    LoadCurrentPoint(d, cur);
    if (state.session.editMode != EditMode::Point) return {};
    return ShowPoint(state, cur.editPoint);
}

}  // namespace tundrix
