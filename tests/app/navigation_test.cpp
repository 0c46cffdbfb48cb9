/*
 * Tests the map's navigation commands on an app state holding the 64 meshes of one sheet: zooming
 * by button, picture, wheel and fixed square, panning by arrow and middle drag, the map sizes, the
 * placing of tool windows beside the map, the mode cycle and the reselection of terrain sheets.
 * The Navigation fixture starts every test at the full extent with a bound canvas, and its Run
 * helper counts beeps and redraws the way the windows do. Table-driven tests call SetUp again for
 * each case, so each one starts from that full extent. The Reselect fixture writes two sheet files
 * to a temporary folder and loads only one of them.
 */
#include "app/navigation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/startup.h"
#include "support/sheet_record_bytes.h"
#include "support/test_sheets.h"

namespace tundrix {
namespace {

// The whole 8 x 8 meshes of sheet 6441: full extent 644100..644177, span 80000.
TerrainModel WholeSheet() {
    TerrainModel m;
    // Each code is the sheet number followed by two digits from 0 to 7, so q = 3 and v = 3 give
    // 644133; the meshes carry no data and serve only to set the extent.
    for (int q = 0; q < 8; ++q)
        for (int v = 0; v < 8; ++v) m.Append(TerrainMesh{"6441" + std::to_string(q) + std::to_string(v), {}});
    return m;
}

// The command, apart from the view operation of the same name.
Outcome ZoomOutCommand(AppState& state) { return ZoomOut(state); }

// What the map window's redraw does to the state: the canvas bound to the view.
void Redrawn(AppState& state) { BindCanvas(state.canvas, state.view); }

class Navigation : public ::testing::Test {
protected:
    // The order matters: the terrain is needed for the full extent, the full extent for the
    // derived fields, and the finished view for binding the canvas.
    void SetUp() override {
        InitialiseAppState(state, {});
        state.terrain = WholeSheet();
        ComputeFullExtent(state.view, state.terrain);
        UpdateViewDerived(state.view, state.terrain);
        Redrawn(state);
    }
    // Runs a command as the windows do: the beep counted, the redraw made.
    Outcome Run(const std::function<Outcome(AppState&)>& command) {
        // The command's own result is returned unchanged, so a test can check the outcome as well
        // as the effect counted in beeps.
        Outcome o = command(state);
        if (o.beep) ++beeps;
        // The canvas is rebound only when the command asks for a redraw, so after a refused
        // command the canvas still shows the old view.
        if (o.redraw) Redrawn(state);
        return o;
    }
    // Temporary markers as a half-placed square and line leave them.
    void ShowSomeMarkers() {
        state.session.markers.shpAreaBox.visible = true;
        state.session.markers.linLine.visible = true;
    }
    bool MarkersGone() const {
        const MapMarkers& m = state.session.markers;
        return !m.shpAreaBox.visible && !m.linLine.visible;
    }
    // Point mode with a placed current point in the middle of the sheet.
    void CurrentPointPlaced() {
        state.session.editMode = EditMode::Point;
        SurveyPoint p;
        // Placed at the middle of mesh 644133, inside the full extent, so every zoom and pan in
        // these tests keeps the point in the sheet.
        p.position = PositionFromGrid("644133", 5000, 5000);
        state.survey.points.Assign({p});
        // Point numbers are one-based: 1 is the only point assigned above.
        state.session.cursor.currentPoint = 1;
    }
    // Marker 0 of pCursol is the marker drawn for the current record.
    bool CurrentPointMarked() const { return state.session.markers.pCursol[0].visible; }
    AppState state;
    int beeps = 0;
};

TEST_F(Navigation, ZoomCommandsAndTheirRefusals) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> before;
        std::function<Outcome(AppState&)> command;
        bool beep;
        // Besides the span, the expected lower-left mesh code and its X offset describe the view
        // after the command.
        std::int32_t span;  // after
        const char* lowerLeftCode;
        std::int16_t lowerLeftX;
    };
    // Builds a state with a fixed square (areaStep 2) whose first corner sits 30000 east and 20000
    // north of the full lower-left. For side 250 the corner opposite is at 29750, 19750, which is
    // column 2 and row 1 with X 9750, so the view becomes mesh 644112 at X 9750, with span 251,
    // one more than the side.
    const auto fixSquare = [](std::int32_t side) {
        return [side](AppState& s) {
            s.session.areaStep = 2;
            s.canvas.selX1 = 30000;
            s.canvas.selY1 = 20000;
            s.canvas.selX2 = 30000 - side;  // drawn towards the south-west
            s.canvas.selY2 = 20000 - side;
            s.canvas.selSide = side;
        };
    };
    // The canvas is bound as a redraw would do, so the command that follows sees the zoomed view
    // rather than the full extent.
    const auto zoomedIn = [](AppState& s) {
        ZoomIn(s);
        BindCanvas(s.canvas, s.view);
    };
    const auto none = [](AppState&) {};
    const Case cases[] = {
        {"拡大 takes the centred half square", none, ZoomIn, false, 40000, "644122", 0},
        {"拡大 takes a fixed square", fixSquare(250), ZoomIn, false, 251, "644112", 9750},
        {"拡大 refuses a fixed square of side 99", fixSquare(99), ZoomIn, true, 80000, "644100", 0},
        {"拡大 outside Area mode halves about the centre",
         [](AppState& s) { s.session.editMode = EditMode::Text; }, ZoomIn, false, 40000, "644122", 0},
        {"縮小 at the full extent", none, ZoomOutCommand, true, 80000, "644100", 0},
        {"縮小 after 拡大 is the full extent again", zoomedIn, ZoomOutCommand, false, 80000, "644100", 0},
        {"縮小 outside Area mode", [&](AppState& s) { zoomedIn(s); s.session.editMode = EditMode::Line; }, ZoomOutCommand,
         true, 40000, "644122", 0},
        {"the zoom-out picture in Line mode",
         [&](AppState& s) { zoomedIn(s); s.session.editMode = EditMode::Line; }, ZoomOutPicture, false, 80000,
         "644100", 0},
        {"the zoom-out picture at the full extent", none, ZoomOutPicture, true, 80000, "644100", 0},
        {"全体表示 from a small view", fixSquare(250), [](AppState& s) {
             // Zooms in on the 250 square first, so the full extent is restored from a span of 251
             // rather than from the start.
             ZoomIn(s);
             return FullExtent(s);
         },
         false, 80000, "644100", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TEST_F has already run SetUp once; calling it again for each case resets the view to the
        // full extent and clears what the previous case left.
        SetUp();
        c.before(state);
        // The mode is read after before() because a case may switch it. The check further down
        // shows that the zoom-out picture, which works in Area mode, gives the mode back
        // afterwards.
        const EditMode mode = state.session.editMode;
        // The markers are shown before each command so the accepted ones can be checked for hiding
        // them.
        ShowSomeMarkers();
        const Outcome o = c.command(state);
        EXPECT_EQ(o.beep, c.beep);
        // In every case, refused or accepted, a command asks for a redraw exactly when it does not
        // beep.
        EXPECT_EQ(o.redraw, !c.beep);
        EXPECT_EQ(state.view.span, c.span);
        EXPECT_EQ(state.view.lowerLeftCode, c.lowerLeftCode);
        EXPECT_EQ(state.view.lowerLeftX, c.lowerLeftX);
        EXPECT_EQ(state.session.editMode, mode);  // the picture's Area mode lasts for the command only
        // In Area mode the entry rows show the new corners after every zoom
        // (they used to keep the old range after 拡大, the wheel or 全体表示).
        EXPECT_EQ(o.entry.startRow.has_value(), !c.beep && mode == EditMode::Area);
        // Only the zooms that were carried out are checked for clearing the markers and the fixed
        // square.
        if (!c.beep) {
            EXPECT_TRUE(MarkersGone());
            EXPECT_TRUE(o.markersChanged);
            EXPECT_EQ(state.session.areaStep, 0);
        }
    }
}

// A zoom that beeps still cancels a half-placed square or line: the markers are hidden and both
// steps are reset, but no redraw is asked for.
TEST_F(Navigation, ARefusedZoomInStillLetsTheFixedSquareGo) {
    state.session.areaStep = 2;
    state.session.lineStep = 1;
    // A fixed square of side 99 is too small, as the table above shows, so the zoom is refused.
    state.canvas.selSide = 99;
    ShowSomeMarkers();
    const Outcome o = Run(ZoomIn);
    EXPECT_TRUE(o.beep);
    EXPECT_TRUE(MarkersGone());
    EXPECT_TRUE(o.markersChanged);
    EXPECT_FALSE(o.redraw);
    EXPECT_EQ(state.session.areaStep, 0);
    EXPECT_EQ(state.session.lineStep, 0);
    // The pictures draw the current record's marker again after both zooms.
    CurrentPointPlaced();
    state.canvas.selSide = 99;
    ZoomInPicture(state);
    EXPECT_TRUE(CurrentPointMarked());
    state.canvas.selSide = 99;
    // The command form hides the marker that the picture form has just drawn again.
    ZoomIn(state);
    EXPECT_FALSE(CurrentPointMarked());
}

TEST_F(Navigation, ZoomingInToTheSmallestViewAndOutToTheFullExtentBeepsOnceAtEachEnd) {
    std::vector<std::int32_t> spans;
    while (!Run(ZoomIn).beep) spans.push_back(state.view.span);
    // Each zoom halves the span and drops any remainder, so 625 becomes 312 and then 156. The next
    // zoom in after 156 is refused, and that refusal is the single beep counted.
    EXPECT_EQ(spans, (std::vector<std::int32_t>{40000, 20000, 10000, 5000, 2500, 1250, 625, 312, 156}));
    EXPECT_EQ(beeps, 1);
    // Run does all the work, so the loop body stays empty; the refusal at the full extent is the
    // second beep.
    while (!Run(ZoomOutCommand).beep) {
    }
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(state.view.span, 80000);
}

TEST_F(Navigation, PanRefillsTheAreaRowsAndStopsAtTheServedRegion) {
    ShowSomeMarkers();
    // Panning moves the view by a tenth of its span, so from the full extent (span 80000) the
    // lower-left moves 8000 east within mesh 644100.
    Outcome o = Run([](AppState& s) { return Pan(s, PanDirection::East); });
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.redraw);
    EXPECT_TRUE(MarkersGone());
    ASSERT_TRUE(o.entry.startRow);  // Area mode: the new corners
    EXPECT_EQ(state.view.lowerLeftCode, "644100");
    EXPECT_EQ(state.view.lowerLeftX, 8000);
    EXPECT_EQ(state.view.gridSide, 9);  // the derived fields follow

