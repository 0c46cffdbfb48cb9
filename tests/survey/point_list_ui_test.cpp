// The point list window over a survey data set of its own.

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "app/point_list.h"
#include "support/qt_test_app.h"
#include "ui/entry/frmData.h"
#include "ui/entry/point_list_model.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// Point n of the test documents is placed in mesh 644142 at grid (100n, 200n) and described as
// 測点n. Its first item is "n.5" and its colour is n modulo kColorCount, so Placed(2) has item "2.5"
// and colour 2.
SurveyPoint Placed(int n) {
    SurveyPoint p;
    p.position = PositionFromGrid("644142", 100 * n, 200 * n);
    p.description = "測点" + std::to_string(n);
    p.items[0] = std::to_string(n) + ".5";
    p.colorIndex = static_cast<std::int16_t>(n % kColorCount);
    return p;
}

class PointListWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        InitialiseAppState(state, {});
    }
    // Points 1 to count come first, then one blank SurveyPoint. The list therefore shows count + 1
    // columns, and page labels count the blank one too: 3 points give "3/4".
    void Points(int count) {
        std::vector<SurveyPoint> points;
        for (int i = 1; i <= count; ++i) points.push_back(Placed(i));
        points.push_back(SurveyPoint{});
        state.survey.points.Assign(points);
    }
    // Every column's width as the window measures it, pixels.
    std::vector<int> Widths(const frmData& list) const {
        const FontTextMeasure measure(list.grdData->font());
        std::vector<int> px;
        // Index 0 is the row header's width, followed by one entry per column in order, with the
        // blank point's last. The list works in twips and the widgets in pixels.
        for (int w : PointListColumnWidths(state.survey, measure)) px.push_back(TwipsToPixels(w));
        return px;
    }
    // Row and point both count from 1, as the list labels them, while the model indexes from 0.
    QString Cell(const frmData& list, int row, int point) const {
        return list.model->index(row - 1, point - 1).data().toString();
    }

    AppState state;
    ScriptedPlatform platform;
};

TEST_F(PointListWindow, ANewDocumentShowsOneEmptyColumnAtTheScreensCorner) {
    frmData list(state, platform);
    list.Open();
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(state.session.pointListOpen);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("ポイントデータ一覧"));
    // With no place remembered and the whole 1280x1024 screen free, the window opens at the
    // screen's top left corner.
    EXPECT_EQ(list.frameGeometry().topLeft(), QPoint(0, 0));
    ASSERT_EQ(list.model->columnCount(), 1);
    EXPECT_EQ(list.model->rowCount(), 14);
    EXPECT_EQ(list.model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ﾎﾟｲﾝﾄ1"));
    for (int row = 1; row <= 14; ++row) EXPECT_EQ(Cell(list, row, 1), QString()) << row;
    EXPECT_EQ(list.model->headerData(0, Qt::Vertical).toString(), QStringLiteral("北緯"));
    EXPECT_EQ(list.model->headerData(3, Qt::Vertical).toString(), QStringLiteral("項目1"));
    EXPECT_EQ(list.model->headerData(13, Qt::Vertical).toString(), QStringLiteral("ｶﾗｰｲﾝﾃﾞｯｸｽ"));
    EXPECT_EQ(list.accessibleDescription(), QStringLiteral("frmData"));
    EXPECT_EQ(list.grdData->accessibleDescription(), QStringLiteral("grdData"));
    EXPECT_FALSE(list.grdData->accessibleName().isEmpty());
}

