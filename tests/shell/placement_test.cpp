#include <gtest/gtest.h>

#include "app/app_state.h"

namespace tundrix {
namespace {

TEST(PlaceToolWindows, BesideTheMapOnAWideScreenAtTheLeftEdgeOnANarrowOne) {
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        WindowPosition cmd;
        WindowPosition arrow;
    };
    // Main window 1000 twips high, map 7500 wide, frmCmd 4650 x 5250, frmArrow 1800 x 2000.
    const Case cases[] = {
        {"wide", 19200, 15360, {7500, 1000}, {7500, 6250}},
        {"exactly wide enough", 12150, 15360, {7500, 1000}, {7500, 6250}},
        // The display-range window once went on top of the data entry window here.
        {"one twip too narrow", 12149, 15360, {0, 1000}, {0, 6250}},
        {"exactly high enough", 12149, 8250, {0, 1000}, {0, 6250}},
        {"too low for both: the arrows beside", 12149, 8249, {0, 1000}, {4650, 1000}},
        {"too low, beside the map: the arrows left of frmCmd", 12150, 8249, {7500, 1000}, {5700, 1000}},
        {"smaller than frmCmd: kept on the screen", 3000, 3000, {0, 0}, {0, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = PlaceToolWindows(c.screenWidth, c.screenHeight, 1000, 7500, 4650, 5250, 1800, 2000);
        EXPECT_EQ(p.cmd, c.cmd);
        EXPECT_EQ(p.arrow, c.arrow);
    }
}

}  // namespace
}  // namespace tundrix
