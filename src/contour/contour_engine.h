#pragma once
// The contour engine behind the contour-line dialog: "実行" (RunContour) links
// the chosen points into a network, finds where an item takes a set value and
// joins those places into segments; "ライン出力" (OutputContourLines) joins the
// segments into chains and adds them to the survey as lines.
//
// Places are geographic units (tenths of an arc-second) used as plain x and y.
// Evaluation points, crossings and segments are numbered from 1 in the result
// (32-bit numbers, so runs are not limited to 256 points).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/coordinates.h"
#include "survey/survey_data.h"

namespace tundrix {

struct ViewRange;
struct MapCanvas;
class DrawingSurface;

struct EvalPoint {
    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    double value = 0;
    GeoPoint Place() const { return {longitude, latitude}; }
};

// An edge of the network; first < second (evaluation point numbers).
struct PointPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int64_t distance = 0;  // rounded straight distance; −1 for one place
};

struct ContourCrossing {
    std::int32_t longitude = 0;  // the place rounded to whole units
    std::int32_t latitude = 0;
    std::int32_t pointA = 0;     // the edge that holds the place
    std::int32_t pointB = 0;
    bool atPoint = false;        // the place is an evaluation point itself
    // The interpolation factor: the exact place is B − (B − A)·fraction
    // (0 at B, 1 at A). Kept so that later tests need not use the rounded place.
    double fraction = 0;
    friend bool operator==(const ContourCrossing&, const ContourCrossing&) = default;
};

struct ContourSegment {
    std::int32_t from = 0;   // crossing numbers
    std::int32_t to = 0;
    std::int32_t vertex = 0; // the evaluation point around which it was found
    friend bool operator==(const ContourSegment&, const ContourSegment&) = default;
};

struct ContourResult {
    std::vector<ContourCrossing> crossings;  // crossing i is crossings[i - 1]
    std::vector<ContourSegment> segments;
    std::int16_t itemNumber = 0;             // 1..10
    double setValue = 0;
    // The run's evaluation points and network, in network order (for the
    // command-line tool and the tests; the output does not read them).
    std::vector<EvalPoint> points;
    std::vector<PointPair> network;

    std::int32_t crossingCount() const { return static_cast<std::int32_t>(crossings.size()); }
    std::int32_t segmentCount() const { return static_cast<std::int32_t>(segments.size()); }
};

// The dialog's result log (six slots) or any other sink of the run's messages.
using AppendResultFn = std::function<void(const std::string&)>;

// The most evaluation points a run takes; a run with more stops with
// kTooManyPointsMessage and no result.
inline constexpr std::int32_t kMaxEvalPoints = 20000;
inline constexpr const char* kTooManyPointsMessage = "評価ﾎﾟｲﾝﾄ数が多すぎます";

// A decimal number (optional sign, digits with an optional fraction, an
// optional exponent; blanks around are ignored). Empty text, other forms and
// values beyond the range of a double fail; values below its range read as 0.
std::optional<double> ParseNumber(std::string_view text);

// Whether segment p1–p2 crosses segment p3–p4 (whole places): any common
// point counts, except that identical segments do not cross and segments
// whose only common point is an end of both do not cross; collinear segments
// that share an end cross when they overlap beyond it.
bool SegmentsCross(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4);

// Where the preview of a run is drawn (the map picture's canvas and view).
struct PreviewTarget {
    const ViewRange* view = nullptr;
    const MapCanvas* canvas = nullptr;
    DrawingSurface* surface = nullptr;
};

// "実行". itemPosition is the item list position 0..9 (−1: none chosen).
// Discards the previous result, writes the run's messages through `log`,
// fills `result` and returns true when a result was produced. Points use the
// contourUse flags of `data` (a point beyond the flags counts as used). When
// `preview` is given, the segments are drawn on its canvas in the surface's
// foreground colour. Showing the busy pointer is the caller's work.
bool RunContour(int itemPosition, std::string_view setValueText, const SurveyData& data,
                ContourResult& result, const AppendResultFn& log, const PreviewTarget* preview = nullptr);

// Draws every segment of a result as a straight line on the canvas surface.
void DrawContourPreview(const ContourResult& result, const ViewRange& view, const MapCanvas& canvas,
                        DrawingSurface& surface);

// "ライン出力": merges coincident crossings of the result (in place), joins the
// segments into chains and stores each chain as a line of `data` (filling
// lines whose start is not placed before appending; mesh codes are derived
// against `view`). Sets currentLine to the last line written and editLine to
// a copy of it; showing it when the edit mode is Line is the caller's work.
// Returns the number of chains. When the line collection is full, the chains
// that no longer fit are not stored (and not counted).
std::int32_t OutputContourLines(ContourResult& result, SurveyData& data, const ViewRange& view);

// The set value as a line description shows it: plain decimal, at most 15
// significant digits, no decimal point for a whole number.
std::string FormatSetValue(double value);

}  // namespace tundrix
