// The grid coordinates in the windows: the plane read-out follows the
// pointer, 移動 and 座標入力 run through their dialogs, the mesh lines and
// the zone follow their menus, and the zone is kept for the next start.
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/shell/grid_dialogs.h"
#include "ui/shell/frmSystem.h"
#include "shell/program_fixture.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

class GridWindows : public testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Start();
    }
    void Start() {
        if (main) main->ShutDown();
        state = AppState{};
        state.programFolder = folder.path().toStdString();
        platform.scripts = testing::StartOnSapporo();
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
    }
    void MoveOverMap(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, main->map->picBack->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(main->map->picBack, &e);
    }
};

TEST_F(GridWindows, ThePointersPlaneXYFollowsItAndTheZoneSetting) {
    MoveOverMap({100, 100});
    const QString automatic = main->cmd->lblPlaneCursor->text();
    EXPECT_TRUE(automatic.startsWith(QStringLiteral("XII系(自動) X="))) << automatic.toStdString();
    main->mnuZoneItems[1]->trigger();  // XI系
    MoveOverMap({100, 101});
    EXPECT_TRUE(main->cmd->lblPlaneCursor->text().startsWith(QStringLiteral("XI系 X=")));
    EXPECT_TRUE(main->mnuZoneItems[1]->isChecked());
    EXPECT_FALSE(main->mnuZoneItems[0]->isChecked());
    // Kept for the next start.
    Start();
    EXPECT_EQ(state.zone.fixedZone, 11);
    EXPECT_TRUE(main->mnuZoneItems[1]->isChecked());
}

TEST_F(GridWindows, JumpDialogRefusesInPlaceThenGoes) {
    platform.scripts.push_back([](QDialog& d) {
        auto& jump = dynamic_cast<frmJump&>(d);
        jump.txtJump->setText(QStringLiteral("644182"));
        jump.cmdJumpOK->click();
        // Still open, with the reason.
        EXPECT_TRUE(jump.isVisible());
        EXPECT_TRUE(jump.lblJumpError->text().contains(QStringLiteral("5 桁目")));
        jump.txtJump->setText(QStringLiteral("64414277"));
        jump.cmdJumpOK->click();
        return jump.result();
    });
    const int beeps = platform.beeps;
    main->mnuJump->trigger();
    EXPECT_EQ(platform.dialogsShown.back(), QStringLiteral("frmJump"));
    EXPECT_EQ(platform.beeps, beeps + 1);
    EXPECT_TRUE(state.session.markers.jump.visible);
    EXPECT_EQ(state.view.span, 1250);  // the 1000-unit third-level square and a quarter around it
    EXPECT_TRUE(main->map->windowTitle().contains(QStringLiteral("141°20′")));
}

