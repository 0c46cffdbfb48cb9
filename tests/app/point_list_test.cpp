// The point list's texts, widths, fitting and clicks.

#include "app/point_list.h"

#include <gtest/gtest.h>

#include "app/editor_fixture.h"
#include "base/utf8.h"

namespace tundrix {
namespace {

// Every character 100 twips wide.
class CharacterMeasure : public TextMeasure {
public:
    // Each UTF-8 character counts as 100 twips, so the expected widths are character counts times
    // 100, times the factor the list applies.
    double WidthTwips(std::string_view utf8) const override { return 100.0 * static_cast<double>(Utf8Length(utf8)); }
};

class PointList : public testing::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        SurveyPoint p;
        p.position = PositionFromGrid("644142", 2000, 3000);
        p.description = "湿地の北端";
        p.items[0] = "12.5";
        p.items[9] = "最後の項目の値";
        p.colorIndex = 3;
        // Points 1 and 3 are the same placed point; point 2 is a default point that has not been
        // placed.
        state.survey.points.Assign({p, SurveyPoint{}, p});
    }
    CharacterMeasure measure;
};

TEST_F(PointList, ANewDocumentHasOneEmptyColumn) {
    SurveyData blank;
    InitialiseSurvey(blank);
    EXPECT_EQ(PointColumnHeader(1), "ﾎﾟｲﾝﾄ1");
    for (int row = 1; row < kPointListRows; ++row) EXPECT_EQ(PointCellText(blank, 1, row), "") << row;
    const auto widths = PointListColumnWidths(blank, measure);
    ASSERT_EQ(widths.size(), 2u);
    // The width is 1.1 times the text's width: 6 characters give 600, and 1.1 x 600 = 660.
    EXPECT_EQ(widths[1], 660);  // 1.1 x "ﾎﾟｲﾝﾄ1"
    const auto labels = PointListRowLabels(blank.itemLabels);
    EXPECT_EQ(labels.front(), "北緯");
    EXPECT_EQ(labels[3], "項目1");
    EXPECT_EQ(labels.back(), "ｶﾗｰｲﾝﾃﾞｯｸｽ");
}

TEST_F(PointList, APlacedPointShowsItsFieldsAndAnUnplacedOneOnlyItsHeader) {
    const SurveyData& d = state.survey;
    const SurveyPoint& p = d.points.At(1);
    const std::pair<int, std::string> rows[] = {
        {1, FormatGeoLong(p.position.latitude)},
        {2, FormatGeoLong(p.position.longitude)},
        {3, "湿地の北端"},
        {4, "12.5"},
        {5, ""},
        {13, "最後の項目の値"},
        {14, "3"},
    };
    // Rows 1 and 2 are latitude and longitude, row 3 the description, rows 4 to 13 the items 0 to
    // 9, and row 14 the colour index.
    for (const auto& [row, text] : rows) EXPECT_EQ(PointCellText(d, 1, row), text) << row;
    EXPECT_EQ(PointCellText(d, 2, 3), "");
    // A grid behind the data reads nothing past it.
    EXPECT_EQ(PointCellText(d, 4, 3), "");
    EXPECT_EQ(PointCellText(d, 0, 3), "");
    EXPECT_EQ(PointCellText(d, 1, 15), "");

    const auto widths = PointListColumnWidths(d, measure);
    ASSERT_EQ(widths.size(), 4u);
    // The 10 characters give 1000, and 1.1 x 1000 = 1100.
    EXPECT_EQ(widths[0], 1100);  // "ｶﾗｰｲﾝﾃﾞｯｸｽ", 10 characters
    // The longitude is the widest text of point 1; point 2 has only its header.
    EXPECT_EQ(widths[1], ListColumnWidth(100.0 * static_cast<double>(Utf8Length(PointCellText(d, 1, 2)))));
    EXPECT_EQ(widths[2], 660);
    // A renamed item label widens the label column.
    state.survey.itemLabels[2] = "とても長い項目の名前です";
    // 12 characters: 1.1 x 1200 = 1320.
    EXPECT_EQ(PointListLabelWidth(state.survey.itemLabels, measure), 1320);
    EXPECT_EQ(PointListRowLabels(state.survey.itemLabels)[5], "とても長い項目の名前です");
}

TEST(PointListWidth, OnlyTheColumnsStartingWithinTheScreenFit) {
    const std::vector<int> widths = {100, 1000, 1000, 1000, 1000, 1000};  // left edges 0, 100, 1100 ... 4100
    struct Row {
        int screen;
        int width;
    };
    const Row rows[] = {
        {20000, 4100 + 1200},  // all of them
        {4101, 4100 + 1200},
        {4100, 3100 + 1200},   // column 5 starts at the screen's edge: left out
        {2500, 2100 + 1200},
        {50, 0 + 120},         // down to the label column
    };
    for (const Row& r : rows) EXPECT_EQ(PointListFittedWidth(widths, r.screen), r.width) << r.screen;
}

TEST(PointListWidth, TheWindowIsCutToTheFreeAreaAndMovedIntoIt) {
    // Left 60, top 30, width 1000 and height 700.
    const ScreenBox area{60, 30, 1000, 700};  // a panel left and one on top
    struct Row {
        const char* what;
        WindowPosition at;
        int width, height;
        ScreenBox box;
    };
    const Row rows[] = {
        {"fits where wanted", {100, 100}, 400, 300, {100, 100, 400, 300}},
        {"wider than the area", {0, 0}, 1361, 300, {60, 30, 1000, 300}},
        {"higher and wider, wanted off the bottom right", {2000, 2000}, 5000, 900, {60, 30, 1000, 700}},
        {"runs past the right and the bottom", {900, 600}, 400, 300, {660, 430, 400, 300}},
        {"above and left of the area", {-500, -20}, 400, 300, {60, 30, 400, 300}},
    };
    for (const Row& r : rows) EXPECT_EQ(FitIntoArea(area, r.at, r.width, r.height), r.box) << r.what;
    // No area known: the window stays as asked.
    EXPECT_EQ(FitIntoArea({}, {5, 6}, 70, 80), (ScreenBox{5, 6, 70, 80}));
}

TEST_F(PointList, AClickOutsidePointModeChangesTheCurrentPointWithoutShowingIt) {
    SetMode(state, EditMode::Line);
    // Outside Point mode the click sets the current point and copies it for editing, but leaves
    // the entry rows alone.
    Outcome o = PointListClicked(state, 3);
    EXPECT_FALSE(o.entry.startRow);
    EXPECT_EQ(state.session.cursor.currentPoint, 3);
    EXPECT_EQ(state.session.cursor.editPoint, state.survey.points.At(3));
    o = SetMode(state, EditMode::Point);
    ASSERT_TRUE(o.entry.page);
    EXPECT_EQ(o.entry.page->label, "3/3");
    EXPECT_EQ(o.entry.description, "湿地の北端");

    o = PointListClicked(state, 2);  // in Point mode: shown at once
    ASSERT_TRUE(o.entry.page);
    EXPECT_EQ(o.entry.page->label, "2/3");
    EXPECT_EQ(o.entry.description, "");
    // The confirm button is set, and set to off, for point 2, which has not been placed.
    EXPECT_FALSE(o.confirmEnabled.value_or(true));

    // Column 0 and column 4 lie outside the three points, so the clicks change nothing.
    for (int column : {0, 4}) {
        o = PointListClicked(state, column);
        EXPECT_FALSE(o.entry.page);
        EXPECT_EQ(state.session.cursor.currentPoint, 2);
    }
}

}  // namespace
}  // namespace tundrix
