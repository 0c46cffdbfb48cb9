#include "contour/contour_engine.h"

#include <cmath>

#include "base/number_text.h"

#include "contour/crossings.h"
#include "contour/linking.h"
#include "contour/network.h"
#include "contour/point_grid.h"

namespace tundrix {

// ---------------------------------------------------------------- 実行

namespace {

// The set value, when an item is chosen and the text reads as a number. Both
// checks run, so both messages can appear, in this order.
std::optional<double> CheckedSetValue(int itemPosition, std::string_view setValueText, const AppendResultFn& log) {
    bool failed = false;
    if (itemPosition < 0 || itemPosition >= kItemCount) {
        log("選択項目が指定されていません");
        failed = true;
    }
    const auto setValue = ParseNumber(setValueText);
    if (!setValue) {
        log("設定値が正しくありません");
        failed = true;
    }
    if (failed) return std::nullopt;
    return setValue;
}

// The placed points marked for use whose item at `item` reads as a number,
// in point order.
std::vector<EvalPoint> EvaluationPoints(const SurveyData& data, std::size_t item) {
    std::vector<EvalPoint> points;
    for (int j = 1; j <= data.pointCount(); ++j) {
        const auto& p = data.points.At(j);
        const auto flag = static_cast<std::size_t>(j - 1);
        const bool used = flag >= data.contourUse.size() || data.contourUse[flag];
        if (!isPlaced(p) || !used) continue;
        const auto v = ParseNumber(p.items[item]);
        if (!v) continue;
        points.push_back({p.position.longitude, p.position.latitude, *v});
    }
    return points;
}

// Reports the number of evaluation points; false, with the reason, when a run
// cannot take that many.
bool UsableCount(std::size_t count, const AppendResultFn& log) {
    const auto n = static_cast<std::int32_t>(count);
    log("評価ﾎﾟｲﾝﾄ数 " + std::to_string(n));
    if (n <= 2) {
        log("評価ﾎﾟｲﾝﾄ数が足りません");
        return false;
    }
    if (n > kMaxEvalPoints) {
        log(kTooManyPointsMessage);
        return false;
    }
    return true;
}

std::vector<GeoPoint> PlacesOf(const std::vector<EvalPoint>& points) {
    std::vector<GeoPoint> places(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) places[i] = points[i].Place();
    return places;
}

}  // namespace

std::optional<ContourResult> RunContour(int itemPosition, std::string_view setValueText, const SurveyData& data,
                                        const AppendResultFn& log) {
    const std::optional<double> setValue = CheckedSetValue(itemPosition, setValueText, log);
    if (!setValue) return std::nullopt;
    log("検索ﾎﾟｲﾝﾄ数 " + std::to_string(data.pointCount()));
    std::vector<EvalPoint> points = EvaluationPoints(data, static_cast<std::size_t>(itemPosition));
    if (!UsableCount(points.size(), log)) return std::nullopt;

    const std::vector<GeoPoint> places = PlacesOf(points);
    contour::Grid grid(places);
    contour::Network network = contour::BuildNetwork(places, grid);
    contour::Crossings found = contour::FindCrossings(points, network.edges, *setValue);
    std::vector<ContourSegment> segments = contour::LinkCrossings(points, network, found);
    segments = contour::DropRepeatedSegments(segments, found.places);
    segments = contour::DropSegmentsLeavingTheirTriangle(segments, found, network, grid);

    ContourResult result;
    result.crossings = std::move(found.places);
    result.segments = std::move(segments);
    result.itemNumber = static_cast<std::int16_t>(itemPosition + 1);
    result.setValue = *setValue;
    result.points = std::move(points);
    result.network = std::move(network.edges);
    log("接続ライン数 " + std::to_string(result.segmentCount()));
    return result;
}

}  // namespace tundrix
