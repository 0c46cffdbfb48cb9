// The edit modes and the mouse on the map.

#include "app/editor.h"

#include <gtest/gtest.h>

#include "app/editor_fixture.h"

namespace tundrix {
namespace {

using testing::EditorTest;

// Name indexes its array by the enum's value, so it relies on Area, Line, Point and Text being 0
// to 3 in that order.
constexpr std::array<EditMode, 4> kModes = {EditMode::Area, EditMode::Line, EditMode::Point, EditMode::Text};

std::string Name(EditMode m) {
    return std::array<const char*, 4>{"Area", "Line", "Point", "Text"}[static_cast<std::size_t>(m)];
}

class Modes : public EditorTest {
protected:
    // Record 1 of each kind is filled and placed, so that every mode has something to load and
    // show.
    void SetUp() override {
        EditorTest::SetUp();
        SurveyData& d = state.survey;
        // The line runs from grid (1000, 1000) to (3000, 2000) in mesh 644142.
        d.lines.At(1).start = PositionFromGrid("644142", 1000, 1000);
        d.lines.At(1).end = PositionFromGrid("644142", 3000, 2000);
        d.lines.At(1).description = "林道";
        // The point sits at the mesh's centre with item 2 set and colour 3, so the entry window's
        // items and colour mark can be checked.
        d.points.At(1).position = PositionFromGrid("644142", 5000, 5000);
        d.points.At(1).description = "湿地";
        d.points.At(1).items[2] = "12";
        d.points.At(1).colorIndex = 3;
        d.texts.At(1).position = PositionFromGrid("644142", 2000, 8000);
        d.texts.At(1).text = "観測所";
    }
    // Something going on in every mode: a box following the pointer, a line
    // begun, and unconfirmed changes in every buffer.
    void WorkInProgress() {
        // Step 1 in both means the area box and the rubber line are following the pointer.
        state.session.areaStep = 1;
        state.session.lineStep = 1;
        state.session.markers.shpAreaBox.visible = true;
        state.session.markers.linLine.visible = true;
        state.session.cursor.editLine.description = "unconfirmed";
        state.session.cursor.editPoint.description = "unconfirmed";
        state.session.cursor.editText.text = "unconfirmed";
    }
};

// All sixteen pairs, including a mode switched to itself.
TEST_F(Modes, SwitchingFromEachModeToEachOther) {
    for (EditMode from : kModes) {
        for (EditMode to : kModes) {
            SCOPED_TRACE(Name(from) + " -> " + Name(to));
            // The mode is set directly, so that only Switch's own effects are looked at.
            state.session.editMode = from;
            WorkInProgress();
            const Outcome o = Switch(to);
            const MapMarkers& m = state.session.markers;
            if (from == to) {
                // Nothing happens: the box, the line begun and the buffers survive.
                EXPECT_FALSE(o.modeChanged);
                EXPECT_FALSE(o.entry.page);
                EXPECT_EQ(state.session.areaStep, 1);
                EXPECT_EQ(state.session.lineStep, 1);
                EXPECT_TRUE(m.shpAreaBox.visible);
                EXPECT_TRUE(m.linLine.visible);
                EXPECT_EQ(state.session.cursor.editPoint.description, "unconfirmed");
                continue;
            }
            // A real change resets both steps, hides both markers, turns the confirm button off
            // and shows record 1 of 1.
            EXPECT_EQ(state.session.editMode, to);
            EXPECT_EQ(o.modeChanged, to);
            EXPECT_EQ(state.session.areaStep, 0);
            EXPECT_EQ(state.session.lineStep, 0);
            EXPECT_FALSE(m.shpAreaBox.visible);
            EXPECT_FALSE(m.linLine.visible);
            EXPECT_EQ(o.confirmEnabled, false);
            ASSERT_TRUE(o.entry.page && o.entry.startRow && o.entry.description);
            EXPECT_EQ(o.entry.page->label, "1/1");
            switch (to) {
                case EditMode::Area:
                    // The Area rows show the view's own corners as the square to zoom to.
                    EXPECT_EQ(*o.entry.startRow, SplitGeoForEntry(kLowerLeft));
                    EXPECT_EQ(*o.entry.endRow, SplitGeoForEntry(kUpperRight));
                    EXPECT_EQ(*o.entry.description, "");
                    EXPECT_EQ(o.entry.colorMark, 0);
                    break;
                case EditMode::Line:
                    EXPECT_EQ(state.session.cursor.editLine.description, "林道");  // loaded again
                    EXPECT_EQ(*o.entry.endRow, SplitGeoForEntry(state.survey.lines.At(1).end.Geo()));
                    EXPECT_EQ(*o.entry.description, "林道");
                    // A line shows all four cross strokes, two for each end.
                    for (const auto& stroke : m.pCursol) EXPECT_TRUE(stroke.visible);
                    break;
                case EditMode::Point:
                    EXPECT_EQ(state.session.cursor.editPoint.description, "湿地");
                    EXPECT_EQ(*o.entry.startRow, SplitGeoForEntry(state.survey.points.At(1).position.Geo()));
                    EXPECT_FALSE(o.entry.endRow);
                    EXPECT_EQ((*o.entry.items)[2], "12");
                    EXPECT_EQ(o.entry.colorMark, 3);
                    // A point shows strokes 0 and 1 only.
                    EXPECT_TRUE(m.pCursol[0].visible && m.pCursol[1].visible);
                    EXPECT_FALSE(m.pCursol[2].visible);
                    break;
                case EditMode::Text:
                    EXPECT_EQ(state.session.cursor.editText.text, "観測所");
                    EXPECT_EQ(*o.entry.description, "観測所");
                    EXPECT_TRUE(m.lintext.visible);
                    EXPECT_EQ(m.lintext.text, "観測所");
                    break;
            }
        }
    }
}

// The labels, caption and which controls show or can be edited depend only on the mode.
TEST_F(Modes, ControlsFollowTheMode) {
    EXPECT_STREQ(ControlsForMode(EditMode::Point).firstRowLabel, "位置");
    EXPECT_STREQ(ControlsForMode(EditMode::Line).caption, "ライン設置モード");
    EXPECT_FALSE(ControlsForMode(EditMode::Text).endRowVisible);
    EXPECT_TRUE(ControlsForMode(EditMode::Point).itemsEditable);
    EXPECT_FALSE(ControlsForMode(EditMode::Text).itemsEditable);
    EXPECT_TRUE(ControlsForMode(EditMode::Area).zoomButtonsVisible);
    EXPECT_FALSE(ControlsForMode(EditMode::Area).descriptionEditable);
}

TEST_F(Modes, CrossesStandOnTheRecordAndHideForABlankOne) {
    Switch(EditMode::Point);
    // Point (5000, 5000) of a 10000 view: surface (5000, 5000); the cross
    // reaches 180 up, 200 down, 160 left, 180 right.
    const auto& c = state.session.markers.pCursol;
    // The vertical stroke runs from 5000 − 180 to 5000 + 200.
    EXPECT_DOUBLE_EQ(c[0].from.y, 4820);
    EXPECT_DOUBLE_EQ(c[0].to.y, 5200);
    EXPECT_DOUBLE_EQ(c[1].from.x, 4840);
    EXPECT_DOUBLE_EQ(c[1].to.x, 5180);

    AddRecordCommand(state);  // a blank point: its show hides the cross
    EXPECT_FALSE(c[0].visible);
    EXPECT_FALSE(c[1].visible);
    // Back on record 1, the placed point shows its cross again.
    PageChanged(state, 1);
    EXPECT_TRUE(c[0].visible);

    // A line whose end lies on its start shows one cross.
    Switch(EditMode::Line);
    SurveyLine closed = state.survey.lines.At(1);
    closed.end = closed.start;
    // ShowLine takes the line as given, not from the record.
    ShowLine(state, closed);
    EXPECT_TRUE(c[0].visible);
    EXPECT_FALSE(c[2].visible);
    // Strokes 2 and 3 mark the end, and stay hidden when the end lies on the start.
    EXPECT_FALSE(c[3].visible);
}

TEST_F(Modes, MarkCurrentRecordWorksOnTheStoredRecord) {
    Switch(EditMode::Text);
    state.session.cursor.editText.position = PositionFromGrid("644142", 100, 100);  // not confirmed
    ClearMarkers(state);
    MarkCurrentRecord(state);
    EXPECT_TRUE(state.session.markers.lintext.visible);
    // The stored text sits at grid (2000, 8000); with y turned over in the 10000 view that is
    // surface (2000, 2000).
    EXPECT_DOUBLE_EQ(state.session.markers.lintext.at.x, 2000);  // the stored text
    EXPECT_DOUBLE_EQ(state.session.markers.lintext.at.y, 2000);

    // A line: its start alone decides.
    Switch(EditMode::Line);
    // With no end, only the start's cross shows.
    state.survey.lines.At(1).end = MapPosition{};
    ClearMarkers(state);
    MarkCurrentRecord(state);
    EXPECT_TRUE(state.session.markers.pCursol[0].visible);
    EXPECT_FALSE(state.session.markers.pCursol[2].visible);
    // Once the start is cleared too, no cross shows, though the end is also empty.
    state.survey.lines.At(1).start = MapPosition{};
    MarkCurrentRecord(state);
    EXPECT_FALSE(state.session.markers.pCursol[0].visible);
}

// ------------------------------------------------------------ the area square

TEST(AreaSquare, SideDirectionAndTheEdgesOfTheView) {
    struct Case {
        const char* name;
        std::int32_t anchorX, anchorY, cursorX, cursorY;
        std::int32_t side;
        std::int16_t dirX, dirY;
    };
    // The side is the larger of the x and y distances but at least 100, and each direction is +1
    // unless the pointer is on the lower side. The side is then cut to the distance from the
    // anchor to the view's edge, x first; once x has cut it, the y edge is not looked at: 50
    // stands though the top is 10 away. An anchor outside the view gets a side of 0.
    const Case cases[] = {
        {"the larger distance: 30 right, 250 down", 4000, 5000, 4030, 4750, 250, 1, -1},
        {"20 both ways: at least 100", 4000, 5000, 4020, 5020, 100, 1, 1},
        {"no distance: 100 up and right", 4000, 5000, 4000, 5000, 100, 1, 1},
        {"50 from the left edge, pointer further left", 50, 5000, 0, 1000, 50, -1, -1},
        {"left edge whatever the vertical distance", 50, 5000, 10, 9000, 50, -1, 1},
        {"cut at the right edge", 9950, 5000, 9960, 5010, 50, 1, 1},
        {"right up to the edge is not cut", 9900, 5000, 10000, 5000, 100, 1, 1},
        {"cut at the bottom edge", 5000, 30, 4990, 0, 30, -1, -1},
        {"cut at the top edge", 5000, 9990, 5000, 9999, 10, 1, 1},
        {"x is looked at before y", 9950, 9990, 9960, 9995, 50, 1, 1},
        {"an anchor outside the view has no square", -50, 5000, -60, 5000, 0, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapCanvas canvas;
        canvas.selX1 = c.anchorX;
        canvas.selY1 = c.anchorY;
        canvas.cursorX = c.cursorX;
        canvas.cursorY = c.cursorY;
        // 10000 is the side of the view in view units.
        ComputeAreaSquare(canvas, 10000);
        EXPECT_EQ(canvas.selSide, c.side);
        EXPECT_EQ(canvas.selDirX, c.dirX);
        EXPECT_EQ(canvas.selDirY, c.dirY);
    }
}

TEST(AreaSquare, BoxStandsOnTheSideTheSquareLies) {
    MapCanvas canvas;
    canvas.side = 10000;
    canvas.divisor = 2;
    canvas.selX1 = 4000;
    canvas.selY1 = 6000;
    canvas.selSide = 1000;
    canvas.selDirX = 1;
    canvas.selDirY = -1;  // right of and below the anchor
    // With divisor 2, the numbers fit left = x / 2 and top = 10000 − y / 2 at the square's upper
    // edge: left 4000 / 2 = 2000, top 10000 − 6000 / 2 = 7000, side 1000 / 2 = 500.
    AreaBoxShape box = PlaceAreaBox(canvas);
    EXPECT_DOUBLE_EQ(box.left, 2000);
    EXPECT_DOUBLE_EQ(box.top, 7000);
    EXPECT_DOUBLE_EQ(box.side, 500);
    canvas.selDirX = -1;
    canvas.selDirY = 1;  // left of and above
    box = PlaceAreaBox(canvas);
    // To the left and above, the square spans x 3000 to 4000 and y 6000 to 7000: left 3000 / 2 =
    // 1500, top 10000 − 7000 / 2 = 6500.
    EXPECT_DOUBLE_EQ(box.left, 1500);
    EXPECT_DOUBLE_EQ(box.top, 6500);
}

using AreaClicks = EditorTest;

TEST_F(AreaClicks, FollowFixFreeAndHide) {
    const MapMarkers& m = state.session.markers;
    // The first left click anchors the square at (4000, 5000) and starts a dashed box that follows
    // the pointer.
    Outcome o = Click(4000, 5000);
    EXPECT_EQ(state.session.areaStep, 1);
    EXPECT_TRUE(m.shpAreaBox.visible);
    EXPECT_FALSE(m.shpAreaBox.solid);
    EXPECT_EQ(*o.entry.startRow, SplitGeoForEntry(ViewToGeo(state.view, 4000, 5000)));

    // 30 right and 250 down give a side of 250, as in the first AreaSquare case; in this view
    // surface units equal view units, so the box stands at (4000, 5000).
    o = MoveTo(4030, 4750);
    EXPECT_TRUE(o.markersChanged);
    EXPECT_EQ(state.canvas.selSide, 250);
    EXPECT_DOUBLE_EQ(m.shpAreaBox.left, 4000);
    EXPECT_DOUBLE_EQ(m.shpAreaBox.top, 5000);
    EXPECT_DOUBLE_EQ(m.shpAreaBox.side, 250);

    // A second left click fixes the square: the far corner is 4000 + 250 across and 5000 − 250
    // down, and the focus goes to the zoom-in button.
    o = PointerReleased(state, PointerButton::Left);
    EXPECT_EQ(state.session.areaStep, 2);
    EXPECT_TRUE(m.shpAreaBox.solid);
    EXPECT_EQ(state.canvas.selX2, 4250);
    EXPECT_EQ(state.canvas.selY2, 4750);
    EXPECT_EQ(*o.entry.endRow, SplitGeoForEntry(ViewToGeo(state.view, 4250, 4750)));
    EXPECT_EQ(o.focus, (FocusMove{FocusTarget::ZoomInButton, 0}));

    // Fixed: moves and left clicks leave it.
    MoveTo(6000, 6000);
    // The fixed square does not follow the pointer.
    EXPECT_EQ(state.canvas.selSide, 250);
    o = PointerReleased(state, PointerButton::Left);
    EXPECT_FALSE(o.markersChanged);
    EXPECT_EQ(state.session.areaStep, 2);

    // A right click frees it without hiding it; it follows again.
    PointerReleased(state, PointerButton::Right);
    EXPECT_EQ(state.session.areaStep, 1);
    EXPECT_TRUE(m.shpAreaBox.visible);
    EXPECT_FALSE(m.shpAreaBox.solid);
    // 600 straight up from the anchor gives a side of 600.
    MoveTo(4000, 5600);
    EXPECT_EQ(state.canvas.selSide, 600);
    // A second right click hides it.
    PointerReleased(state, PointerButton::Right);
    EXPECT_EQ(state.session.areaStep, 0);
    EXPECT_FALSE(m.shpAreaBox.visible);
    // With the box gone, a further right click has nothing to change.
    EXPECT_FALSE(PointerReleased(state, PointerButton::Right).markersChanged);
}

// ------------------------------------------------------------ placing

TEST(PlaceAtPointer, PositionsOutsideTheViewNameTheMeshThatHoldsThem) {
    // The view's lower left is y 500 of mesh 644142, so the view reaches into the mesh above.
    ViewRange view;
    view.lowerLeftCode = FixedCode("644142");
    view.lowerLeftX = 0;
    view.lowerLeftY = 500;
    view.span = 10000;
    UpdateViewDerived(view, TerrainModel{});
    struct Case {
        const char* name;
        std::int32_t x, y;
        const char* code;
        std::int16_t normX, normY;
    };
    // As the cases show, the fifth digit of the code counts mesh rows northward and the sixth
    // counts columns eastward, and grid values run from 0 to 9999. For example, x 10005 goes to
    // column 3 at 5, and y 9600 + 500 = 10100 goes to row 5 at 100.
    const Case cases[] = {
        {"inside", 1234, 100, "644142", 1234, 600},
        {"one unit west of the view", -1, 0, "644141", 9999, 500},
        {"a whole mesh west", -10000, 0, "644141", 0, 500},
        {"one past a whole mesh west", -10001, 0, "644140", 9999, 500},
        {"below the view and its mesh", 0, -501, "644132", 0, 9999},
        {"beyond the side", 10005, 9600, "644153", 5, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapCanvas canvas;
        canvas.cursorX = c.x;
        canvas.cursorY = c.y;
        const GeoPoint g = ViewToGeo(view, c.x, c.y);
        canvas.cursorLongitude = g.longitude;
        canvas.cursorLatitude = g.latitude;
        MapPosition p;
        PlaceAtPointer(p, view, canvas);
        EXPECT_EQ(p.meshCode, c.code);
        EXPECT_EQ(p.normX, c.normX);
        EXPECT_EQ(p.normY, c.normY);
        // The position keeps exactly the geographic point the pointer showed, even outside the
        // view.
        EXPECT_EQ(p.Geo(), g);
    }
}

using Placing = EditorTest;

TEST_F(Placing, LineStepsByLeftAndRightClicks) {
    Switch(EditMode::Line);
    const MapMarkers& m = state.session.markers;
    SurveyLine& line = state.session.cursor.editLine;

    // View (1000, 2000) is surface (1000, 8000), with y turned over.
    Outcome o = Click(1000, 2000);
    EXPECT_EQ(state.session.lineStep, 1);
    EXPECT_TRUE(isPlaced(line.start));
    EXPECT_FALSE(o.confirmEnabled);  // the first click does not enable "入力決定"
    EXPECT_TRUE(m.linLine.visible);
    EXPECT_DOUBLE_EQ(m.linLine.from.x, 1000);
    EXPECT_DOUBLE_EQ(m.linLine.from.y, 8000);
    MoveTo(3000, 3000);
    EXPECT_DOUBLE_EQ(m.linLine.to.x, 3000);
    EXPECT_DOUBLE_EQ(m.linLine.to.y, 7000);

    // The second left click places the end at the last pointer position and moves to step 2.
    o = PointerReleased(state, PointerButton::Left);
    EXPECT_EQ(state.session.lineStep, 2);
    EXPECT_EQ(o.confirmEnabled, true);
    EXPECT_EQ(*o.entry.endRow, SplitGeoForEntry(ViewToGeo(state.view, 3000, 3000)));
    const MapPosition end = line.end;
    EXPECT_TRUE(isPlaced(end));

    // Placed: moves do not pull the rubber line; a third left click does nothing.
    MoveTo(4000, 4000);
    // Moves at step 2 no longer pull the rubber line's far end.
    EXPECT_DOUBLE_EQ(m.linLine.to.x, 3000);
    EXPECT_FALSE(PointerReleased(state, PointerButton::Left).markersChanged);

    // Right: back to following, the end kept and "入力決定" left on.
    o = PointerReleased(state, PointerButton::Right);
    EXPECT_EQ(state.session.lineStep, 1);
    EXPECT_FALSE(o.confirmEnabled);
    // Going back to step 1 keeps the placed end in the buffer.
    EXPECT_EQ(line.end, end);
    MoveTo(5000, 5000);
    EXPECT_DOUBLE_EQ(m.linLine.to.x, 5000);
    // Right again: the rubber line goes.
    PointerReleased(state, PointerButton::Right);
    EXPECT_EQ(state.session.lineStep, 0);
    // At step 0 the rubber line is hidden.
    EXPECT_FALSE(m.linLine.visible);
}

// The shape takes the colour the buffer holds when the click comes.
TEST_F(Placing, PointAndTextShapesAtTheClickInTheBufferColour) {
    Switch(EditMode::Point);
    state.session.cursor.editPoint.colorIndex = 1;
    Outcome o = Click(2000, 3000);
    const MapMarkers& m = state.session.markers;
    EXPECT_TRUE(m.shpPoint.visible);
    EXPECT_DOUBLE_EQ(m.shpPoint.centre.x, 2000);
    EXPECT_DOUBLE_EQ(m.shpPoint.centre.y, 7000);
    EXPECT_EQ(m.shpPoint.color, kColorTable[1]);
    EXPECT_EQ(o.confirmEnabled, true);
    EXPECT_EQ(state.session.cursor.editPoint.position.normX, 2000);
    EXPECT_TRUE(state.survey.points.At(1).position.meshCode.empty());  // only the buffer
    // Other buttons place nothing.
    EXPECT_FALSE(Click(100, 100, PointerButton::Right).confirmEnabled);
    EXPECT_EQ(state.session.cursor.editPoint.position.normX, 2000);

    Switch(EditMode::Text);
    // View (500, 600) puts the text's top-left at surface (500, 9400).
    o = Click(500, 600);
    EXPECT_TRUE(m.shpText.visible);
    EXPECT_DOUBLE_EQ(m.shpText.topLeft.x, 500);
    EXPECT_DOUBLE_EQ(m.shpText.topLeft.y, 9400);
    EXPECT_EQ(*o.entry.startRow, SplitGeoForEntry(state.session.cursor.editText.position.Geo()));
}

TEST_F(Placing, AReleaseAfterDraggingOutPlacesAtTheLastPlaceSeen) {
    Switch(EditMode::Point);
    // Raw surface coordinates, not MoveTo: view y is 10000 − 10200 = −200, and x is −30.
    PointerMoved(state, -30, 10200);  // left of and below the picture
    PointerReleased(state, PointerButton::Left);
    const MapPosition& p = state.session.cursor.editPoint.position;
    // One mesh left and one below 644142 gives 644131, at 10000 − 30 = 9970 and 10000 − 200 =
    // 9800.
    EXPECT_EQ(p.meshCode, "644131");
    EXPECT_EQ(p.normX, 9970);
    EXPECT_EQ(p.normY, 9800);
    EXPECT_EQ(p.Geo(), ViewToGeo(state.view, -30, -200));
}

// A release with the middle button clears typedPosition in every mode but places nothing and
// starts no box or line.
TEST_F(Placing, EveryReleaseEndsTypedPositionsTheMiddleButtonDoesNothingElse) {
    for (EditMode mode : kModes) {
        SCOPED_TRACE(Name(mode));
        Switch(mode);
        state.session.typedPosition = true;
        const Outcome o = Click(1000, 1000, PointerButton::Other);
        EXPECT_FALSE(state.session.typedPosition);
        EXPECT_FALSE(o.markersChanged);
        EXPECT_FALSE(o.entry.startRow);
        EXPECT_EQ(state.session.areaStep, 0);
        EXPECT_EQ(state.session.lineStep, 0);
    }
}

TEST_F(Placing, PointerReadOutInTheLongForm) {
    // View (0, 0) is the lower-left corner, kLowerLeft, shown with its north and east prefixes.
    const Outcome o = MoveTo(0, 0);
    EXPECT_EQ(o.cursorText, "北緯43°0′0.0″東経141°15′0.0″");
}

}  // namespace
}  // namespace tundrix
