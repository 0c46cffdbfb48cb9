/*
 * Drives the program's start-up through a scripted platform that answers each modal dialog in
 * turn: first the title window, then the sheet selection, where clicks mark sheets and "範囲決定" or
 * the cancel button ends it. The fixture writes one sheet file holding two meshes into a temporary
 * program folder and forgets saved settings, so each test runs as a first start. The tests check
 * what StartUp leaves behind: the loaded meshes, the view, the window places on a wide and a
 * narrow screen, and the reports for broken or missing sheet files. The Running fixture starts the
 * program once per test, and its tests exercise the windows afterwards.
 */
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "base/version.h"
#include "view/terrain_render.h"
#include "ui/start/frmStart.h"
#include "ui/shell/app_start.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/frmTitle.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmArrow.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// Marks sheets by clicking their rectangles, then presses "範囲決定".
std::function<int(QDialog&)> Choose(std::vector<QPoint> clicks) {
    // The clicks are captured by value, because the returned function runs later, when the
    // platform shows the dialog.
    return [clicks](QDialog& d) {
        // The cast throws std::bad_cast if the platform hands over any other dialog, so the order
        // of the scripts must match the order in which StartUp shows its dialogs.
        auto& dialog = dynamic_cast<frmStart&>(d);
        for (QPoint p : clicks) QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, p);
        dialog.Command1->click();
        // Like QDialog::exec, the script returns 1 for an accepted dialog; Cancel returns 0.
        return 1;
    };
}
int Cancel(QDialog& d) {
    dynamic_cast<frmStart&>(d).Command2->click();
    return 0;
}
// Lets the title window run on its (1 ms) timer, checking it is the start-up form.
int TitleRuns(QDialog& d) {
    auto& title = dynamic_cast<frmTitle&>(d);
    // A hidden cmdOK and a running Timer2 mark the start-up form of the title window, as opposed
    // to the version box opened from the Help menu.
    EXPECT_FALSE(title.cmdOK->isVisibleTo(&title));
    EXPECT_TRUE(title.Timer2->isActive());
    // exec runs the dialog's own event loop until the timer closes it, and the script passes on
    // what exec returns.
    return title.exec();
}

// These are points in the selection dialog's coordinates, and each must fall inside its sheet's
// rectangle.
const QPoint kSapporo{100, 150};   // sheet 6, 6441.dat
const QPoint kHakodate{60, 210};   // sheet 1, 6239.dat

// Only 6441.dat exists in the temporary program folder, so choosing Hakodate finds no file to
// load.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        testing::ForgetSettings();  // each test a first start, whatever the one before kept
        ASSERT_TRUE(folder.isValid());
        state.programFolder = folder.path().toStdString();
        // 6441.dat holds two meshes of the Sapporo square.
        testing::WriteFile(state.programFolder / "6441.dat",
                           testing::SheetBytes({testing::EdgeMesh("644142"), testing::EdgeMesh("644143")}));
    }
    QTemporaryDir folder;
    AppState state;
    ScriptedPlatform platform;
};

TEST_F(StartUp, CancellingTheSelectionEndsWithNoMapWindow) {
    // The scripts are used in order, one for each dialog shown.
    platform.scripts = {TitleRuns, Cancel};
    frmSystem main(state, platform);
    EXPECT_FALSE(main.StartUp());
    EXPECT_EQ(main.map, nullptr);
    EXPECT_FALSE(main.isVisible());
    // dialogsShown records each dialog's class name in order; there are exactly two, so a cancel
    // does not bring the selection back.
    EXPECT_EQ(platform.dialogsShown, (QStringList{"frmTitle", "frmStart"}));
}

