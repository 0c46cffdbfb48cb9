/*
 * Tests the editor's GNSS features: placing a point from averaged fixes, stopping a placing when
 * the receiver or its fix is lost, recording a track as a line that one undo takes back, the size
 * of the position marker, and checking typed settings. Each test starts from a fixture that asks
 * for three fixes per placing, connects, and feeds a no-fix status, so the session is connected
 * before any fix arrives. Fixes are built by FixUpdate at positions shifted some metres from kHere
 * by Moved. They reach the session through GnssUpdateArrived together with the window's item
 * texts.
 */
#include <gtest/gtest.h>

#include "app/gnss.h"
#include "app/undo.h"
#include "app/editor_fixture.h"

namespace tundrix {
namespace {

constexpr Degrees kHere{141.3125, 43.0417};  // inside mesh 644142

// Metre offsets become degree offsets through the scale at the starting point, so Moved(kHere, 0,
// 3) adds three times the degrees per metre of latitude to kHere's latitude.
Degrees Moved(Degrees from, double east, double north) {
    const Degrees per = DegreesPerMetre(from);
    return {from.longitude + east * per.longitude, from.latitude + north * per.latitude};
}

// The error goes into both the link status and the fix, so one argument sets how coarse the whole
// update is.
GnssUpdate FixUpdate(Degrees at, double time, double error = 3.0, std::optional<double> altitude = 120.0) {
    GnssUpdate u;
    u.status = {GnssLink::ThreeD, 8, error};
    GnssFix f;
    f.mode = FixMode::ThreeD;
    f.time = time;
    f.position = at;
    f.horizontalError = error;
    f.altitude = altitude;
    u.fix = f;
    return u;
}

class GnssAppTest : public testing::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Three counted fixes finish a placing, which is why the progress text below reads "2/3"
        // after two good fixes.
        gnss.settings.fixes = 3;
        GnssConnect(state, gnss, true);
        GnssUpdate connected;
        // A status with no fix and no error, fed once so that every test starts from a connected
        // session.
        connected.status = {GnssLink::NoFix, 0, std::nullopt};
        Feed(connected);
    }
    GnssOutcome Feed(const GnssUpdate& u) { return GnssUpdateArrived(state, gnss, u, items); }
    GnssSession gnss;
    std::array<std::string, kItemCount> items{"a", "", "", "", "", "", "", "", "", ""};
};

TEST_F(GnssAppTest, PlacesThePointAtTheMeanAsTypedDegreesWouldWithTheAltitude) {
    Switch(EditMode::Point);
    state.survey.itemLabels[2] = "標高";
    ASSERT_FALSE(StartGnssPlacing(state, gnss).outcome.beep);
    Feed(FixUpdate(Moved(kHere, 3, 0), 1, 3.0, 100.0));
    Feed(FixUpdate(kHere, 2, 25.0));  // too coarse: not counted
    Feed(FixUpdate(Moved(kHere, -3, 0), 2, 3.0, 101.0));
    // Only the two 3 m fixes are counted here, so the count is 2 of 3.
    EXPECT_EQ(GnssPlacingText(gnss), "2/3 回  ばらつき 3.0 m");
    const auto done = Feed(FixUpdate(Moved(kHere, 0, 3), 3, 3.0, 102.0));
    EXPECT_TRUE(done.placingChanged);
    EXPECT_FALSE(gnss.placing);
    // The three counted offsets are (+3, 0), (−3, 0) and (0, +3) metres, so east cancels and north
    // averages 3/3 = 1 m.
    const GeoPoint mean = GeoPointOf(Moved(kHere, 0, 1));
    ASSERT_TRUE(done.outcome.entry.startRow);
    EXPECT_EQ(*done.outcome.entry.startRow, SplitGeoForEntry(mean));
    EXPECT_EQ(done.outcome.confirmEnabled, true);
    ASSERT_TRUE(done.outcome.entry.items);
    EXPECT_EQ((*done.outcome.entry.items)[0], "a");  // the others as the window had them
    // Item 2 is labelled 標高, so it takes the mean altitude: (100 + 101 + 102) / 3 = 101.0.
    EXPECT_EQ((*done.outcome.entry.items)[2], "101.0");
    // 入力決定 stores it as it stores typed degrees.
    EntryTexts typed = Typed(*done.outcome.entry.startRow);
    typed.items = *done.outcome.entry.items;
    ConfirmCommand(state, typed);
    EXPECT_EQ(state.survey.points.At(1).position.Geo(), mean);
    EXPECT_EQ(state.survey.points.At(1).items[2], "101.0");
}

