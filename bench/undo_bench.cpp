// Undo and redo among 32,767 points: one undo plus one redo of a one-point
// confirm (goal: each under 5 ms), and what 1,000 such steps hold (goal:
// under 5 MB). Each figure ends with its ratio to its goal.
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "app/editor.h"
#include "app/undo.h"

namespace tundrix {
namespace {

void FillPoints(AppState& state) {
    InitialiseAppState(state, {});
    ViewRange& v = state.view;
    v.lowerLeftCode = v.upperRightCode = FixedCode("644142");
    v.upperRightX = v.upperRightY = 9999;
    v.span = 10000;
    UpdateViewDerived(v, state.terrain);
    BindCanvas(state.canvas, v);
    std::vector<SurveyPoint> many(kMaxRecords);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].position = PositionFromGrid("644142", 100 + std::int64_t(i % 9000), 100 + std::int64_t(i / 9000));
        many[i].description = "点" + std::to_string(i);
        for (auto& item : many[i].items) item = std::to_string(i * 3);
    }
    state.survey.points.Assign(many);
    SetMode(state, EditMode::Point);
}

void ConfirmAt(AppState& state, int index, int n) {
    state.session.cursor.currentPoint = static_cast<std::int16_t>(index);
    LoadCurrentPoint(state.survey, state.session.cursor);
    EntryTexts e;
    e.description = "変更" + std::to_string(n);
    ConfirmCommand(state, e);
}

void BM_UndoAndRedoOfOnePointAmong32767(benchmark::State& s) {
    AppState state;
    FillPoints(state);
    ConfirmAt(state, 16000, 0);
    for (auto _ : s) {
        benchmark::DoNotOptimize(Undo(state));
        benchmark::DoNotOptimize(Redo(state));
    }
    // Two operations an iteration against 5 ms each.
    s.counters["goal_ratio"] = benchmark::Counter(2 * 5e-3 * double(s.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoAndRedoOfOnePointAmong32767)->Unit(benchmark::kMicrosecond);

void BM_ThousandStepsHeld(benchmark::State& s) {
    std::size_t bytes = 0;
    for (auto _ : s) {
        AppState state;
        FillPoints(state);
        for (int i = 0; i < 1000; ++i) ConfirmAt(state, 1 + i * 31, i);
        bytes = state.history.Bytes();
    }
    s.counters["history_MB"] = double(bytes) / (1 << 20);
    s.counters["goal_ratio"] = double(bytes) / (5 << 20);
}
BENCHMARK(BM_ThousandStepsHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tundrix

BENCHMARK_MAIN();