TEST_F(StartUp, ConfirmLoadsTheSheetsAndPlacesTheWindows) {
    struct Case {
        const char* name;
        QSize screen;
        bool beside;  // frmCmd right of the map, frmArrow under it
    };
    // One screen leaves room beside the map and one does not, so each placing branch is exercised.
    const Case cases[] = {{"wide screen", {1280, 1024}, true}, {"narrow screen", {640, 480}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ForgetSettings();  // each case a first start
        // Each case gets its own AppState and platform and shares only the program folder, so
        // nothing the first case loads carries into the second.
        AppState run;
        run.programFolder = state.programFolder;
        ScriptedPlatform p;
        p.screen = c.screen;
        p.scripts = {TitleRuns, Choose({kSapporo})};
        frmSystem main(run, p);
        ASSERT_TRUE(main.StartUp());
        // The index is zero-based: Sapporo, sheet 6, sits at index 5.
        EXPECT_TRUE(run.sheetSelection[5]);
        // Both meshes of 6441.dat are loaded.
        EXPECT_EQ(run.terrain.MeshCount(), 2);
        EXPECT_EQ(run.view.span, 20000);
        // No message box was shown during the start.
        EXPECT_TRUE(p.messages.isEmpty());

        const int mainHeight = main.frameGeometry().height();
        EXPECT_EQ(main.frameGeometry().topLeft(), QPoint(0, 0));
        ASSERT_NE(main.map, nullptr);
        EXPECT_TRUE(main.map->isVisible());
        EXPECT_EQ(main.map->frameGeometry().topLeft(), QPoint(0, mainHeight));
        // The map width is turned from the stored twips into pixels with the same factor the
        // window sizes use.
        const int mapWidth = run.mapWindowWidthTwips / kTwipsPerPixel;
        if (c.beside) {
            EXPECT_EQ(main.cmd->pos(), QPoint(mapWidth, mainHeight));
            // Right under the whole data entry window, its frame included (it
            // once went by the inner height and covered the window's bottom).
            EXPECT_EQ(main.arrow->pos(), QPoint(mapWidth, mainHeight + main.cmd->frameGeometry().height()));
            // The frame is at least the designed height once converted to pixels.
            EXPECT_GE(main.cmd->frameGeometry().height(), frmCmd::kHeightTwips / kTwipsPerPixel);
        } else {
            EXPECT_EQ(main.cmd->pos(), QPoint(0, mainHeight));
            // No room under the data entry window on this screen: beside it,
            // clear of its buttons (it once went on top of them).
            EXPECT_EQ(main.arrow->pos(), QPoint(main.cmd->frameGeometry().width(), mainHeight));
        }
        EXPECT_TRUE(main.cmd->isVisible());
        EXPECT_TRUE(main.arrow->isVisible());

        // Area mode in the tool windows, the mode and size marks.
        EXPECT_TRUE(main.ImgArea->Sunken());
        // At start the middle map size is marked, both by ImgMidle and by mnuSizeItems[1], and
        // area mode is marked by ImgArea and mnuModeItems[0].
        EXPECT_TRUE(main.ImgMidle->Sunken());
        EXPECT_FALSE(main.ImgLine->Sunken());
        EXPECT_TRUE(main.mnuModeItems[0]->isChecked());
        EXPECT_TRUE(main.mnuSizeItems[1]->isChecked());
        // Only the area-mode picture of the display-range window is shown.
        EXPECT_TRUE(main.arrow->ImgMode[0]->isVisibleTo(main.arrow));
        EXPECT_FALSE(main.arrow->ImgMode[1]->isVisibleTo(main.arrow));
        // In area mode the zoom buttons show, the data buttons stay hidden, and the data fields
        // are disabled.
        EXPECT_TRUE(main.cmd->cmdZoomUp->isVisibleTo(main.cmd));
        EXPECT_FALSE(main.cmd->cmdDataNew->isVisibleTo(main.cmd));
        EXPECT_FALSE(main.cmd->txtPData[0]->isEnabled());
        // The start-point fields show the view's lower-left corner split into entry parts; indices
        // 0 and 3 are compared against it.
        const auto start = SplitGeoForEntry({run.view.lowerLeftLongitude, run.view.lowerLeftLatitude});
        EXPECT_EQ(main.cmd->txtPoint[0]->text().toStdString(), start[0]);
        EXPECT_EQ(main.cmd->txtPoint[3]->text().toStdString(), start[3]);
        EXPECT_EQ(main.map->windowTitle().toStdString(), MapCaption(run.view, MapSize::Middle));
        // 450 pixels is picBack's height for the middle size.
        EXPECT_EQ(main.map->picBack->height(), 450);
        EXPECT_LT(main.map->picBack->width(), 500);  // narrowed to the latitude
        // ShutDown runs inside the loop, so the next case starts without this case's windows.
        main.ShutDown();
    }
}

TEST_F(StartUp, ABrokenSheetIsReportedOnceAndTheOthersLoad) {
    testing::WriteFile(state.programFolder / "6239.dat", "6239000");  // a record cut short
    // Hakodate is chosen along with Sapporo: one file fails to load and the other loads.
    platform.scripts = {TitleRuns, Choose({kSapporo, kHakodate})};
    frmSystem main(state, platform);
    ASSERT_TRUE(main.StartUp());
    // Exactly one message is shown, and it names only the broken file.
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("6239.dat")));
    EXPECT_FALSE(platform.messages[0].contains(QStringLiteral("6441.dat")));
    // Both meshes come from 6441.dat alone.
    EXPECT_EQ(state.terrain.MeshCount(), 2);
    main.ShutDown();
}

