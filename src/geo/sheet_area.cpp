/*
 * Maps first-level squares and picture pixels to the sheets of the selection picture. Two edge
 * tables fix where each longitude line and latitude band edge falls on the picture, and PictureX
 * and PictureY interpolate between them. The hit table gives each sheet one or two inclusive
 * rectangles (sheets 5 and 9 have two), and HitTestSheet scans it in order. SheetOfSquare tests a
 * square's centre against that table and otherwise falls back to the border length each sheet
 * shares with the square; SheetOfCode reads pp and uu from a code.
 */
#include "geo/sheet_area.h"

#include <algorithm>
#include <cmath>

namespace tundrix {

namespace {
constexpr std::array<int, 8> kColumnEdges = {17, 56, 93, 131, 170, 207, 245, 282};
// Picture y falls as latitude rises, so these run from band 62 at the bottom of the picture up to
// band 69 at the top.
constexpr std::array<int, 8> kRowEdges = {228, 198, 168, 136, 106, 75, 45, 14};
}  // namespace

const std::array<HitRect, kHitRectCount>& SheetHitTable() {
    static const std::array<HitRect, kHitRectCount> table = {{
        {17, 198, 131, 228, 1},  {17, 168, 93, 198, 2},   {93, 168, 170, 198, 3},  {170, 168, 207, 228, 4},
        {17, 136, 93, 168, 5},   {93, 136, 131, 168, 6},  {93, 106, 131, 136, 7},  {93, 75, 170, 106, 8},
        {56, 14, 93, 45, 9},     {131, 14, 170, 75, 10},  {170, 75, 245, 106, 11}, {245, 75, 282, 136, 12},
        {207, 136, 282, 168, 13}, {170, 136, 207, 168, 14}, {207, 106, 244, 136, 15}, {56, 106, 93, 136, 5},
        {93, 14, 131, 75, 9},
    }};
    return table;
}

int HitTestSheet(double x, double y) {
    for (const auto& r : SheetHitTable())
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return r.sheet;
    return 0;
}

const std::array<MarkerPlace, 15>& SheetMarkerPlaces() {
    static const std::array<MarkerPlace, 15> places = {{
        {64, 204}, {44, 172}, {120, 172}, {180, 188}, {44, 144}, {100, 144}, {100, 112}, {120, 80},
        {100, 36}, {140, 36}, {196, 80}, {252, 96}, {232, 144}, {180, 144}, {216, 112},
    }};
    return places;
}

namespace {

// Piecewise-linear interpolation over the edges; beyond the last cell the
// nearest cell's scale continues.
double Interpolate(const std::array<int, 8>& edges, double cells) {
    // Clamping i to 0..6 lets f drop below 0 or pass 1, so the first or last cell's slope is
    // extended.
    int i = static_cast<int>(std::floor(cells));
    i = std::clamp(i, 0, 6);
    const double f = cells - i;
    return edges[static_cast<std::size_t>(i)] + f * (edges[static_cast<std::size_t>(i + 1)] - edges[static_cast<std::size_t>(i)]);
}

}  // namespace

double PictureX(double longitude) { return Interpolate(kColumnEdges, longitude / 36000.0 - (100 + kFirstLonCode)); }
// A band is 40′ of latitude, 24000 tenth-seconds: 43°N is 1548000, which is band 64.5, cell 2.5,
// so y = 168 + 0.5 × (136 − 168) = 152.
double PictureY(double latitude) { return Interpolate(kRowEdges, latitude / 24000.0 - kFirstBand); }

int SheetOfSquare(int pp, int uu) {
    const int col = uu - kFirstLonCode;
    const int row = pp - kFirstBand;
    // The grid ends at 146° E, but Kunashiri, Shikotan and the Habomai islets
    // lie past it: the one column east of it (as wide as the last) is filed by
    // shared border too. North and south of the grid nothing is filed.
    if (col < 0 || col > 7 || row < 0 || row > 6) return 0;
    const int left = kColumnEdges[static_cast<std::size_t>(col)];
    // The column east of the grid gets the last column's width: 2 × 282 − 245 = 319.
    const int right = col + 1 < static_cast<int>(kColumnEdges.size())
                          ? kColumnEdges[static_cast<std::size_t>(col + 1)]
                          : 2 * kColumnEdges[7] - kColumnEdges[6];
    const int bottom = kRowEdges[static_cast<std::size_t>(row)];
    const int top = kRowEdges[static_cast<std::size_t>(row + 1)];
    if (int s = HitTestSheet((left + right) / 2.0, (top + bottom) / 2.0)) return s;
    // Indexed by sheet number 1..15; slot 0 stays zero, so best can start at 0.
    std::array<int, 16> border{};
    for (const auto& r : SheetHitTable()) {
        const auto overlap = [](int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); };
        int shared = 0;
        // For example, column 7 at row 3 (x 282..319, y 106..136) shares 30 with sheet 12 (y
        // 75..136) and nothing with sheet 13, so it goes to sheet 12.
        if (r.right == left || r.left == right) shared += overlap(top, bottom, r.top, r.bottom);
        if (r.bottom == top || r.top == bottom) shared += overlap(left, right, r.left, r.right);
        border[static_cast<std::size_t>(r.sheet)] += shared;
    }
    int best = 0;
    // The strict comparison keeps the lower sheet on a tie and leaves 0 when nothing touches.
    for (int s = 1; s <= 15; ++s)
        if (border[static_cast<std::size_t>(s)] > border[static_cast<std::size_t>(best)]) best = s;
    return best;
}

int SheetOfCode(std::string_view code) {
    if (code.size() < 4) return 0;
    for (int i = 0; i < 4; ++i)
        if (code[static_cast<std::size_t>(i)] < '0' || code[static_cast<std::size_t>(i)] > '9') return 0;
    // Only the first four digits are read, so "644142" and "6441" give the same sheet.
    const int pp = (code[0] - '0') * 10 + (code[1] - '0');
    const int uu = (code[2] - '0') * 10 + (code[3] - '0');
    return SheetOfSquare(pp, uu);
}

}  // namespace tundrix