TEST_F(GnssAppTest, ALostReceiverOrFixStopsThePlacingWithAMessageAndNothingPlaced) {
    Switch(EditMode::Point);
    // Each pass starts a fresh placing, counts one fix, then loses either the fix or the receiver.
    for (GnssLink link : {GnssLink::NoFix, GnssLink::Disconnected}) {
        ASSERT_FALSE(StartGnssPlacing(state, gnss).outcome.beep);
        Feed(FixUpdate(kHere, 1));
        GnssUpdate lost;
        lost.status = {link, 0, std::nullopt};
        const auto r = Feed(lost);
        EXPECT_FALSE(gnss.placing);
        EXPECT_NE(r.message.find("中止しました"), std::string::npos);
        EXPECT_FALSE(r.outcome.entry.startRow);
        EXPECT_TRUE(r.markerMoved);
        EXPECT_FALSE(gnss.position);
    }
    // Only in Point mode, and only while gpsd answers.
    EXPECT_TRUE(StartGnssPlacing(state, gnss).outcome.beep);
    Switch(EditMode::Line);
    EXPECT_TRUE(StartGnssPlacing(state, gnss).outcome.beep);
    Switch(EditMode::Point);
    GnssConnect(state, gnss, false);
    EXPECT_TRUE(StartGnssPlacing(state, gnss).outcome.beep);
}

TEST_F(GnssAppTest, ATrackBecomesALineThatOneUndoTakesBack) {
    ASSERT_FALSE(SetGnssTrack(state, gnss, true).outcome.beep);
    // i runs from 0 to 30, giving 31 fixes 2 m apart at times 0 to 30, so the track spans 0 to 60
    // m.
    for (int i = 0; i <= 30; ++i) Feed(FixUpdate(Moved(kHere, 2.0 * i, 0), i));  // 60 m east
    const auto r = SetGnssTrack(state, gnss, false);
    EXPECT_TRUE(r.outcome.redraw);
    ASSERT_EQ(state.survey.lineCount(), 1);  // the blank line took it
    const SurveyLine& line = state.survey.lines.At(1);
    EXPECT_TRUE(isPlaced(line));
    EXPECT_EQ(line.start.Geo(), GeoPointOf(kHere));
    // Eleven places at 0, 6, … 60 m, less the start and the end, leave 9 relays.
    EXPECT_EQ(line.relayCount(), 9);  // a place each 6 m: 0, 6, ... 60
    EXPECT_EQ(line.end.Geo(), GeoPointOf(Moved(kHere, 60, 0)));
    EXPECT_EQ(UndoMenuText(state), "元に戻す: 軌跡記録");
    Undo(state);
    EXPECT_FALSE(isPlaced(state.survey.lines.At(1)));
}

TEST_F(GnssAppTest, TheMarkerCircleIsTrueToTheGround) {
    // An error of 100 m gives the marker a radius of 100 m on the ground.
    Feed(FixUpdate(kHere, 1, 100.0));
    const auto mark = GnssMarkOnSurface(state, gnss);
    ASSERT_TRUE(mark);
    // One mesh (7.5′ × 5′) spans the surface: 100 m east and north in its units.
    const auto frame = GeoSurfaceFrameOf(state.view, state.canvas);
    const double side = frame->side;
    const double meshWidth = GroundDistance({141.25, 43.0417}, {141.375, 43.0417});
    const double meshHeight = GroundDistance({141.3125, 43.0}, {141.3125, 43.0 + 5.0 / 60});
    EXPECT_NEAR(mark->radiusX, 100.0 / meshWidth * side, side * 1e-4);
    EXPECT_NEAR(mark->radiusY, 100.0 / meshHeight * side, side * 1e-4);
    // kHere's longitude, 141.3125, is midway between the mesh's edges at 141.25 and 141.375, so
    // the centre falls at half the side.
    EXPECT_NEAR(mark->centre.x, side / 2, side * 1e-3);
    GnssConnect(state, gnss, false);
    EXPECT_FALSE(GnssMarkOnSurface(state, gnss));
}

TEST(GnssSettingsCheck, RefusesWhatCannotBeUsed) {
    const auto ok = CheckGnssSettings("gps.local:3000", "20", "5", "2.5", true);
    ASSERT_TRUE(ok.settings);
    EXPECT_EQ(ok.settings->server, (GnssServer{"gps.local", 3000}));
    EXPECT_EQ(ok.settings->fixes, 20);
    // Each row breaks one field: a port above 65535, zero fixes, a fractional count, a zero limit,
    // a negative step, or a limit that is not a number.
    for (auto [server, n, limit, step] : std::vector<std::array<const char*, 4>>{
             {"host:99999", "10", "10", "5"}, {"localhost", "0", "10", "5"}, {"localhost", "2.5", "10", "5"},
             {"localhost", "10", "0", "5"}, {"localhost", "10", "10", "-1"}, {"localhost", "10", "x", "5"}}) {
        const auto c = CheckGnssSettings(server, n, limit, step, false);
        // Streaming the four fields names the row that was wrongly accepted.
        EXPECT_FALSE(c.settings) << server << n << limit << step;
        EXPECT_FALSE(c.refusal.empty());
    }
}

}  // namespace
}  // namespace tundrix
