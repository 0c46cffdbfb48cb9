// 表示 → 背景地図 and この範囲を保存... as the surveyor works them, against a
// tile server of the test's own.

#include "ui/tiles/background_map.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/app_state.h"
#include "ui/shell/program_settings.h"
#include "support/qt_test_app.h"
#include "support/sheet_record_bytes.h"
#include "tiles/cache_policy.h"
#include "tiles/test_tile_server.h"
#include "ui/tiles/frmPrefetch.h"
#include "ui/tiles/frmTileSource.h"

namespace tundrix {
namespace {

// Types `text` into その他 and presses OK.
std::function<int(QDialog&)> Enter(const std::string& text) {
    // The callback acts for the surveyor at the dialog: it needs an frmTileSource, since the
    // reference cast throws std::bad_cast for any other dialog, and returns Accepted as the
    // dialog's result.
    return [text](QDialog& d) {
        auto& dialog = dynamic_cast<frmTileSource&>(d);
        dialog.txtSource->setText(QString::fromStdString(text));
        return int(QDialog::Accepted);
    };
}

// Script entry that closes whichever dialog it is handed as rejected.
int Cancel(QDialog&) { return QDialog::Rejected; }

TEST(BackgroundMap, ChoosingRefusingAndSavingTheView) {
    testing::EnsureQtApp();
    testing::ForgetSettings();
    testing::TempDir cacheHome;
    // Pointing XDG_CACHE_HOME at a temporary directory keeps the tile cache out of the user's
    // home; cacheFile is where the layer's cache is checked for.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cacheHome.Path().string()));
    const auto cacheFile = cacheHome.Path() / "tundrix" / "tiles.sqlite";

    AppState state;
    state.view.lowerLeftCode = FixedCode("644142");
    state.view.upperRightCode = FixedCode("644142");
    // Both corners in one mesh, with the upper-right at 9999/9999 and a span of 10000, give a view
    // of a single mesh; UpdateViewDerived then refreshes the derived values from these fields.
    state.view.upperRightX = state.view.upperRightY = 9999;
    state.view.span = 10000;
    UpdateViewDerived(state.view, state.terrain);
    testing::ScriptedPlatform platform;
    QWidget window;
    QMenu view;
    BackgroundMap background(state, platform, &window);
    background.BuildMenu(&view);
    int redraws = 0;
    // Redraws are counted to show that a repaint is asked for only when a source is actually
    // taken.
    background.redraw = [&] { ++redraws; };

    // Nothing chosen at first: nothing shown, no cache made, nothing to save.
    EXPECT_EQ(background.Choice(), 0);
    EXPECT_TRUE(background.mnuBackItems[0]->isChecked());
    EXPECT_FALSE(background.mnuSaveArea->isEnabled());
    // state.background points at the layer the BackgroundMap owns, so every later check made
    // through state sees each source change.
    ASSERT_EQ(state.background, &background.Layer());
    EXPECT_EQ(state.background->Attribution(), "");
    EXPECT_FALSE(std::filesystem::exists(cacheFile));

    // A template without {y} is refused with the reason and asked again.
    platform.scripts = {Enter("http://127.0.0.1:1/{z}/{x}.png"), Cancel};
    background.mnuBackItems[4]->trigger();
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("{y}"))) << platform.messages[0].toStdString();
    // The dialog was shown twice: once for the refused template and once more after the refusal
    // message.
    EXPECT_EQ(platform.dialogsShown, QStringList({"frmTileSource", "frmTileSource"}));
    EXPECT_EQ(background.Choice(), 0);
    EXPECT_TRUE(background.mnuBackItems[0]->isChecked());
    EXPECT_FALSE(background.mnuBackItems[4]->isChecked());
    EXPECT_EQ(redraws, 0);

    // A server of the test's own: taken, kept in the settings, redrawn.
    testing::TestTileServer server;
    platform.scripts = {Enter(server.UrlTemplate())};
    background.mnuBackItems[4]->trigger();
    EXPECT_EQ(background.Choice(), 4);
    EXPECT_TRUE(background.mnuBackItems[4]->isChecked());
    EXPECT_TRUE(background.mnuSaveArea->isEnabled());
    EXPECT_EQ(redraws, 1);
    // A new ProgramSettings must see both the choice and the template, so both were written
    // through to the settings.
    EXPECT_EQ(ProgramSettings().BackgroundMap().choice, 4);
    EXPECT_EQ(ProgramSettings().BackgroundMap().other, server.UrlTemplate());
    EXPECT_TRUE(std::filesystem::exists(cacheFile));

