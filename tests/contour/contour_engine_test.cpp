// "実行" and "ライン出力": the worked cases, the messages, and the output into
// the line collection; the preview of a run.

#include <gtest/gtest.h>

#include "support/recording_surface.h"

#include <set>

#include "app/contour_dialog.h"
#include "contour/contour_engine.h"
#include "contour/contour_support.h"
#include "geo/terrain.h"
#include "overlay/contour_preview.h"
#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

using test::kBaseLat;
using test::kBaseLon;
using test::PlacedValue;
using test::SurveyOf;

struct Run {
    bool ok = false;
    std::vector<std::string> log;
    ContourResult result;
};

Run RunOn(const SurveyData& d, const std::string& value, int item = 0, const std::vector<bool>& use = {}) {
    Run r;
    auto result = RunContourFromText(item, value, d, use, [&](const std::string& s) { r.log.push_back(s); });
    r.ok = result.has_value();
    if (result) r.result = std::move(*result);
    return r;
}

// The second-level mesh south-west of the base place (141°E 43°N is the
// south-west corner of mesh 644140).
ViewRange SomeView() {
    ViewRange v;
    v.lowerLeftCode = "644037";
    v.upperRightCode = "644037";
    v.upperRightX = v.upperRightY = 9999;
    v.span = 10000;
    UpdateViewDerived(v, TerrainModel{});
    return v;
}

GeoPoint At(std::int32_t x, std::int32_t y) { return {kBaseLon + x, kBaseLat + y}; }
GeoPoint PlaceOf(const ContourCrossing& c) { return {c.longitude, c.latitude}; }

TEST(RunContour, ValidationReportsBothFaultsInOrder) {
    const auto d = SurveyOf({{0, 0, "1"}, {100, 0, "2"}, {0, 100, "3"}});
    std::optional<ContourResult> held = ContourResult{};
    held->segments.push_back({1, 2, 1});  // a previous result is discarded
    std::vector<std::string> log;
    held = RunContourFromText(-1, "x", d, {}, [&](const std::string& s) { log.push_back(s); });
    EXPECT_EQ(log, (std::vector<std::string>{"選択項目が指定されていません", "設定値が正しくありません"}));
    EXPECT_FALSE(held);
}

TEST(RunContour, TooFewEvaluationPoints) {
    auto d = SurveyOf({{0, 0, "1"}, {100, 0, ""}, {0, 100, "x"}, {50, 50, "2"}});
    d.points.Raw().push_back({});  // unplaced: examined but never used
    const auto r = RunOn(d, "1.5");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.log, (std::vector<std::string>{"検索ﾎﾟｲﾝﾄ数 5", "評価ﾎﾟｲﾝﾄ数 2", "評価ﾎﾟｲﾝﾄ数が足りません"}));
}

TEST(RunContour, PointsMarkedUnusedAreLeftOut) {
    auto d = SurveyOf({{0, 0, "0"}, {400, 0, "10"}, {0, 800, "20"}, {400, 800, "30"}});
    std::vector<bool> use(4, true);
    use[3] = false;
    const auto r = RunOn(d, "5", 0, use);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log[1], "評価ﾎﾟｲﾝﾄ数 3");
}

TEST(RunContour, TooManyEvaluationPointsStopInOrder) {
    std::vector<PlacedValue> pts;
    for (int i = 0; i <= kMaxEvalPoints; ++i) pts.push_back({i % 200, i / 200, "1"});
    const auto r = RunOn(SurveyOf(pts), "0.5");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.log.back(), kTooManyPointsMessage);
    EXPECT_TRUE(r.result.crossings.empty());
}

