#include "app/grid_coordinates.h"

#include <gtest/gtest.h>

#include "app/editor.h"
#include "app/file_menu.h"
#include "app/startup.h"
#include "support/sheet_record_bytes.h"
#include "support/test_sheets.h"

namespace tundrix {
namespace {

// Sheet 6441 (札幌) loaded from a folder of the test's, with one edge line
// in each of two meshes; sheet 6541 (留萌) lies beside it in the same folder
// but is not selected.
class GridCoordinates : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteFile(folder / "6441.dat",
                           testing::SheetBytes({testing::EdgeMesh("644142"), testing::EdgeMesh("644100")}));
        testing::WriteFile(folder / "6541.dat", testing::SheetBytes({testing::EdgeMesh("654142")}));
        InitialiseAppState(state, folder.Path());
        state.sheetSelection[5] = true;  // sheet 6 is 6441
        ASSERT_TRUE(LoadSelectedSheets(state).loaded);
    }
    testing::TempDir folder;
    AppState state;
};

TEST_F(GridCoordinates, AJumpShowsTheSquareAndMarksIt) {
    const auto target = std::get<JumpTarget>(ParseJump(JumpKind::MeshCode, "64414277", 0, PlaneProjectionOf(state)));
    const JumpOutcome r = JumpTo(state, target);
    EXPECT_FALSE(r.outcome.beep);
    EXPECT_TRUE(r.outcome.redraw);
    EXPECT_TRUE(r.message.empty()) << r.message;
    // The view holds the square with room around it, and not much more.
    const ViewRange& v = state.view;
    EXPECT_LT(v.lowerLeftLongitude, target.square.west);
    EXPECT_LT(v.lowerLeftLatitude, target.square.south);
    EXPECT_GT(v.upperRightLongitude, target.square.east);
    EXPECT_GT(v.upperRightLatitude, target.square.north);
    EXPECT_LT(v.upperRightLatitude - v.lowerLeftLatitude, 3 * (target.square.north - target.square.south));
    // Its centre is the square's centre, to a unit of the view.
    EXPECT_NEAR((v.lowerLeftLongitude + v.upperRightLongitude) / 2.0, target.mark.longitude, 1);
    EXPECT_NEAR((v.lowerLeftLatitude + v.upperRightLatitude) / 2.0, target.mark.latitude, 1);
    const JumpMark& m = state.session.markers.jump;
    EXPECT_TRUE(m.visible);
    EXPECT_TRUE(m.square);
    EXPECT_LT(m.left, m.right);
    EXPECT_LT(m.top, m.bottom);

    // The next click on the map takes the mark away.
    const Outcome click = PointerReleased(state, PointerButton::Left);
    EXPECT_FALSE(state.session.markers.jump.visible);
    EXPECT_TRUE(click.markersChanged);
}

TEST_F(GridCoordinates, APlaceOnASheetNotLoadedLoadsItAndSaysSo) {
    const auto target =
        std::get<JumpTarget>(ParseJump(JumpKind::MeshCode, "654142", 0, PlaneProjectionOf(state)));
    const JumpOutcome r = JumpTo(state, target);
    EXPECT_FALSE(r.outcome.beep);
    EXPECT_NE(r.message.find("6541.dat"), std::string::npos) << r.message;
    EXPECT_TRUE(state.sheetSelection[6]);  // 留萌 is sheet 7
    EXPECT_NE(state.terrain.FindTerrainMesh("654142"), 0);
    EXPECT_NE(state.terrain.FindTerrainMesh("644142"), 0);
}

TEST_F(GridCoordinates, APlaceOffEverySheetIsShownAndSaid) {
    // The sea west of Okushiri: a first-level square no sheet files.
    const auto target = std::get<JumpTarget>(ParseJump(JumpKind::MeshCode, "6238", 0, PlaneProjectionOf(state)));
    const JumpOutcome r = JumpTo(state, target);
    EXPECT_FALSE(r.outcome.beep);
    EXPECT_NE(r.message.find("ありません"), std::string::npos) << r.message;
}

