#include "view/terrain_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/rounding.h"
#include "geo/coordinates.h"
#include "geo/terrain.h"
#include "support/recording_surface.h"
#include "support/test_sheets.h"
#include "view/drawing_surface.h"

namespace tundrix {
namespace {

using testing::DrawOp;
using testing::TestLine;
using testing::TestMesh;
using testing::RecordingSurface;

TerrainModel ModelOf(const std::vector<TestMesh>& meshes) {
    const std::string bytes = testing::SheetBytes(meshes);
    TerrainModel model;
    SheetProblem problem;
    const bool ok = ParseSheetBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, model, problem);
    EXPECT_TRUE(ok) << problem.what;
    return model;
}

// A square view of `span` whose lower-left corner is (x, y) in mesh `code`.
ViewRange ViewAt(const std::string& code, int x, int y, int span, const TerrainModel& terrain) {
    ViewRange v;
    v.lowerLeftCode = code;
    v.lowerLeftX = static_cast<std::int16_t>(x);
    v.lowerLeftY = static_cast<std::int16_t>(y);
    v.upperRightCode = ShiftMeshCode(code, x + span - 1, y + span - 1);
    v.upperRightX = WrapOffset(x + span - 1);
    v.upperRightY = WrapOffset(y + span - 1);
    v.span = span;
    UpdateViewDerived(v, terrain);
    return v;
}

// Terrain lines drawn: every line but the scale bar's three and the arrow's three.
int TerrainSegments(const RecordingSurface& s) { return static_cast<int>(s.Lines().size()) - 6; }

TEST(RenderTerrain, VisitsOnlyTheCellsTheViewTouches) {
    // 3 x 3 meshes around 644142, each with one two-segment line; 644153 left out.
    std::vector<TestMesh> meshes;
    for (const char* code : {"644142", "644143", "644144", "644152", "644162", "644163", "644154"}) {
        meshes.push_back(testing::EdgeMesh(code));
    }
    const TerrainModel terrain = ModelOf(meshes);
    struct Case {
        const char* name;
        int x, y;
        int segments;  // two per loaded mesh the walk visits
    };
    // The grid of the second case is 2 x 2, but the walk stays in its one row:
    // 644152 above is loaded and must not be drawn.
    const Case cases[] = {
        {"one whole mesh", 0, 0, 2},
        {"half a mesh east: one row of two", 5000, 0, 4},
        {"half a mesh both ways: four cells, 644153 not loaded", 5000, 5000, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRange view = ViewAt("644142", c.x, c.y, 10000, terrain);
        RecordingSurface surface;
        MapCanvas canvas;
        BindCanvas(canvas, view);
        RenderTerrain(terrain, view, canvas, surface);
        EXPECT_EQ(TerrainSegments(surface), c.segments);
    }
}

TEST(RenderTerrain, DrawsLayerOneKindZeroAndLayerTwoButKindNine) {
    // Each line starts at its own x so the drawn ones can be told apart.
    auto line = [](std::int32_t kind, std::int16_t x) { return TestLine{kind, {{x, 100}, {x, 200}}}; };
    TestMesh mesh{"644142",
                  {{line(0, 10), line(1, 20), line(9, 30)},
                   {line(0, 40), line(5, 50), line(9, 60)},
                   {line(0, 70)}}};
    const TerrainModel terrain = ModelOf({mesh});
    ViewRange view = ViewAt("644142", 0, 0, 10000, terrain);
    RecordingSurface surface;
    MapCanvas canvas;
    BindCanvas(canvas, view);
    RenderTerrain(terrain, view, canvas, surface);
    std::set<double> drawn;
    const auto lines = surface.Lines();
    for (std::size_t i = 0; i + 6 < lines.size(); ++i) drawn.insert(lines[i].x1);
    EXPECT_EQ(drawn, (std::set<double>{10, 40, 50}));
}

TEST(RenderTerrain, MapsVerticesThroughTheMeshOffsets) {
    // A single sheet's 8 x 8 meshes: span 80000, divisor 8, cells 1250 wide.
    std::vector<TestMesh> meshes;
    for (int q = 0; q < 8; ++q) {
        for (int v = 0; v < 8; ++v) {
            const std::string code = "6441" + std::to_string(q) + std::to_string(v);
            meshes.push_back({code, {{}}});
        }
    }
    meshes[static_cast<std::size_t>(1 * 8 + 2)].layers = {{TestLine{0, {{4000, 2000}, {4004, 2004}}}}};  // 644112
    const TerrainModel terrain = ModelOf(meshes);
    ViewRange view;
    ASSERT_TRUE(ComputeFullExtent(view, terrain));
    UpdateViewDerived(view, terrain);
    ASSERT_EQ(view.span, 80000);
    RecordingSurface surface;
    MapCanvas canvas;
    BindCanvas(canvas, view);
    RenderTerrain(terrain, view, canvas, surface);
    const auto lines = surface.Lines();
    ASSERT_EQ(lines.size(), 7u);
    // x = 2 * 1250 + 4000 / 8; y = 10000 - (1 * 1250 + 2000 / 8); 4004 / 8 = 500.5 rounds to even.
    EXPECT_EQ(lines[0].x1, 3000);
    EXPECT_EQ(lines[0].y1, 8500);
    EXPECT_EQ(lines[0].x2, 3000);
    EXPECT_EQ(lines[0].y2, 8500);
    // The map picture is cleared and scaled to side x side before drawing.
    ASSERT_GE(surface.ops.size(), 2u);
    EXPECT_EQ(surface.ops[0].kind, DrawOp::Clear);
    EXPECT_EQ(surface.ops[1].kind, DrawOp::Scale);
    EXPECT_EQ(surface.ops[1].x2, 10000);
    EXPECT_EQ(surface.ops[1].y2, 10000);
}

TEST(ScaleBar, PicksTheFirstDistanceNotAboveAThirdOfTheWidth) {
    struct Case {
        double widthMetres;
        const char* label;
    };
    const Case cases[] = {
        {60000, "20km"},   // exactly three times 20 km
        {59000, "10km"},
        {600000, "200km"},
        {5000000, "200km"},
        {6000, "2.0km"},
        {90, "20m"},
        {30, "10m"},
        {29, "10m"},       // narrower than 30 m: the last row all the same
        {1, "10m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widthMetres);
        EXPECT_STREQ(ScaleTable()[static_cast<std::size_t>(ScaleRowForWidth(c.widthMetres))].label, c.label);
    }
}

TEST(ScaleBar, DrawsTicksBarAndCentredLabel) {
    const TerrainModel terrain = ModelOf({testing::EdgeMesh("644142")});
    ViewRange view = ViewAt("644142", 0, 0, 10000, terrain);
    const double width = ViewWidthMetres(view);
    // One mesh at about 43.1 N is a little over 10 km wide: the 2.0 km row.
    ASSERT_GT(width, 10000);
    ASSERT_LT(width, 10300);
    RecordingSurface surface;
    MapCanvas canvas;
    BindCanvas(canvas, view);
    DrawScaleBar(view, canvas, surface);
    const auto lines = surface.Lines();
    ASSERT_EQ(lines.size(), 3u);
    const double x1 = 500 + 10000 / width * 2000;
    EXPECT_DOUBLE_EQ(lines[0].x1, 500);
    EXPECT_DOUBLE_EQ(lines[0].y1, 9400);
    EXPECT_DOUBLE_EQ(lines[0].y2, 9600);
    EXPECT_DOUBLE_EQ(lines[1].y1, 9500);
    EXPECT_DOUBLE_EQ(lines[1].x2, x1);
    EXPECT_DOUBLE_EQ(lines[2].x1, x1);
    const auto prints = surface.Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, "2.0km");
    EXPECT_DOUBLE_EQ(prints[0].x1, x1 - 25);  // five characters of 10 units, centred on the right tick
    EXPECT_DOUBLE_EQ(prints[0].y1, 9600);
}

TEST(NorthArrow, ThreeStrokesInTheUpperRightCorner) {
    RecordingSurface surface;
    MapCanvas canvas;
    canvas.side = 10000;
    DrawNorthArrow(canvas, surface);
    const auto lines = surface.Lines();
    ASSERT_EQ(lines.size(), 3u);
    const double expected[3][4] = {
        {9448, 355, 9448, 1688}, {9212, 977, 9448, 355}, {9212, 977, 9685, 1066}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)].x1, expected[i][0], 1e-6);
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)].y1, expected[i][1], 1e-6);
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)].x2, expected[i][2], 1e-6);
        EXPECT_NEAR(lines[static_cast<std::size_t>(i)].y2, expected[i][3], 1e-6);
    }
}

