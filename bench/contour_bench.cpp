// Contour runs ("実行" and "ライン出力") on random, grid and repeated-place point sets, and
// smooth-curve drawing, with the time per run and the peak heap memory of one
// run (counter peak_bytes).
//
//   build/bin/contour_bench                      run the benchmarks
//   build/bin/contour_bench --dump-points DIR    write the point sets as
//       DIR/<name>.txt ("x y value" per line, first line the set value) and exit
//   build/bin/contour_bench --time FILE REPEATS  run the engine REPEATS times on
//       a point set written so, after one untimed run, and print the CPU
//       seconds of one run (the survey is copied before each run, outside
//       the time)
//
// bench/contour_vs_matplotlib.py uses the last two to time the engine and
// matplotlib on the same points, side by side.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "app/contour_dialog.h"
#include "base/number_text.h"
#include "contour/contour_engine.h"
#include "overlay/smooth_curve.h"
#include "view/null_surface.h"
#include "view/view_range.h"

// Heap accounting for the peak_bytes counter (off for --time).
namespace {
std::atomic<std::int64_t> g_current{0}, g_peak{0};
std::atomic<bool> g_accounting{true};
void Note(std::int64_t delta) {
    if (!g_accounting.load(std::memory_order_relaxed)) return;
    const auto now = g_current.fetch_add(delta) + delta;
    auto peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (g_accounting.load(std::memory_order_relaxed)) Note(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    if (g_accounting.load(std::memory_order_relaxed)) Note(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace tundrix;

constexpr std::int32_t kLon = 141 * 36000, kLat = 43 * 36000;

struct PointSet {
    std::string name;
    std::vector<EvalPoint> points;  // places as offsets from kLon, kLat
    double setValue = 0;
};

// A smooth surface with some noise, sampled at random places (or on a grid);
// the set value cuts it through the middle.
PointSet MakeSet(int n, bool grid) {
    PointSet s;
    s.name = (grid ? "grid_" : "random_") + std::to_string(n);
    std::mt19937 rng(static_cast<std::uint32_t>(n * 7919 + (grid ? 1 : 0)));
    std::uniform_int_distribution<int> coord(0, 60000);
    std::normal_distribution<double> noise(0, 2);
    const int side = static_cast<int>(std::lround(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        const int x = grid ? (i % side) * (60000 / side) : coord(rng);
        const int y = grid ? (i / side) * (60000 / side) : coord(rng);
        const double v = 50 + 30 * std::sin(x / 9000.0) * std::cos(y / 11000.0) + noise(rng);
        s.points.push_back({x, y, v});
    }
    s.setValue = 50.5;
    return s;
}

// n survey points on an 11 × 11 grid of places: every place holds n / 121
// copies (point i at place i mod 121), each with a value of its own, as when
// a survey is measured again and again at the same stations. n = 121 gives
// the places alone, each with the value of its first copy.
PointSet MakeRepeatedSet(int n) {
    constexpr int kSide = 11;
    PointSet s;
    s.name = n == 121 ? "places_121" : "repeated_" + std::to_string(n) + "_on_121";
    std::mt19937 rng(static_cast<std::uint32_t>(n * 104729));
    std::normal_distribution<double> noise(0, 2);
    for (int i = 0; i < n; ++i) {
        const int place = i % (kSide * kSide);
        const int x = (place % kSide) * 6000, y = (place / kSide) * 6000;
        const double v = 50 + 30 * std::sin(x / 9000.0) * std::cos(y / 11000.0) + noise(rng);
        s.points.push_back({x, y, v});
    }
    s.setValue = 50.5;
    return s;
}

const std::vector<PointSet>& Sets() {
    static const std::vector<PointSet> sets = {
        MakeSet(100, false),   MakeSet(256, false),   MakeSet(1000, false),   MakeSet(5000, false),
        MakeSet(20000, false), MakeSet(256, true),    MakeSet(1024, true),    MakeSet(4900, true),
        MakeSet(19600, true),  MakeRepeatedSet(121),  MakeRepeatedSet(500),   MakeRepeatedSet(2000),
        MakeRepeatedSet(5000), MakeRepeatedSet(20000)};
    return sets;
}

SurveyData SurveyOf(const std::vector<EvalPoint>& points) {
    SurveyData d;
    InitialiseSurvey(d);
    std::vector<SurveyPoint> records;
    for (const auto& p : points) {
        SurveyPoint r;
        r.position.meshCode = "644140";
        r.position.longitude = kLon + p.longitude;
        r.position.latitude = kLat + p.latitude;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", p.value);
        r.items[0] = buf;
        records.push_back(r);
    }
    d.points.Assign(records);
    return d;
}

void BM_Contour(benchmark::State& state, std::size_t index) {
    RecordCursor cursor;
    const PointSet& set = Sets()[index];
    const SurveyData data = SurveyOf(set.points);
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", set.setValue);
    ViewRange view;
    view.lowerLeftCode = "644140";
    view.upperRightCode = "644140";
    std::int64_t peak = 0, segments = 0, lines = 0;
    for (auto _ : state) {
        SurveyData out = data;
        const auto base = g_current.load();
        g_peak.store(base);
        std::optional<ContourResult> result = RunContourFromText(0, value, out, {}, [](const std::string&) {});
        segments = result ? result->segmentCount() : 0;
        lines = result ? OutputContourLines(*result, out, cursor, view) : 0;
        peak = std::max<std::int64_t>(peak, g_peak.load() - base);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["points"] = static_cast<double>(set.points.size());
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["peak_bytes"] = static_cast<double>(peak);
}

void BM_DrawCurve(benchmark::State& state) {
    const auto relays = static_cast<int>(state.range(0));
    SurveyLine line;
    line.start.longitude = kLon, line.start.latitude = kLat;
    for (int i = 1; i <= relays; ++i) {
        const double a = 2 * M_PI * i / (relays + 1);
        line.relayPoints.push_back({kLon + static_cast<std::int32_t>(3000 * std::cos(a) - 3000),
                                    kLat + static_cast<std::int32_t>(3000 * std::sin(a))});
    }
    line.end = line.start;  // closed, the usual shape of a contour
    ViewRange view;
    view.lowerLeftLongitude = kLon - 7000, view.lowerLeftLatitude = kLat - 4000;
    view.upperRightLongitude = kLon + 1000, view.upperRightLatitude = kLat + 4000;
    NullSurface surface;
    MapCanvas canvas;
    canvas.side = 10000;
    for (auto _ : state) DrawCurve(surface, line, view, canvas);
    state.counters["samples"] = static_cast<double>(21 * (relays + 1) + 1);
}

int DumpPoints(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    for (const auto& set : Sets()) {
        std::ofstream f(dir / (set.name + ".txt"));
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.17g\n", set.setValue);
        f << buf;
        for (const auto& p : set.points) {
            std::snprintf(buf, sizeof buf, "%d %d %.17g\n", p.longitude, p.latitude, p.value);
            f << buf;
        }
    }
    return 0;
}

// Runs the engine `repeats` times on the point set in `path` and prints the
// CPU seconds of one run.
int TimeRuns(const char* path, int repeats) {
    g_accounting = false;
    std::ifstream f(path);
    std::string setValue;
    std::vector<EvalPoint> points;
    EvalPoint p;
    if (!(f >> setValue)) return 2;
    while (f >> p.longitude >> p.latitude >> p.value) points.push_back(p);
    // The engine alone, as the anchor's generator is timed: places and
    // numbers in (a place given twice counts once, as the dialog takes it),
    // the lines' places out.
    const std::vector<EvalPoint> evaluation = EvaluationPoints(SurveyOf(points), 0, {});
    const std::optional<double> value = ParseNumber(setValue);
    if (!value) return 2;
    // One run first, untimed: the first run in a new process faults in
    // its memory, and the anchor is timed in a process that has done the
    // same work before. (With one timed run, as at 20,000 points, that
    // first run would be all that is timed.)
    {
        std::vector<EvalPoint> in = evaluation;
        (void)RunContour(std::move(in), *value);
    }
    double seconds = 0;
    std::int64_t lines = 0;
    for (int i = 0; i < repeats; ++i) {
        std::vector<EvalPoint> in = evaluation;
        const std::clock_t t0 = std::clock();
        ContourRun run = RunContour(std::move(in), *value);
        lines += run.result ? static_cast<std::int64_t>(JoinContourLines(*run.result).size()) : 0;
        seconds += double(std::clock() - t0) / CLOCKS_PER_SEC;
    }
    std::printf("%.9f %lld\n", seconds / std::max(1, repeats), static_cast<long long>(lines / std::max(1, repeats)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--dump-points") == 0) return DumpPoints(argv[i + 1]);
    for (int i = 1; i + 2 < argc; ++i)
        if (std::strcmp(argv[i], "--time") == 0) return TimeRuns(argv[i + 1], std::atoi(argv[i + 2]));
    for (std::size_t i = 0; i < Sets().size(); ++i)
        benchmark::RegisterBenchmark(("BM_Contour/" + Sets()[i].name).c_str(), BM_Contour, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DrawCurve", BM_DrawCurve)->Arg(10)->Arg(100)->Arg(1559)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