    CurrentPointPlaced();
    // The mode is now Point, so the entry rows are left alone; the pan West brings the view back
    // to X 0.
    EXPECT_FALSE(Run([](AppState& s) { return Pan(s, PanDirection::West); }).entry.startRow);
    EXPECT_TRUE(CurrentPointMarked());  // the current record's marker again

    // A view in the northernmost latitude band: panning north ends with one beep
    // when the upper-right corner would reach band 73.
    state.view.lowerLeftCode = "724000";
    // A view of one mesh, 10000 wide, so each pan north is a step of 1000 and 70 steps carry the
    // upper-right from row 0 to row 7 of sheet 7240.
    state.view.upperRightCode = "724000";
    state.view.lowerLeftX = state.view.lowerLeftY = 0;
    state.view.upperRightX = state.view.upperRightY = 9999;
    state.view.span = 10000;
    int pans = 0;
    while (!Run([](AppState& s) { return Pan(s, PanDirection::North); }).beep) ++pans;
    EXPECT_EQ(pans, 70);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(state.view.upperRightCode, "724070");
    // The whole view is copied before the refused pan, so the view can be compared afterwards.
    const ViewRange before = state.view;
    // A first step pending in Area mode, to show that a refused pan keeps it, unlike a refused
    // zoom in.
    state.session.areaStep = 1;
    const Outcome refused = Run([](AppState& s) { return Pan(s, PanDirection::North); });
    EXPECT_FALSE(refused.redraw || refused.markersChanged);
    EXPECT_EQ(state.session.areaStep, 1);  // nothing changed
    EXPECT_EQ(state.view.lowerLeftY, before.lowerLeftY);
}

