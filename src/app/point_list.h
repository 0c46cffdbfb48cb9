#pragma once
// The point list (frmData): what its grid shows, how wide its columns and
// the window are, and what a click on a point's column does. The grid has a
// header row (row 0) and a label column (column 0); column i (1 to
// pointCount) is point i, rows 1 to 14 its fields. The window measures texts
// in its own font; everything else is decided here.
//
// Widths are twips.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/outcome.h"

namespace tundrix {

inline constexpr int kPointListRows = 15;  // the header row and 14 field rows

// The width of a text in the list's font, twips.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual double WidthTwips(std::string_view utf8) const = 0;
};

// Column 0, rows 1 to 14: "北緯", "東経", "説明", the ten item labels as they
// now read, "ｶﾗｰｲﾝﾃﾞｯｸｽ".
std::array<std::string, kPointListRows - 1> PointListRowLabels(const ItemLabels& labels);
// The header of point i's column: "ﾎﾟｲﾝﾄ" followed by i.
std::string PointColumnHeader(int point);
// Row `row` (1 to 14) of point `point`'s column: latitude and longitude in
// the long form, description, items 1 to 10, colour index. Empty for a point
// that is not placed, and for a point or row the data does not have (a grid
// that has not yet caught up with a change reads nothing past the data).
std::string PointCellText(const SurveyData& data, int point, int row);

// A column as wide as 1.1 times its widest text, rounded.
int ListColumnWidth(double widestTwips);
// The label column's width.
int PointListLabelWidth(const ItemLabels& labels, const TextMeasure& measure);
// Point i's column: its header and, when placed, its 14 texts.
int PointColumnWidth(const SurveyData& data, int point, const TextMeasure& measure);
// Every column's width, the label column first (pointCount + 1 values).
std::vector<int> PointListColumnWidths(const SurveyData& data, const TextMeasure& measure);

// The window's width when it opens: only as wide as the columns that start
// within the screen's width. The last such column n is shown with a fifth of
// its width to spare: left edge of column n + 1.2 x its width, rounded.
// `widths` are the grid's columns, the label column first.
int PointListFittedWidth(const std::vector<int>& widths, int screenWidth);

// A screen area or a window's whole frame (any one unit throughout).
struct ScreenBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};
// Where a window of `width` x `height` wanted at `at` goes in the free area of
// the screen (what panels and docks leave): never larger than the area, and
// moved inside it as far as needed, so its title bar and close box stay in
// reach. An empty area leaves the window as it is.
ScreenBox FitIntoArea(const ScreenBox& area, WindowPosition at, int width, int height);

// The point list is shown (or closed): the open flag that the refreshes
// after a change of the points go by.
void PointListOpened(AppState& state);
void PointListClosed(AppState& state);

// A click on point `point`'s column: it becomes the current point and its
// buffer a copy of it; in Point mode the data entry window shows it at once,
// in the other modes it shows when Point mode is chosen. A column the data
// does not have changes nothing.
Outcome PointListClicked(AppState& state, int point);

}  // namespace tundrix
