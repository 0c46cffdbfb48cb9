#include "geo/sheet_area.h"

#include <gtest/gtest.h>

#include "geo/terrain.h"

namespace tundrix {
namespace {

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
