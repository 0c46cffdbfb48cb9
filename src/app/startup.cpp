/*
 * Loads terrain sheets into the state and words what failed. LoadSelectedSheets replaces terrain
 * and view only when some mesh loaded; LoadSheetsForView adds the unloaded sheets under a display
 * range that shows no terrain and loads them while keeping that range; ChooseUntilLoaded repeats
 * the host's selection until a load succeeds or the surveyor cancels.
 */
#include "app/startup.h"

#include <filesystem>
#include <system_error>

#include "geo/sheet_area.h"

namespace tundrix {

std::string SheetProblemText(const SheetProblem& p) {
    switch (p.kind) {
        case SheetProblemKind::Missing: return p.file + ": ﾌｧｲﾙがありません";
        case SheetProblemKind::NotAFile: return p.file + ": ﾌｧｲﾙではありません";
        case SheetProblemKind::Unreadable: return p.file + ": 読み込めません";
        case SheetProblemKind::Damaged:
        // Damaged and TooManyMeshes leave the switch and take the byte-offset line below.
        case SheetProblemKind::TooManyMeshes: break;
    }
    return p.file + ": " + std::to_string(p.offset) + " ﾊﾞｲﾄ目のﾃﾞｰﾀが壊れています (" + p.what + ")";
}

SheetLoadOutcome LoadSelectedSheets(AppState& state) {
    TerrainLoadResult loaded = LoadTerrainSheets(state.sheetSelection, state.programFolder);
    SheetLoadOutcome out;
    // Problems and an empty model are both reported, but only an empty model stops the load: some
    // sheets may load while others fail.
    if (!loaded.problems.empty()) {
        out.report = "次の地形ﾃﾞｰﾀを読み込めませんでした。";
        for (const SheetProblem& p : loaded.problems) out.report += "\n" + SheetProblemText(p);
    } else if (loaded.model.Empty()) {
        out.report = "選択した図葉に地形ﾃﾞｰﾀがありません。";
    }
    if (loaded.model.Empty()) return out;
    state.terrain = std::move(loaded.model);
    // The view is first reset to the new terrain's full extent; its derived values and the canvas
    // binding then follow that extent.
    ComputeFullExtent(state.view, state.terrain);
    UpdateViewDerived(state.view, state.terrain);
    BindCanvas(state.canvas, state.view);
    out.loaded = true;
    return out;
}

std::string LoadSheetsForView(AppState& state) {
    // A copy: the derived grid is worked out against the loaded terrain without touching the
    // state's view.
    ViewRange view = state.view;
    UpdateViewDerived(view, state.terrain);
    // A range that shows some loaded terrain is left as it is: the sheets
    // reach over their squares' edges, and their neighbours are not wanted.
    for (const GridCell& cell : view.grid)
        if (cell.terrainIndex != 0) return {};
    const auto before = state.sheetSelection;
    std::string names;
    // Each square the range covers is visited through integer division of its corner coordinates,
    // so a range inside one square visits only that square.
    for (std::int32_t pp = view.lowerLeftLatitude / 24000; pp <= view.upperRightLatitude / 24000; ++pp) {
        for (std::int32_t uu = view.lowerLeftLongitude / 36000 - 100; uu <= view.upperRightLongitude / 36000 - 100;
             ++uu) {
            const int sheet = SheetOfSquare(pp, uu);
            // Square numbers outside the table (0 or less) and sheets already selected are
            // skipped.
            if (sheet <= 0 || state.sheetSelection[static_cast<std::size_t>(sheet - 1)]) continue;
            const SheetInfo& info = SheetTable()[static_cast<std::size_t>(sheet - 1)];
            // Only sheets the program folder holds: a folder without them
            // shows the range as before.
            std::error_code ec;
            if (!std::filesystem::exists(state.programFolder / info.file, ec)) continue;
            state.sheetSelection[static_cast<std::size_t>(sheet - 1)] = true;
            names += std::string(names.empty() ? "" : "、") + info.file + " (" + info.name + ")";
        }
    }
    if (names.empty()) return {};
    const SheetLoadOutcome loaded = LoadSelectedSheets(state);
    // The load set the view to all the sheets: the range read stays.
    state.view = view;
    if (!loaded.loaded) {
        state.sheetSelection = before;
        return "表示範囲の地形ﾃﾞｰﾀ " + names + " を読み込めませんでした。\n" + loaded.report;
    }
    std::string message = "表示範囲の地形ﾃﾞｰﾀ " + names + " を読み込みました。";
    if (!loaded.report.empty()) message += "\n" + loaded.report;
    return message;
}

bool ChooseUntilLoaded(SheetChoiceHost& host, std::array<bool, kSheetCount>& chosen,
                       const std::function<SheetLoadOutcome(std::array<bool, kSheetCount>&)>& load) {
    for (;;) {
        if (!host.ChooseSheets(chosen)) return false;
        host.SetBusy(true);
        const SheetLoadOutcome loaded = load(chosen);
        host.SetBusy(false);
        // Shown even after a successful load, so the sheets that were skipped are still reported.
        if (!loaded.report.empty()) host.ShowReport(loaded.report);
        if (loaded.loaded) return true;  // otherwise nothing to show: choose again
    }
}

}  // namespace tundrix
