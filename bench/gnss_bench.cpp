// GNSS: one fix handled as the windows hand it on, with the track recording
// and the averaging under way, and the marker placed anew on the map surface
// (goal under 1 ms). The line gpsd sends, unpacked, is timed apart. Each
// figure ends with its ratio to its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/gnss.h"
#include "gnss/gpsd_message.h"

namespace tundrix {
namespace {

void BM_FixHandledAndMarkerMoved(benchmark::State& s) {
    AppState state;
    InitialiseAppState(state, {});
    ViewRange& v = state.view;
    v.lowerLeftCode = v.upperRightCode = FixedCode("644142");
    v.upperRightX = v.upperRightY = 9999;
    v.span = 10000;
    UpdateViewDerived(v, state.terrain);
    BindCanvas(state.canvas, v);
    state.session.editMode = EditMode::Point;
    GnssSession gnss;
    gnss.settings.fixes = 100;  // averaging all the time, begun again each 100 fixes
    GnssConnect(state, gnss, true);
    SetGnssTrack(state, gnss, true);
    GnssUpdate u;
    u.status = {GnssLink::ThreeD, 9, 3.0};
    StartGnssPlacing(state, gnss);
    const std::array<std::string, kItemCount> items{};
    double t = 0;
    for (auto _ : s) {
        GnssFix f;
        f.mode = FixMode::ThreeD;
        f.time = ++t;
        f.position = {141.3125 + 1e-6 * std::fmod(t, 500.0), 43.0417};  // 0.08 m a fix; a place every 5 m
        f.horizontalError = 3.0;
        f.altitude = 50.0;
        u.fix = f;
        benchmark::DoNotOptimize(GnssUpdateArrived(state, gnss, u, items));
        if (!gnss.placing) StartGnssPlacing(state, gnss);
        benchmark::DoNotOptimize(GnssMarkOnSurface(state, gnss));
    }
    s.counters["goal_ratio"] = benchmark::Counter(1e-3 * double(s.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixHandledAndMarkerMoved);

void BM_GpsdLineUnpacked(benchmark::State& s) {
    const std::string line =
        R"({"class":"TPV","device":"/dev/ttyACM0","mode":3,"time":"2026-12-16T12:00:07.000Z","ept":0.005,)"
        R"("lat":43.062511783,"lon":141.354139383,"altHAE":83.3000,"altMSL":53.3000,"alt":53.3000,"epv":18.400,)"
        R"("track":0.0000,"magtrack":350.4354,"magvar":-9.6,"speed":0.000,"geoidSep":30.000,"eph":9.500,"sep":19.000})";
    for (auto _ : s) benchmark::DoNotOptimize(ParseGpsdLine(line));
    s.counters["goal_ratio"] = benchmark::Counter(1e-3 * double(s.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GpsdLineUnpacked);

}  // namespace
}  // namespace tundrix

BENCHMARK_MAIN();
