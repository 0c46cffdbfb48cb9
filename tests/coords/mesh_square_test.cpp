/*
 * Checks ParseMeshSquare against the square each level of mesh code names, in tenths of an
 * arc-second. Four digits give 36000 × 24000, six give 4500 × 3000 and eight give 450 × 300; a
 * ninth digit halves that and a tenth halves it again. Bad codes must give the right MeshCodeFault
 * with a non-empty text. The last test sweeps a grid of places to make ThirdLevelMeshCode,
 * GeoToMesh, ParseMeshSquare and MeshCodeAt agree.
 */
#include "coords/mesh_square.h"

#include <gtest/gtest.h>

#include "base/rounding.h"

namespace tundrix {
namespace {

// The first two digits give the latitude row and the next two the longitude less 100 degrees;
// after that each pair of digits is a row then a column, so in 644142 the row 4 adds 4 × 3000 to
// the south edge and the column 2 adds 2 × 4500 to the west. The ninth and tenth digits pick a
// quarter: 1 keeps the south-west, 2 moves east, 3 moves north and 4 moves both.
TEST(MeshSquare, EveryLevelNamesItsSquare) {
    // Edges in tenths of an arc-second.
    const struct {
        const char* code;
        double west, south, width, height;
    } cases[] = {
        {"6441", 141 * 36000.0, 64 * 24000.0, 36000, 24000},
        {"644142", 141 * 36000.0 + 2 * 4500, 64 * 24000.0 + 4 * 3000, 4500, 3000},
        {"64414277", 141 * 36000.0 + 2 * 4500 + 7 * 450, 64 * 24000.0 + 4 * 3000 + 7 * 300, 450, 300},
        {"644142771", 141 * 36000.0 + 9000 + 3150, 1536000 + 12000 + 2100, 225, 150},          // south-west half
        {"644142774", 141 * 36000.0 + 9000 + 3150 + 225, 1536000 + 12000 + 2100 + 150, 225, 150},  // north-east half
        {"6441427712", 141 * 36000.0 + 9000 + 3150 + 112.5, 1536000 + 12000 + 2100, 112.5, 75},
        {"6441427743", 141 * 36000.0 + 9000 + 3150 + 225, 1536000 + 12000 + 2100 + 150 + 75, 112.5, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto parsed = ParseMeshSquare(c.code);
        ASSERT_TRUE(std::holds_alternative<GeoSquare>(parsed));
        const GeoSquare& s = std::get<GeoSquare>(parsed);
        EXPECT_DOUBLE_EQ(s.west, c.west);
        EXPECT_DOUBLE_EQ(s.south, c.south);
        EXPECT_DOUBLE_EQ(s.east - s.west, c.width);
        EXPECT_DOUBLE_EQ(s.north - s.south, c.height);
    }
}

// Lengths other than 4, 6, 8, 9 or 10 digits are Length faults, an 8 in the fifth or sixth digit
// is a SecondLevel fault, and a ninth digit of 0 or 5 or a tenth of 9 is a Part fault.
TEST(MeshSquare, ImpossibleCodesSayWhichPartIsWrong) {
    const struct {
        const char* code;
        MeshCodeFault fault;
    } cases[] = {
        {"", MeshCodeFault::Length},          {"644", MeshCodeFault::Length},
        {"64414", MeshCodeFault::Length},     {"6441427", MeshCodeFault::Length},
        {"64414277123", MeshCodeFault::Length}, {"64a1", MeshCodeFault::NotDigits},
        {"6441-2", MeshCodeFault::NotDigits}, {"644182", MeshCodeFault::SecondLevel},
        {"644128", MeshCodeFault::SecondLevel}, {"644142770", MeshCodeFault::Part},
        {"644142775", MeshCodeFault::Part},   {"6441427719", MeshCodeFault::Part},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto parsed = ParseMeshSquare(c.code);
        ASSERT_TRUE(std::holds_alternative<MeshCodeFault>(parsed));
        EXPECT_EQ(std::get<MeshCodeFault>(parsed), c.fault);
        EXPECT_FALSE(MeshCodeFaultText(c.fault, true).empty());
    }
}

TEST(MeshSquare, ThirdLevelCodeAgreesWithTheCoordinatesCode) {
    // The squares of the coordinates code's mesh arithmetic: the 8-digit code
    // of a place begins with GeoToMesh's code, and its square holds the place.
    for (std::int32_t lon = 139 * 36000; lon < 146 * 36000; lon += 3917) {
        // The steps 3917 and 2113 are not multiples of any square size, so the 65 × 86 = 5590
        // places fall at varied spots inside their squares, over 139–146° E and 41–46° N.
        for (std::int32_t lat = 41 * 36000; lat < 46 * 36000; lat += 2113) {
            const GeoPoint p{lon, lat};
            const auto code = ThirdLevelMeshCode(p);
            ASSERT_TRUE(code);
            ASSERT_EQ(code->substr(0, 6), GeoToMesh(p)->code);
            const GeoSquare s = std::get<GeoSquare>(ParseMeshSquare(*code));
            // Squares are half-open: a place on the west or south edge belongs to the square, one
            // on the east or north edge does not.
            EXPECT_TRUE(s.west <= lon && lon < s.east && s.south <= lat && lat < s.north) << *code;
            // MeshCodeAt of the square's row and column gives the same code.
            EXPECT_EQ(MeshCodeAt(3, FloorDiv(lat, 300), FloorDiv(lon, 450)), *code);
            // MeshCodeAt takes the level, then the row and column counted in squares of that level
            // from latitude and longitude zero, found with FloorDiv on the tenths.
            EXPECT_EQ(MeshCodeAt(2, FloorDiv(lat, 3000), FloorDiv(lon, 4500)), code->substr(0, 6));
            EXPECT_EQ(MeshCodeAt(1, FloorDiv(lat, 24000), FloorDiv(lon, 36000)), code->substr(0, 4));
        }
    }
}

}  // namespace
}  // namespace tundrix
