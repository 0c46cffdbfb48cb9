// Layouts where many points lie on a rim, so that their pairs are fetched in
// rings growing far past their neighbours (the fetch then looks only where
// their fans leave a gap open): rings, arcs, lines with points off them, far
// clusters, spans too wide for exact squares in doubles. The network, the
// crossings and the segments agree with the literal transcription.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "app/contour_dialog.h"
#include "contour/contour_support.h"
#include "contour/slow_contour.h"

namespace tundrix {
namespace {

using test::ExpectSameAsSlow;
using test::PlacedValue;

using Make = std::function<std::vector<PlacedValue>(std::mt19937&)>;

// n points at the angles from..to (radians) of a circle of radius r about
// (cx, cy), each moved by up to `jitter`.
std::vector<PlacedValue> Arc(std::mt19937& rng, int n, double r, double from, double to, int cx, int cy, int jitter) {
    std::uniform_int_distribution<int> move(-jitter, jitter);
    std::uniform_int_distribution<int> value(0, 9);
    std::vector<PlacedValue> pts;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / n;
        pts.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))) + move(rng),
                       cy + static_cast<int>(std::lround(r * std::sin(a))) + move(rng), std::to_string(value(rng))});
    }
    return pts;
}

std::vector<PlacedValue> Scatter(std::mt19937& rng, int n, int x0, int y0, int extent) {
    std::uniform_int_distribution<int> coord(0, extent);
    std::uniform_int_distribution<int> value(0, 9);
    std::vector<PlacedValue> pts;
    for (int i = 0; i < n; ++i) pts.push_back({x0 + coord(rng), y0 + coord(rng), std::to_string(value(rng))});
    return pts;
}

std::vector<PlacedValue> operator+(std::vector<PlacedValue> a, const std::vector<PlacedValue>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Shape {
    const char* name;
    Make make;
    int cases;
};

TEST(ContourRim, RimLayoutsAgreeWithTheLiteralSteps) {
    constexpr double kPi = std::numbers::pi;
    const Shape shapes[] = {
        {"a ring with a few points inside",
         [](std::mt19937& rng) { return Arc(rng, 36, 1000, 0, 2 * kPi, 0, 0, 3) + Scatter(rng, 6, -300, -300, 600); }, 12},
        {"three quarters of a ring",
         [](std::mt19937& rng) { return Arc(rng, 40, 1000, 0, 1.5 * kPi, 0, 0, 20); }, 12},
        {"a thin crescent",
         [](std::mt19937& rng) { return Arc(rng, 25, 1000, 0, kPi, 0, 0, 5) + Arc(rng, 20, 900, 0.1, kPi - 0.1, 0, 0, 5); }, 12},
        {"points on a line and a few off it",
         [](std::mt19937& rng) {
             std::vector<PlacedValue> pts;
             std::uniform_int_distribution<int> value(0, 9);
             for (int i = 0; i < 30; ++i) pts.push_back({i * 37, 0, std::to_string(value(rng))});
             return pts + Scatter(rng, 5, 0, 1, 1100);
         },
         12},
        {"two clusters far apart",
         [](std::mt19937& rng) { return Scatter(rng, 22, 0, 0, 200) + Scatter(rng, 22, 50000, 30000, 200); }, 12},
        {"spread wider than squares held exactly",
         [](std::mt19937& rng) { return Scatter(rng, 30, 0, 0, 300000000) + Scatter(rng, 10, 1000, 1000, 2000); }, 12},
    };
    std::mt19937 rng(260026);
    std::uniform_real_distribution<double> level(0.5, 8.5);
    for (const auto& shape : shapes)
        for (int i = 0; i < shape.cases; ++i) {
            SCOPED_TRACE(std::string(shape.name) + ", case " + std::to_string(i));
            ExpectSameAsSlow(shape.make(rng), level(rng));
            if (HasFatalFailure()) return;
        }
}

}  // namespace
}  // namespace tundrix
