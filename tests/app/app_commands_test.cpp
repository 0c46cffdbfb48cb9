#include <gtest/gtest.h>

#include <fstream>

#include "app/editing.h"
#include "app/redraw.h"
#include "app/startup.h"
#include "support/recording_surface.h"
#include "support/sheet_record_bytes.h"
#include "support/test_sheets.h"

namespace tundrix {
namespace {

using testing::RecordingSurface;

TEST(AddRecordCommand, ANewLineStartsFromItsFirstClickOtherKindsKeepTheStep) {
    AppState state;
    InitialiseAppState(state, {});
    state.session.editMode = EditMode::Line;
    state.session.lineStep = 2;
    Outcome o = AddRecordCommand(state);
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.showRecord);
    EXPECT_EQ(state.session.lineStep, 0);
    EXPECT_EQ(state.survey.lineCount(), 2);

    state.session.editMode = EditMode::Point;
    state.session.lineStep = 2;
    AddRecordCommand(state);
    EXPECT_EQ(state.session.lineStep, 2);

    state.session.editMode = EditMode::Area;
    o = AddRecordCommand(state);
    EXPECT_TRUE(o.beep);
}

TEST(SheetLoad, ReportsEachSkippedSheetInJapaneseAndKeepsTheRest) {
    testing::TempDir dir;
    {
        const std::string good = testing::SheetBytes({testing::EdgeMesh("644142")});
        std::ofstream(dir.Path() / "6441.dat", std::ios::binary) << good;
        std::ofstream(dir.Path() / "6541.dat", std::ios::binary) << "broken";
        std::filesystem::create_directory(dir.Path() / "6544.dat");
    }
    AppState state;
    InitialiseAppState(state, dir.Path());
    state.sheetSelection.fill(false);
    for (const auto& sheet : SheetTable()) {
        const std::string f = sheet.file;
        if (f == "6441.dat" || f == "6541.dat" || f == "6544.dat" || f == "6239.dat")
            state.sheetSelection[static_cast<std::size_t>(sheet.index - 1)] = true;
    }
    const SheetLoadOutcome out = LoadSelectedSheets(state);
    EXPECT_TRUE(out.loaded);
    EXPECT_EQ(state.terrain.MeshCount(), 1);
    EXPECT_EQ(state.view.span, 10000);
    EXPECT_EQ(state.canvas.side, 10000);
    EXPECT_NE(out.report.find("次の地形ﾃﾞｰﾀを読み込めませんでした。"), std::string::npos) << out.report;
    EXPECT_NE(out.report.find("6239.dat: ﾌｧｲﾙがありません"), std::string::npos) << out.report;
    EXPECT_NE(out.report.find("6544.dat: ﾌｧｲﾙではありません"), std::string::npos) << out.report;
    EXPECT_NE(out.report.find("6541.dat: 0 ﾊﾞｲﾄ目のﾃﾞｰﾀが壊れています"), std::string::npos) << out.report;
}

TEST(SheetLoad, NothingLoadedLeavesTheStateAndAsksAgain) {
    testing::TempDir dir;
    AppState state;
    InitialiseAppState(state, dir.Path());
    state.view.span = 1234;
    state.sheetSelection.fill(false);
    const SheetLoadOutcome out = LoadSelectedSheets(state);
    EXPECT_FALSE(out.loaded);
    EXPECT_EQ(out.report, "選択した図葉に地形ﾃﾞｰﾀがありません。");
    EXPECT_EQ(state.view.span, 1234);
}

TEST(Redraw, PlansTheFrameThenBindsAndDrawsTheTerrain) {
    testing::TempDir dir;
    std::ofstream(dir.Path() / "6441.dat", std::ios::binary) << testing::SheetBytes({testing::EdgeMesh("644142")});
    AppState state;
    InitialiseAppState(state, dir.Path());
    state.sheetSelection.fill(true);
    ASSERT_TRUE(LoadSelectedSheets(state).loaded);
    const MapFrame frame = PlanRedraw(state, 450);
    EXPECT_EQ(frame.width.pictureWidth, 493);
    EXPECT_EQ(state.mapWindowWidthTwips, frame.width.windowWidthTwips);
    EXPECT_EQ(frame.caption, MapCaption(state.view, MapSize::Middle));

    state.canvas.cursorX = 77;  // binding resets the pointer fields
    RecordingSurface surface;
    DrawMap(state, surface);
    EXPECT_EQ(state.canvas.cursorX, 0);
    EXPECT_EQ(surface.ops.front().kind, testing::DrawOp::Clear);
    EXPECT_EQ(surface.Lines().size(), 2u + 6u);  // the mesh's two segments, scale bar, north arrow
}

}  // namespace
}  // namespace tundrix
