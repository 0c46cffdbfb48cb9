// Plane rectangular coordinates: one read-out conversion (it runs on every
// pointer move; goal under 20 µs) and 32,767 points to X/Y (goal under 30 ms).
// Each figure ends with its ratio to its goal.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/app_state.h"
#include "app/grid_coordinates.h"
#include "coords/plane.h"

namespace tundrix {
namespace {

std::vector<Degrees> Places(std::size_t n) {
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> lon(139.3, 145.8), lat(41.4, 45.5);
    std::vector<Degrees> out(n);
    for (auto& d : out) d = {lon(random), lat(random)};
    return out;
}

// The read-out as the data entry window gets it: zone choice, PROJ, text.
void BM_PointerReadout(benchmark::State& s) {
    AppState state;
    PlaneProjectionOf(state);
    const auto places = Places(1024);
    std::size_t i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(PlaneReadout(state, GeoPointOf(places[i++ & 1023])));
    }
    s.counters["goal_ratio"] = benchmark::Counter(20e-6 * double(s.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PointerReadout);

void BM_AllPointsToPlane(benchmark::State& s) {
    const PlaneProjection projection;
    const auto places = Places(32767);
    std::vector<PlanePoint> out(places.size());
    for (auto _ : s) {
        for (std::size_t i = 0; i < places.size(); ++i)
            out[i] = projection.ToPlane(NearestPlaneZone(places[i].longitude), places[i]).value_or(PlanePoint{});
        benchmark::DoNotOptimize(out.data());
    }
    s.counters["goal_ratio"] = benchmark::Counter(30e-3 * double(s.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllPointsToPlane)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tundrix

BENCHMARK_MAIN();
