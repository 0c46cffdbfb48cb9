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

}  // namespace

std::vector<EvalPoint> EvaluationPoints(const SurveyData& data, int itemPosition, const std::vector<bool>& use) {
    std::vector<EvalPoint> points;
    if (itemPosition < 0 || itemPosition >= kItemCount) return points;
    const auto item = static_cast<std::size_t>(itemPosition);
    CarriedPlaces carried(points);
    for (int j = 1; j <= data.pointCount(); ++j) {
        const auto& p = data.points.At(j);
        const auto flag = static_cast<std::size_t>(j - 1);
        const bool used = flag >= use.size() || use[flag];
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

namespace {

std::vector<GeoPoint> PlacesOf(const std::vector<EvalPoint>& points) {
    std::vector<GeoPoint> places(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) places[i] = points[i].Place();
    return places;
}

}  // namespace

ContourRun RunContour(std::vector<EvalPoint> points, double setValue) {
    ContourRun run;
    if (points.size() <= 2) {
        run.refusal = ContourRefusal::TooFewPoints;
        return run;
    }
    if (points.size() > static_cast<std::size_t>(kMaxEvalPoints)) {
        run.refusal = ContourRefusal::TooManyPoints;
        return run;
    }
    contour::Network network = contour::BuildNetwork(PlacesOf(points));
    contour::Crossings found = contour::FindCrossings(points, network.edges, setValue);
    std::vector<ContourSegment> segments = contour::LinkCrossings(points, network, found);
    segments = contour::DropRepeatedSegments(segments, found.places);
    segments = contour::DropSegmentsLeavingTheirTriangle(segments, found, network);

    ContourResult& result = run.result.emplace();
    result.crossings = std::move(found.places);
    result.segments = std::move(segments);
    result.setValue = setValue;
    result.points = std::move(points);
    result.network = std::move(network.edges);
    return run;
}

}  // namespace tundrix
