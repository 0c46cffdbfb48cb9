// The editor's wiring in the running windows: the map picture, the data
// entry window and the mode items.

#include <QAccessible>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/start/frmStart.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/frmTitle.h"
#include "support/program_start.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// Starts the program on one sheet holding the single mesh 644142: the view
// is that mesh, 10000 units a side.
class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        ASSERT_TRUE(folder.isValid());
        state.programFolder = folder.path().toStdString();
        testing::WriteSapporoSheet(state.programFolder);
        platform.scripts = testing::StartOnSapporo();
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
        ASSERT_EQ(state.view.span, 10000);
        cmd = main->cmd;
        picBack = main->map->picBack;
    }
    void TearDown() override {
        if (main) main->ShutDown();
    }
    // The pixel of picBack at view position (x, y).
    QPoint Pixel(int x, int y) {
        const QPointF p = picBack->Surface().ScaleToPixel(x, 10000 - y);
        return p.toPoint();
    }
    void ClickMap(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(picBack, at);
        QTest::mouseClick(picBack, button, Qt::NoModifier, at);
    }
    // Text as an input method commits it (how Japanese reaches a box).
    static void Commit(QWidget* box, const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(box, &e);
    }
    // Red pixels (text is smoothed: nearly red counts) in the picture's
    // square of half-side `r` round `at`.
    static int CountRed(const QImage& image, QPoint at, int r) {
        int n = 0;
        for (int y = at.y() - r; y <= at.y() + r; ++y) {
            for (int x = at.x() - r; x <= at.x() + r; ++x) {
                if (!image.valid(x, y)) continue;
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 120 && c.blue() < 120) ++n;
            }
        }
        return n;
    }

    QTemporaryDir folder;
    AppState state;
    ScriptedPlatform platform;
    std::unique_ptr<frmSystem> main;
    frmCmd* cmd = nullptr;
    PicBack* picBack = nullptr;
};