TEST_F(PointListWindow, ColumnsAreAsWideAsTheirTextsAndTheWindowAsTheColumnsThatStartOnTheScreen) {
    Points(200);
    // A screen 100000 pixels wide lets all 201 columns keep their measured widths.
    platform.screen = {100000, 1024};
    frmData list(state, platform);
    list.Open();
    const std::vector<int> widths = Widths(list);
    EXPECT_EQ(list.grdData->verticalHeader()->width(), widths[0]);
    for (int c : {1, 2, 200, 201}) EXPECT_EQ(list.grdData->horizontalHeader()->sectionSize(c - 1), widths[c]) << c;
    EXPECT_LT(widths[201], widths[200]);  // the blank point: only its header
    const FontTextMeasure measure(list.grdData->font());
    // The screen width is turned into twips, since PointListFittedWidth works in twips, and the
    // result is turned back into pixels for the comparison.
    const int fitted = PointListFittedWidth(PointListColumnWidths(state.survey, measure), PixelsToTwips(100000));
    EXPECT_EQ(list.grdData->width(), TwipsToPixels(fitted) + 2 * list.grdData->frameWidth());
    EXPECT_GT(list.width(), std::accumulate(widths.begin(), widths.end(), 0));
    // Fifteen rows (the header and 14 fields) and a scroll bar's room.
    EXPECT_EQ(list.grdData->height(), static_cast<int>(16.5 * list.grdData->verticalHeader()->defaultSectionSize()));
}

