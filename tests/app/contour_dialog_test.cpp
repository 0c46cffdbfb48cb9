// The contour dialog's rules without its window: the result log, the state
// of its two buttons, the "○"/"×" marks and the grid as the points and
// labels change, and the picks that make a point current.

#include <gtest/gtest.h>

#include "app/undo.h"

#include "app/contour_dialog.h"
#include "app/redraw.h"
#include "support/recording_surface.h"
#include "editor_fixture.h"

namespace tundrix {
namespace {

TEST(ResultLog, KeepsTheSixNewestOldestFirstAndEmptiesOnAnEmptyText) {
    struct Case {
        const char* name;
        int appended;  // messages "m1".."mN", then
        bool thenEmpty;
        std::array<const char*, 6> slots;
    };
    const Case cases[] = {
        {"one message fills the first slot", 1, false, {"m1", "", "", "", "", ""}},
        {"six fill every slot in order", 6, false, {"m1", "m2", "m3", "m4", "m5", "m6"}},
        {"the seventh pushes the first out", 7, false, {"m2", "m3", "m4", "m5", "m6", "m7"}},
        {"and so on, always the newest six", 9, false, {"m4", "m5", "m6", "m7", "m8", "m9"}},
        {"an empty text clears the log", 4, true, {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultLog log;
        for (int i = 1; i <= c.appended; ++i) log.Append("m" + std::to_string(i));
        if (c.thenEmpty) log.Append("");
        for (std::size_t s = 0; s < ResultLog::kSlots; ++s) EXPECT_EQ(log.Slots()[s], c.slots[s]) << "slot " << s + 1;
    }
    ResultLog log;
    log.Append("検索ﾎﾟｲﾝﾄ数 3");
    log.Append("評価ﾎﾟｲﾝﾄ数 3");
    EXPECT_EQ(log.Text(), "検索ﾎﾟｲﾝﾄ数 3\n評価ﾎﾟｲﾝﾄ数 3\n\n\n\n");
}

// Three points of the view of one mesh, item 1 holding 0, 10 and 20, and
// item 2 holding labels that are no numbers.
class ContourDialogTest : public testing::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const std::array<std::array<int, 2>, 3> at = {{{2000, 2000}, {8000, 2500}, {5000, 8000}}};
        const std::array<const char*, 3> values = {"0", "10", "20"};
        std::vector<SurveyPoint> points;
        for (std::size_t i = 0; i < 3; ++i) {
            SurveyPoint p;
            p.position = PositionFromGrid("644142", at[i][0], at[i][1]);
            p.items[0] = values[i];
            p.items[1] = "no." + std::to_string(i + 1);
            points.push_back(p);
        }
        state.survey.points.Assign(points);
        LoadCurrentPoint(state.survey, state.session.cursor);
        OpenContourDialog(state, dialog, false);
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> out;
        for (const auto& s : dialog.log.Slots())
            if (!s.empty()) out.push_back(s);
        return out;
    }
    // "実行"; true when it made a result (whose preview the picture shows).
    bool Run(const char* value) { return RunContourCommand(state, dialog, value).repaintMap; }
    ContourDialog& dialog = state.session.contour;
};

TEST_F(ContourDialogTest, OpeningLoadsTheLabelsWithNoChoiceAnEmptyGridAndNoResult) {
    state.survey.itemLabels[2] = "標高";
    dialog.log.Append("left from before");
    dialog.result = ContourResult{};
    CloseContourDialog(state, dialog);
    EXPECT_FALSE(state.session.contourDialogOpen);
    EXPECT_FALSE(dialog.CanOutput());

    OpenContourDialog(state, dialog, false);
    EXPECT_TRUE(state.session.contourDialogOpen);
    EXPECT_EQ(dialog.itemList[2], "標高");
    EXPECT_EQ(dialog.chosenItem, -1);
    EXPECT_TRUE(dialog.grid.Empty());
    EXPECT_EQ(dialog.grid.ColumnCount(), 1);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(dialog.grid.Cell(row, 0), "");
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(state.session.cursor.contourUse, std::vector<bool>(3, true));

    // Chosen again while it is up: nothing is reloaded.
    ChooseContourItem(state, dialog, 0);
    OpenContourDialog(state, dialog, true);
    EXPECT_EQ(dialog.chosenItem, 0);
}

TEST_F(ContourDialogTest, ChoosingAnItemListsEveryPointWithItsValueAndMark) {
    state.session.cursor.contourUse[1] = false;
    ChooseContourItem(state, dialog, 1);
    ASSERT_EQ(dialog.grid.ColumnCount(), 3);
    EXPECT_EQ(dialog.grid.Cell(0, 0), "ﾎﾟｲﾝﾄ1");
    EXPECT_EQ(dialog.grid.Cell(1, 2), "no.3");
    EXPECT_EQ(dialog.grid.Cell(2, 0), "○");
    EXPECT_EQ(dialog.grid.Cell(2, 1), "×");
    EXPECT_EQ(dialog.grid.Cell(3, 0), "");   // outside the three rows
    EXPECT_EQ(dialog.grid.Cell(0, 3), "");   // outside the columns
}

TEST_F(ContourDialogTest, BothValidationMessagesInOrderAndNothingElse) {
    struct Case {
        const char* name;
        int item;
        const char* value;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"no item and an empty value", -1, "", {"選択項目が指定されていません", "設定値が正しくありません"}},
        {"no item", -1, "5", {"選択項目が指定されていません"}},
        {"a value that is no number", 0, "5m", {"設定値が正しくありません"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.log.Append("");
        dialog.result = ContourResult{};  // an earlier result goes whatever the outcome
        ChooseContourItem(state, dialog, c.item);
        EXPECT_FALSE(Run(c.value));
        EXPECT_FALSE(dialog.CanOutput());
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(ContourDialogTest, RunAndOutputFollowTheStateTable) {
    ChooseContourItem(state, dialog, 0);
    ASSERT_TRUE(Run("5"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"検索ﾎﾟｲﾝﾄ数 3", "評価ﾎﾟｲﾝﾄ数 3", "接続ライン数 1"}));
    EXPECT_TRUE(dialog.CanOutput());

    // A reset or refresh after the run keeps the result and "ライン出力".
    ResetContourDialog(state, dialog);
    RefreshContourUse(state, dialog);
    EXPECT_TRUE(dialog.CanOutput());

    const Outcome o = OutputContourCommand(state, dialog);
    EXPECT_TRUE(o.redraw);
    EXPECT_FALSE(o.beep);
    EXPECT_FALSE(dialog.CanOutput());  // used up until the next completed run
    EXPECT_EQ(dialog.log.Slots()[3], "作成ライン数 1");
    ASSERT_EQ(state.survey.lineCount(), 1);  // the blank line was filled
    const SurveyLine& line = state.survey.lines.At(1);
    EXPECT_TRUE(isPlaced(line));
    EXPECT_EQ(line.description, "項目1:5");
    EXPECT_EQ(line.colorIndex, 0);
    EXPECT_TRUE(OutputContourCommand(state, dialog).beep);  // no result: refused, nothing made
    EXPECT_EQ(state.survey.lineCount(), 1);
    // All the lines of one output are one step to take back.
    EXPECT_EQ(UndoMenuText(state), "元に戻す: ﾗｲﾝ出力");
    EXPECT_FALSE(Undo(state).beep);
    EXPECT_FALSE(isPlaced(state.survey.lines.At(1)));
    EXPECT_FALSE(Redo(state).beep);
    EXPECT_EQ(state.survey.lines.At(1).description, "項目1:5");

    // A failed run after a good one leaves no result either.
    ChooseContourItem(state, dialog, 0);  // the reset above cleared the choice
    ASSERT_TRUE(Run("5"));
    EXPECT_FALSE(Run("x"));
    EXPECT_FALSE(dialog.CanOutput());

    // Closing drops a held result.
    ASSERT_TRUE(Run("5"));
    CloseContourDialog(state, dialog);
    EXPECT_FALSE(dialog.CanOutput());
}

TEST_F(ContourDialogTest, APointMarkedCrossIsLeftOutAndAPointChangeMarksEveryPointAgain) {
    ChooseContourItem(state, dialog, 0);
    EXPECT_TRUE(PickContourCell(state, dialog, 2, 1).modeChanged == std::nullopt);
    EXPECT_EQ(dialog.grid.Cell(2, 1), "×");
    EXPECT_FALSE(state.session.cursor.contourUse[1]);
    EXPECT_FALSE(Run("5"));
    EXPECT_EQ(dialog.log.Slots()[1], "評価ﾎﾟｲﾝﾄ数 2");
    // A second pick turns it back.
    PickContourCell(state, dialog, 2, 1);
    EXPECT_EQ(dialog.grid.Cell(2, 1), "○");
    PickContourCell(state, dialog, 2, 2);

    // A point added in the data entry window: every mark "○" again, one more column.
    SetMode(state, EditMode::Point);
    const Outcome added = AddRecordCommand(state);
    ASSERT_TRUE(added.contourDialogChanged);  // the command brought the open dialog up to date
    ASSERT_EQ(dialog.grid.ColumnCount(), 4);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(dialog.grid.Cell(2, c), "○") << "column " << c;
    EXPECT_EQ(dialog.grid.Cell(0, 3), "ﾎﾟｲﾝﾄ4");
}

TEST_F(ContourDialogTest, ALabelChangeRebuildsTheListAndEmptiesTheGrid) {
    ChooseContourItem(state, dialog, 0);
    PickContourCell(state, dialog, 2, 0);
    const Outcome o = ItemLabelChanged(state, 0, "標高");
    ASSERT_TRUE(o.contourDialogChanged);
    EXPECT_EQ(dialog.itemList[0], "標高");
    EXPECT_EQ(dialog.chosenItem, -1);
    EXPECT_TRUE(dialog.grid.Empty());
    EXPECT_EQ(state.session.cursor.contourUse, std::vector<bool>(3, true));
    // A pick in the emptied grid does nothing.
    const Outcome pick = PickContourCell(state, dialog, 0, 0);
    EXPECT_FALSE(pick.modeChanged);
    EXPECT_FALSE(pick.entry.page);
    EXPECT_EQ(state.session.editMode, EditMode::Area);
}

TEST_F(ContourDialogTest, AHeaderOrValuePickInLineModeSwitchesToPointModeAndShowsThePoint) {
    SetMode(state, EditMode::Line);
    ChooseContourItem(state, dialog, 0);
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        const int column = row == 0 ? 1 : 2;
        const Outcome o = PickContourCell(state, dialog, row, column);
        EXPECT_EQ(state.session.editMode, EditMode::Point);
        EXPECT_EQ(state.session.cursor.currentPoint, column + 1);
        EXPECT_EQ(state.session.cursor.editPoint, state.survey.points.At(column + 1));
        ASSERT_TRUE(o.entry.page);
        EXPECT_EQ(o.entry.page->label, std::to_string(column + 1) + "/3");
        ASSERT_TRUE(o.entry.items);
        EXPECT_EQ((*o.entry.items)[0], state.survey.points.At(column + 1).items[0]);
        EXPECT_EQ(o.modeChanged.has_value(), row == 0);  // only the first pick switches
        EXPECT_EQ(dialog.grid.Cell(2, column), "○");     // no mark flipped
    }
}

TEST_F(ContourDialogTest, AGridLeftFromBeforeAPointWasDeletedPicksNothingGone) {
    ChooseContourItem(state, dialog, 0);
    SetMode(state, EditMode::Point);
    state.session.cursor.currentPoint = 3;
    DeleteRecordCommand(state);  // the grid is not told here
    ASSERT_EQ(state.survey.pointCount(), 2);
    const Outcome o = PickContourCell(state, dialog, 2, 2);
    EXPECT_FALSE(o.beep);
    EXPECT_EQ(state.session.cursor.contourUse.size(), 2u);
    EXPECT_FALSE(PickContourCell(state, dialog, 0, 2).entry.page);
}

TEST_F(ContourDialogTest, APreviewStaysOverRepaintsUntilTheNextFullRedraw) {
    ChooseContourItem(state, dialog, 0);
    ASSERT_TRUE(Run("5"));
    ASSERT_TRUE(dialog.preview);
    EXPECT_EQ(dialog.preview->segments, dialog.result->segments);
    const auto linesDrawn = [&](bool full) {
        testing::RecordingSurface surface;
        if (full) DrawMap(state, surface);
        else RepaintMap(state, surface);
        return surface.Lines().size();
    };
    const std::size_t withPreview = linesDrawn(false);  // tiles arriving keep it
    EXPECT_EQ(linesDrawn(false), withPreview);
    EXPECT_FALSE(Run("x"));  // a failed run leaves the picture as it was
    EXPECT_TRUE(dialog.preview);
    const std::size_t previewLines = dialog.preview->segments.size();
    ASSERT_GT(previewLines, 0u);
    EXPECT_EQ(linesDrawn(true), withPreview - previewLines);
    EXPECT_FALSE(dialog.preview);  // the full redraw ended it
    EXPECT_EQ(linesDrawn(false), withPreview - previewLines);
}

TEST_F(ContourDialogTest, OutputInLineModeShowsTheNewLineAndEndsALineHalfPlaced) {
    ChooseContourItem(state, dialog, 0);
    ASSERT_TRUE(Run("5"));
    SetMode(state, EditMode::Line);
    Click(1000, 9000);  // a start placed, the rubber line follows the pointer
    ASSERT_EQ(state.session.lineStep, 1);
    const Outcome o = OutputContourCommand(state, dialog);
    EXPECT_EQ(state.session.lineStep, 0);
    EXPECT_FALSE(state.session.markers.linLine.visible);
    EXPECT_EQ(state.session.cursor.editLine, state.survey.lines.At(state.session.cursor.currentLine));
    ASSERT_TRUE(o.entry.description);
    EXPECT_EQ(*o.entry.description, "項目1:5");
    EXPECT_TRUE(state.session.markers.pCursol[0].visible);  // the new current line's crosses
}

}  // namespace
}  // namespace tundrix
