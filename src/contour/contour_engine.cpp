#include "contour/contour_engine.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

// The places already carried by an evaluation point, each with the first
// point there (open addressing on the place, never more than half full; it
// grows with the places, which copies do not add to).
class CarriedPlaces {
public:
    explicit CarriedPlaces(const std::vector<EvalPoint>& points) : points_(points), slots_(64, -1) {}
    // The first point at `place`, or −1 when none is there yet.
    std::int32_t Find(GeoPoint place) const { return slots_[SlotOf(place)]; }
    void Add(GeoPoint place, std::int32_t point) {
        if (2 * (count_ + 1) > slots_.size()) {
            std::vector<std::int32_t> old(slots_.size() * 2, -1);
            old.swap(slots_);
            for (const std::int32_t k : old)
                if (k >= 0) slots_[SlotOf(points_[static_cast<std::size_t>(k)].Place())] = k;
        }
        slots_[SlotOf(place)] = point;
        ++count_;
    }

private:
    // The slot of `place`, or the free one where it would go.
    std::size_t SlotOf(GeoPoint place) const {
        const std::uint64_t key = (std::uint64_t(std::uint32_t(place.longitude)) << 32) | std::uint32_t(place.latitude);
        const std::size_t mask = slots_.size() - 1;
        std::size_t h = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots_[h] >= 0 && !(points_[static_cast<std::size_t>(slots_[h])].Place() == place)) h = (h + 1) & mask;
        return h;
    }
    const std::vector<EvalPoint>& points_;
    std::vector<std::int32_t> slots_;
    std::size_t count_ = 0;
};

// The placed points marked for use whose item at `item` reads as a number,
// in point order. A point at the place of an earlier evaluation point takes
// no part in the run (the network joins distinct places): its item is only
// checked to be a number, which makes it count, and it carries the value of
// that earlier point.
std::vector<EvalPoint> EvaluationPoints(const SurveyData& data, std::size_t item) {
    std::vector<EvalPoint> points;
    CarriedPlaces carried(points);
    for (int j = 1; j <= data.pointCount(); ++j) {
        const auto& p = data.points.At(j);
        const auto flag = static_cast<std::size_t>(j - 1);
        const bool used = flag >= data.contourUse.size() || data.contourUse[flag];
        if (!isPlaced(p) || !used) continue;
        const GeoPoint place = p.position.Geo();
        if (const std::int32_t first = carried.Find(place); first >= 0) {
            if (IsNumber(p.items[item]))
                points.push_back({place.longitude, place.latitude, points[static_cast<std::size_t>(first)].value});
            continue;
        }
        const auto v = ParseNumber(p.items[item]);
        if (!v) continue;
        carried.Add(place, static_cast<std::int32_t>(points.size()));
        points.push_back({place.longitude, place.latitude, *v});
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

    contour::Network network = contour::BuildNetwork(PlacesOf(points));
    contour::Crossings found = contour::FindCrossings(points, network.edges, *setValue);
    std::vector<ContourSegment> segments = contour::LinkCrossings(points, network, found);
    segments = contour::DropRepeatedSegments(segments, found.places);
    segments = contour::DropSegmentsLeavingTheirTriangle(segments, found, network);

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
