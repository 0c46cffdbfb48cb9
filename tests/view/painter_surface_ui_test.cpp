/*
 * Draws on a PainterSurface and checks its pixels. User units set by SetScale map onto the pixels
 * of each axis separately, and Print places text from the current point and moves it down. Colours
 * are given in the 0x00BBGGRR form, and Clear whitens the picture. InkBox measures what was drawn
 * as the box of non-white pixels.
 */
#include <gtest/gtest.h>

#include "support/qt_test_app.h"
#include "gui/painter_surface.h"

namespace tundrix {
namespace {

// The bounding box of the pixels that are not white.
QRect InkBox(const QImage& image) {
    // Starts null, so an all-white image returns a null box, which the tests read as nothing
    // drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class PainterSurfaceTest : public ::testing::Test {
protected:
    // Each test gets the Qt application set up before it builds a surface.
    void SetUp() override { testing::EnsureQtApp(); }
};

TEST_F(PainterSurfaceTest, MapsTheUserScaleOntoThePixelsOfEachAxis) {
    PainterSurface s(QSize(200, 100));
    s.SetScale(0, 0, 10000, 10000);
    s.Line(5000, 0, 5000, 10000);
    const QRect ink = InkBox(s.Image());
    // The x axis gives 200 pixels to 10000 units and the y axis 100, so x 5000 falls on pixel 100
    // and the vertical line covers all 100 rows. The current point is left at the line's end.
    EXPECT_EQ(ink.left(), 100);
    EXPECT_EQ(ink.width(), 1);
    EXPECT_EQ(ink.height(), 100);
    EXPECT_EQ(s.CurrentX(), 5000);
    EXPECT_EQ(s.CurrentY(), 10000);
    // Pixel 100, 50 maps back to 5000 on x and to 50 / 100 x 10000 = 5000 on y.
    const QPointF back = s.PixelToScale(QPointF(100, 50));
    EXPECT_DOUBLE_EQ(back.x(), 5000);
    EXPECT_DOUBLE_EQ(back.y(), 5000);
}

TEST_F(PainterSurfaceTest, PrintPutsTheTopLeftCornerAtTheCurrentPointAndMovesBelow) {
    PainterSurface s(QSize(400, 400));
    s.SetScale(0, 0, 4000, 4000);
    s.SetCurrent(1000, 2000);
    const double w = s.TextWidth("100km");
    const double h = s.TextHeight("100km");
    s.Print("100km");
    const QRect ink = InkBox(s.Image());
    ASSERT_FALSE(ink.isNull());
    // At 0.1 pixel per unit, the current point 1000, 2000 is pixel 100, 200. Text sizes are in
    // units, so the ink may reach w / 10 pixels to the right and h / 10 down.
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.left(), 102);
    EXPECT_GE(ink.top(), 200);
    EXPECT_LE(ink.right(), 100 + w / 10 + 1);
    EXPECT_LE(ink.bottom(), 200 + h / 10);
    // Print moves the current point down by the text's height.
    EXPECT_DOUBLE_EQ(s.CurrentY(), 2000 + h);
}

TEST_F(PainterSurfaceTest, ALineAfterTheColourWasSetBackTakesTheRestoredColour) {
    PainterSurface s(QSize(100, 100));
    s.SetScale(0, 0, 100, 100);
    s.SetForeColor(0x0000FF);  // red in the 0x00BBGGRR form
    s.Line(10, 10, 90, 10);
    s.SetForeColor(kBlack);
    s.Line(10, 50, 90, 50);
    const QImage& image = s.Image();
    // The pixel reads 255, 0, 0 though the value set was 0x0000FF.
    EXPECT_EQ(image.pixel(50, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));
    s.Clear();
    EXPECT_TRUE(InkBox(s.Image()).isNull());
}

// Clearing whitens whatever was drawn since the last clear, a polyline
// or a line, and a clear with nothing drawn since leaves the picture white.
TEST_F(PainterSurfaceTest, ClearWhitensWhatWasDrawnSinceTheLastClear) {
    PainterSurface s(QSize(60, 40));
    s.SetScale(0, 0, 60, 40);
    s.Clear();
    EXPECT_TRUE(InkBox(s.Image()).isNull());
    const SurfacePoint run[] = {{5, 5}, {50, 30}, {10, 35}};
    s.Polyline(run);
    EXPECT_FALSE(InkBox(s.Image()).isNull());
    s.Clear();
    EXPECT_TRUE(InkBox(s.Image()).isNull());
    s.Line(0, 20, 60, 20);
    s.Clear();
    EXPECT_TRUE(InkBox(s.Image()).isNull());
    s.Resize(QSize(30, 30));
    s.Clear();
    EXPECT_TRUE(InkBox(s.Image()).isNull());
}

}  // namespace
}  // namespace tundrix
