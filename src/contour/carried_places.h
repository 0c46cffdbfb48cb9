#pragma once
// The places already carried by an evaluation point, each with the first
// point there: a point at the place of an earlier one carries that one's
// value. Open addressing on the place, never more than half full; it grows
// with the places, which copies do not add to.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contour/contour_result.h"

namespace tundrix {

class CarriedPlaces {
public:
    // `points` is the list the point numbers given to Add index; it must
    // outlive this table.
    explicit CarriedPlaces(const std::vector<EvalPoint>& points) : points_(points), slots_(64, -1) {}
    CarriedPlaces(const CarriedPlaces&) = delete;
    CarriedPlaces& operator=(const CarriedPlaces&) = delete;

    // The first point at `place`, or −1 when none is there yet.
    std::int32_t Find(GeoPoint place) const { return slots_[SlotOf(place)]; }
    // Notes point `point` (at `place`, not found before) as the first there.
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

}  // namespace tundrix