TEST(MapCaption, ShortFormAtTheSmallSizeLongFormOtherwise) {
    const TerrainModel terrain = ModelOf({testing::EdgeMesh("623901")});
    ViewRange view = ViewAt("623901", 0, 0, 10000, terrain);
    EXPECT_EQ(MapCaption(view, MapSize::Small), "(41:20:0.0 139:7:30.0)-(41:25:0.0 139:15:0.0)");
    const std::string middle = MapCaption(view, MapSize::Middle);
    EXPECT_EQ(middle, "(" + FormatPositionLong({view.lowerLeftLongitude, view.lowerLeftLatitude}) + ")-(" +
                          FormatPositionLong({view.upperRightLongitude, view.upperRightLatitude}) + ")");
    EXPECT_EQ(middle.rfind("(北緯41°20′", 0), 0u) << middle;
    EXPECT_EQ(MapCaption(view, MapSize::Large), middle);
}

TEST(MapFrame, NarrowsThePictureByTheCosineOfTheMeanLatitude) {
    const TerrainModel terrain = ModelOf({testing::EdgeMesh("644142"), testing::EdgeMesh("623901")});
    struct Case {
        const char* code;
        int pictureHeight;
        int pictureWidth;
        int windowTwips;
    };
    // 644142 spans 43.00 to 43.083 N: mean 43.0417; 1.5 x 450 x cos = 493.3.
    // 623901 spans 41.333 to 41.417 N: 1.5 x 280 x cos(41.375) = 315.2.
    const Case cases[] = {{"644142", 450, 493, 7496}, {"623901", 280, 315, 4790}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ViewRange view = ViewAt(c.code, 0, 0, 10000, terrain);
        const MapFrame frame = ComputeMapFrame(view, MapSize::Middle, c.pictureHeight);
        EXPECT_EQ(frame.width.pictureWidth, c.pictureWidth);
        EXPECT_NEAR(frame.width.windowWidthTwips, c.windowTwips, 1);
        EXPECT_EQ(frame.caption, MapCaption(view, MapSize::Middle));
    }
}

