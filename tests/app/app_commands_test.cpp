/*
 * Tests the loading of selected sheets, and the redraw that follows, against files written into a
 * temporary directory. A load should keep the readable sheets and report each skipped one with its
 * reason, or leave the state untouched when nothing loads. A redraw is checked to plan the frame,
 * rebind the canvas, and draw terrain then overlays onto a recording surface whose operations are
 * counted.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/redraw.h"
#include "app/startup.h"
#include "support/recording_surface.h"
#include "support/sheet_record_bytes.h"
#include "support/test_sheets.h"

namespace tundrix {
namespace {

using testing::RecordingSurface;

TEST(SheetLoad, ReportsEachSkippedSheetInJapaneseAndKeepsTheRest) {
    testing::TempDir dir;
    {
        // One good sheet, one whose bytes fail to parse, and a directory under a sheet's name;
        // 6239.dat is selected below but never written, which gives the missing-file case.
        const std::string good = testing::SheetBytes({testing::EdgeMesh("644142")});
        std::ofstream(dir.Path() / "6441.dat", std::ios::binary) << good;
        std::ofstream(dir.Path() / "6541.dat", std::ios::binary) << "broken";
        std::filesystem::create_directory(dir.Path() / "6544.dat");
    }
    AppState state;
    InitialiseAppState(state, dir.Path());
    // Clearing first makes the four named sheets the only ones selected.
    state.sheetSelection.fill(false);
    for (const auto& sheet : SheetTable()) {
        const std::string f = sheet.file;
        if (f == "6441.dat" || f == "6541.dat" || f == "6544.dat" || f == "6239.dat")
            state.sheetSelection[static_cast<std::size_t>(sheet.index - 1)] = true;
    }
    const SheetLoadOutcome out = LoadSelectedSheets(state);
    EXPECT_TRUE(out.loaded);
    EXPECT_EQ(state.terrain.MeshCount(), 1);
    // One loaded mesh gives a full extent of exactly one mesh, so the view spans 10000 and the
    // canvas takes that side.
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
    // A marker value: a failed load that reset the view would change it.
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

    // DrawMap binds the canvas, which zeroes the cursor fields, so a nonzero value here shows that
    // the binding happened.
    state.canvas.cursorX = 77;  // binding resets the pointer fields
    RecordingSurface surface;
    DrawMap(state, surface);
    EXPECT_EQ(state.canvas.cursorX, 0);
    EXPECT_EQ(surface.ops.front().kind, testing::DrawOp::Clear);
    EXPECT_EQ(surface.Lines().size(), 2u + 6u);  // the mesh's two segments, scale bar, north arrow

    // Then the overlays over the terrain: lines, points with the legend, texts.
    state.survey.lines.At(1).start = PositionFromGrid("644142", 0, 0);
    state.survey.lines.At(1).end = PositionFromGrid("644142", 5000, 5000);
    state.survey.points.At(1).position = PositionFromGrid("644142", 100, 100);
    state.survey.points.At(1).description = "湿地";
    state.survey.texts.At(1).position = PositionFromGrid("644142", 200, 200);
    state.survey.texts.At(1).text = "観測所";
    RecordingSurface overlays;
    DrawMap(state, overlays);
    // The placed line adds one segment and the point adds one box.
    EXPECT_EQ(overlays.Lines().size(), 2u + 6u + 1u);
    EXPECT_EQ(overlays.Count(testing::DrawOp::Box), 1);
    std::vector<std::string> printed;
    for (const auto& op : overlays.Prints()) printed.push_back(op.text);
    // The scale label, the line's empty description, the point's label, the legend, the text.
    ASSERT_EQ(printed.size(), 5u);
    // The first two prints, the scale label and the line's empty description, are left out of the
    // comparison.
    EXPECT_EQ(std::vector<std::string>(printed.begin() + 2, printed.end()),
              (std::vector<std::string>{"湿地", "説明", "観測所"}));
}

}  // namespace
}  // namespace tundrix
