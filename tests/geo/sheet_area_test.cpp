#include "geo/sheet_area.h"

#include <gtest/gtest.h>

#include "geo/terrain.h"

namespace tundrix {
namespace {

TEST(HitTestSheet, SharedEdgesBelongToTheEntryListedFirst) {
    struct Case { const char* name; double x, y; int sheet; } cases[] = {
        {"edge x = 93 between entries 2 and 3", 93, 180, 2},
        {"inside sheet 3", 94, 180, 3},
        {"sheet 5 upper rectangle", 60, 120, 5},
        {"sheet 5 lower rectangle", 30, 150, 5},
        {"sheet 9 both rectangles", 100, 20, 9},
        {"outside every rectangle", 5, 5, 0},
        {"uncovered square 6442", 150, 150, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitTestSheet(c.x, c.y), c.sheet);
    }
}

TEST(SheetOfSquare, EverySheetHoldsItsNamedSquareAndTheUncoveredOnesGoToANeighbour) {
    for (const auto& s : SheetTable()) {
        SCOPED_TRACE(s.file);
        EXPECT_EQ(SheetOfCode(std::string(s.file).substr(0, 4)), s.index);
    }
    EXPECT_EQ(SheetOfCode("6240"), 1);
    EXPECT_EQ(SheetOfCode("6241"), 1);
    EXPECT_EQ(SheetOfCode("6442"), 3);   // longest border: the top of 苫小牧
    EXPECT_EQ(SheetOfCode("6542"), 8);   // the bottom of 名寄
    EXPECT_EQ(SheetOfCode("6543"), 11);  // 網走 and 帯広 tie: the lower index
    EXPECT_EQ(SheetOfCode("7050"), 0);
}

}  // namespace
}  // namespace tundrix
