// The point list with the most points a collection holds (32,767, every one
// placed, with a description and ten item values): opening the window
// (filling, measuring every text, fitting, showing and painting the grid) and
// refreshing it after a change, against the goal of 100 ms that keeps both
// free of a visible pause. Beside them, what the same data set costs the
// recovery files: the look for changes every two seconds, and the write of
// the whole set at most every 30 seconds.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/recovery.h"
#include "ui/common/platform.h"
#include "ui/entry/frmData.h"
#include "gui/painter_surface.h"

namespace tundrix {
namespace {

constexpr double kGoalMs = 100;

AppState& FullState() {
    static AppState state = [] {
        AppState s;
        InitialiseAppState(s, {});
        std::vector<SurveyPoint> points(kMaxRecords);
        for (int i = 0; i < kMaxRecords; ++i) {
            SurveyPoint& p = points[static_cast<std::size_t>(i)];
            p.position = PositionFromGrid("644142", (i * 37) % 20000, (i * 91) % 20000);
            p.colorIndex = static_cast<std::int16_t>(i % kColorCount);
            p.description = "測点" + std::to_string(i + 1);
            for (int k = 0; k < kItemCount; ++k)
                p.items[static_cast<std::size_t>(k)] = std::to_string((i * (k + 3)) % 1000) + "." + std::to_string(k);
        }
        s.survey.points.Assign(std::move(points));
        LoadCurrentPoint(s.survey, s.session.cursor);
        return s;
    }();
    return state;
}

class QuietPlatform : public Platform {
public:
    QSize ScreenSize() const override { return {1920, 1080}; }
};

void OpenAndPaint(frmData& list) {
    list.Open();
    benchmark::DoNotOptimize(list.grdData->viewport()->grab());
}

void BM_OpenPointList(benchmark::State& bench) {
    AppState& state = FullState();
    QuietPlatform platform;
    for (auto _ : bench) {
        frmData list(state, platform);
        OpenAndPaint(list);
        list.close();
    }
    bench.counters["points"] = kMaxRecords;
}
BENCHMARK(BM_OpenPointList)->Unit(benchmark::kMillisecond);

// Point 1 is deleted and a blank point inserted before the others in turn,
// so that every column moves one place and changes its width, as after a
// delete or an insert.
void ChangeThePoints(AppState& state) {
    SurveyData& d = state.survey;
    RecordCursor& cur = state.session.cursor;
    cur.currentPoint = 1;
    if (d.pointCount() == kMaxRecords) {
        DeleteRecord(d, cur, EditMode::Point);
    } else {
        InsertRecord(d, cur, EditMode::Point);
    }
}

void BM_RefreshPointList(benchmark::State& bench) {
    AppState& state = FullState();
    QuietPlatform platform;
    frmData list(state, platform);
    OpenAndPaint(list);
    for (auto _ : bench) {
        ChangeThePoints(state);
        list.FillPointList();
        benchmark::DoNotOptimize(list.grdData->viewport()->grab());
    }
    list.close();
    bench.counters["points"] = kMaxRecords;
}
BENCHMARK(BM_RefreshPointList)->Unit(benchmark::kMillisecond);

void BM_LookForChanges(benchmark::State& bench) {
    AppState& state = FullState();
    for (auto _ : bench) benchmark::DoNotOptimize(SurveyFingerprint(state.survey));
}
BENCHMARK(BM_LookForChanges)->Unit(benchmark::kMillisecond);

double MedianMs(const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace
}  // namespace tundrix

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tundrix::InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    using namespace tundrix;
    AppState& state = FullState();
    QuietPlatform platform;
    const double open = MedianMs([&] {
        frmData list(state, platform);
        OpenAndPaint(list);
        list.close();
    });
    frmData list(state, platform);
    OpenAndPaint(list);
    const double refresh = MedianMs([&] {
        ChangeThePoints(state);
        list.FillPointList();
        (void)list.grdData->viewport()->grab();
    });
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tundrix-bench-recovery";
    std::chrono::system_clock::time_point at{};
    Recovery recovery(folder, [&at] { return at += std::chrono::minutes(1); });
    // Every timed keep must write a whole recovery file: a refused write (it
    // once was, for data with no display range) would time nothing.
    // Each round changes a description, so that each round has new data to
    // keep (a delete and an insert of a blank point would cancel out).
    std::string refused;
    int round = 0;
    const double keep = MedianMs([&] {
        state.survey.points.At(1).description = "変更" + std::to_string(++round);
        const RecoveryWrite w = recovery.KeepBeforeDiscard(state);
        std::error_code ec;
        if (!w.written || !std::filesystem::is_regular_file(w.file, ec)) refused = w.Reason().empty() ? "no file" : w.Reason();
    });
    const auto kept = recovery.Files();
    const auto keptBytes = kept.empty() ? 0 : std::filesystem::file_size(kept.back());
    std::filesystem::remove_all(folder);
    if (!refused.empty() || kept.size() != 9) {
        std::fprintf(stderr, "the recovery file was not written: %s\n", refused.c_str());
        return 1;
    }
    const double look = MedianMs([&] { (void)SurveyFingerprint(state.survey); });
    std::printf("\n%d points\n", kMaxRecords);
    std::printf("open the list      %8.2f ms (median of 9), %.2f of the %.0f ms goal\n", open, open / kGoalMs, kGoalMs);
    std::printf("refresh the list   %8.2f ms (median of 9), %.2f of the %.0f ms goal\n", refresh, refresh / kGoalMs,
                kGoalMs);
    std::printf("look for changes   %8.2f ms (median of 9), every 2 s\n", look);
    std::printf("recovery file      %8.2f ms (median of 9), %.2f of the %.0f ms goal, at most every 30 s (%ju bytes)\n",
                keep, keep / kGoalMs, kGoalMs, static_cast<std::uintmax_t>(keptBytes));
    return 0;
}