TEST(RenderTerrain, WalksACopySoTheBoundOffsetsStay) {
    // A print that follows a screen redraw must start from the bound offsets.
    const TerrainModel terrain = ModelOf({testing::EdgeMesh("644142"), testing::EdgeMesh("644143")});
    ViewRange view = ViewAt("644142", 5000, 0, 10000, terrain);
    MapCanvas canvas;
    BindCanvas(canvas, view);
    const MapCanvas bound = canvas;
    RecordingSurface first;
    RenderTerrain(terrain, view, canvas, first);
    EXPECT_EQ(canvas.xOffset, bound.xOffset);
    EXPECT_EQ(canvas.yOffset, bound.yOffset);
    RecordingSurface second;
    RenderTerrain(terrain, view, canvas, second);
    ASSERT_EQ(first.Lines().size(), second.Lines().size());
    EXPECT_EQ(first.Lines()[0].x1, second.Lines()[0].x1);
}

TEST(RenderTerrain, OnThePrinterDrawsTheFrameInsteadOfClearing) {
    const TerrainModel terrain = ModelOf({testing::EdgeMesh("644142")});
    ViewRange view = ViewAt("644142", 0, 0, 10000, terrain);
    RecordingSurface printer(true);
    MapCanvas canvas;
    BindCanvas(canvas, view);
    RenderTerrain(terrain, view, canvas, printer);
    EXPECT_EQ(printer.Count(DrawOp::Clear), 0);
    EXPECT_EQ(printer.Count(DrawOp::Scale), 0);
    const auto lines = printer.Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].x2, 10000);
    EXPECT_EQ(lines[3].x1, 10000);
    EXPECT_EQ(lines[3].y2, 10000);
    EXPECT_EQ(TerrainSegments(printer), 4 + 2);
}

