/*
 * Drives the sheet-selection dialog frmStart through a ScriptedPlatform. Each test pushes a script
 * that runs while ShowSheetSelection has the dialog open. The script clicks or moves the mouse on
 * the dialog's picture, then closes it with Command1 or Command2. Left-button releases toggle a
 * sheet's marker in maru, its flag and whether Command1 is enabled, and Label1 follows the
 * pointer. Opening the dialog again starts with nothing marked, and cancelling leaves the shared
 * flags array all false.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/start/frmStart.h"
#include "geo/sheet_area.h"
#include "support/qt_test_app.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// SetUp makes sure a Qt application exists before any widget is built. flags is the array the
// dialog reads and writes, value-initialised to all false. platform holds the scripts that
// ShowSheetSelection runs in turn.
class SheetSelection : public ::testing::Test {
protected:
    void SetUp() override { testing::EnsureQtApp(); }
    std::array<bool, kSheetCount> flags{};
    ScriptedPlatform platform;
};

// QTest::mouseClick sends a press and a release at (x, y) in the dialog's coordinates. The button
// defaults to left, so tests pass Qt::RightButton only to check that it is ignored.
void Release(frmStart& d, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(&d, button, Qt::NoModifier, QPoint(x, y));
}

TEST_F(SheetSelection, ClicksToggleMarkersFlagsAndTheConfirmButton) {
    frmStart dialog(flags, platform);
    // Each script returns 1 after clicking Command1 and 0 after clicking Command2, and
    // ShowSheetSelection then returns true or false to match.
    platform.scripts.push_back([&](QDialog&) {
        EXPECT_FALSE(dialog.Command1->isEnabled());
        Release(dialog, 20, 150);  // sheet 5, entry 5
        EXPECT_TRUE(dialog.maru[4]->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.Command1->isEnabled());
        // A second point inside the same sheet toggles it back, so the count returns to 0 and
        // Command1 is disabled again.
        Release(dialog, 60, 120);  // sheet 5 again through entry 16: unmarks
        EXPECT_FALSE(dialog.maru[4]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.Command1->isEnabled());
        EXPECT_EQ(dialog.SelectedCount(), 0);
        // (93, 180) lies on the edge shared by two outlines and resolves to sheet 2, index 1. The
        // right-button release and the click outside the picture change nothing, so the count
        // stays 1.
        Release(dialog, 93, 180);  // the shared edge: sheet 2
        Release(dialog, 100, 150, Qt::RightButton);  // sheet 6 by the right button: nothing
        Release(dialog, 10, 10);   // outside: nothing
        EXPECT_TRUE(dialog.maru[1]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.maru[5]->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.SelectedCount(), 1);
        dialog.Command1->click();
        return 1;
    });
    EXPECT_TRUE(dialog.ShowSheetSelection());
    EXPECT_FALSE(dialog.isVisible());
    std::array<bool, kSheetCount> expected{};
    expected[1] = true;
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(dialog.maru[1]->geometry(), QRect(44, 172, 21, 21));
}

TEST_F(SheetSelection, TheLabelNamesTheSheetUnderThePointer) {
    frmStart dialog(flags, platform);
    platform.scripts.push_back([&](QDialog&) {
        // Only mouse moves are sent here, with no buttons held, so Label1 must change on movement
        // alone; a point outside every sheet empties it.
        QTest::mouseMove(&dialog, QPoint(100, 150));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("札幌"));
        QTest::mouseMove(&dialog, QPoint(150, 50));
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("枝幸"));
        QTest::mouseMove(&dialog, QPoint(10, 10));
        EXPECT_EQ(dialog.Label1->text(), QString());
        dialog.Command2->click();
        return 0;
    });
    EXPECT_FALSE(dialog.ShowSheetSelection());
}

// The picture is compiled into a static library; without an explicit
// initialisation the linker dropped it and the dialog showed plain white.
TEST_F(SheetSelection, ThePictureIsBuiltIn) {
    frmStart dialog(flags, platform);
    EXPECT_EQ(QPixmap(QStringLiteral(":/sheet_picture.png")).size(), QSize(300, 244));
}

TEST_F(SheetSelection, ReopeningStartsWithNothingMarked) {
    frmStart dialog(flags, platform);
    platform.scripts.push_back([&](QDialog&) {
        Release(dialog, 100, 150);
        dialog.Command1->click();
        return 1;
    });
    // The first round marks index 5 with the same point that names a sheet in the label test, and
    // it confirms. The second round must show no marker and a disabled Command1 even though
    // flags[5] was true on entry. Cancelling then leaves every flag false.
    ASSERT_TRUE(dialog.ShowSheetSelection());
    ASSERT_TRUE(flags[5]);
    platform.scripts.push_back([&](QDialog&) {
        EXPECT_FALSE(dialog.maru[5]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.Command1->isEnabled());
        dialog.Command2->click();
        return 0;
    });
    EXPECT_FALSE(dialog.ShowSheetSelection());
    EXPECT_EQ(flags, (std::array<bool, kSheetCount>{}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("範囲選択"));
    EXPECT_EQ(dialog.size(), QSize(300, 245));
}

}  // namespace
}  // namespace tundrix
