// ｲﾝﾎﾟｰﾄ adds lines, points and texts as one undo step; a refused import
// changes nothing; ｴｸｽﾎﾟｰﾄ of the view takes what the view shows.

#include "app/exchange_commands.h"

#include <gtest/gtest.h>

#include "app/undo.h"
#include "editor_fixture.h"

namespace tundrix {
namespace {

// Each test gets a fresh editor state from EditorTest, which supplies state and Switch.
class ImportCommand : public testing::EditorTest {};

// Builds a record from its kind, its vertices and its description and leaves its fields empty, so
// a caller that needs fields sets them on the returned copy, as the point below does.
ImportedRecord Record(RecordKind kind, std::vector<Degrees> places, std::string text) {
    ImportedRecord r;
    r.kind = kind;
    r.vertices = std::move(places);
    r.description = std::move(text);
    return r;
}

TEST_F(ImportCommand, AddsEveryKindAsOneUndoStep) {
    Switch(EditMode::Point);
    const SurveyData before = state.survey;
    // The point carries one field, and its name becomes the first item label that the checks below
    // read back through itemLabels.
    ImportedRecord point = Record(RecordKind::Point, {{141.35, 43.07}}, "沢");
    point.fields = {{"樹種", "トドマツ"}};
    const std::vector<ImportedRecord> records = {
        Record(RecordKind::Line, {{141.35, 43.07}, {141.36, 43.08}, {141.37, 43.07}}, "林道"), point,
        Record(RecordKind::Text, {{141.36, 43.075}}, "観測所")};
    const ImportOutcome r = ImportRecords(state, records, false);
    ASSERT_TRUE(r.fit.Ok()) << r.fit.Reason();
    EXPECT_TRUE(r.outcome.redraw);
    EXPECT_EQ(state.survey.points.At(1).description, "沢");
    // The three-vertex line is expected to count one relay, the vertex between its two ends.
    EXPECT_EQ(state.survey.lines.At(1).relayCount(), 1);
    EXPECT_EQ(state.survey.itemLabels[0], "樹種");
    EXPECT_EQ(UndoMenuText(state), std::string("元に戻す: ") + kImportStepName);
    const SurveyData after = state.survey;

    // Undo must put every collection and the labels back to the snapshot taken before the import
    // and then leave nothing more to undo, so the earlier mode switch recorded no history step.
    Undo(state);
    EXPECT_EQ(state.survey.lines.Raw(), before.lines.Raw());
    EXPECT_EQ(state.survey.points.Raw(), before.points.Raw());
    EXPECT_EQ(state.survey.texts.Raw(), before.texts.Raw());
    EXPECT_EQ(state.survey.itemLabels, before.itemLabels);
    EXPECT_FALSE(state.history.CanUndo());
    Redo(state);
    EXPECT_EQ(state.survey.lines.Raw(), after.lines.Raw());
    EXPECT_EQ(state.survey.points.Raw(), after.points.Raw());
    EXPECT_EQ(state.survey.texts.Raw(), after.texts.Raw());
    EXPECT_EQ(state.survey.itemLabels, after.itemLabels);

    // A second import appends; one undo takes back only it.
    ASSERT_TRUE(ImportRecords(state, {Record(RecordKind::Point, {{141.4, 43.1}}, "二")}, false).fit.Ok());
    // The first import left one point, so the second import raises the count to two.
    EXPECT_EQ(state.survey.pointCount(), 2);
    Undo(state);
    EXPECT_EQ(state.survey.points.Raw(), after.points.Raw());
}

// Only the second point lies far from the first, yet the whole import is refused: nothing is
// added, the message says nothing was imported, and no undo step is left.
TEST_F(ImportCommand, ARefusedImportChangesNothing) {
    const SurveyData before = state.survey;
    const ImportOutcome r = ImportRecords(
        state, {Record(RecordKind::Point, {{141.35, 43.07}}, "ok"), Record(RecordKind::Point, {{10.0, 43.0}}, "far")},
        false);
    EXPECT_FALSE(r.fit.Ok());
    EXPECT_TRUE(r.outcome.beep);
    EXPECT_NE(r.message.find("何も取り込みませんでした"), std::string::npos);
    EXPECT_EQ(state.survey.points.Raw(), before.points.Raw());
    EXPECT_FALSE(state.history.CanUndo());
}

}  // namespace
}  // namespace tundrix
