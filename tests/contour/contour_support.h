#pragma once
// Helpers shared by the contour tests: survey data built from plain places and
// values, and small random point sets.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "contour/contour_engine.h"
#include "survey/survey_data.h"

namespace tundrix::test {

// A place near 141°E 43°N, so that mesh codes are real ones.
inline constexpr std::int32_t kBaseLon = 141 * 36000;
inline constexpr std::int32_t kBaseLat = 43 * 36000;

struct PlacedValue {
    std::int32_t x = 0;  // offsets from the base place
    std::int32_t y = 0;
    std::string value;   // item 1
};

inline SurveyData SurveyOf(const std::vector<PlacedValue>& pts) {
    SurveyData d;
    InitialiseSurvey(d);
    std::vector<SurveyPoint> records;
    for (const auto& p : pts) {
        SurveyPoint r;
        r.position.meshCode = "644100";
        r.position.longitude = kBaseLon + p.x;
        r.position.latitude = kBaseLat + p.y;
        r.items[0] = p.value;
        records.push_back(r);
    }
    d.points.Assign(records);
    return d;
}

inline std::string NumberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

enum class Layout { Dense, Sparse, Grid };

// n points; values either small integers (so that some equal the set value) or
// reals in general position.
inline std::vector<PlacedValue> RandomCase(std::mt19937& rng, Layout layout, int n, bool integerValues) {
    std::vector<PlacedValue> pts;
    std::uniform_int_distribution<int> small(0, 9);
    std::uniform_real_distribution<double> real(0.0, 100.0);
    const auto value = [&] { return integerValues ? std::to_string(small(rng)) : NumberText(real(rng)); };
    if (layout == Layout::Grid) {
        const int side = std::max(2, static_cast<int>(std::lround(std::sqrt(double(n)))));
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) pts.push_back({c * 50, r * 50, value()});
        return pts;
    }
    const int extent = layout == Layout::Dense ? 300 : 100000;
    std::uniform_int_distribution<int> coord(0, extent);
    for (int i = 0; i < n; ++i) pts.push_back({coord(rng), coord(rng), value()});
    return pts;
}

}  // namespace tundrix::test
