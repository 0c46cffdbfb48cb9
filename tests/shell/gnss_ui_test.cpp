// The GNSS receiver in the windows, against a real gpsd (gpsfake replaying a
// receiver standing at a known place, or losing its fix): the state line,
// the marker over the map, and a point placed from the receiver.
#include <QTest>
#include <gtest/gtest.h>

#include "shell/program_fixture.h"
#include "ui/gnss/gnss_windows.h"
#include "support/gpsfake.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

class GnssWindowsTest : public testing::ProgramFixture {
protected:
    void Start(int port, int fixes) {
        platform.scripts = testing::StartOnSapporo();
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
        // GNSS設定: the test's gpsd, and how many fixes make a point.
        platform.scripts.push_back([port, fixes](QDialog& d) {
            auto& settings = dynamic_cast<frmGnssSettings&>(d);
            settings.txtServer->setText(QStringLiteral("localhost:%1").arg(port));
            settings.txtFixes->setText(QString::number(fixes));
            settings.cmdOK->click();
            return settings.result();
        });
        main->gnss->mnuGnssSettings->trigger();
        main->mnuModeItems[2]->trigger();  // ﾎﾟｲﾝﾄ設置
        main->gnss->mnuGnssConnect->trigger();
    }
    QString StateLine() const { return main->cmd->lblGnss->text(); }
};

TEST_F(GnssWindowsTest, TheMarkerShowsAndAPointIsPlacedFromTheReceiver) {
    testing::GpsFake gpsd("stand", 0.05);
    if (!gpsd.Skip().empty()) GTEST_SKIP() << gpsd.Skip();
    Start(gpsd.Port(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->gnss->Session().position.has_value(); }, 15000))
        << StateLine().toStdString();
    EXPECT_TRUE(StateLine().startsWith(QStringLiteral("GNSS: 3D"))) << StateLine().toStdString();
    // The marker: over the picture, at the position.
    const auto mark = GnssMarkOnSurface(state, main->gnss->Session());
    ASSERT_TRUE(mark);
    EXPECT_GT(mark->centre.x, 0);
    EXPECT_LT(mark->centre.x, state.canvas.side);
    const auto overlay = main->map->picBack->findChild<GnssOverlay*>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // 現在地で設置: the progress window, then the row filled as typed degrees.
    main->gnss->mnuGnssPlace->trigger();
    ASSERT_NE(main->gnss->PlaceWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->gnss->Session().placing; }, 15000));
    EXPECT_FALSE(main->gnss->PlaceWindow()->isVisible());
    EXPECT_EQ(main->cmd->txtPoint[0]->text(), QStringLiteral("43"));
    EXPECT_EQ(main->cmd->txtPoint[3]->text(), QStringLiteral("141"));
    ASSERT_TRUE(main->cmd->cmdDataSet->isEnabled());
    main->cmd->cmdDataSet->click();
    const SurveyPoint& p = state.survey.points.At(1);
    ASSERT_TRUE(isPlaced(p));
    // The receiver stood at 43.0625 N 141.3541 E with metres of noise.
    EXPECT_LT(GroundDistance(DegreesOf(p.position.Geo()), {141.3541, 43.0625}), 5.0);
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join('\n').toStdString();
}

TEST_F(GnssWindowsTest, ALostFixStopsThePlacingWithAMessageAndNoPoint) {
    testing::GpsFake gpsd("lose", 0.1);
    if (!gpsd.Skip().empty()) GTEST_SKIP() << gpsd.Skip();
    Start(gpsd.Port(), 30);  // more than the log's 12 fixes
    ASSERT_TRUE(QTest::qWaitFor([&] { return StateLine().startsWith(QStringLiteral("GNSS: 3D")); }, 15000));
    main->gnss->mnuGnssPlace->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform.messages.isEmpty(); }, 15000));
    EXPECT_TRUE(platform.messages.back().contains(QStringLiteral("中止しました"))) << platform.messages.back().toStdString();
    EXPECT_FALSE(main->gnss->Session().placing);
    EXPECT_FALSE(main->cmd->cmdDataSet->isEnabled());
    EXPECT_FALSE(isPlaced(state.survey.points.At(1)));
}

}  // namespace
}  // namespace tundrix