TEST_F(StartUp, WhenNoSheetLoadsTheSelectionIsShownAgain) {
    // Hakodate's file does not exist in the folder.
    platform.scripts = {TitleRuns, Choose({kHakodate}), Cancel};
    frmSystem main(state, platform);
    EXPECT_FALSE(main.StartUp());
    EXPECT_EQ(platform.dialogsShown, (QStringList{"frmTitle", "frmStart", "frmStart"}));
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("6239.dat")));
    EXPECT_EQ(main.map, nullptr);
}

// Starts the program with Sapporo chosen before each test. main is a pointer so that TearDown can
// shut it down and a test can end it early.
class Running : public StartUp {
protected:
    void SetUp() override {
        StartUp::SetUp();
        platform.scripts = {TitleRuns, Choose({kSapporo})};
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
    }
    void TearDown() override {
        // This is skipped when a test has already reset main, as the Exit test does.
        if (main) main->ShutDown();
    }
    std::unique_ptr<frmSystem> main;
};

TEST_F(Running, MovingThePointerOverTheMapShowsItsPosition) {
    // This is the cursor label's text before the pointer has moved.
    const QString initial = QStringLiteral("北緯00°00′00.0″東経144°00′00.0″");
    EXPECT_EQ(main->cmd->lblCurPrint->text(), initial);
    EXPECT_EQ(main->map->picBack->cursor().shape(), Qt::CrossCursor);
    // The point (10, 440) lies near the bottom-left corner of the 450-pixel-high picture.
    QTest::mouseMove(main->map->picBack, QPoint(10, 440));
    // Near the lower-left corner of the view: a little north-east of 43°00' N 141°15' E.
    const GeoPoint at{state.canvas.cursorLongitude, state.canvas.cursorLatitude};
    EXPECT_EQ(main->cmd->lblCurPrint->text().toStdString(), FormatPositionLong(at));
    // Positions count tenths of a second, 36000 per degree and 600 per minute; 60 * 10 * 5 = 3000
    // is five minutes, so the latitude lies less than five minutes north of 43° and the longitude
    // east of 141°15'.
    EXPECT_GT(at.latitude, 43 * 36000);
    EXPECT_LT(at.latitude, 43 * 36000 + 60 * 10 * 5);
    EXPECT_GT(at.longitude, 141 * 36000 + 15 * 600);
}

TEST_F(Running, AClosedDisplayRangeWindowReopensWhereItWasClosed) {
    main->arrow->move(321, 234);
    const QPoint at = main->arrow->frameGeometry().topLeft();
    main->arrow->close();
    EXPECT_FALSE(main->arrow->isVisible());
    // Closing the window stores its place in the state.
    ASSERT_TRUE(state.Remembered(ToolWindow::Arrow).has_value());
    main->arrow->move(0, 0);  // wherever it was left, the remembered place wins
    // The window is reopened through the Windows menu item.
    main->mnuShowArrow->trigger();
    EXPECT_TRUE(main->arrow->isVisible());
    EXPECT_EQ(main->arrow->frameGeometry().topLeft(), at);
}

TEST_F(Running, MinimisingHidesTheToolWindowsAndRestoringBringsBackTheArrowWindow) {
    // The arrow window is closed before minimising, yet restoring brings it back.
    main->arrow->close();
    main->showMinimized();
    // Lets the window-state events be handled before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(main->map->isVisible());
    EXPECT_FALSE(main->cmd->isVisible());
    main->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(main->map->isVisible());
    EXPECT_TRUE(main->cmd->isVisible());
    EXPECT_TRUE(main->arrow->isVisible());
}