TEST(RunContour, TriangleWithValues0To20) {
    RecordCursor cursor;
    auto d = SurveyOf({{0, 0, "0"}, {400, 0, "10"}, {0, 800, "20"}});
    auto r = RunOn(d, "5");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log, (std::vector<std::string>{"検索ﾎﾟｲﾝﾄ数 3", "評価ﾎﾟｲﾝﾄ数 3", "接続ライン数 1"}));
    ASSERT_EQ(r.result.network.size(), 3u);
    ASSERT_EQ(r.result.crossingCount(), 2);
    EXPECT_EQ(PlaceOf(r.result.crossings[0]), At(200, 0));  // middle of the 0–10 edge
    EXPECT_EQ(PlaceOf(r.result.crossings[1]), At(0, 200));  // a quarter along 0–20 from the 0 point
    ASSERT_EQ(r.result.segmentCount(), 1);
    EXPECT_EQ(r.result.segments[0], (ContourSegment{1, 2, 1}));

    EXPECT_EQ(OutputContourLines(r.result, d, cursor, SomeView()), 1);
    const SurveyLine& line = d.lines.At(1);
    EXPECT_EQ(line.start.Geo(), At(200, 0));
    EXPECT_EQ(line.end.Geo(), At(0, 200));
    EXPECT_EQ(line.relayCount(), 0);
    EXPECT_EQ(line.description, "項目1:5");
    EXPECT_FALSE(line.start.meshCode.empty());
    EXPECT_EQ(line.start.meshCode, "644140");
    EXPECT_EQ(MeshToGeo(line.start.meshCode, line.start.normX, line.start.normY), At(200, 0));
    EXPECT_EQ(cursor.editLine, line);
}

TEST(RunContour, TriangleWithValues0To10AndAPointAtTheSetValue) {
    RecordCursor cursor;
    auto d = SurveyOf({{0, 0, "0"}, {400, 0, "5"}, {0, 800, "10"}});
    auto r = RunOn(d, "5");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.result.crossingCount(), 3);
    EXPECT_TRUE(r.result.crossings[0].atPoint);
    EXPECT_TRUE(r.result.crossings[1].atPoint);
    EXPECT_EQ(PlaceOf(r.result.crossings[0]), At(400, 0));
    EXPECT_EQ(PlaceOf(r.result.crossings[1]), At(400, 0));
    EXPECT_EQ(PlaceOf(r.result.crossings[2]), At(0, 400));
    // Found around the 0 point and around the 10 point, kept once.
    ASSERT_EQ(r.result.segmentCount(), 1);
    EXPECT_EQ(r.log.back(), "接続ライン数 1");

    EXPECT_EQ(OutputContourLines(r.result, d, cursor, SomeView()), 1);
    EXPECT_EQ(r.result.crossingCount(), 2);  // the two at the 5 point merged
    EXPECT_EQ(d.lines.At(1).start.Geo(), At(400, 0));
    EXPECT_EQ(d.lines.At(1).end.Geo(), At(0, 400));
}

TEST(RunContour, SetValueAboveEveryValue) {
    RecordCursor cursor;
    auto d = SurveyOf({{0, 0, "0"}, {400, 0, "5"}, {0, 800, "10"}});
    auto r = RunOn(d, "11");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log.back(), "接続ライン数 0");
    EXPECT_EQ(OutputContourLines(r.result, d, cursor, SomeView()), 0);
    EXPECT_FALSE(isPlaced(d.lines.At(1)));
}

// Values so far apart that their difference overflows a double: the
// crossing still lies halfway, not at the edge's end (c once came out 0).
TEST(RunContour, HugeOppositeValuesCrossHalfway) {
    auto d = SurveyOf({{0, 0, "-1e308"}, {1000, 0, "1e308"}, {0, 1000, "1e308"}});
    auto r = RunOn(d, "0");
    ASSERT_TRUE(r.ok);
    std::set<std::pair<std::int32_t, std::int32_t>> places;
    for (const auto& x : r.result.crossings) places.insert({x.longitude - kBaseLon, x.latitude - kBaseLat});
    EXPECT_EQ(places, (std::set<std::pair<std::int32_t, std::int32_t>>{{500, 0}, {0, 500}}));
}

// With the set value between the peak and its four neighbours, every piece
// around the peak is found, and none runs through the peak itself (places
// rounded to whole units used to put one straight through it).
TEST(RunContour, PeakOnAGridGivesOneClosedLine) {
    RecordCursor cursor;
    auto d = SurveyOf({{0, 0, "10"}, {-100, 0, "0"}, {100, 0, "0"}, {0, 100, "0"}, {0, -100, "0"}});
    auto r = RunOn(d, "5");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.result.network.size(), 8u);
    EXPECT_EQ(r.result.segmentCount(), 4);
    EXPECT_EQ(OutputContourLines(r.result, d, cursor, SomeView()), 1);
    const SurveyLine& line = d.lines.At(1);
    EXPECT_EQ(line.start.Geo(), line.end.Geo());
    EXPECT_EQ(line.relayCount(), 3);
}

