#include "overlay/overlay_draw.h"

#include "geo/coordinates.h"
#include "base/rounding.h"
#include "overlay/smooth_curve.h"
#include "view/drawing_surface.h"

namespace tundrix {
namespace {

// Half the side of a point's square, as a share of the map's side.
constexpr double kPointHalfBox = 0.002;
// A point's label stands this many label heights above the point's centre.
constexpr double kLabelLift = 1.2;
// The legend's left edge and bottom edge, as shares of the map's side.
constexpr double kLegendLeft = 0.05;
constexpr double kLegendBottom = 0.935;
// The marker cross reaches further down and right than up and left.
constexpr double kCrossUp = 0.018;
constexpr double kCrossDown = 0.02;
constexpr double kCrossLeft = 0.016;
constexpr double kCrossRight = 0.018;
// A text's underline lies this many text heights below its top.
constexpr double kUnderlineDrop = 1.1;

constexpr const char* kDescriptionLegend = "説明";

bool MaskHas(std::uint32_t mask, int bit) { return ((mask >> bit) & 1u) != 0; }

// Adds a part after one blank, or takes it as the text while the text is empty.
void Append(std::string& text, const std::string& part) {
    if (text.empty()) {
        text = part;
    } else {
        text += ' ';
        text += part;
    }
}

// Prints `text` with its top-left corner at (x, y).
void PrintAt(DrawingSurface& surface, double x, double y, const std::string& text) {
    surface.SetCurrent(x, y);
    surface.Print(text);
}

}  // namespace

SurfacePoint SurfacePositionOf(const MapPosition& position, const ViewRange& view, const MapCanvas& canvas) {
    const ViewPoint v = PositionToView(view, position.meshCode, position.normX, position.normY);
    // A whole view coordinate over the single-precision divisor, in double
    // precision, rounded to whole surface units.
    const double divisor = canvas.divisor;
    return {static_cast<double>(RoundEven(v.x / divisor)),
            static_cast<double>(canvas.side) - static_cast<double>(RoundEven(v.y / divisor))};
}

std::string PointLabel(const SurveyPoint& point, std::uint32_t labelMask) {
    std::string label;
    if (MaskHas(labelMask, 0)) label = point.description;
    for (int i = 1; i <= kItemCount; ++i) {
        if (MaskHas(labelMask, i)) Append(label, point.items[static_cast<std::size_t>(i - 1)]);
    }
    return label;
}

std::string LegendText(const ItemLabels& labels, std::uint32_t labelMask) {
    std::string text;
    if (MaskHas(labelMask, 0)) text = kDescriptionLegend;
    for (int i = 1; i <= kItemCount; ++i) {
        if (MaskHas(labelMask, i)) Append(text, labels[static_cast<std::size_t>(i - 1)]);
    }
    return text;
}

void DrawLine(DrawingSurface& surface, const SurveyLine& line, const ViewRange& view, const MapCanvas& canvas) {
    const SurfacePoint s = SurfacePositionOf(line.start, view, canvas);
    const SurfacePoint e = SurfacePositionOf(line.end, view, canvas);
    const Rgb color = ColorOf(line.colorIndex);
    surface.SetForeColor(color);
    if (line.relayCount() > 0) {
        surface.SetCurrent(s.x, s.y);
        DrawCurve(surface, line, view, canvas);
    } else {
        surface.Line(s.x, s.y, e.x, e.y, color);
    }
    // Centred above the start, its bottom edge at the start's height.
    const double tw = surface.TextWidth(line.description);
    const double th = surface.TextHeight(line.description);
    PrintAt(surface, s.x - tw / 2, s.y - th, line.description);
}

void DrawPoint(DrawingSurface& surface, const SurveyPoint& point, std::uint32_t labelMask, const ViewRange& view,
               const MapCanvas& canvas) {
    const SurfacePoint p = SurfacePositionOf(point.position, view, canvas);
    const double d = canvas.side * kPointHalfBox;
    const Rgb color = ColorOf(point.colorIndex);
    surface.SetForeColor(color);
    // The same size at every scale: 0.004 of the map's side.
    surface.Box(static_cast<double>(RoundEven(p.x - d)), static_cast<double>(RoundEven(p.y - d)),
                static_cast<double>(RoundEven(p.x + d)), static_cast<double>(RoundEven(p.y + d)), color);
    const std::string label = PointLabel(point, labelMask);
    const double tw = surface.TextWidth(label);
    const double th = surface.TextHeight(label);
    PrintAt(surface, p.x - tw / 2, p.y - kLabelLift * th, label);
}

void DrawText(DrawingSurface& surface, const SurveyText& text, const ViewRange& view, const MapCanvas& canvas) {
    const SurfacePoint p = SurfacePositionOf(text.position, view, canvas);
    surface.SetForeColor(ColorOf(text.colorIndex));
    PrintAt(surface, p.x, p.y, text.text);
}

void DrawLines(DrawingSurface& surface, const SurveyData& data, const ViewRange& view, const MapCanvas& canvas) {
    const Rgb saved = surface.ForeColor();
    // A line read from a file may carry a start without an end; it has no
    // place to be drawn to, so only lines with both ends placed are drawn.
    for (const SurveyLine& line : data.lines.Raw()) {
        if (isPlaced(line)) DrawLine(surface, line, view, canvas);
    }
    surface.SetForeColor(saved);
}

void DrawPoints(DrawingSurface& surface, const SurveyData& data, const ViewRange& view, const MapCanvas& canvas) {
    const Rgb saved = surface.ForeColor();
    bool anyDrawn = false;
    for (const SurveyPoint& point : data.points.Raw()) {
        if (!isPlaced(point)) continue;
        DrawPoint(surface, point, data.labelMask, view, canvas);
        anyDrawn = true;
    }
    surface.SetForeColor(saved);
    if (!anyDrawn) return;
    const std::string legend = LegendText(data.itemLabels, data.labelMask);
    const double side = canvas.side;
    PrintAt(surface, side * kLegendLeft, side * kLegendBottom - surface.TextHeight(legend), legend);
}

void DrawTexts(DrawingSurface& surface, const SurveyData& data, const ViewRange& view, const MapCanvas& canvas) {
    const Rgb saved = surface.ForeColor();
    for (const SurveyText& text : data.texts.Raw()) {
        if (isPlaced(text)) DrawText(surface, text, view, canvas);
    }
    surface.SetForeColor(saved);
}

MarkerCross CrossAt(SurfacePoint p, double side) {
    MarkerCross cross;
    cross.vertical = {{p.x, p.y - kCrossUp * side}, {p.x, p.y + kCrossDown * side}, true};
    cross.horizontal = {{p.x - kCrossLeft * side, p.y}, {p.x + kCrossRight * side, p.y}, true};
    return cross;
}

MarkerCross PointMarker(const SurveyPoint& point, const ViewRange& view, const MapCanvas& canvas) {
    return CrossAt(SurfacePositionOf(point.position, view, canvas), canvas.side);
}

LineMarkerSet LineMarkers(const SurveyLine& line, const ViewRange& view, const MapCanvas& canvas) {
    LineMarkerSet markers;
    markers.start = CrossAt(SurfacePositionOf(line.start, view, canvas), canvas.side);
    // A line that ends where it starts (a closed contour) shows one cross; an
    // end that is not placed has no position to mark.
    const bool endApart = line.end.longitude != line.start.longitude || line.end.latitude != line.start.latitude;
    if (endApart && isPlaced(line.end)) {
        markers.end = CrossAt(SurfacePositionOf(line.end, view, canvas), canvas.side);
    }
    return markers;
}

MarkerStroke TextUnderline(const SurveyText& text, double textWidth, double textHeight, const ViewRange& view,
                           const MapCanvas& canvas) {
    return UnderlineAt(SurfacePositionOf(text.position, view, canvas), textWidth, textHeight);
}

MarkerStroke UnderlineAt(SurfacePoint p, double textWidth, double textHeight) {
    const double y = p.y + kUnderlineDrop * textHeight;
    return {{p.x, y}, {p.x + textWidth, y}, true};
}

}  // namespace tundrix
