#include "app/startup.h"

namespace tundrix {

std::string SheetProblemText(const SheetProblem& p) {
    switch (p.kind) {
        case SheetProblemKind::Missing: return p.file + ": ﾌｧｲﾙがありません";
        case SheetProblemKind::NotAFile: return p.file + ": ﾌｧｲﾙではありません";
        case SheetProblemKind::Unreadable: return p.file + ": 読み込めません";
        case SheetProblemKind::Damaged:
        case SheetProblemKind::TooManyMeshes: break;
    }
    return p.file + ": " + std::to_string(p.offset) + " ﾊﾞｲﾄ目のﾃﾞｰﾀが壊れています (" + p.what + ")";
}

SheetLoadOutcome LoadSelectedSheets(AppState& state) {
    TerrainLoadResult loaded = LoadTerrainSheets(state.sheetSelection, state.programFolder);
    SheetLoadOutcome out;
    if (!loaded.problems.empty()) {
        out.report = "次の地形ﾃﾞｰﾀを読み込めませんでした。";
        for (const SheetProblem& p : loaded.problems) out.report += "\n" + SheetProblemText(p);
    } else if (loaded.model.Empty()) {
        out.report = "選択した図葉に地形ﾃﾞｰﾀがありません。";
    }
    if (loaded.model.Empty()) return out;
    state.terrain = std::move(loaded.model);
    ComputeFullExtent(state.view, state.terrain);
    UpdateViewDerived(state.view, state.terrain);
    BindCanvas(state.canvas, state.view);
    out.loaded = true;
    return out;
}

}  // namespace tundrix
