/*
 * Exercises the survey record store and its editing cursor. A fresh survey holds one blank line,
 * point and text record, indexed from 1. The cursor's current indexes and edit copies follow each
 * add, insert, delete and reset. Add and insert are refused for a mode with no collection and once
 * a collection holds kMaxRecords, and deleting the only record leaves one blank record.
 * PositionFromGrid is also checked for a grid offset that crosses into a neighbouring mesh.
 */
#include "survey/survey_data.h"

#include <gtest/gtest.h>

namespace tundrix {
namespace {

// Builds a point that isPlaced accepts, at grid 100/200 in mesh 644142, so tests can tell records
// apart by description alone.
SurveyPoint PlacedPoint(const std::string& description) {
    SurveyPoint p;
    p.position = PositionFromGrid("644142", 100, 200);
    p.description = description;
    return p;
}

TEST(SurveyData, StartsWithOneBlankRecordOfEachKind) {
    SurveyData d;
    InitialiseSurvey(d);
    RecordCursor c;
    InitialiseCursor(d, c);
    EXPECT_EQ(d.lineCount(), 1);
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.textCount(), 1);
    EXPECT_EQ(c.currentPoint, 1);
    // contourUse starts as a single true entry, alongside the single blank records.
    EXPECT_EQ(c.contourUse, std::vector<bool>{true});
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
    // resetRecord clears every field, relay points and colour included, back to a
    // default-constructed line.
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
    // copyLine must give the copy its own relay vector: changing or growing the copy leaves the
    // source's two points as they were.
    copyLine(copy, source);
    copy.relayPoints[0] = {9, 9};
    copy.relayPoints.push_back({5, 6});
    EXPECT_EQ(source.relayPoints, (std::vector<GeoPoint>{{1, 2}, {3, 4}}));
}

TEST(PositionFromGrid, NegativeGridStepsIntoTheNeighbour) {
    // A grid x of -1 in 644142 resolves to the last column, 9999, of mesh 644141, with y
    // unchanged; Geo() must agree with converting that neighbour position directly.
    const auto p = PositionFromGrid("644142", -1, 0);
    EXPECT_EQ(p.meshCode, "644141");
    EXPECT_EQ(p.normX, 9999);
    EXPECT_EQ(p.normY, 0);
    EXPECT_EQ(p.Geo(), MeshToGeo("644141", 9999, 0));
}

TEST(CollectionEdits, AddInsertDeleteKeepCountsAndIndexes) {
    SurveyData d;
    InitialiseSurvey(d);
    RecordCursor c;
    InitialiseCursor(d, c);
    // Area mode has no collection of its own, so adding under it is refused.
    EXPECT_FALSE(AddRecord(d, c, EditMode::Area));
    d.points.At(1) = PlacedPoint("a");
    // Adding grows the points to two and moves the cursor onto the new record, index 2.
    ASSERT_TRUE(AddRecord(d, c, EditMode::Point));
    EXPECT_EQ(d.pointCount(), 2);
    EXPECT_EQ(c.currentPoint, 2);
    d.points.At(2) = PlacedPoint("b");
    c.currentPoint = 1;
    ASSERT_TRUE(InsertRecord(d, c, EditMode::Point));  // blank at 1; a, b move up
    EXPECT_EQ(d.pointCount(), 3);
    EXPECT_EQ(c.currentPoint, 1);
    EXPECT_EQ(c.contourUse, std::vector<bool>{true});
    EXPECT_FALSE(isPlaced(d.points.At(1)));
    EXPECT_EQ(d.points.At(2).description, "a");
    // Insertion leaves the cursor on the new blank record and resets the edit copy to match it,
    // while contourUse is untouched.
    EXPECT_EQ(c.editPoint, SurveyPoint{});

    c.currentPoint = 2;
    auto del = DeleteRecord(d, c, EditMode::Point);  // removes a; b now current
    EXPECT_TRUE(del.done);
    EXPECT_TRUE(del.wasPlaced);
    EXPECT_EQ(d.pointCount(), 2);
    EXPECT_EQ(c.currentPoint, 2);
    // After a delete, editPoint is reloaded from the record that now sits at the current index.
    EXPECT_EQ(c.editPoint.description, "b");
    del = DeleteRecord(d, c, EditMode::Point);  // the last one: index follows the count
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(c.currentPoint, 1);
    del = DeleteRecord(d, c, EditMode::Point);  // the only one becomes blank
    EXPECT_FALSE(del.wasPlaced);
    EXPECT_EQ(d.pointCount(), 1);
}

TEST(RecordCursor, ResetOfOneKindLeavesTheOthers) {
    SurveyData d;
    InitialiseSurvey(d);
    d.points.Assign({PlacedPoint("a"), PlacedPoint("b")});
    d.lines.Raw().resize(3);
    RecordCursor c;
    c.currentLine = 3;
    c.currentPoint = 2;
    c.editLine.description = "typed";
    c.editPoint.description = "typed";
    c.contourUse = {false, true};
    // Resetting one kind sends that kind's cursor back to record 1 and reloads its edit copy,
    // leaving the other kinds' indexes and typed edits alone.
    ResetCursor(d, c, EditMode::Point);
    EXPECT_EQ(c.currentPoint, 1);
    EXPECT_EQ(c.editPoint, d.points.At(1));
    EXPECT_EQ(c.currentLine, 3);
    EXPECT_EQ(c.editLine.description, "typed");
    ResetCursor(d, c, EditMode::Area);  // no collection: nothing
    EXPECT_EQ(c.currentLine, 3);
    // With no mode given, every kind is reset, yet contourUse keeps its values.
    ResetCursor(d, c);
    EXPECT_EQ(c.currentLine, 1);
    EXPECT_EQ(c.editLine, SurveyLine{});
    EXPECT_EQ(c.contourUse, (std::vector<bool>{false, true}));  // the contour choice is not the cursor's place
}

TEST(CollectionEdits, RefusedPastTheLargest16BitCount) {
    SurveyData d;
    InitialiseSurvey(d);
    RecordCursor c;
    InitialiseCursor(d, c);
    // Filling texts to kMaxRecords through Raw sets up a full collection without adding records
    // one by one.
    d.texts.Raw().resize(kMaxRecords);
    c.currentText = 5;
    EXPECT_FALSE(AddRecord(d, c, EditMode::Text));
    EXPECT_FALSE(InsertRecord(d, c, EditMode::Text));
    EXPECT_EQ(d.textCount(), kMaxRecords);
    EXPECT_EQ(c.currentText, 5);
    // Deleting is still allowed when full, and the freed slot lets Add succeed again, with the
    // cursor landing on the last index, kMaxRecords.
    EXPECT_TRUE(DeleteRecord(d, c, EditMode::Text).done);
    EXPECT_TRUE(AddRecord(d, c, EditMode::Text));
    EXPECT_EQ(c.currentText, kMaxRecords);
}

}  // namespace
}  // namespace tundrix
