#pragma once
// The contour engine behind the contour-line dialog: "実行" (RunContour) links
// the chosen points into a network, finds where an item takes a set value and
// joins those places into segments; "ライン出力" (OutputContourLines) joins the
// segments into chains and adds them to the survey as lines.
//
// A run is a chain of stages, each in a file of its own: the evaluation points
// (here), a grid over them (point_grid), the network (network, enclosure),
// the crossing places (crossings), the segments around each point and their
// cleaning (linking). Its result goes to two consumers: the preview
// (overlay/contour_preview) and the output of lines (output_lines).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "contour/contour_result.h"
#include "survey/survey_data.h"

namespace tundrix {

struct ViewRange;

// The dialog's result log (six slots) or any other sink of the run's messages.
using AppendResultFn = std::function<void(const std::string&)>;

// The most evaluation points a run takes; a run with more stops with
// kTooManyPointsMessage and no result.
inline constexpr std::int32_t kMaxEvalPoints = 20000;
inline constexpr const char* kTooManyPointsMessage = "評価ﾎﾟｲﾝﾄ数が多すぎます";

// "実行". itemPosition is the item list position 0..9 (−1: none chosen).
// Writes the run's messages through `log` and returns the result, or nothing
// when the run stops early (its messages say why). Points use the contourUse
// flags of `data` (a point beyond the flags counts as used). Draws nothing:
// the caller holds the result in place of the previous one and hands it to
// DrawContourPreview. Showing the busy pointer is the caller's work.
std::optional<ContourResult> RunContour(int itemPosition, std::string_view setValueText, const SurveyData& data,
                                        const AppendResultFn& log);

// "ライン出力": merges coincident crossings of the result (in place), joins the
// segments into chains and stores each chain as a line of `data` (filling
// lines whose start is not placed before appending; mesh codes are derived
// against `view`). Sets currentLine to the last line written and editLine to
// a copy of it; showing it when the edit mode is Line is the caller's work.
// Returns the number of chains. When the line collection is full, the chains
// that no longer fit are not stored (and not counted).
std::int32_t OutputContourLines(ContourResult& result, SurveyData& data, const ViewRange& view);

}  // namespace tundrix