    // この範囲を保存...: the count first, then every tile of the chosen zooms.
    const GeoBox box = TileLayer::BoxOf(state.view);
    // The expected request count comes from EstimatePrefetch over the view's box for zooms 11 to
    // 12, the same estimate the dialog is expected to print.
    const std::int64_t expected = EstimatePrefetch(box, 11, 12, 1).tiles;
    // Runs while the prefetch dialog is up: it sets the zoom range, checks the count label and
    // that nothing has been fetched yet, starts the save, waits up to 20 seconds for the done
    // text, then closes.
    platform.scripts = {[&](QDialog& d) {
        auto& dialog = dynamic_cast<frmPrefetch&>(d);
        dialog.txtZoomFrom->setValue(11);
        dialog.txtZoomTo->setValue(12);
        EXPECT_TRUE(dialog.lblEstimate->text().startsWith(QString::number(expected) + QStringLiteral(" 枚")))
            << dialog.lblEstimate->text().toStdString();
        EXPECT_EQ(server.requests, 0) << "nothing is fetched before the surveyor says so";
        dialog.cmdStart->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.lblEstimate->text().startsWith(QStringLiteral("保存しました")); },
                                    20000));
        EXPECT_EQ(dialog.prgSave->value(), dialog.prgSave->maximum());
        dialog.cmdClose->click();
        return int(QDialog::Accepted);
    }};
    background.mnuSaveArea->trigger();
    EXPECT_EQ(server.requests, expected);
    // Only zooms 11 and 12 may appear among the tiles the server handed out.
    for (const TileKey& key : server.served) EXPECT_TRUE(key.z == 11 || key.z == 12);

    // Printing fetches the page's tiles first: all of them while the server answers...
    const std::int64_t beforePrint = server.requests;
    background.PrepareForPrinting();
    // Printing must fetch at least one more tile than the save left the server having sent, and
    // add no message while the server answers.
    EXPECT_GT(server.requests, beforePrint);
    EXPECT_EQ(platform.messages.size(), 1) << "only the refusal before";
    // ...and says how many are missing when it does not.
    server.Stop();
    ASSERT_TRUE(PanView(state.view, PanDirection::East));
    UpdateViewDerived(state.view, state.terrain);
    background.PrepareForPrinting();
    ASSERT_EQ(platform.messages.size(), 2);
    EXPECT_TRUE(platform.messages[1].contains(QStringLiteral("取得できませんでした"))) << platform.messages[1].toStdString();

    // Back to なし.
    background.mnuBackItems[0]->trigger();
    EXPECT_EQ(background.Choice(), 0);
    EXPECT_EQ(state.background->Attribution(), "");
    EXPECT_FALSE(background.mnuSaveArea->isEnabled());
    // The variable is unset so later tests in the process do not inherit the temporary cache home.
    qunsetenv("XDG_CACHE_HOME");
}

TEST(BackgroundMap, TheBuiltInMapsCreditTheSurvey) {
    testing::EnsureQtApp();
    testing::ForgetSettings();
    testing::TempDir cacheHome;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cacheHome.Path().string()));
    AppState state;
    testing::ScriptedPlatform platform;
    QWidget window;
    QMenu view;
    BackgroundMap background(state, platform, &window);
    background.BuildMenu(&view);
    // Chosen, not drawn: no request leaves the machine.
    for (int i = 1; i <= 3; ++i) {
        // Items 1 to 3 are the built-in maps: choosing one sets the credit, and its menu text
        // starts with the same two characters as BuiltInTileName for index i - 1.
        background.mnuBackItems[std::size_t(i)]->trigger();
        EXPECT_EQ(background.Choice(), i);
        EXPECT_EQ(state.background->Attribution(), "地理院タイル");
        EXPECT_EQ(background.mnuBackItems[std::size_t(i)]->text().left(2),
                  QString::fromUtf8(BuiltInTileName(BuiltInTiles(i - 1))).left(2));
    }
    // Choosing without drawing sends no request at all.
    EXPECT_EQ(background.Layer().RequestsSent(), 0);
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace tundrix
