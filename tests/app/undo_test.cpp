/*
 * Tests the undo history as seen through editor commands. Each test runs commands against the
 * fixture's state, then calls tundrix::Undo and tundrix::Redo. It checks that the survey data, the
 * cursor, the edit mode and the menu texts come back as they were. The fixture adds helpers that
 * place points by a click and a confirm. ThreePoints leaves A, B and C followed by the trailing
 * blank record. Other tests cover refusal on an empty history, the dropped redo branch, merged
 * label typing, the step bound, memory use, the saved-state mark, and the file commands.
 */
#include "app/undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/file_menu.h"
#include "app/recovery.h"
#include "editor_fixture.h"

namespace tundrix {
namespace {

class Undo : public testing::EditorTest {
protected:
    // A point placed by a click at (x, y) with a description, confirmed.
    void PlacePoint(int x, int y, const std::string& description) {
        Click(x, y);
        EntryTexts e;
        e.description = description;
        // A beep would mean the confirm was refused. That would leave the point unplaced and throw
        // off every later expectation.
        ASSERT_FALSE(ConfirmCommand(state, e).beep);
    }
    std::vector<std::string> PointNames() const {
        std::vector<std::string> out;
        // Raw includes the trailing blank record, which is why the expected names end with "".
        for (const auto& p : state.survey.points.Raw()) out.push_back(p.description);
        return out;
    }
    void ThreePoints() {
        Switch(EditMode::Point);
        PlacePoint(1000, 1000, "A");
        PlacePoint(2000, 2000, "B");
        PlacePoint(3000, 3000, "C");
        ASSERT_EQ(PointNames(), (std::vector<std::string>{"A", "B", "C", ""}));
    }
};

TEST_F(Undo, EveryKindOfStepGoesBackAndComesAgain) {
    ThreePoints();
    const struct {
        const char* name;  // what the menu says
        // The name is also the text that the menus show after their undo and redo prefixes.
        std::function<Outcome(AppState&)> command;
    } cases[] = {
        {"ﾎﾟｲﾝﾄ削除", [](AppState& s) { s.session.cursor.currentPoint = 2; LoadCurrentPoint(s.survey, s.session.cursor); return DeleteRecordCommand(s); }},
        {"ﾎﾟｲﾝﾄ挿入", [](AppState& s) { s.session.cursor.currentPoint = 1; LoadCurrentPoint(s.survey, s.session.cursor); return InsertRecordCommand(s); }},
        {"ﾎﾟｲﾝﾄ追加", [](AppState& s) { return AddRecordCommand(s); }},
        {"ﾎﾟｲﾝﾄ入力決定", [](AppState& s) {
             // The current point is set and loaded first, so the confirm edits record 3 (C) rather
             // than whatever the cursor held.
             s.session.cursor.currentPoint = 3;
             LoadCurrentPoint(s.survey, s.session.cursor);
             EntryTexts e;
             e.description = "C2";
             return ConfirmCommand(s, e);
         }},
        {"項目名の変更", [](AppState& s) { return ItemLabelChanged(s, 2, "標高"); }},
        {"ﾗﾍﾞﾙ表示の変更", [](AppState& s) { return LabelCheckChanged(s, 4, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole copies are kept so that undo can be checked against the data before the command
        // and redo against the data after it.
        const SurveyData before = state.survey;
        const Outcome done = c.command(state);
        ASSERT_FALSE(done.beep);
        const SurveyData after = state.survey;
        const std::int16_t currentAfter = state.session.cursor.currentPoint;
        ASSERT_EQ(UndoMenuText(state), std::string("元に戻す: ") + c.name);

        // The name is qualified because, inside this fixture (itself named Undo), an unqualified
        // Undo names the class, not the function.
        const Outcome undone = tundrix::Undo(state);
        EXPECT_FALSE(undone.beep);
        EXPECT_TRUE(undone.redraw);
        EXPECT_EQ(state.survey.points.Raw(), before.points.Raw());
        EXPECT_EQ(state.survey.itemLabels, before.itemLabels);
        EXPECT_EQ(state.survey.labelMask, before.labelMask);
        EXPECT_EQ(RedoMenuText(state), std::string("やり直し: ") + c.name);

        EXPECT_FALSE(tundrix::Redo(state).beep);
        EXPECT_EQ(state.survey.points.Raw(), after.points.Raw());
        EXPECT_EQ(state.survey.itemLabels, after.itemLabels);
        EXPECT_EQ(state.survey.labelMask, after.labelMask);
        // Redo also restores the cursor position that the command left.
        EXPECT_EQ(state.session.cursor.currentPoint, currentAfter);
    }
}

TEST_F(Undo, AnUndoneDeleteComesBackInItsPlaceAndCurrent) {
    ThreePoints();
    state.session.cursor.currentPoint = 2;
    LoadCurrentPoint(state.survey, state.session.cursor);
    // This deletes record 2 (B), so C moves up to 2.
    DeleteRecordCommand(state);
    ASSERT_EQ(PointNames(), (std::vector<std::string>{"A", "C", ""}));
    // Switching to line mode checks that undoing a point step brings point mode back and reports
    // the change in modeChanged.
    Switch(EditMode::Line);  // the undo brings the point mode back
    const Outcome o = tundrix::Undo(state);
    EXPECT_EQ(PointNames(), (std::vector<std::string>{"A", "B", "C", ""}));
    EXPECT_EQ(state.session.cursor.currentPoint, 2);
    EXPECT_EQ(state.session.cursor.editPoint.description, "B");  // shown in the entry window
    EXPECT_EQ(o.modeChanged, EditMode::Point);
    EXPECT_EQ(state.session.editMode, EditMode::Point);
    // The outcome carries the entry texts, so the entry window can show the restored point.
    EXPECT_EQ(o.entry.description, "B");
}

TEST_F(Undo, ANewStepAfterAnUndoDropsTheRedoBranch) {
    ThreePoints();
    // The last step of ThreePoints is C's confirm, so this one undo makes a redo possible.
    tundrix::Undo(state);  // C's confirm
    ASSERT_TRUE(state.history.CanRedo());
    AddRecordCommand(state);
    EXPECT_FALSE(state.history.CanRedo());
    // With no step to redo, Redo beeps, and the menu text loses its step name.
    EXPECT_TRUE(tundrix::Redo(state).beep);  // nothing to redo: refused
    EXPECT_EQ(RedoMenuText(state), "やり直し");
}

TEST_F(Undo, NothingToUndoIsRefusedAndChangesNothing) {
    const SurveyData before = state.survey;
    EXPECT_TRUE(tundrix::Undo(state).beep);
    EXPECT_EQ(state.survey.points.Raw(), before.points.Raw());
    EXPECT_EQ(UndoMenuText(state), "元に戻す");
    // A refused command is no step either.
    Switch(EditMode::Point);
    // Confirming empty entry texts with nothing placed is refused and records no step.
    EXPECT_TRUE(ConfirmCommand(state, {}).beep);  // nothing placed
    EXPECT_FALSE(state.history.CanUndo());
}

TEST_F(Undo, ALabelTypedLetterByLetterIsOneStep) {
    // Three successive edits of label 0 merge into one step. The edit of label 1 is a second step,
    // so two undos restore the default labels.
    for (const char* text : {"標", "標高", "標高m"}) ItemLabelChanged(state, 0, text);
    ItemLabelChanged(state, 1, "深さ");
    EXPECT_EQ(state.history.Size(), 2u);
    tundrix::Undo(state);
    tundrix::Undo(state);
    EXPECT_EQ(state.survey.itemLabels, DefaultItemLabels());
}

TEST_F(Undo, UndoingBackToTheSavedStateCountsAsUnchanged) {
    // Only MarkSaved and HasUnsavedChanges are used here, so the folder is never written to by
    // this test.
    Recovery recovery(std::filesystem::temp_directory_path() / "tundrix-undo-test-unused");
    Switch(EditMode::Point);
    PlacePoint(1000, 1000, "A");
    recovery.MarkSaved(state.survey);
    PlacePoint(2000, 2000, "B");
    EXPECT_TRUE(recovery.HasUnsavedChanges(state.survey));
    tundrix::Undo(state);
    // Undoing B returns the data to what was marked saved, so it counts as unchanged. One more
    // undo (removing A) makes it differ again.
    EXPECT_FALSE(recovery.HasUnsavedChanges(state.survey));
    tundrix::Undo(state);
    EXPECT_TRUE(recovery.HasUnsavedChanges(state.survey));
}

TEST_F(Undo, TheHistoryKeepsItsBoundAndDropsTheOldest) {
    // Alternating true and false makes every call a real change. So kMaxSteps + 5 steps are
    // recorded and the oldest five fall out.
    for (std::size_t i = 0; i < UndoHistory::kMaxSteps + 5; ++i) LabelCheckChanged(state, 1, i % 2 == 0);
    EXPECT_EQ(state.history.Size(), UndoHistory::kMaxSteps);
    std::size_t undone = 0;
    while (!tundrix::Undo(state).beep) ++undone;
    EXPECT_EQ(undone, UndoHistory::kMaxSteps);
}

TEST_F(Undo, AThousandOnePointEditsOf32767PointsHoldLittle) {
    // Changes, not copies: 1,000 confirms among 32,767 points stay under 5 MB.
    std::vector<SurveyPoint> many(kMaxRecords);
    for (std::size_t i = 0; i < many.size(); ++i) {
        // Places spread over a 9,000-wide band. For example, i = 9001 gives (101, 101) in grid
        // 644142.
        many[i].position = PositionFromGrid("644142", 100 + std::int64_t(i % 9000), 100 + std::int64_t(i / 9000));
        many[i].description = "点" + std::to_string(i);
    }
    state.survey.points.Assign(many);
    Switch(EditMode::Point);
    for (int i = 0; i < 1000; ++i) {
        // Records 1, 8, 15, … up to 1 + 999·7 = 6994 are edited: a thousand distinct records, each
        // well within the collection.
        state.session.cursor.currentPoint = static_cast<std::int16_t>(1 + i * 7);
        LoadCurrentPoint(state.survey, state.session.cursor);
        EntryTexts e;
        e.description = "変更" + std::to_string(i);
        ASSERT_FALSE(ConfirmCommand(state, e).beep);
    }
    EXPECT_EQ(state.history.Size(), 1000u);
    // 5u << 20 is 5,242,880 bytes, which is what a thousand full copies of the collection would
    // far exceed.
    EXPECT_LT(state.history.Bytes(), 5u << 20);
}

// The file commands: a single-kind open is one step (the collection it
// replaced comes back), 新規作成 and 開く start a new history.
class OneAnswer : public FileCommandHost {
public:
    std::string path;
    // The host answers every file dialog with the same path and declines every offer to save.
    std::string ChooseFile(const FileDialogRequest&) override { return path; }
    SaveAnswer AskToSave(const std::string&) override { return SaveAnswer::No; }
};

TEST_F(Undo, ASingleKindOpenIsOneStepAndNewStartsAfresh) {
    ThreePoints();
    const auto file = std::filesystem::temp_directory_path() / "tundrix-undo-test.pdt";
    OneAnswer host;
    host.path = file.string();
    // An empty message means the point file of A, B and C was saved.
    ASSERT_TRUE(RunFileCommand(state, FileCommand::SavePoint, "x", host).message.empty());
    // Other points, then the file opened over them.
    ResetCollections(state.survey);
    ResetCursor(state.survey, state.session.cursor);
    // Collections, cursor and history are reset, so placing Z is the only step before the file is
    // opened.
    state.history.Clear();
    Switch(EditMode::Point);
    PlacePoint(500, 500, "Z");
    const auto mine = state.survey.points.Raw();
    ASSERT_TRUE(RunFileCommand(state, FileCommand::OpenPoint, "x", host).message.empty());
    EXPECT_EQ(PointNames(), (std::vector<std::string>{"A", "B", "C"}));  // a file keeps no blank record
    EXPECT_EQ(UndoMenuText(state), "元に戻す: ﾎﾟｲﾝﾄﾌｧｲﾙを開く");
    tundrix::Undo(state);
    // One undo of the open brings back the collection holding Z.
    EXPECT_EQ(state.survey.points.Raw(), mine);
    tundrix::Redo(state);
    EXPECT_EQ(PointNames(), (std::vector<std::string>{"A", "B", "C"}));

    // After New, neither undo nor redo is possible.
    RunFileCommand(state, FileCommand::New, "x", host);
    EXPECT_FALSE(state.history.CanUndo());
    EXPECT_FALSE(state.history.CanRedo());
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace tundrix