TEST(RunContour, PointsAtOnePlaceNeverFormAnEdge) {
    const auto d = SurveyOf({{0, 0, "0"}, {0, 0, "4"}, {400, 0, "10"}, {0, 800, "20"}});
    const auto r = RunOn(d, "5");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log[1], "評価ﾎﾟｲﾝﾄ数 4");
    for (const auto& e : r.result.network) EXPECT_FALSE(e.first == 1 && e.second == 2);
}

TEST(RunContour, EdgeWithBothEndsAtTheSetValueGivesASegmentAlongIt) {
    RecordCursor cursor;
    auto d = SurveyOf({{0, 0, "5"}, {400, 0, "5"}, {0, 800, "10"}});
    auto r = RunOn(d, "5");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.result.segmentCount(), 1);
    EXPECT_EQ(OutputContourLines(r.result, d, cursor, SomeView()), 1);
    const auto& line = d.lines.At(1);
    EXPECT_EQ(std::minmax(line.start.longitude, line.end.longitude), std::minmax(At(0, 0).longitude, At(400, 0).longitude));
    EXPECT_EQ(line.start.latitude, kBaseLat);
    EXPECT_EQ(line.end.latitude, kBaseLat);
}

TEST(OutputContourLines, FillsUnplacedLinesFirstAndLeavesTheLastCurrent) {
    RecordCursor cursor;
    auto d = SurveyOf({{0, 0, "0"}, {400, 0, "10"}, {0, 800, "20"}, {400, 800, "0"}});
    SurveyLine placed;
    placed.start.meshCode = placed.end.meshCode = "644100";
    d.lines.Assign({placed, SurveyLine{}, placed});
    ContourResult result;
    result.itemNumber = 2;
    result.setValue = 2.5;
    result.crossings = {{kBaseLon, kBaseLat, 1, 2, false, 0.5}, {kBaseLon + 10, kBaseLat, 1, 3, false, 0.5},
                        {kBaseLon + 50, kBaseLat, 1, 2, false, 0.5}, {kBaseLon + 60, kBaseLat, 2, 3, false, 0.5}};
    result.segments = {{1, 2, 1}, {3, 4, 2}};
    d.itemLabels[1] = "標高";
    EXPECT_EQ(OutputContourLines(result, d, cursor, SomeView()), 2);
    EXPECT_EQ(d.lineCount(), 4);
    EXPECT_EQ(d.lines.At(2).description, "標高:2.5");
    EXPECT_EQ(d.lines.At(4).start.longitude, kBaseLon + 50);
    EXPECT_EQ(cursor.currentLine, 4);
    EXPECT_EQ(cursor.editLine, d.lines.At(4));
}

