/*
 * Checks which sheet a four-digit first-level square code belongs to. Each square named by a file
 * in SheetTable must map to that sheet's index. Squares no sheet covers go to the neighbouring
 * sheet with the longest shared border, and a tie goes to the lower index; 0 means no sheet.
 */
#include "geo/sheet_area.h"

#include <gtest/gtest.h>

#include "geo/terrain.h"

namespace tundrix {
namespace {

TEST(SheetOfSquare, EverySheetHoldsItsNamedSquare) {
    // The first four characters of each file name are its square code.
    for (const auto& s : SheetTable()) {
        SCOPED_TRACE(s.file);
        EXPECT_EQ(SheetOfCode(std::string(s.file).substr(0, 4)), s.index);
    }
}

TEST(SheetOfSquare, UncoveredSquaresGoToTheNeighbourWithTheLongestBorder) {
    const struct {
        const char* code;
        int sheet;
        const char* why;
    } cases[] = {
        {"6240", 1, "under the rectangle of 函館"},
        {"6241", 1, "under the rectangle of 函館"},
        {"6442", 3, "longest border: the top of 苫小牧"},
        {"6542", 8, "the bottom of 名寄"},
        {"6543", 11, "網走 and 帯広 tie: the lower index"},
        {"6546", 12, "east of the grid: Shikotan and the Habomai islets, beside 標津"},
        {"6646", 12, "east of the grid: Kunashiri's north end, beside 標津"},
        {"6446", 13, "east of the grid, beside 釧路"},
        {"6746", 0, "east of the grid, touching no sheet"},
        {"6547", 0, "two columns east of the grid"},
        {"6140", 0, "the tip of Honshu, south of the grid"},
        {"6141", 0, "the tip of Honshu, south of the grid"},
        {"6941", 0, "Sakhalin, north of the grid"},
        {"7050", 0, "far away"},
        {"65x5", 0, "not a code"},
    };
    // The reason is printed beside the code so a failing row explains its expected sheet.
    for (const auto& c : cases) EXPECT_EQ(SheetOfCode(c.code), c.sheet) << c.code << ": " << c.why;
}

}  // namespace
}  // namespace tundrix
