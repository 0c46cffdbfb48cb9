#pragma once
// The sheet outlines of the selection picture (300 x 244 pixels) and which
// first-level squares each sheet file holds.
//
// On the picture, column edges x = 17, 56, 93, 131, 170, 207, 245, 282 are
// longitudes 139..146 E and row edges y = 228, 198, 168, 136, 106, 75, 45, 14
// are the first-level latitude bands 62..69 (41°20' to 46°00' N).

#include <array>
#include <string>
#include <string_view>

namespace tundrix {

struct HitRect {
    int left, top, right, bottom;  // inclusive on all four sides
    int sheet;                     // 1..15
};

inline constexpr int kHitRectCount = 17;
const std::array<HitRect, kHitRectCount>& SheetHitTable();

// The sheet under a picture pixel: the first rectangle that holds it wins, so a
// point on a shared edge belongs to the entry listed first. 0 when none.
int HitTestSheet(double x, double y);

struct MarkerPlace {
    int left, top;  // top-left of the 21 x 21 circle
};
// Marker k belongs to sheet k + 1.
const std::array<MarkerPlace, 15>& SheetMarkerPlaces();

inline constexpr int kPictureWidth = 300;
inline constexpr int kPictureHeight = 244;
inline constexpr int kFirstBand = 62;      // south edge band of the picture grid
inline constexpr int kFirstLonCode = 39;   // west edge longitude code

// Picture x of a longitude (tenths of an arc-second) and y of a latitude,
// linear within each grid cell so that outlines match the hit table.
double PictureX(double longitude);
double PictureY(double latitude);

// The sheet (1..15) whose file holds the first-level square (pp, uu): the
// sheet whose rectangle holds the square's centre on the picture; a square
// under no rectangle goes to the sheet whose rectangles share the longest
// border with it, ties to the lower sheet index; 0 when it touches none.
// Squares of the column just east of the grid (146° to 147° E) are filed the
// same way; squares north or south of the grid, or further east, are not.
int SheetOfSquare(int pp, int uu);
// The same for a mesh code ("644142" or "6441").
int SheetOfCode(std::string_view code);

}  // namespace tundrix
