#include <gtest/gtest.h>

#include "app/app_state.h"

namespace tundrix {
namespace {

TEST(PlaceToolWindows, BesideTheMapOnAWideScreenAtTheLeftEdgeOnANarrowOne) {
    struct Case {
        const char* name;
        int screenWidth;
        WindowPosition cmd;
        WindowPosition arrow;
    };
    // Main window 1000 twips high, map 7500 wide, frmCmd 4650 x 5250.
    const Case cases[] = {
        {"wide", 19200, {7500, 1000}, {7500, 6250}},
        {"exactly wide enough", 12150, {7500, 1000}, {7500, 6250}},
        {"one twip too narrow", 12149, {0, 1000}, {0, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = PlaceToolWindows(c.screenWidth, 1000, 7500, 4650, 5250);
        EXPECT_EQ(p.cmd, c.cmd);
        EXPECT_EQ(p.arrow, c.arrow);
    }
}

}  // namespace
}  // namespace tundrix
