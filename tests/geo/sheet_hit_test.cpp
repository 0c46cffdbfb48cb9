/*
 * Checks HitTestSheet, which maps a point in the sheet picture to a sheet number and gives 0
 * outside every rectangle. Where rectangles share an edge or corner, the entry listed first wins.
 * Some sheets have a second rectangle further down the table.
 */
#include <gtest/gtest.h>

#include "geo/sheet_area.h"

namespace tundrix {
namespace {

TEST(SheetHitTable, SharedEdgesBelongToTheEntryListedFirst) {
    struct Case {
        const char* name;
        int x, y;
        int sheet;
    };
    const Case cases[] = {
        {"edge x 93 between entries 2 and 3", 93, 180, 2},
        {"just east of it", 94, 180, 3},
        {"edge y 198 between entries 1 and 2", 50, 198, 1},
        {"corner shared by 1, 2, 3 and 4", 131, 198, 1},
        {"sheet 5, first rectangle", 20, 150, 5},
        {"sheet 5, second rectangle (entry 16)", 60, 120, 5},
        {"sheet 9, second rectangle (entry 17)", 120, 60, 9},
        {"edge x 93 between entries 5 and 6", 93, 150, 5},
        {"outside every rectangle", 10, 10, 0},
        {"square 6442, under no rectangle", 150, 150, 0},
        {"right of the picture's sheets", 283, 100, 0},
        {"inclusive bottom-right of entry 12", 282, 136, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Right and bottom edges count as inside, as entry 12 shows at its corner.
        EXPECT_EQ(HitTestSheet(c.x, c.y), c.sheet);
    }
}

}  // namespace
}  // namespace tundrix