TEST_F(Running, MinimisedBeforeTheSecondPlacingTheWindowsWaitForTheRestore) {
    // Minimised at once: under a window manager, moving a minimised window
    // restores it, so nothing may move until the user restores it.
    main->showMinimized();
    QApplication::processEvents();
    main->move(50, 40);
    QTest::qWait(400);  // past the placing once the frames are on
    EXPECT_TRUE(main->isMinimized());
    EXPECT_EQ(main->pos(), QPoint(50, 40));
    EXPECT_FALSE(main->map->isVisible());
    EXPECT_FALSE(main->cmd->isVisible());
    main->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(main->cmd->isVisible());
    // The placing that waited runs after the restore and moves the main window back to (0, 0);
    // qWaitFor polls for up to 2 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->pos() == QPoint(0, 0); }, 2000));
}

TEST_F(Running, ExitClosesTheToolWindowsStoringTheirPlaces) {
    main->mnuExit->trigger();
    EXPECT_FALSE(main->map->isVisible());
    EXPECT_FALSE(main->cmd->isVisible());
    EXPECT_FALSE(main->arrow->isVisible());
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(state.Remembered(ToolWindow::Cmd).has_value());
    EXPECT_TRUE(state.Remembered(ToolWindow::Arrow).has_value());
    // The main window is destroyed here, so TearDown finds a null pointer and skips ShutDown.
    main.reset();
}

TEST_F(Running, TheMapWindowAndDataWindowRefuseToCloseOnTheirOwn) {
    // Both close requests are refused, and the windows stay shown.
    main->map->close();
    main->cmd->close();
    EXPECT_TRUE(main->map->isVisible());
    EXPECT_TRUE(main->cmd->isVisible());
}

TEST_F(Running, TheVersionBoxWaitsForOk) {
    // This extra script answers the title dialog that the About item opens; it comes after the two
    // start-up scripts.
    platform.scripts.push_back([](QDialog& d) {
        auto& title = dynamic_cast<frmTitle&>(d);
        EXPECT_TRUE(title.cmdOK->isVisibleTo(&title));
        EXPECT_FALSE(title.Timer2->isActive());
        // The design's own label, and under it the version of this build.
        EXPECT_EQ(title.lblVersion->text(), QStringLiteral("ver 1.1"));
        EXPECT_EQ(title.lblBuildVersion->text(), QString::fromUtf8(kProgramVersion));
        EXPECT_EQ(title.lblBuildVersion->accessibleDescription(), QStringLiteral("lblBuildVersion"));
        EXPECT_TRUE(title.lblBuildVersion->accessibleName().contains(QString::fromUtf8(kProgramVersion)));
        EXPECT_TRUE(title.lblBuildVersion->isVisibleTo(&title));
        EXPECT_EQ(title.lblLicence->text(), QStringLiteral("GPL-3.0-or-later"));
        EXPECT_TRUE(title.lblLicence->isVisibleTo(&title));
        title.cmdOK->click();
        return 1;
    });
    main->mnuAbout->trigger();
    EXPECT_EQ(platform.dialogsShown.last(), QStringLiteral("frmTitle"));
    // Once closed, the title window is back in its start-up form, with OK hidden.
    EXPECT_FALSE(main->title->cmdOK->isVisibleTo(main->title));
}

TEST_F(Running, ChangingTheMapSizeRedrawsWithItsCaptionForm) {
    // The small map size gives a 280-pixel picture and the caption of the small form, while the
    // data set button stays disabled.
    main->mnuSizeItems[0]->trigger();
    EXPECT_EQ(state.mapSize, MapSize::Small);
    EXPECT_TRUE(main->ImgSmall->Sunken());
    EXPECT_FALSE(main->ImgMidle->Sunken());
    EXPECT_EQ(main->map->picBack->height(), 280);
    EXPECT_EQ(main->map->windowTitle().toStdString(), MapCaption(state.view, MapSize::Small));
    EXPECT_FALSE(main->cmd->cmdDataSet->isEnabled());
}

// Two holders of the same lock file in one process: the first gets the lock and the second is
// refused.
TEST(SingleInstanceLock, ASecondHolderIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tundrix.lock"));
    SingleInstance first(path);
    EXPECT_TRUE(first.IsFirst());
    SingleInstance second(path);
    EXPECT_FALSE(second.IsFirst());
}

}  // namespace
}  // namespace tundrix
