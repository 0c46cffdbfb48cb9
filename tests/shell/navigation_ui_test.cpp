/*
 * Drives the running main window and its map, arrow and command tool windows through clicks, wheel
 * turns, middle-button drags, accessibility actions and menu items. The fixture first writes a
 * sheet file into a temporary program folder. Scripted dialogs then choose that sheet by clicking
 * its spot on the selection picture, and every case starts from that view at a span of 20000. Each
 * case checks the view, edit mode and map size kept in AppState, along with window titles, map
 * captions, window positions and the beeps and messages that ScriptedPlatform records. Screen size
 * is set through the platform, so refusals can be triggered without a real screen of that size.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "ui/start/frmStart.h"
#include "ui/shell/frmSystem.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/entry/frmCmd.h"
#include "ui/entry/frmData.h"
#include "view/terrain_render.h"
#include "ui/map/frmArrow.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// If the selection picture is laid out differently, this click picks another sheet or none, and
// StartUp fails.
const QPoint kSapporo{100, 150};  // sheet 6441 on the selection picture

// Builds a dialog script for the platform: the dialog must be a frmStart, or the reference cast
// throws std::bad_cast. It clicks the sheet, presses Command1 and reports 1 as the dialog's
// result.
std::function<int(QDialog&)> Choose(QPoint sheet) {
    return [sheet](QDialog& d) {
        auto& dialog = dynamic_cast<frmStart&>(d);
        QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, sheet);
        dialog.Command1->click();
        return 1;
    };
}

// The program running on the Sapporo sheet: a 2 x 2 mesh full extent.
class Navigating : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        testing::ForgetSettings();  // each case a first start, whatever the one before kept
        ASSERT_TRUE(folder.isValid());
        state.programFolder = folder.path().toStdString();
        // Two edge meshes of sheet 6441, 644142 and 644153, give the starting view its extent.
        testing::WriteFile(state.programFolder / "6441.dat",
                           testing::SheetBytes({testing::EdgeMesh("644142"), testing::EdgeMesh("644153")}));
        // Scripts are used in the order the dialogs appear: the first dialog runs its own exec,
        // and the second is the sheet selection.
        platform.scripts = {[](QDialog& d) { return d.exec(); }, Choose(kSapporo)};
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
        // The full extent; the zoom cases count from it, with one step in halving it to 10000.
        ASSERT_EQ(state.view.span, 20000);
    }
    void TearDown() override {
        // main stays null when SetUp stops at an earlier assertion, so there is nothing to shut
        // down.
        if (main) main->ShutDown();
    }
    std::string Caption() const { return main->map->windowTitle().toStdString(); }
    // Sends the wheel event straight to the map picture. A vertical delta of 120 is one notch,
    // with positive values zooming in, as the cases below show.
    void Wheel(QPoint at, int delta) {
        QWheelEvent e(at, main->map->picBack->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(main->map->picBack, &e);
    }
    // `button` is the button that changed; `held` is the set of buttons still down after the
    // event.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, main->map->picBack->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(main->map->picBack, &e);
    }

    QTemporaryDir folder;
    AppState state;
    ScriptedPlatform platform;
    std::unique_ptr<frmSystem> main;
};

TEST_F(Navigating, ThePicturesZoomAndPanAndTheRefusalsBeep) {
    frmArrow& arrow = *main->arrow;
    // Zooming in halves the span, from 20000 to 10000.
    QTest::mouseClick(arrow.ImgZoomup, Qt::LeftButton);
    EXPECT_EQ(state.view.span, 10000);
    EXPECT_EQ(Caption(), MapCaption(state.view, MapSize::Middle));  // redrawn
    // A pan fills the area rows with the new corners.
    QTest::mouseClick(arrow.ImgArw[1], Qt::LeftButton);
    EXPECT_EQ(state.view.lowerLeftY, 4000);
    EXPECT_EQ(main->cmd->txtPoint[0]->text().toStdString(),
              SplitGeoForEntry({state.view.lowerLeftLongitude, state.view.lowerLeftLatitude})[0]);
    EXPECT_EQ(Caption(), MapCaption(state.view, MapSize::Middle));
    QTest::mouseClick(arrow.Imgzoomdown, Qt::LeftButton);
    EXPECT_EQ(state.view.span, 20000);
    EXPECT_EQ(platform.beeps, 0);
    // Zooming out past the full extent is refused and counted as one beep, with no change.
    QTest::mouseClick(arrow.Imgzoomdown, Qt::LeftButton);
    EXPECT_EQ(platform.beeps, 1);

    main->cmd->cmdDataSet->setEnabled(true);
    main->mnuRefresh->trigger();  // redraws, which turns "入力決定" off
    EXPECT_FALSE(main->cmd->cmdDataSet->isEnabled());
}

TEST_F(Navigating, TheWheelZoomsAboutThePointerAndTheMiddleButtonDragsTheMap) {
    PicBack* pic = main->map->picBack;
    // One pixel in from the left edge and two up from the bottom of the picture.
    const QPoint corner(1, pic->height() - 2);  // near the view's south-west corner
    Wheel(corner, 120);
    EXPECT_EQ(state.view.span, 10000);
    // Zooming about a pointer near the south-west corner keeps that corner almost still: same
    // mesh, and an x offset under 100.
    EXPECT_EQ(state.view.lowerLeftCode, "644142");
    EXPECT_LT(state.view.lowerLeftX, 100);
    EXPECT_EQ(Caption(), MapCaption(state.view, MapSize::Middle));
    // Half notches add up; turning back zooms out.
    Wheel(corner, -60);
    EXPECT_EQ(state.view.span, 10000);
    Wheel(corner, -60);
    EXPECT_EQ(state.view.span, 20000);
    // A further notch out goes past the full extent and beeps.
    Wheel(corner, -120);
    EXPECT_EQ(platform.beeps, 1);

    // Dragging right by a quarter of the picture shows two steps more of the west.
    const std::string before = state.view.lowerLeftCode;
    const QPoint from(pic->width() / 2, pic->height() / 2);
    Mouse(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    // The drag pans as the mouse moves, before the button is released.
    Mouse(QEvent::MouseMove, from + QPoint(pic->width() / 4, 0), Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(state.view.lowerLeftCode, "644141");
    EXPECT_EQ(state.view.lowerLeftX, 6000);
    // Moving on from there counts from the steps already taken.
    Mouse(QEvent::MouseMove, from + QPoint(pic->width() / 4 + pic->width() / 40, 0), Qt::NoButton,
          Qt::MiddleButton);
    EXPECT_EQ(state.view.lowerLeftX, 6000);
    Mouse(QEvent::MouseButtonRelease, from, Qt::MiddleButton, Qt::NoButton);
    // After the release, moving the mouse no longer pans the map.
    Mouse(QEvent::MouseMove, from + QPoint(pic->width() / 2, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(state.view.lowerLeftX, 6000);
    EXPECT_NE(before, state.view.lowerLeftCode);
}

TEST_F(Navigating, TheModePictureStepsThroughTheFourModes) {
    frmArrow& arrow = *main->arrow;
    const std::array<ImageButton*, 4> toolBar = {main->ImgArea, main->ImgLine, main->ImgPoint, main->ImgText};
    for (int step = 1; step <= 4; ++step) {
        const int shown = static_cast<int>(state.session.editMode);
        // Only the picture of the current mode is shown, so that is the one clicked.
        QTest::mouseClick(arrow.ImgMode[static_cast<std::size_t>(shown)], Qt::LeftButton);
        // Each click moves to the next mode, and the fourth click wraps back to mode 0.
        const int mode = step % 4;
        EXPECT_EQ(static_cast<int>(state.session.editMode), mode);
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(arrow.ImgMode[static_cast<std::size_t>(m)]->isVisibleTo(&arrow), m == mode);
            // The toolbar button of the current mode is the only one drawn sunken.
            EXPECT_EQ(toolBar[static_cast<std::size_t>(m)]->Sunken(), m == mode);
        }
    }
}

TEST_F(Navigating, EveryPictureSpeaksItsNameAndCanBePressed) {
    std::vector<ImageButton*> pictures = {main->arrow->ImgZoomup, main->arrow->Imgzoomdown};
    for (ImageButton* b : main->arrow->ImgArw) pictures.push_back(b);
    for (ImageButton* b : main->arrow->ImgMode) pictures.push_back(b);
    for (ImageButton* b : {main->ImgAllLoad, main->ImgOverWrite, main->ImgPrint, main->ImgArea, main->ImgLine,
                           main->ImgPoint, main->ImgText, main->ImgSmall, main->ImgMidle, main->ImgLarge})
        pictures.push_back(b);
    QStringList descriptions;
    for (ImageButton* b : pictures) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->accessibleName().isEmpty());
        descriptions << b->accessibleDescription();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), b->accessibleName());
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Each picture's accessible description is its object name, with array pictures carrying their
    // index in parentheses.
    EXPECT_EQ(descriptions, (QStringList{"ImgZoomup", "Imgzoomdown", "ImgArw(0)", "ImgArw(1)", "ImgArw(2)",
                                         "ImgArw(3)", "ImgMode(0)", "ImgMode(1)", "ImgMode(2)", "ImgMode(3)",
                                         "ImgAllLoad", "ImgOverWrite", "ImgPrint", "ImgArea", "ImgLine",
                                         "ImgPoint", "ImgText", "ImgSmall", "ImgMidle", "ImgLarge"}));
    // Pressed the way a screen reader presses it.
    QAccessible::queryAccessibleInterface(main->arrow->ImgZoomup)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(state.view.span, 10000);
    QAccessible::queryAccessibleInterface(main->ImgSmall)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(state.mapSize, MapSize::Small);
}

TEST_F(Navigating, ASizeChangeKeepsTheToolWindowsBesideTheMapAndStaysOnTheScreen) {
    main->ImgLarge->Press();
    ASSERT_EQ(state.mapSize, MapSize::Large);
    // The large map's picture is 730 pixels high.
    EXPECT_EQ(main->map->picBack->height(), 730);
    const int mapRight = main->map->frameGeometry().right() + 1;
    // The command window sits just right of the map and, vertically, at the main window's frame
    // height.
    EXPECT_EQ(main->cmd->pos(), QPoint(mapRight, main->frameGeometry().height()));
    EXPECT_EQ(main->arrow->pos().x(), mapRight);

    // Going back to the small size places the command window against the narrower map again.
    main->mnuSizeItems[0]->trigger();
    EXPECT_EQ(main->cmd->pos().x(), main->map->frameGeometry().right() + 1);

    // On 800 x 600 the large map would run off the screen.
    platform.screen = {800, 600};
    main->ImgLarge->Press();
    // The size before this was Small, set through the menu above; a refused Large keeps it, and
    // the toolbar and menu go on showing Small.
    EXPECT_EQ(state.mapSize, MapSize::Small);
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_TRUE(main->ImgSmall->Sunken());
    EXPECT_FALSE(main->ImgLarge->Sunken());
    EXPECT_FALSE(main->mnuSizeItems[2]->isChecked());
    // The current size again changes nothing.
    const std::string caption = Caption();
    main->mnuSizeItems[0]->trigger();
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_TRUE(main->mnuSizeItems[0]->isChecked());
    EXPECT_EQ(Caption(), caption);
}

// The issue seen at 1,280 x 1,024 and worse on 1,024 x 768: the point list
// with many points ran off the screen. Whatever map size the screen allows,
// it opens inside the screen with its close box in reach.
TEST_F(Navigating, ThePointListOpensInsideA1024By768ScreenAtEveryMapSize) {
    platform.screen = {1024, 768};
    std::vector<SurveyPoint> points;
    // 300 points with long descriptions make the list as large as it can get.
    for (int i = 0; i < 300; ++i) {
        SurveyPoint p;
        // The points run along a diagonal inside mesh 644142, 30 and 40 grid units apart.
        p.position = PositionFromGrid("644142", 30 * i, 40 * i);
        p.description = "見晴らしの良い尾根の測点" + std::to_string(i + 1);
        points.push_back(p);
    }
    state.survey.points.Assign(points);
    for (int size = 0; size < 3; ++size) {
        SCOPED_TRACE(size);
        main->mnuSizeItems[static_cast<std::size_t>(size)]->trigger();  // the large one is refused here
        main->mnuShowData->trigger();
        ASSERT_TRUE(main->data && main->data->isVisible());
        // The whole frame, title bar included, must lie within the 1024 x 768 screen.
        EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(main->data->frameGeometry())) << main->data->frameGeometry().width();
        // The grid must fit inside the window, so that nothing is cut off at the bottom or the
        // right.
        EXPECT_TRUE(main->data->rect().contains(main->data->grdData->geometry()));
        main->data->close();
    }
}

TEST_F(Navigating, ReselectingTheTerrainStartsANewDataSetInAreaMode) {
    // Two presses step from area mode to point mode.
    main->arrow->ImgMode[0]->Press();
    main->arrow->ImgMode[1]->Press();
    ASSERT_EQ(state.session.editMode, EditMode::Point);
    // A renamed label, a title and a project path that a new data set must reset.
    main->cmd->txtPLabel[0]->setText(QStringLiteral("標高"));
    state.survey.itemLabels[0] = "標高";
    main->setWindowTitle(QStringLiteral("調査1"));
    state.projectPath = "/tmp/調査1.tdx";

    // The renamed label is not saved: いいえ to the question each time.
    const auto dropIt = [](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("saveQuestion"));
        return int(QMessageBox::No);
    };
    // Cancelled: nothing changes.
    platform.scripts = {dropIt, [](QDialog& d) {
        // Command2 cancels the sheet selection, which leaves the data set as it was.
        dynamic_cast<frmStart&>(d).Command2->click();
        return 0;
    }};
    main->mnuReselect->trigger();
    EXPECT_EQ(state.session.editMode, EditMode::Point);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("調査1"));

    // A second sheet file with one mesh, so the new terrain can be told apart from the old one by
    // its mesh count.
    testing::WriteFile(state.programFolder / "6541.dat", testing::SheetBytes({testing::EdgeMesh("654100")}));
    platform.scripts = {dropIt, [](QDialog& d) {
        auto& dialog = dynamic_cast<frmStart&>(d);
        QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, {110, 120});  // 6541, north of Sapporo
        dialog.Command1->click();
        return 1;
    }};
    main->mnuReselect->trigger();
    // Any message shown here, such as a failed sheet read, is printed with the failure.
    ASSERT_TRUE(platform.messages.isEmpty()) << platform.messages.join("\n").toStdString();
    EXPECT_EQ(state.terrain.MeshCount(), 1);
    EXPECT_EQ(state.view.lowerLeftCode, "654100");
    EXPECT_EQ(state.session.editMode, EditMode::Area);
    EXPECT_TRUE(main->ImgArea->Sunken());
    EXPECT_TRUE(main->arrow->ImgMode[0]->isVisibleTo(main->arrow));
    EXPECT_EQ(main->cmd->windowTitle(), QStringLiteral("範囲指定モード"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("新規データ"));
    EXPECT_TRUE(state.projectPath.empty());
    // The label goes back to its default, without the renamed one being saved.
    EXPECT_EQ(main->cmd->txtPLabel[0]->text(), QStringLiteral("項目1"));
    EXPECT_EQ(main->cmd->txtPoint[3]->text().toStdString(),
              SplitGeoForEntry({state.view.lowerLeftLongitude, state.view.lowerLeftLatitude})[3]);
    EXPECT_EQ(Caption(), MapCaption(state.view, MapSize::Middle));
}

TEST_F(Navigating, ToolWindowsComeBackRestoredWhenTheWindowManagerMinimisedThemToo) {
    main->showMinimized();
    QApplication::processEvents();
    // A window manager minimises the tool windows with their main window.
    main->map->setWindowState(Qt::WindowMinimized);
    main->cmd->setWindowState(Qt::WindowMinimized);
    // Restoring the main window must also restore the tool windows and show them.
    main->showNormal();
    QApplication::processEvents();
    for (QWidget* w : {static_cast<QWidget*>(main->map), static_cast<QWidget*>(main->cmd),
                       static_cast<QWidget*>(main->arrow)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    }
}

TEST_F(Navigating, ClosingTheMapWindowOnItsOwnIsRefusedWithABeep) {
    // The map can only go with the main window; closing it alone leaves it shown and beeps once.
    main->map->close();
    EXPECT_TRUE(main->map->isVisible());
    EXPECT_EQ(platform.beeps, 1);
}

}  // namespace
}  // namespace tundrix
