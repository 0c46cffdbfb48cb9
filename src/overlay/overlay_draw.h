#pragma once
// The survey overlays drawn over the terrain: every placed line with its
// description, every placed point as a small square with its label, the
// legend naming what the labels show, and every placed text. They draw on the
// surface they are given (the map picture or the printer) in its side x side
// user scale, y growing downwards. Also the geometry of the current-record
// markers (crosses on a point or a line's ends, an underline below a text),
// which the map window draws over its picture.

#include <cstdint>
#include <string>

#include "survey/survey_data.h"
#include "view/view_range.h"

namespace tundrix {

class DrawingSurface;

// Surface position of a placed position: its view coordinates divided by the
// canvas's divisor and rounded to whole surface units (ties to even), y
// measured down from the top (side - round(y / divisor)). Reads only the
// canvas's side and divisor.
SurfacePoint SurfacePositionOf(const MapPosition& position, const ViewRange& view, const MapCanvas& canvas);

// The label written above a point: the description when bit 0 of `labelMask`
// is set, then item i for every set bit i (value 2^i, i = 1..10), separated
// by one blank. An empty description with bit 0 set leaves the label empty,
// so the first item gets no leading blank.
std::string PointLabel(const SurveyPoint& point, std::uint32_t labelMask);
// The legend: "説明" for bit 0, then the item labels of the set bits, built
// as PointLabel builds a label.
std::string LegendText(const ItemLabels& labels, std::uint32_t labelMask);

// The three loops. Each reads the surface's foreground colour first, draws
// every placed record of its collection from the first to the last, and sets
// the foreground colour back at the end. Nothing is culled against the view.
// Lines are drawn only when both ends are placed.
void DrawLines(DrawingSurface& surface, const SurveyData& data, const ViewRange& view, const MapCanvas& canvas);
// Then, when at least one placed point was drawn, the legend in the restored
// foreground colour: one line near the bottom-left of the map square, its
// bottom edge at 93.5 % of the side (an empty line for an all-zero mask).
void DrawPoints(DrawingSurface& surface, const SurveyData& data, const ViewRange& view, const MapCanvas& canvas);
void DrawTexts(DrawingSurface& surface, const SurveyData& data, const ViewRange& view, const MapCanvas& canvas);

// One line in its colour: a smooth curve through its relay points when it
// has any, else a straight segment; then its description centred above the
// start, the text's bottom edge at the start's height. Leaves the foreground
// colour at the line's colour.
void DrawLine(DrawingSurface& surface, const SurveyLine& line, const ViewRange& view, const MapCanvas& canvas);
// One point: a box of side 0.004 x side centred on it, and its label centred
// above it, the label's top 1.2 label heights above the centre, both in the
// point's colour. Leaves the foreground colour at the point's colour.
void DrawPoint(DrawingSurface& surface, const SurveyPoint& point, std::uint32_t labelMask, const ViewRange& view,
               const MapCanvas& canvas);
// One text in its colour, its top-left corner at its position. Leaves the
// foreground colour at the text's colour.
void DrawText(DrawingSurface& surface, const SurveyText& text, const ViewRange& view, const MapCanvas& canvas);

// ------------------------------------------------------------ markers
// Marker strokes in surface units, as plain data for the window to draw.

struct MarkerStroke {
    SurfacePoint from;
    SurfacePoint to;
    bool visible = false;
};

// A cross: the vertical stroke (pCursol1 or pCursol3) and the horizontal
// stroke (pCursol2 or pCursol4).
struct MarkerCross {
    MarkerStroke vertical;
    MarkerStroke horizontal;
};

// The crosses of a line: at its start (pCursol1, pCursol2) and at its end
// (pCursol3, pCursol4).
struct LineMarkerSet {
    MarkerCross start;
    MarkerCross end;
};

// The cross at surface position p on a map of side `side`, both strokes
// visible. It is not symmetric about p: the vertical stroke runs from
// 0.018 x side above to 0.02 x side below, the horizontal one from
// 0.016 x side left to 0.018 x side right.
MarkerCross CrossAt(SurfacePoint p, double side);
// The cross on a point.
MarkerCross PointMarker(const SurveyPoint& point, const ViewRange& view, const MapCanvas& canvas);
// The crosses on a line's ends. The end cross is hidden when the end lies at
// the start's longitude and latitude (a closed line) or is not placed.
LineMarkerSet LineMarkers(const SurveyLine& line, const ViewRange& view, const MapCanvas& canvas);
// The underline below a text, 1.1 text heights below its top-left corner and
// as wide as the text; textWidth and textHeight as the map picture measures
// the text.
MarkerStroke TextUnderline(const SurveyText& text, double textWidth, double textHeight, const ViewRange& view,
                           const MapCanvas& canvas);
// The same underline for a text whose top-left corner is at surface position p.
MarkerStroke UnderlineAt(SurfacePoint p, double textWidth, double textHeight);

}  // namespace tundrix