// The whole window lies in the screen's free area, whatever the screen, the
// number of points and the place it was closed at; the grid lies in the
// window, and its scroll bars bring the last column and the last row into view.
TEST_F(PointListWindow, FitsTheScreensFreeAreaAndEveryColumnIsReachable) {
    struct Row {
        const char* what;
        QSize screen;
        QRect available;  // empty: the whole screen
        int points;
        std::optional<QPoint> closedAt;
    };
    const Row rows[] = {
        {"1024x768, 21 points", {1024, 768}, {}, 21, {}},
        {"1024x768, 2000 points, closed far right and low", {1024, 768}, {}, 2000, QPoint(900, 700)},
        {"1280x1024 with a panel on top, 21 points", {1280, 1024}, {0, 40, 1280, 984}, 21, {}},
        {"panel on the left, closed above and left of the screen", {1280, 1024}, {60, 0, 1220, 1024}, 300,
         QPoint(-400, -300)},
        {"a screen lower than the list", {800, 200}, {}, 50, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Points(r.points);
        platform.screen = r.screen;
        platform.available = r.available;
        const QRect area = platform.AvailableArea();
        // Cleared each round because the list.close() that ends the round before stores where that
        // window stood, and that place would decide where this one opens.
        state.Remembered(ToolWindow::Data).reset();
        if (r.closedAt)
            state.Remembered(ToolWindow::Data) = WindowPosition{PixelsToTwips(r.closedAt->x()), PixelsToTwips(r.closedAt->y())};
        frmData list(state, platform);
        list.Open();
        // Fitted again once framed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(list.frameGeometry()); }, 3000)) << list.frameGeometry().x() << "," << list.frameGeometry().y()
                                                         << " " << list.frameGeometry().width() << "x"
                                                         << list.frameGeometry().height();
        // Only with no remembered place is the window expected at the free area's top left corner;
        // a remembered place is only required to end up inside the area.
        if (!r.closedAt) {
            EXPECT_EQ(list.frameGeometry().topLeft(), area.topLeft());
        }
        EXPECT_TRUE(list.rect().contains(list.grdData->geometry()));

        QTableView& grid = *list.grdData;
        QHeaderView& top = *grid.horizontalHeader();
        const int last = list.model->columnCount() - 1;
        // Scrolled fully right and down, the last column and the last field row (index 13) must
        // lie wholly inside the viewport.
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        EXPECT_LE(top.sectionViewportPosition(last) + top.sectionSize(last), grid.viewport()->width());
        EXPECT_GE(top.sectionViewportPosition(last), 0);
        const QRect lastCell = grid.visualRect(list.model->index(13, last));
        EXPECT_LE(lastCell.bottom(), grid.viewport()->height());
        EXPECT_GE(lastCell.top(), 0);
        grid.horizontalScrollBar()->setValue(0);
        EXPECT_EQ(top.sectionViewportPosition(0), 0);
        list.close();
    }
}

TEST_F(PointListWindow, ShowsThePointsAndKeepsInStepWhileOpen) {
    Points(2);
    frmData list(state, platform);
    list.Open();
    // Row 3 is the description, row 4 the first item and row 14 the colour index, which is 2 for
    // point 2.
    EXPECT_EQ(Cell(list, 3, 1), QStringLiteral("測点1"));
    EXPECT_EQ(Cell(list, 4, 2), QStringLiteral("2.5"));
    EXPECT_EQ(Cell(list, 14, 2), QStringLiteral("2"));
    EXPECT_EQ(Cell(list, 1, 1), QString::fromStdString(FormatGeoLong(state.survey.points.At(1).position.latitude)));
    EXPECT_EQ(list.model->index(2, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);

    // Points gone with no refresh yet: nothing is read past them.
    state.survey.points.Assign({});
    // The model still has the old columns, but reading past the data now held gives an empty
    // string.
    EXPECT_EQ(Cell(list, 3, 2), QString());

    Outcome o;
    o.refreshPointList = true;
    list.ApplyOutcome(o);
    // Rebuilt with no points, the list still shows one column.
    EXPECT_EQ(list.model->columnCount(), 1);

    state.survey.itemLabels[2] = "水深の記録";
    Outcome labels;
    labels.refreshListLabels = true;
    list.ApplyOutcome(labels);
    // itemLabels[2] is the third item, whose row header is at index 5 because 項目1 sits at index 3.
    // The label refresh also measures the row header's width again.
    EXPECT_EQ(list.model->headerData(5, Qt::Vertical).toString(), QStringLiteral("水深の記録"));
    EXPECT_EQ(list.grdData->verticalHeader()->width(), Widths(list)[0]);

    // Closed, it is left as it is.
    list.close();
    EXPECT_FALSE(state.session.pointListOpen);
    Points(3);
    // The refresh is ignored while the list is closed: there are three points now, yet it keeps
    // the one column from before.
    list.ApplyOutcome(o);
    EXPECT_EQ(list.model->columnCount(), 1);
}

TEST_F(PointListWindow, AClickOnAColumnOrItsHeaderMakesThatPointCurrent) {
    Points(3);
    frmData list(state, platform);
    std::vector<Outcome> outcomes;
    // Every outcome the list hands on is collected here to be checked.
    list.onOutcome = [&](const Outcome& o) { outcomes.push_back(o); };
    list.Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Row index 2 is the description row; a click on this cell of column 2 picks point 2.
    const QRect cell = list.grdData->visualRect(list.model->index(2, 1));
    QTest::mouseClick(list.grdData->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(state.session.cursor.currentPoint, 2);
    EXPECT_EQ(state.session.cursor.editPoint.description, "測点2");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].entry.page);  // Area mode: not shown

    // In Point mode the outcome carries a page, numbered among all four columns.
    state.session.editMode = EditMode::Point;
    QHeaderView* header = list.grdData->horizontalHeader();
    // The middle of the third section, point 3, in header coordinates.
    const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    EXPECT_EQ(state.session.cursor.currentPoint, 3);
    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_TRUE(outcomes[1].entry.page);
    EXPECT_EQ(outcomes[1].entry.page->label, "3/4");
}

TEST_F(PointListWindow, ReopensWhereItWasClosedAndTheGridFollowsTheWindowsSize) {
    frmData list(state, platform);
    list.Open();
    list.move(150, 120);
    list.close();
    ASSERT_TRUE(state.Remembered(ToolWindow::Data));
    list.Open();
    EXPECT_EQ(list.frameGeometry().topLeft(), QPoint(150, 120));
    list.resize(500, 300);
    // The grid keeps a margin of 10 twips, turned into pixels, on every side of the window.
    const int m = TwipsToPixels(10);
    EXPECT_EQ(list.grdData->geometry(), QRect(m, m, 500 - 2 * m, 300 - 2 * m));
}

}  // namespace
}  // namespace tundrix