// Crossings that round to one place but lie on different pieces of contour
// are not merged, so no line turns back on itself; a segment whose two ends
// round to one place is dropped.
TEST(OutputContourLines, MergesOnlyTheSamePlaceOfTheNetwork) {
    RecordCursor cursor;
    SurveyData d;
    InitialiseSurvey(d);
    ContourResult result;
    result.itemNumber = 1;
    result.crossings = {{kBaseLon, kBaseLat, 1, 2, false, 0.3},      {kBaseLon + 100, kBaseLat, 1, 3, false, 0.3},
                        {kBaseLon + 50, kBaseLat, 4, 5, false, 0.3}, {kBaseLon + 100, kBaseLat, 4, 6, false, 0.3},
                        {kBaseLon + 100, kBaseLat, 7, 8, false, 0.3}, {kBaseLon + 300, kBaseLat, 7, 9, false, 0.3}};
    // Pieces 1–2 and 3–4 touch at a rounded place without joining; piece 4–5
    // has no length and joins 4 and 5 into one crossing.
    result.segments = {{1, 2, 1}, {3, 4, 4}, {4, 5, 4}, {5, 6, 7}};
    EXPECT_EQ(OutputContourLines(result, d, cursor, SomeView()), 2);
    EXPECT_EQ(result.crossingCount(), 5);
    EXPECT_EQ(result.segmentCount(), 3);
    EXPECT_EQ(d.lines.At(1).start.longitude, kBaseLon);
    EXPECT_EQ(d.lines.At(1).end.longitude, kBaseLon + 100);
    EXPECT_EQ(d.lines.At(2).start.longitude, kBaseLon + 50);
    EXPECT_EQ(d.lines.At(2).relayPoints, (std::vector<GeoPoint>{{kBaseLon + 100, kBaseLat}}));
    EXPECT_EQ(d.lines.At(2).end.longitude, kBaseLon + 300);
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

// Layouts with no triangle at all, or at the ends of the coordinate range,
// end in order.
TEST(RunContour, DegenerateLayouts) {
    RecordCursor cursor;
    struct Case {
        const char* name;
        std::vector<PlacedValue> points;
        std::size_t edges;
        int segments;
        int lines;
    } cases[] = {
        {"all at one place", {{5, 5, "0"}, {5, 5, "10"}, {5, 5, "20"}}, 0, 0, 0},
        // With no triangle to bound them, the pieces around each inner point
        // run along the line through it, as the linking rule has it.
        {"on one line", {{0, 0, "0"}, {100, 100, "10"}, {200, 200, "0"}, {300, 300, "10"}}, 3, 2, 1},
        {"on one line, values at the set value", {{0, 0, "5"}, {100, 0, "5"}, {200, 0, "0"}}, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = SurveyOf(c.points);
        auto r = RunOn(d, "5");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.result.network.size(), c.edges);
        EXPECT_EQ(r.result.segmentCount(), c.segments);
        EXPECT_EQ(OutputContourLines(r.result, d, cursor, SomeView()), c.lines);
    }
    // Places far apart at the ends of the 32-bit range: products beyond 64 bits.
    SurveyData far = SurveyOf({{0, 0, "0"}, {0, 0, "10"}, {0, 0, "20"}, {0, 0, "30"}});
    const std::int32_t big = 2147000000;
    const GeoPoint corners[] = {{-big, -big}, {big, -big}, {-big, big}, {big, big - 7}};
    for (int i = 1; i <= 4; ++i) {
        far.points.At(i).position.longitude = corners[i - 1].longitude;
        far.points.At(i).position.latitude = corners[i - 1].latitude;
    }
    const auto r = RunOn(far, "15");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.result.network.size(), 5u);
    EXPECT_EQ(r.result.segmentCount(), 2);
}

TEST(DrawContourPreview, DrawsEverySegmentOfARunOnTheMapPicture) {
    const auto d = SurveyOf({{0, 0, "0"}, {400, 0, "10"}, {0, 800, "20"}});
    ViewRange view;
    view.lowerLeftLongitude = kBaseLon - 1000;
    view.lowerLeftLatitude = kBaseLat - 1000;
    view.upperRightLongitude = kBaseLon + 3000;
    view.upperRightLatitude = kBaseLat + 1000;
    testing::RecordingSurface surface;
    MapCanvas canvas;
    canvas.side = 8000;
    const auto result = RunContourFromText(0, "5", d, {}, [](const std::string&) {});
    ASSERT_TRUE(result);
    DrawContourPreview(surface, *result, view, canvas);
    const auto lines = surface.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // (200, 0) and (0, 200) from the base place.
    EXPECT_DOUBLE_EQ(lines[0].x1, 8000.0 * 1200 / 4000);
    EXPECT_DOUBLE_EQ(lines[0].y1, 8000 - 8000.0 * 1000 / 2000);
    EXPECT_DOUBLE_EQ(lines[0].x2, 8000.0 * 1000 / 4000);
    EXPECT_DOUBLE_EQ(lines[0].y2, 8000 - 8000.0 * 1200 / 2000);
}

TEST(RunContour, TakesPlacesAndNumbersAndSaysWhyItMakesNothing) {
    const auto places = [](int n) {
        std::vector<EvalPoint> points;
        for (int i = 0; i < n; ++i) points.push_back({kBaseLon + (i % 200) * 40, kBaseLat + (i / 200) * 40, double(i % 7)});
        return points;
    };
    struct Case {
        int points;
        std::optional<ContourRefusal> refusal;
    };
    for (const Case c : {Case{0, ContourRefusal::TooFewPoints}, Case{2, ContourRefusal::TooFewPoints}, Case{3, std::nullopt},
                         Case{kMaxEvalPoints + 1, ContourRefusal::TooManyPoints}}) {
        SCOPED_TRACE(c.points);
        const ContourRun run = RunContour(places(c.points), 2.5);
        ASSERT_EQ(run.result.has_value(), !c.refusal);
        if (c.refusal) EXPECT_EQ(run.refusal, *c.refusal);
        else EXPECT_EQ(run.result->points.size(), 3u);
    }
}

}  // namespace
}  // namespace tundrix
