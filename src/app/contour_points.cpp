#include "app/contour_points.h"

#include <utility>

#include "base/number_text.h"

namespace tundrix {

EvaluationPointGatherer::EvaluationPointGatherer(int itemPosition, std::vector<bool> use)
    : item_(static_cast<std::size_t>(itemPosition)), use_(std::move(use)), slots_(1024, -1) {}

std::size_t EvaluationPointGatherer::SlotOf(std::int32_t longitude, std::int32_t latitude) const {
    const std::uint64_t key = (std::uint64_t(std::uint32_t(longitude)) << 32) | std::uint32_t(latitude);
    const std::size_t mask = slots_.size() - 1;
    std::size_t h = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    for (;;) {
        const std::int32_t k = slots_[h];
        if (k < 0) return h;
        const EvalPoint& e = points_[static_cast<std::size_t>(k)];
        if (e.longitude == longitude && e.latitude == latitude) return h;
        h = (h + 1) & mask;
    }
}

void EvaluationPointGatherer::AddPlace(std::int32_t point) {
    if (2 * (places_ + 1) > slots_.size()) {
        std::vector<std::int32_t> old(slots_.size() * 2, -1);
        old.swap(slots_);
        for (const std::int32_t k : old)
            if (k >= 0) {
                const EvalPoint& e = points_[static_cast<std::size_t>(k)];
                slots_[SlotOf(e.longitude, e.latitude)] = k;
            }
    }
    const EvalPoint& e = points_[static_cast<std::size_t>(point)];
    slots_[SlotOf(e.longitude, e.latitude)] = point;
    ++places_;
}

void EvaluationPointGatherer::Take(const PointView& p) {
    const auto flag = static_cast<std::size_t>(taken_++);
    if (!isPlaced(p.position) || (flag < use_.size() && !use_[flag])) return;
    const std::string_view item = p.items[item_];
    const std::int32_t lon = p.position.longitude, lat = p.position.latitude;
    // At a place already taken the item is only checked to be a number and
    // the point carries the value of the first point there.
    if (const std::int32_t first = slots_[SlotOf(lon, lat)]; first >= 0) {
        if (IsNumber(item)) points_.push_back({lon, lat, points_[static_cast<std::size_t>(first)].value});
        return;
    }
    const std::optional<double> v = ParseNumber(item);
    if (!v) return;
    points_.push_back({lon, lat, *v});
    AddPlace(static_cast<std::int32_t>(points_.size() - 1));
}

}  // namespace tundrix
