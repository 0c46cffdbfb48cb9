#pragma once
// The contour engine: RunContour links evaluation points (places with a
// number each) into a network, finds where the numbers take a set value and
// joins those places into segments; JoinContourLines joins the segments into
// chains. The contour dialog (app/contour_dialog) reads its texts, writes its
// messages and turns the chains into lines of the survey.
//
// A run is a chain of stages, each in a file of its own: the evaluation points
// (here), a grid over them (point_grid), the network (network, enclosure),
// the crossing places (crossings), the segments around each point and their
// cleaning (linking). Its result goes to two consumers: the preview
// (overlay/contour_preview) and the chains (output_lines).

#include <cstdint>
#include <optional>
#include <vector>

#include "contour/contour_result.h"
#include "survey/survey_data.h"

namespace tundrix {

// Why a run made no result.
enum class ContourRefusal {
    TooFewPoints,   // two evaluation points or fewer
    TooManyPoints,  // more than kMaxEvalPoints
};

// The most evaluation points a run takes.
inline constexpr std::int32_t kMaxEvalPoints = 20000;

// What a run gives: a result, or the reason it made none.
struct ContourRun {
    std::optional<ContourResult> result;
    ContourRefusal refusal = ContourRefusal::TooFewPoints;  // read only without a result
};

// The evaluation points of `data` for item list position `item` (0..9):
// the placed points marked in `use` (a point beyond it counts as marked)
// whose item reads as a number, in point order. A point at the place of an
// earlier evaluation point takes no part in the run (the network joins
// distinct places): its item is only checked to be a number, which makes it
// count, and it carries the value of that earlier point.
std::vector<EvalPoint> EvaluationPoints(const SurveyData& data, int item, const std::vector<bool>& use);

// The run over `points` at `setValue`: the network, the places where the
// value is crossed and the segments joining them. The result's itemNumber is
// left for the caller. Draws and writes nothing.
ContourRun RunContour(std::vector<EvalPoint> points, double setValue);

// A contour line as the output makes it: the rounded places of its
// crossings, from start to end (a closed line ends where it starts).
using ContourLinePlaces = std::vector<GeoPoint>;

// Merges coincident crossings of the result (in place) and joins its
// segments into chains: the open ones from their free ends first, then the
// closed ones.
std::vector<ContourLinePlaces> JoinContourLines(ContourResult& result);

}  // namespace tundrix
