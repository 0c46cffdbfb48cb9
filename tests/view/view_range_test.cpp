/*
 * Unit tests for the view-range functions, run against small terrain models built from mesh codes.
 * The tests cover computing the full extent, binding a canvas, mapping between surface and view
 * coordinates, zooming, panning and the cursor readout. Most tests call ComputeFullExtent, then
 * UpdateViewDerived, then BindCanvas, so the canvas reads an up-to-date ViewRange.
 */
#include "view/view_range.h"

#include <gtest/gtest.h>

#include "geo/terrain.h"

namespace tundrix {
namespace {

// Builds a model of meshes that carry only the given codes, with empty data, appended in the order
// given.
TerrainModel ModelOf(std::initializer_list<const char*> codes) {
    TerrainModel m;
    for (const char* c : codes) m.Append(TerrainMesh{c, {}});
    return m;
}

// Appends 64 meshes whose codes join pp, uu, row q and column v, so (64, 41) gives 644100 through
// 644177 with the row digit changing slowest.
TerrainModel FullSheet(int pp, int uu) {
    TerrainModel m;
    for (int q = 0; q < 8; ++q)
        for (int v = 0; v < 8; ++v)
            m.Append(TerrainMesh{std::to_string(pp) + std::to_string(uu) + std::to_string(q) + std::to_string(v), {}});
    return m;
}

// Eight meshes of 10000 units give span 80000, and a 10000-unit canvas then needs divisor 8, so
// each mesh cell is 10000 / 8 = 1250 wide.
TEST(ComputeFullExtent, AWholeSheetIsEightMeshesSquare) {
    const auto terrain = FullSheet(64, 41);
    ViewRange v;
    ASSERT_TRUE(ComputeFullExtent(v, terrain));
    EXPECT_EQ(v.span, 80000);
    EXPECT_EQ(v.lowerLeftCode, "644100");
    EXPECT_EQ(v.upperRightCode, "644177");
    EXPECT_EQ(v.upperRightX, 9999);
    UpdateViewDerived(v, terrain);
    MapCanvas c;
    BindCanvas(c, v);
    EXPECT_EQ(c.side, 10000);
    EXPECT_FLOAT_EQ(c.divisor, 8.0f);
    EXPECT_EQ(c.cellWidth, 1250);
    EXPECT_EQ(c.selSide, 100);
}

TEST(ComputeFullExtent, ShortSideIsPaddedNorthAndEmptyTerrainIsRefused) {
    // Columns 0 to 4 and rows 0 to 2 make a 5 by 3 block, which is padded to a 5 by 5 square grid.
    const auto terrain = ModelOf({"644100", "644104", "644120"});  // 5 columns, 3 rows
    ViewRange v;
    ASSERT_TRUE(ComputeFullExtent(v, terrain));
    EXPECT_EQ(v.gridSide, 5);
    UpdateViewDerived(v, terrain);
    ASSERT_EQ(v.grid.size(), 25u);
    // Cell takes 1-based row and column, and terrainIndex is the mesh's 1-based position in the
    // model; 644104 is row 1, column 5, and 644120 is row 3, column 1.
    EXPECT_EQ(v.Cell(1, 1).code, "644100");
    EXPECT_EQ(v.Cell(1, 1).terrainIndex, 1);
    EXPECT_EQ(v.Cell(1, 5).terrainIndex, 2);
    EXPECT_EQ(v.Cell(3, 1).terrainIndex, 3);
    for (int col = 1; col <= 5; ++col) {
        // Zero marks a padded cell with no mesh.
        EXPECT_EQ(v.Cell(4, col).terrainIndex, 0);
        EXPECT_EQ(v.Cell(5, col).terrainIndex, 0);
    }
    const ViewRange before = v;
    // A model with no meshes is refused and leaves the view unchanged.
    EXPECT_FALSE(ComputeFullExtent(v, TerrainModel{}));
    EXPECT_EQ(v.lowerLeftCode, before.lowerLeftCode);
    EXPECT_EQ(v.span, before.span);
}

TEST(BindCanvas, SmallSpansDrawOneToOne) {
    for (std::int32_t span : {5000, 10000}) {
        SCOPED_TRACE(span);
        ViewRange v;
        v.lowerLeftCode = "644100";
        v.span = span;
        MapCanvas c;
        BindCanvas(c, v);
        EXPECT_EQ(c.side, span == 5000 ? 5000 : 10000);
        EXPECT_FLOAT_EQ(c.divisor, 1.0f);
    }
}

TEST(SurfaceMapping, BothWays) {
    ViewRange v;
    v.span = 80000;
    MapCanvas c;
    BindCanvas(c, v);
    // These points are multiples of the divisor 8, so the round trip is exact.
    for (auto [x, y] : {std::pair{0, 0}, {8000, 16000}, {79992, 79992}}) {
        const auto s = ViewToSurface(c, x, y);
        EXPECT_EQ(SurfaceToView(c, s.x, s.y), (ViewPoint{x, y}));
    }
    EXPECT_EQ(SurfaceToView(c, 0, 10000), (ViewPoint{0, 0}));  // bottom-left of the surface
}

TEST(Zoom, HalfSquareInAndOutAgain) {
    const auto terrain = FullSheet(64, 41);
    ViewRange v;
    v.lowerLeftCode = "644100";
    v.span = 10000;
    v.upperRightCode = "644100";
    v.upperRightX = v.upperRightY = 9999;
    MapCanvas c;
    BindCanvas(c, v);
    CentredHalfSquare(c, v);
    EXPECT_EQ(c.selX1, 2500);  // round(2500.5) ties to even
    EXPECT_EQ(c.selX2, 7499);
    EXPECT_EQ(c.selSide, 4999);
    // The new span is selSide + 1, here 4999 + 1 = 5000, and the view origin moves to the
    // selection's corner.
    ZoomInToSquare(v, c);
    EXPECT_EQ(v.span, 5000);
    EXPECT_EQ(v.lowerLeftX, 2500);
    EXPECT_EQ(v.upperRightX, 7499);

    // Each case gives the next wider span, and the whole sheet, span 80000, has no wider span.
    struct Case { std::int32_t span; std::optional<std::int32_t> next; } cases[] = {
        {5000, 10000}, {60000, 80000}, {80000, std::nullopt}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.span);
        ViewRange z;
        z.span = k.span;
        EXPECT_EQ(NextZoomOutSpan(z, terrain), k.next);
    }
    // Zooming out to a whole mesh puts the view back on the mesh bounds 0 to 9999.
    ZoomOut(v, 10000);
    EXPECT_EQ(v.span, 10000);
    EXPECT_EQ(v.lowerLeftX, 0);
    EXPECT_EQ(v.upperRightX, 9999);
    EXPECT_EQ(v.lowerLeftCode, "644100");
}

TEST(Zoom, ASelectionOfSide100GivesSpan101) {
    ViewRange v;
    v.lowerLeftCode = "644100";
    v.span = 10000;
    MapCanvas c;
    c.selX1 = 9950;
    c.selY1 = 9950;
    c.selX2 = 10050;  // past the mesh's east edge
    c.selY2 = 10050;
    c.selSide = 100;
    ZoomInToSquare(v, c);
    EXPECT_EQ(v.span, 101);
    EXPECT_EQ(v.lowerLeftCode, "644100");
    // The selection crosses both the east and north edges, so the upper right moves one row and
    // one column to mesh 11, at 10050 - 10000 = 50.
    EXPECT_EQ(v.upperRightCode, "644111");
    EXPECT_EQ(v.upperRightX, 50);
}

TEST(PanView, StepsAndLimits) {
    ViewRange v;
    v.lowerLeftCode = "644100";
    v.lowerLeftX = 500;
    v.upperRightCode = "644100";
    v.upperRightX = 5499;
    v.upperRightY = 4999;
    v.span = 5000;
    // With span 5000 each step here is 500, so the first step only reaches the mesh's west edge.
    ASSERT_TRUE(PanView(v, PanDirection::West));
    EXPECT_EQ(v.lowerLeftX, 0);
    ASSERT_TRUE(PanView(v, PanDirection::West));  // 0 - 500 steps one mesh west
    EXPECT_EQ(v.lowerLeftCode, "644007");
    EXPECT_EQ(v.lowerLeftX, 9500);

    ViewRange edge;
    edge.lowerLeftCode = "603500";
    edge.lowerLeftX = 100;
    edge.upperRightCode = "603500";
    edge.upperRightX = 5099;
    edge.span = 5000;
    const ViewRange before = edge;
    EXPECT_FALSE(PanView(edge, PanDirection::West));  // would fall into longitude code 34
    EXPECT_EQ(edge.lowerLeftCode, before.lowerLeftCode);
    EXPECT_EQ(edge.lowerLeftX, before.lowerLeftX);
    // Only the blocked direction is refused; east is still allowed.
    EXPECT_TRUE(PanView(edge, PanDirection::East));
}

TEST(UpdateCursorReadout, StoresViewAndGeographicPosition) {
    const auto terrain = FullSheet(64, 41);
    ViewRange v;
    ComputeFullExtent(v, terrain);
    UpdateViewDerived(v, terrain);
    MapCanvas c;
    BindCanvas(c, v);
    // Surface (0, 10000) is the view origin, so the readout equals the lower-left corner.
    UpdateCursorReadout(v, c, 0, 10000);
    EXPECT_EQ(c.cursorX, 0);
    EXPECT_EQ(c.cursorY, 0);
    EXPECT_EQ(c.cursorLongitude, v.lowerLeftLongitude);
    EXPECT_EQ(c.cursorLatitude, v.lowerLeftLatitude);
    UpdateCursorReadout(v, c, 1250, 8750);
    // Surface x 1250 times divisor 8 is view x 10000, one mesh east, which here adds 4500 to the
    // longitude.
    EXPECT_EQ(c.cursorX, 10000);
    EXPECT_EQ(c.cursorLongitude, v.lowerLeftLongitude + 4500);
}

}  // namespace
}  // namespace tundrix