TEST(RenderTerrain, AViewWhoseSpanDisagreesWithItsCodesEnds) {
    // A damaged area file: the span claims far more than the corner codes hold.
    const TerrainModel terrain = ModelOf({testing::EdgeMesh("644142")});
    ViewRange view = ViewAt("644142", 0, 0, 10000, terrain);
    view.span = 2000000000;
    RecordingSurface surface;
    MapCanvas canvas;
    BindCanvas(canvas, view);
    RenderTerrain(terrain, view, canvas, surface);
    EXPECT_EQ(TerrainSegments(surface), 2);
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

// Every point of every run the mesh drawing hands to the surface.
class RunSurface : public testing::RecordingSurface {
public:
    std::vector<SurfacePoint> points;
    void Polyline(std::span<const SurfacePoint> run, Rgb) override { points.insert(points.end(), run.begin(), run.end()); }
};

// The vertices of a line go through the single-precision quotient, the offset
// and the rounding to even one by one, whatever the length of the run (odd
// and even, so that runs are mapped a pair at a time and the last point
// alone), the sign of the coordinates and the divisor, also one so small that
// the sums leave the range of plain rounding.
TEST(DrawTerrainMesh, MapsEachVertexAsTheSingleRuleSays) {
    std::vector<std::pair<std::int16_t, std::int16_t>> points;
    for (int i = 0; i < 23; ++i)
        points.emplace_back(static_cast<std::int16_t>(i * 1237 % 10000 - (i % 5 == 0 ? 20000 : 0)),
                            static_cast<std::int16_t>(i * 4111 % 10000 + (i % 7 == 0 ? 20000 : 0)));
    points.emplace_back(std::int16_t{4004}, std::int16_t{-4004});  // 500.5 and -500.5 at a divisor of 8
    points.emplace_back(std::int16_t{32767}, std::int16_t{-32768});
    std::vector<TestMesh> meshes = {{"644100", {{}}}};
    for (std::size_t n : {2u, 3u, 4u, 25u})
        meshes[0].layers[0].push_back(TestLine{0, {points.begin(), points.begin() + static_cast<long>(n)}});
    const TerrainModel terrain = ModelOf(meshes);
    struct Case {
        float divisor;
        std::int32_t xOffset, yOffset;
        std::int16_t side;
    };
    const Case cases[] = {{8.0f, 2500, 1250, 10000}, {3.3f, -7, 123456, 30000}, {0.37f, -400000, 5, 777},
                          {1.0f, 0, 0, 1}, {1e-12f, 3, -3, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        MapCanvas canvas;
        canvas.meshIndex = 1;
        canvas.divisor = c.divisor;
        canvas.xOffset = c.xOffset;
        canvas.yOffset = c.yOffset;
        canvas.side = c.side;
        RunSurface surface;
        DrawTerrainMesh(terrain, canvas, surface);
        std::vector<SurfacePoint> expected;
        for (const TestLine& line : meshes[0].layers[0])
            for (const auto& [x, y] : line.points) {
                const float qx = static_cast<float>(x) / c.divisor, qy = static_cast<float>(y) / c.divisor;
                expected.push_back({static_cast<double>(RoundEven(double(c.xOffset) + double(qx))),
                                    double(c.side) - static_cast<double>(RoundEven(double(c.yOffset) + double(qy)))});
            }
        ASSERT_EQ(surface.points.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(surface.points[i].x, expected[i].x) << "point " << i;
            EXPECT_EQ(surface.points[i].y, expected[i].y) << "point " << i;
        }
    }
}

}  // namespace
}  // namespace tundrix