TEST_F(Editing, APointClickedAndConfirmedIsStoredAndDrawn) {
    main->mnuModeItems[2]->trigger();
    EXPECT_EQ(state.session.editMode, EditMode::Point);
    EXPECT_TRUE(main->ImgPoint->Sunken());
    EXPECT_EQ(cmd->windowTitle(), QStringLiteral("ﾎﾟｲﾝﾄ設置モード"));
    EXPECT_TRUE(cmd->txtPData[0]->isEnabled());

    QTest::mouseClick(cmd->picPoinColor[1], Qt::LeftButton);  // red
    const QPoint at = Pixel(4000, 6000);
    ClickMap(at);
    EXPECT_TRUE(cmd->cmdDataSet->isEnabled());
    EXPECT_GT(CountRed(picBack->grab().toImage(), at, 4), 10);  // the point being placed
    EXPECT_FALSE(isPlaced(state.survey.points.At(1)));  // only the buffer so far

    Commit(cmd->txtPointName, QStringLiteral("湿地"));
    QTest::keyClicks(cmd->txtPData[0], QStringLiteral("12.5"));
    QTest::mouseClick(cmd->cmdDataSet, Qt::LeftButton);

    const SurveyPoint& p = state.survey.points.At(1);
    EXPECT_TRUE(isPlaced(p));
    EXPECT_EQ(p.description, "湿地");
    EXPECT_EQ(p.items[0], "12.5");
    EXPECT_EQ(p.colorIndex, 1);
    EXPECT_NEAR(p.position.normX, 4000, 25);
    EXPECT_NEAR(p.position.normY, 6000, 25);
    EXPECT_EQ(cmd->lblPage->text(), QStringLiteral("2/2"));
    EXPECT_EQ(cmd->txtPointName->text(), QString());
    EXPECT_FALSE(cmd->cmdDataSet->isEnabled());
    // Drawn into the picture itself with its label, not only as the marker over it.
    EXPECT_GT(CountRed(picBack->Surface().Image(), Pixel(p.position.normX, p.position.normY), 15), 20);
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(Editing, TypingTheLatitudeDegreesAfterAClickMovesOnTabbingInDoesNot) {
    QTest::mouseClick(cmd->txtPoint[0], Qt::LeftButton);
    EXPECT_EQ(cmd->txtPoint[0]->selectedText(), cmd->txtPoint[0]->text());
    EXPECT_TRUE(state.session.typedPosition);
    EXPECT_TRUE(cmd->cmdDataSet->isEnabled());
    QTest::keyClicks(cmd->txtPoint[0], QStringLiteral("43"));
    EXPECT_EQ(cmd->txtPoint[0]->text(), QStringLiteral("43"));
    EXPECT_EQ(cmd->focusWidget(), cmd->txtPoint[1]);
    EXPECT_EQ(cmd->txtPoint[1]->selectedText(), cmd->txtPoint[1]->text());

    // The last box of the position row hands on to "入力決定", which Enter presses.
    main->mnuModeItems[2]->trigger();
    QTest::mouseClick(cmd->txtPoint[0], Qt::LeftButton);
    // Each full box hands on to the next, its text selected to be typed over.
    for (const char* typed : {"43", "02", "30.0", "141", "17", "00.0"}) {
        QTest::keyClicks(cmd->focusWidget(), QString::fromLatin1(typed));
    }
    EXPECT_EQ(cmd->focusWidget(), cmd->cmdDataSet);
    QTest::keyClick(cmd->cmdDataSet, Qt::Key_Return);
    EXPECT_EQ(state.survey.pointCount(), 2);
    EXPECT_EQ(state.survey.points.At(1).position.Geo(), (GeoPoint{141 * 36000 + 17 * 600, 43 * 36000 + 2 * 600 + 300}));

    // A click on the map ends typed positions: typing no longer moves on.
    ClickMap(Pixel(100, 100), Qt::MiddleButton);
    EXPECT_FALSE(state.session.typedPosition);
    cmd->txtPoint[3]->setFocus(Qt::TabFocusReason);
    cmd->txtPoint[3]->selectAll();
    QTest::keyClicks(cmd->txtPoint[3], QStringLiteral("141"));
    EXPECT_EQ(cmd->focusWidget(), cmd->txtPoint[3]);
}

TEST_F(Editing, TheAreaBoxFollowsAndTheTypedSquareIsZoomedTo) {
    ClickMap(Pixel(2000, 2000));
    QTest::mouseMove(picBack, Pixel(6000, 6000));
    EXPECT_TRUE(state.session.markers.shpAreaBox.visible);
    EXPECT_GT(CountRed(picBack->grab().toImage(), Pixel(4000, 6000), 3), 0);  // its top edge
    QTest::mouseClick(picBack, Qt::LeftButton, Qt::NoModifier, Pixel(6000, 6000));
    EXPECT_TRUE(state.session.markers.shpAreaBox.solid);
    EXPECT_EQ(cmd->focusWidget(), cmd->cmdZoomUp);

    // The rows hold the square's corners; a click into them offers "入力決定".
    EXPECT_FALSE(cmd->cmdDataSet->isEnabled());
    QTest::mouseClick(cmd->txtPoint[0], Qt::LeftButton);
    QTest::mouseClick(cmd->cmdDataSet, Qt::LeftButton);
    EXPECT_LT(state.view.span, 5000);
    EXPECT_FALSE(state.session.markers.shpAreaBox.visible);
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(Editing, RefusedCharactersBeepAndStayOut) {
    main->mnuModeItems[2]->trigger();
    QTest::keyClicks(cmd->txtPData[2], QStringLiteral("1"));
    QTest::keyClicks(cmd->txtPData[2], QStringLiteral(","));
    Commit(cmd->txtPData[2], QString::fromUtf8("😀"));
    EXPECT_EQ(cmd->txtPData[2]->text(), QStringLiteral("1"));
    EXPECT_EQ(platform.beeps, 2);
    QTest::keyClicks(cmd->txtPData[2], QStringLiteral("2"));
    EXPECT_EQ(cmd->txtPData[2]->text(), QStringLiteral("12"));
    // Down and Enter move through the item rows, round to the first.
    cmd->txtPData[9]->setFocus();
    QTest::keyClick(cmd->txtPData[9], Qt::Key_Return);
    EXPECT_EQ(cmd->focusWidget(), cmd->txtPData[0]);
    QTest::keyClick(cmd->txtPData[0], Qt::Key_Up);
    EXPECT_EQ(cmd->focusWidget(), cmd->txtPData[9]);
}

TEST_F(Editing, PagingWithTheScrollBarShowsTheRecords) {
    main->mnuModeItems[3]->trigger();
    QTest::mouseClick(cmd->cmdDataNew, Qt::LeftButton);
    QTest::mouseClick(cmd->cmdDataNew, Qt::LeftButton);
    EXPECT_EQ(cmd->lblPage->text(), QStringLiteral("3/3"));
    EXPECT_EQ(cmd->hsbPData->maximum(), 3);
    cmd->hsbPData->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(state.session.cursor.currentText, 2);
    EXPECT_EQ(cmd->lblPage->text(), QStringLiteral("2/3"));
    QTest::mouseClick(cmd->cmdDataDel, Qt::LeftButton);
    EXPECT_EQ(cmd->lblPage->text(), QStringLiteral("2/2"));
    // Back in Area mode the page bar offers nothing and the colours beep.
    main->ImgArea->clicked();
    EXPECT_EQ(cmd->lblPage->text(), QStringLiteral("1/1"));
    QTest::mouseClick(cmd->picPoinColor[2], Qt::LeftButton);
    EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Editing, EveryControlHasItsAccessibleNameAndDesignName) {
    QStringList missing;
    for (QWidget* w : cmd->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // What a screen reader says: the name given, or for a label the text it shows.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        const QString spoken = a ? a->text(QAccessible::Name) : QString();
        if (spoken.isEmpty() || w->accessibleDescription().isEmpty()) missing << w->objectName();
    }
    // The page label and the pointer read-out are read as what they show.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(cmd->lblPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(QAccessible::Name), cmd->lblPage->text());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cmd->txtPoint[3]->accessibleName(), QStringLiteral("始点 東経 度"));
    EXPECT_EQ(cmd->txtPoint[3]->accessibleDescription(), QStringLiteral("txtPoint(3)"));
    EXPECT_EQ(cmd->picPoinColor[2]->accessibleDescription(), QStringLiteral("picPoinColor(2)"));
    EXPECT_EQ(cmd->cmdDataSet->accessibleName(), QStringLiteral("入力決定"));
    EXPECT_EQ(cmd->cmdDataSet->accessibleDescription(), QStringLiteral("cmdDataSet"));
    EXPECT_EQ(cmd->hsbPData->accessibleDescription(), QStringLiteral("hsbPData"));
    EXPECT_EQ(picBack->accessibleName(), QStringLiteral("地図"));
    EXPECT_EQ(picBack->accessibleDescription(), QStringLiteral("picBack"));
    // The accessibility layer hands them on as they are.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(cmd->txtPoint[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Description), QStringLiteral("txtPoint(0)"));
    // In Point mode the first row is the position.
    main->mnuModeItems[2]->trigger();
    EXPECT_EQ(cmd->txtPoint[0]->accessibleName(), QStringLiteral("位置 北緯 度"));
}

}  // namespace
}  // namespace tundrix
