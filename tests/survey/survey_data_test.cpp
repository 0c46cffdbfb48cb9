#include "survey/survey_data.h"

#include <gtest/gtest.h>

namespace tundrix {
namespace {

SurveyPoint PlacedPoint(const std::string& description) {
    SurveyPoint p;
    p.position = PositionFromGrid("644142", 100, 200);
    p.description = description;
    return p;
}

TEST(SurveyData, StartsWithOneBlankRecordOfEachKind) {
    SurveyData d;
    InitialiseSurvey(d);
    EXPECT_EQ(d.lineCount(), 1);
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.textCount(), 1);
    EXPECT_EQ(d.currentPoint, 1);
    EXPECT_FALSE(isPlaced(d.points.At(1)));
    EXPECT_EQ(d.points.At(1).items, (std::array<std::string, 10>{}));
    EXPECT_EQ(d.lines.At(1).relayCount(), 0);
    EXPECT_EQ(d.labelMask, 1u);
    EXPECT_EQ(d.itemLabels[0], "項目1");
    EXPECT_EQ(d.itemLabels[9], "項目10");
}

TEST(SurveyRecords, PlacedAndBlank) {
    SurveyLine line;
    line.start = PositionFromGrid("644142", 0, 0);
    EXPECT_FALSE(isPlaced(line));  // one end is not a line
    line.end = PositionFromGrid("644142", 10, 0);
    EXPECT_TRUE(isPlaced(line));
    line.relayPoints = {{1, 2}};
    line.colorIndex = 3;
    resetRecord(line);
    EXPECT_EQ(line, SurveyLine{});

    SurveyText text;
    text.position.longitude = 5088000;  // a failed typed position leaves no code
    text.position.latitude = 1549852;
    EXPECT_FALSE(isPlaced(text));
}

TEST(SurveyRecords, CopiedLinesOwnTheirRelayPoints) {
    SurveyLine source;
    source.relayPoints = {{1, 2}, {3, 4}};
    SurveyLine copy;
    copyLine(copy, source);
    copy.relayPoints[0] = {9, 9};
    copy.relayPoints.push_back({5, 6});
    EXPECT_EQ(source.relayPoints, (std::vector<GeoPoint>{{1, 2}, {3, 4}}));
}

TEST(PositionFromGrid, NegativeGridStepsIntoTheNeighbour) {
    const auto p = PositionFromGrid("644142", -1, 0);
    EXPECT_EQ(p.meshCode, "644141");
    EXPECT_EQ(p.normX, 9999);
    EXPECT_EQ(p.normY, 0);
    EXPECT_EQ(p.Geo(), MeshToGeo("644141", 9999, 0));
}

TEST(CollectionEdits, AddInsertDeleteKeepCountsAndIndexes) {
    SurveyData d;
    InitialiseSurvey(d);
    EXPECT_FALSE(AddRecord(d, EditMode::Area));
    d.points.At(1) = PlacedPoint("a");
    ASSERT_TRUE(AddRecord(d, EditMode::Point));
    EXPECT_EQ(d.pointCount(), 2);
    EXPECT_EQ(d.currentPoint, 2);
    d.points.At(2) = PlacedPoint("b");
    d.currentPoint = 1;
    ASSERT_TRUE(InsertRecord(d, EditMode::Point));  // blank at 1; a, b move up
    EXPECT_EQ(d.pointCount(), 3);
    EXPECT_EQ(d.currentPoint, 1);
    EXPECT_FALSE(isPlaced(d.points.At(1)));
    EXPECT_EQ(d.points.At(2).description, "a");
    EXPECT_EQ(d.editPoint, SurveyPoint{});

    d.currentPoint = 2;
    auto del = DeleteRecord(d, EditMode::Point);  // removes a; b now current
    EXPECT_TRUE(del.done);
    EXPECT_TRUE(del.wasPlaced);
    EXPECT_EQ(d.pointCount(), 2);
    EXPECT_EQ(d.currentPoint, 2);
    EXPECT_EQ(d.editPoint.description, "b");
    del = DeleteRecord(d, EditMode::Point);  // the last one: index follows the count
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.currentPoint, 1);
    del = DeleteRecord(d, EditMode::Point);  // the only one becomes blank
    EXPECT_FALSE(del.wasPlaced);
    EXPECT_EQ(d.pointCount(), 1);
}

TEST(CollectionEdits, RefusedPastTheLargest16BitCount) {
    SurveyData d;
    InitialiseSurvey(d);
    d.texts.Raw().resize(kMaxRecords);
    d.currentText = 5;
    EXPECT_FALSE(AddRecord(d, EditMode::Text));
    EXPECT_FALSE(InsertRecord(d, EditMode::Text));
    EXPECT_EQ(d.textCount(), kMaxRecords);
    EXPECT_EQ(d.currentText, 5);
    EXPECT_TRUE(DeleteRecord(d, EditMode::Text).done);
    EXPECT_TRUE(AddRecord(d, EditMode::Text));
    EXPECT_EQ(d.currentText, kMaxRecords);
}

}  // namespace
}  // namespace tundrix