TEST_F(GridWindows, PlaneInputFillsTheEntryRow) {
    main->mnuModeItems[2]->trigger();  // ﾎﾟｲﾝﾄ設置
    platform.scripts.push_back([](QDialog& d) {
        auto& input = dynamic_cast<frmPlaneInput&>(d);
        EXPECT_FALSE(input.cmbPlaneRow->isEnabled());  // a point has one row
        input.cmbPlaneZone->setCurrentIndex(1);         // XII
        input.txtPlaneX->setText(QStringLiteral("-104969.003441"));
        input.txtPlaneY->setText(QStringLiteral("-74676.2524"));
        input.cmdPlaneOK->click();
        return input.result();
    });
    main->cmd->cmdPlaneInput->click();
    const std::array<const char*, 6> want = {"43", "3", "5.2", "141", "20", "0.0"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(main->cmd->txtPoint[i]->text().toStdString(), want[i]) << i;
    EXPECT_TRUE(main->cmd->cmdDataSet->isEnabled());
}

TEST_F(GridWindows, MeshLinesMenuRedrawsWithTheLevel) {
    main->mnuMeshItems[2]->trigger();
    EXPECT_EQ(state.meshLines, 2);
    EXPECT_TRUE(main->mnuMeshItems[2]->isChecked());
    EXPECT_FALSE(main->mnuMeshItems[0]->isChecked());
    main->mnuMeshItems[0]->trigger();
    EXPECT_EQ(state.meshLines, 0);
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

// The 編集 menu follows the data: it names the step, greys out when there
// is none, and its items act on the data.
TEST_F(GridWindows, EditMenuNamesTheStepAndActs) {
    main->mnuModeItems[2]->trigger();  // ﾎﾟｲﾝﾄ設置
    EXPECT_FALSE(main->mnuUndo->isEnabled());
    main->cmd->cmdDataNew->click();
    EXPECT_TRUE(main->mnuUndo->isEnabled());
    EXPECT_EQ(main->mnuUndo->text(), QStringLiteral("元に戻す: ﾎﾟｲﾝﾄ追加"));
    EXPECT_EQ(state.survey.pointCount(), 2);
    main->mnuUndo->trigger();
    EXPECT_EQ(state.survey.pointCount(), 1);
    EXPECT_FALSE(main->mnuUndo->isEnabled());
    EXPECT_EQ(main->mnuRedo->text(), QStringLiteral("やり直し: ﾎﾟｲﾝﾄ追加"));
    main->mnuRedo->trigger();
    EXPECT_EQ(state.survey.pointCount(), 2);
    EXPECT_EQ(main->cmd->lblPage->text(), QStringLiteral("2/2"));
}

}  // namespace
}  // namespace tundrix

#include <QFile>
#include <QStandardPaths>

#include "files/file_commands.h"
#include "support/qt_test_app.h"

namespace tundrix {
namespace {

// What the next start remembers: the recent projects (a missing one is said
// and leaves the list), the map size, the sheets chosen; a broken settings
// file gives the defaults.
TEST_F(GridWindows, TheNextStartRemembersAndABrokenFileGivesTheDefaults) {
    const std::string project = (work.path() + QStringLiteral("/survey.tdx")).toStdString();
    ASSERT_TRUE(SaveProjectFile(project, state.survey, state.view).Ok());
    main->OpenProjectAt(project);
    main->SetMapSize(MapSize::Small);
    main->FillRecentMenu();
    ASSERT_EQ(main->mnuRecent->actions().size(), 1);
    EXPECT_EQ(main->mnuRecent->actions()[0]->text(), QStringLiteral("&1 survey.tdx"));

    bool offered = false;
    platform.scripts = {testing::TitleRuns, [&](QDialog& d) {
                            offered = dynamic_cast<frmStart&>(d).Command1->isEnabled();  // 札幌 already marked
                            return testing::ChooseSapporo(d);
                        }};
    main->ShutDown();
    state = AppState{};
    state.programFolder = folder.path().toStdString();
    main = std::make_unique<frmSystem>(state, platform);
    ASSERT_TRUE(main->StartUp());
    EXPECT_TRUE(offered);
    EXPECT_EQ(state.mapSize, MapSize::Small);
    main->FillRecentMenu();
    ASSERT_EQ(main->mnuRecent->actions().size(), 1);

    // The file gone: choosing it says so and takes it off the list.
    std::filesystem::remove(project);
    main->mnuRecent->actions()[0]->trigger();
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages.back().contains(QStringLiteral("見つかりません")));
    main->FillRecentMenu();
    EXPECT_FALSE(main->mnuRecent->actions()[0]->isEnabled());  // "(なし)"

    // A settings file of garbage: the defaults, and the program starts.
    main->ShutDown();
    const QString file =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tundrix"), QStringLiteral("tundrix"))
            .fileName();
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("\xff\xfe[coordinates\nzone=\x01\x02\n[map]\nsize=9\n[windows]\nfrmCmd=a,b\n[files]\nrecent=@Invalid(\n");
    broken.close();
    Start();
    EXPECT_EQ(state.zone.fixedZone, 0);
    EXPECT_EQ(state.mapSize, MapSize::Middle);
}

}  // namespace
}  // namespace tundrix
