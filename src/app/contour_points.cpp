#include "app/contour_points.h"

#include <utility>

#include "base/number_text.h"

namespace tundrix {

EvaluationPointGatherer::EvaluationPointGatherer(int itemPosition, std::vector<bool> use)
    : item_(static_cast<std::size_t>(itemPosition)), use_(std::move(use)) {}

void EvaluationPointGatherer::Take(const PointView& p) {
    const auto flag = static_cast<std::size_t>(taken_++);
    if (!isPlaced(p.position) || (flag < use_.size() && !use_[flag])) return;
    const std::string_view item = p.items[item_];
    const std::int32_t lon = p.position.longitude, lat = p.position.latitude;
    const GeoPoint place{lon, lat};
    // At a place already taken the item is only checked to be a number and
    // the point carries the value of the first point there.
    if (const std::int32_t first = carried_.Find(place); first >= 0) {
        if (IsNumber(item)) points_.push_back({lon, lat, points_[static_cast<std::size_t>(first)].value});
        return;
    }
    const std::optional<double> v = ParseNumber(item);
    if (!v) return;
    points_.push_back({lon, lat, *v});
    carried_.Add(place, static_cast<std::int32_t>(points_.size() - 1));
}

}  // namespace tundrix