TEST(CycleMode, FourStepsReturnToTheStart) {
    EXPECT_EQ(CycleMode(EditMode::Area), EditMode::Line);
    EXPECT_EQ(CycleMode(EditMode::Line), EditMode::Point);
    EXPECT_EQ(CycleMode(EditMode::Point), EditMode::Text);
    EXPECT_EQ(CycleMode(EditMode::Text), EditMode::Area);
}

TEST_F(Navigation, TheWheelZoomsAboutThePointer) {
    // At the centre one notch is one "拡大".
    AppState buttons = state;
    ZoomIn(buttons);
    CurrentPointPlaced();
    // Surface point 5000, 5000 is the middle of the bound canvas, which is 10000 surface units
    // wide.
    Outcome o = Run([](AppState& s) { return WheelZoom(s, 5000, 5000, 1); });
    EXPECT_TRUE(o.redraw);
    EXPECT_TRUE(CurrentPointMarked());
    EXPECT_EQ(state.view.lowerLeftCode, buttons.view.lowerLeftCode);
    EXPECT_EQ(state.view.span, buttons.view.span);

    // Elsewhere the place under the pointer stays under it, notch after notch.
    struct Case {
        const char* name;
        double sx, sy;
    };
    const Case cases[] = {{"west of the centre, north", 1250, 2000},
                          {"the north-east corner", 10000, 0},
                          {"the south-west corner", 0, 10000},
                          {"outside the picture counts as its edge", -400, 12000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The pointer is clamped to the picture as the wheel does, then turned into a geographic
        // place through the current canvas and view. Run rebinds the canvas, so the second call
        // uses the zoomed view.
        const auto placeAt = [&] {
            const ViewPoint v = SurfaceToView(state.canvas, std::clamp(c.sx, 0.0, 10000.0),
                                              std::clamp(c.sy, 0.0, 10000.0));
            return ViewToGeo(state.view, v.x, v.y);
        };
        const GeoPoint before = placeAt();
        // Three notches take the span from 80000 through 40000 and 20000 down to 10000.
        Run([&](AppState& s) { return WheelZoom(s, c.sx, c.sy, 3); });
        EXPECT_EQ(state.view.span, 10000);
        const GeoPoint after = placeAt();
        // Rounding to whole view units lets the place under the pointer drift by up to 2.
        EXPECT_LE(std::abs(after.longitude - before.longitude), 2);
        EXPECT_LE(std::abs(after.latitude - before.latitude), 2);
        // And back out: the view stays within the full extent and ends on it.
        Run([&](AppState& s) { return WheelZoom(s, c.sx, c.sy, -1); });
        EXPECT_EQ(state.view.span, 20000);
        // In view coordinates the full extent's lower-left corner must lie at or below 0 and its
        // far side at or beyond the span, so the view stays inside the full extent.
        const ViewPoint fullCorner = PositionToView(state.view, "644100", 0, 0);
        EXPECT_LE(fullCorner.x, 0);
        EXPECT_LE(fullCorner.y, 0);
        EXPECT_GE(fullCorner.x + 80000, state.view.span);
        EXPECT_GE(fullCorner.y + 80000, state.view.span);
        // From 20000, two notches reach 80000 and the third is refused, so the outcome both beeps
        // and asks for a redraw.
        const Outcome out = Run([&](AppState& s) { return WheelZoom(s, c.sx, c.sy, -5); });
        EXPECT_TRUE(out.beep);
        EXPECT_TRUE(out.redraw);  // the steps before the refused one were made
        EXPECT_EQ(state.view.lowerLeftCode, "644100");
        EXPECT_EQ(state.view.lowerLeftX, 0);
        EXPECT_EQ(state.view.upperRightCode, "644177");
        EXPECT_EQ(state.view.upperRightY, 9999);
    }
}

TEST_F(Navigation, TheWheelBeepsAtTheLimitsInAnyMode) {
    state.session.editMode = EditMode::Point;
    // One notch out from the full extent is refused even in Point mode.
    EXPECT_TRUE(Run([](AppState& s) { return WheelZoom(s, 100, 100, -1); }).beep);
    // Twenty notches in take nine steps from 80000 down to 156, and the tenth is refused.
    const Outcome in = Run([](AppState& s) { return WheelZoom(s, 100, 100, 20); });
    EXPECT_TRUE(in.beep);
    EXPECT_TRUE(in.redraw);
    EXPECT_EQ(state.view.span, 156);
    EXPECT_EQ(beeps, 2);
    // A canvas that was never bound takes no zoom.
    AppState fresh;
    // An AppState that was never initialised or bound refuses the wheel in both directions.
    EXPECT_TRUE(WheelZoom(fresh, 1, 1, 1).beep);
    EXPECT_TRUE(WheelZoom(fresh, 1, 1, -1).beep);
}

TEST_F(Navigation, AMiddleDragPansByWholeSteps) {
    // One mesh seen whole: surface units are view units, a step is 1000.
    state.view.lowerLeftCode = state.view.upperRightCode = "644133";
    state.view.lowerLeftX = state.view.lowerLeftY = 0;
    state.view.upperRightX = state.view.upperRightY = 9999;
    state.view.span = 10000;
    Redrawn(state);
    struct Case {
        const char* name;
        double dx, dy;
        const char* lowerLeftCode;
        std::int16_t x, y;
        // usedX and usedY are the parts of the drag taken up in whole steps, with the sign of the
        // drag.
        double usedX, usedY;
    };
    const Case cases[] = {
        {"less than a step", 999, -999, "644133", 0, 0, 0, 0},
        {"right shows the west", 2500, 0, "644132", 8000, 0, 2000, 0},
        {"up shows the south", 0, -1000, "644123", 0, 9000, 0, -1000},
        {"diagonally", -1500, 1999.5, "644133", 1000, 1000, -1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a copy, so all of them start from the same single-mesh view.
        AppState s = state;
        const DragPanOutcome o = DragPan(s, c.dx, c.dy);
        EXPECT_FALSE(o.outcome.beep);
        // A redraw is asked for exactly when at least one step was taken.
        EXPECT_EQ(o.outcome.redraw, c.usedX != 0 || c.usedY != 0);
        // The mode is still the Area mode set at start-up, so every view change refills the entry
        // rows.
        EXPECT_EQ(o.outcome.entry.startRow.has_value(), o.outcome.redraw);  // Area mode: the new corners
        EXPECT_EQ(s.view.lowerLeftCode, c.lowerLeftCode);
        EXPECT_EQ(s.view.lowerLeftX, c.x);
        EXPECT_EQ(s.view.lowerLeftY, c.y);
        EXPECT_DOUBLE_EQ(o.usedX, c.usedX);
        EXPECT_DOUBLE_EQ(o.usedY, c.usedY);
    }

    // At the west edge of the served region: the refused steps beep once and
    // are used up, so the next move does not beep again for them.
    state.view.lowerLeftCode = state.view.upperRightCode = "603500";
    state.view.lowerLeftX = 1500;
    state.view.upperRightCode = "603501";
    state.view.upperRightX = 1499;
    // A drag of 3000 makes three steps west. The first one brings X from 1500 to 500; the next one
    // would leave the served region, so it beeps, but all 3000 count as used.
    const DragPanOutcome edge = DragPan(state, 3000, 0);
    EXPECT_TRUE(edge.outcome.beep);
    EXPECT_TRUE(edge.outcome.redraw);  // the first step still fitted
    EXPECT_EQ(state.view.lowerLeftX, 500);
    EXPECT_DOUBLE_EQ(edge.usedX, 3000);
    // Zoomed out, a step is a tenth of the picture all the same.
    SetUp();
    const DragPanOutcome wide = DragPan(state, -1000, 0);
    EXPECT_EQ(state.view.lowerLeftX, 8000);
    EXPECT_DOUBLE_EQ(wide.usedX, -1000);
}

// A screen of 1280 x 1024 or 800 x 600 pixels with the main window 70 pixels
// high and an openbox-like frame around the map.
ScreenRoom Room(int width, int height) {
    // In order: the screen's width and height, the main window's 70 pixels of height, and the
    // frame's 2 and 24 pixels, all converted to twips.
    return {PixelsToTwips(width), PixelsToTwips(height), PixelsToTwips(70), PixelsToTwips(2), PixelsToTwips(24)};
}

TEST_F(Navigation, MapSizes) {
    struct Case {
        const char* name;
        MapSize size;
        ScreenRoom room;
        bool beep;
        bool redraw;
    };
    const Case cases[] = {
        {"the current size does nothing", MapSize::Middle, Room(1280, 1024), false, false},
        {"small", MapSize::Small, Room(1280, 1024), false, true},
        {"large on a large screen", MapSize::Large, Room(1280, 1024), false, true},
        {"small on 800 x 600", MapSize::Small, Room(800, 600), false, true},
        {"large on 800 x 600 would run off the screen", MapSize::Large, Room(800, 600), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the Middle size with a fixed square in progress and markers
        // showing.
        SetUp();
        state.session.areaStep = 2;
        ShowSomeMarkers();
        const Outcome o = SetMapSize(state, c.size, c.room);
        EXPECT_EQ(o.beep, c.beep);
        EXPECT_EQ(o.redraw, c.redraw);
        EXPECT_EQ(MarkersGone(), c.redraw);
        EXPECT_EQ(state.mapSize, c.redraw ? c.size : MapSize::Middle);
        // Only a size change that is carried out cancels the square; a refused one, or the current
        // size, keeps areaStep 2.
        EXPECT_EQ(state.session.areaStep, c.redraw ? 0 : 2);
    }
    EXPECT_TRUE(MapSizeFits(state.view, MapSize::Middle, Room(800, 600)));
    // Even the Middle size does not fit on a 640 x 480 screen.
    EXPECT_FALSE(MapSizeFits(state.view, MapSize::Middle, Room(640, 480)));
}

TEST(FollowMap, ToolWindowsKeepBesideTheMapAndLeaveItWhenItCoversThem) {
    // Pixels in the table, twips to the function. Main window 70 high; frmCmd
    // 312 x 375 and frmArrow 116 x 135, whole frames.
    struct Box {
        int left, top, width, height;
        WindowBox Twips() const {
            return {PixelsToTwips(left), PixelsToTwips(top), PixelsToTwips(width), PixelsToTwips(height)};
        }
    };
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        Box oldMap, map, cmd, arrow;
        WindowPosition mapAt, cmdAt, arrowAt;
    };
    // The Middle map sits at the left edge, right under the 70-pixel main window. The entry window
    // starts at its right edge (546), and the arrows start under it at 70 + 375 = 445.
    const Box middle{0, 70, 546, 474};
    const Box large{0, 70, 796, 754};
    const Box cmdBeside{546, 70, 312, 375};
    const Box arrowBeside{546, 445, 116, 135};
    const Case cases[] = {
        {"middle to large: both go beside the large map", 1280, 1024, middle, large, cmdBeside, arrowBeside,
         {0, 70}, {796, 70}, {796, 445}},
        {"a window the map does not reach stays", 1280, 1024, middle, large, {900, 300, 312, 375},
         arrowBeside, {0, 70}, {900, 300}, {796, 445}},
        {"large to small: both keep beside the map", 1280, 1024, large, {0, 70, 308, 304}, {796, 70, 312, 375},
         {796, 445, 116, 135}, {0, 70}, {308, 70}, {308, 445}},
        {"middle to small on 800 x 600: both leave the map's left part for its side", 800, 600, middle,
         {0, 70, 308, 304}, {0, 70, 312, 375}, {0, 445, 116, 135}, {0, 70}, {308, 70}, {308, 445}},
        {"a window moved off its place and clear of the map stays", 1280, 1024, large, {0, 70, 308, 304},
         {900, 70, 312, 375}, {796, 600, 116, 135}, {0, 70}, {900, 70}, {796, 600}},
        {"small to middle on 800 x 600: the left edge, the arrows under the entry window", 800, 600,
         {0, 70, 308, 304}, middle, {308, 70, 312, 375}, {308, 445, 116, 135}, {0, 70}, {0, 70}, {0, 445}},
        {"a wider map after a redraw covers the entry window newly", 1280, 1024, middle,
         {0, 70, 560, 474}, cmdBeside, arrowBeside, {0, 70}, {560, 70}, {560, 445}},
        {"a window left over the map by the user stays when only the width changes", 1280, 1024, middle,
         {0, 70, 560, 474}, {100, 100, 312, 375}, arrowBeside, {0, 70}, {100, 100}, {560, 445}},
        {"a map moved to the screen's edge comes back onto it", 1280, 1024, {700, 300, 546, 474},
         {700, 300, 796, 754}, {100, 100, 312, 375}, {100, 480, 116, 135}, {484, 270}, {100, 100}, {100, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MapFollowPlaces p = FollowMap(PixelsToTwips(c.screenWidth), PixelsToTwips(c.screenHeight),
                                            PixelsToTwips(70), c.oldMap.Twips(), c.map.Twips(), c.cmd.Twips(),
                                            c.arrow.Twips());
        // Dividing by 15 turns the returned twips back into the pixels of the table.
        const auto pixels = [](WindowPosition at) { return WindowPosition{at.left / 15, at.top / 15}; };
        EXPECT_EQ(pixels(p.map), c.mapAt);
        EXPECT_EQ(pixels(p.cmd), c.cmdAt);
        EXPECT_EQ(pixels(p.arrow), c.arrowAt);
    }
}

class Reselect : public ::testing::Test {
protected:
    void SetUp() override {
        // Sheet 6441 holds one mesh and sheet 6541 holds two, at 654100 and 654111; only 6441 is
        // loaded at the start.
        testing::WriteFile(dir.Path() / "6441.dat", testing::SheetBytes({testing::EdgeMesh("644142")}));
        testing::WriteFile(dir.Path() / "6541.dat",
                           testing::SheetBytes({testing::EdgeMesh("654100"), testing::EdgeMesh("654111")}));
        InitialiseAppState(state, dir.Path());
        state.sheetSelection = Only("6441.dat");
        ASSERT_TRUE(LoadSelectedSheets(state).loaded);
    }
    // Marks the sheet whose file matches. Sheet indexes are one-based, hence the minus one; a file
    // that is not in the table leaves every entry false.
    static std::array<bool, kSheetCount> Only(const std::string& file) {
        std::array<bool, kSheetCount> chosen{};
        for (const auto& sheet : SheetTable())
            if (sheet.file == file) chosen[static_cast<std::size_t>(sheet.index - 1)] = true;
        return chosen;
    }
    testing::TempDir dir;
    AppState state;
};

TEST_F(Reselect, EndsInAreaModeWithANewDataSetOverTheNewSheets) {
    state.session.editMode = EditMode::Point;
    state.session.areaStep = 2;
    state.session.lineStep = 1;
    state.session.typedPosition = true;
    state.session.pointListOpen = true;
    state.session.contourDialogOpen = true;
    // Adds a record to the Point list, so the check for a fresh data set has something to clear.
    AddRecord(state.survey, state.session.cursor, EditMode::Point);
    state.survey.points.At(1).description = "旧";
    state.survey.itemLabels[0] = "標高";
    state.survey.labelMask = 5;
    state.projectPath = "/tmp/old.tdx";

    const ReselectOutcome r = ReselectTerrain(state, Only("6541.dat"));
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.report.empty());
    EXPECT_EQ(state.sheetSelection, Only("6541.dat"));
    EXPECT_EQ(state.terrain.MeshCount(), 2);
    EXPECT_EQ(state.view.lowerLeftCode, "654100");
    // Meshes 654100 and 654111 cover two meshes in each direction, so the new full extent starts
    // at 654100 with span 20000.
    EXPECT_EQ(state.view.span, 20000);
    EXPECT_EQ(state.canvas.side, 10000);

    EXPECT_EQ(state.session.editMode, EditMode::Area);
    EXPECT_EQ(state.session.areaStep, 0);
    EXPECT_EQ(state.session.lineStep, 0);
    EXPECT_FALSE(state.session.typedPosition);
    EXPECT_TRUE(state.session.pointListOpen);  // the open list is refreshed, not closed
    // The new data set holds a single record again, and its description is empty.
    EXPECT_EQ(state.survey.pointCount(), 1);
    EXPECT_TRUE(state.survey.points.At(1).description.empty());
    EXPECT_EQ(state.survey.itemLabels, DefaultItemLabels());
    EXPECT_EQ(state.survey.labelMask, 1u);
    EXPECT_TRUE(state.projectPath.empty());

    const Outcome& o = r.outcome;
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.redraw && o.markersChanged && o.entry.startRow && o.refreshPointList);
    EXPECT_TRUE(o.contourDialogChanged);  // its labels and points are gone too
    EXPECT_EQ(state.session.contour.itemList, DefaultItemLabels());
    EXPECT_EQ(state.session.contour.chosenItem, -1);
    EXPECT_EQ(o.caption, "新規データ");
}

TEST_F(Reselect, NothingLoadedChangesNothing) {
    state.session.editMode = EditMode::Line;
    AddRecord(state.survey, state.session.cursor, EditMode::Line);
    const ViewRange view = state.view;
    // ReselectTerrain reports that no sheet was loaded, names the missing file, and leaves the old
    // sheet, view, mode and records as they were.
    const ReselectOutcome r = ReselectTerrain(state, Only("6239.dat"));  // not in the folder
    EXPECT_FALSE(r.loaded);
    EXPECT_NE(r.report.find("6239.dat"), std::string::npos) << r.report;
    EXPECT_FALSE(r.outcome.redraw);
    EXPECT_EQ(state.sheetSelection, Only("6441.dat"));
    EXPECT_EQ(state.terrain.MeshCount(), 1);
    EXPECT_EQ(state.view.lowerLeftCode, view.lowerLeftCode);
    EXPECT_EQ(state.session.editMode, EditMode::Line);
    // The line record added above is still there, so there are two lines in all.
    EXPECT_EQ(state.survey.lineCount(), 2);
}

}  // namespace
}  // namespace tundrix