TEST_F(GridCoordinates, TypedPlaneFillsTheRowAsTypedDegreesWould) {
    state.session.editMode = EditMode::Point;
    const PlaneTypedOutcome r = PlanePositionTyped(state, 12, "-104969.003441", "-74676.2524", false);
    ASSERT_TRUE(r.refusal.empty()) << r.refusal;
    ASSERT_TRUE(r.outcome.entry.startRow);
    EXPECT_EQ(*r.outcome.entry.startRow, SplitGeoForEntry({5088000, 1549852}));
    EXPECT_FALSE(r.outcome.entry.endRow);
    EXPECT_TRUE(state.session.typedPosition);
    EXPECT_EQ(r.outcome.confirmEnabled, true);

    // A line takes it into its end row when asked; a point has none.
    state.session.editMode = EditMode::Line;
    EXPECT_TRUE(PlanePositionTyped(state, 12, "-104969.003441", "-74676.2524", true).outcome.entry.endRow);
    state.session.editMode = EditMode::Point;
    EXPECT_TRUE(PlanePositionTyped(state, 12, "-104969.003441", "-74676.2524", true).outcome.entry.startRow);
}

TEST_F(GridCoordinates, TypedPlaneRefusalsChangeNothing) {
    state.session.editMode = EditMode::Point;
    const struct {
        int zone;
        const char *x, *y, *said;
    } cases[] = {
        {10, "0", "0", "系"},
        {12, "", "0", "X"},
        {12, "1e", "0", "X"},
        {12, "0", "abc", "Y"},
        {12, "90000000", "0", "緯度経度"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const PlaneTypedOutcome r = PlanePositionTyped(state, c.zone, c.x, c.y, false);
        EXPECT_TRUE(r.outcome.beep);
        EXPECT_FALSE(r.outcome.entry.startRow);
        EXPECT_NE(r.refusal.find(c.said), std::string::npos) << r.refusal;
        EXPECT_FALSE(state.session.typedPosition);
    }
}

TEST_F(GridCoordinates, ReadoutNamesTheZoneAndWhetherItWasChosen) {
    const GeoPoint sapporo{5088000, 1549852};
    EXPECT_EQ(PlaneReadout(state, sapporo), "XII系(自動) X=-104969.003 Y=-74676.252");
    state.zone.fixedZone = 11;
    EXPECT_EQ(PlaneReadout(state, sapporo).rfind("XI系 X=", 0), 0u);
    // The current record: a placed point shows its X/Y, an unplaced one nothing.
    state.session.editMode = EditMode::Point;
    EXPECT_EQ(CurrentRecordPlaneText(state), "");
    const MeshPoint mesh = *GeoToMesh(sapporo);
    state.session.cursor.editPoint.position = {mesh.code, mesh.x, mesh.y, sapporo.longitude, sapporo.latitude};
    EXPECT_NE(CurrentRecordPlaneText(state).find("XI系 X="), std::string::npos);
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

class AnswerWith : public FileCommandHost {
public:
    std::string path;
    std::string ChooseFile(const FileDialogRequest&) override { return path; }
    SaveAnswer AskToSave(const std::string&) override { return SaveAnswer::No; }
};

// A project whose range lies on a sheet not chosen at start loads that
// sheet and says so (it used to show its data on an empty map in silence).
TEST_F(GridCoordinates, AProjectOutsideTheLoadedSheetsLoadsThem) {
    const auto target = std::get<JumpTarget>(ParseJump(JumpKind::MeshCode, "654142", 0, PlaneProjectionOf(state)));
    ASSERT_FALSE(JumpTo(state, target).outcome.beep);  // loads 6541 and goes there
    AnswerWith host;
    host.path = (folder / "elsewhere.tdx").string();
    ASSERT_TRUE(RunFileCommand(state, FileCommand::SaveAs, "x", host).message.empty());
    const ViewRange saved = state.view;

    state.sheetSelection = {};
    state.sheetSelection[5] = true;  // 札幌 alone again
    ASSERT_TRUE(LoadSelectedSheets(state).loaded);
    ASSERT_EQ(state.terrain.FindTerrainMesh("654142"), 0);

    const FileCommandOutcome r = OpenProjectPath(state, host.path);
    EXPECT_FALSE(r.outcome.beep);
    EXPECT_NE(r.message.find("6541.dat (留萌)"), std::string::npos) << r.message;
    EXPECT_TRUE(state.sheetSelection[6]);
    EXPECT_NE(state.terrain.FindTerrainMesh("654142"), 0);
    EXPECT_EQ(state.view.lowerLeftCode, saved.lowerLeftCode);  // the range read stays
    EXPECT_EQ(state.view.span, saved.span);

    // Opened again, nothing more is needed: nothing is said.
    EXPECT_EQ(OpenProjectPath(state, host.path).message, "");
}

}  // namespace
}  // namespace tundrix
