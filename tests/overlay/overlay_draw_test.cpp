// Overlay drawing: point labels and the legend, the point square and label
// places with their rounding, straight and curved lines, the three loops
// (placed records only, foreground colour put back, legend only after a
// drawn point) and the current-record marker geometry.

#include "overlay/overlay_draw.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "geo/coordinates.h"
#include "geo/terrain.h"
#include "support/recording_surface.h"

namespace tundrix {
namespace {

using testing::DrawOp;
using testing::RecordingSurface;

constexpr Rgb kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
constexpr Rgb kOddColour = 0x123456;

// A view of `span` with its lower-left corner at (x, y) of mesh 644142, and
// the canvas bound to it.
struct Map {
    ViewRange view;
    MapCanvas canvas;

    explicit Map(int span, int x = 0, int y = 0) {
        view.lowerLeftCode = "644142";
        view.lowerLeftX = static_cast<std::int16_t>(x);
        view.lowerLeftY = static_cast<std::int16_t>(y);
        view.upperRightCode = ShiftMeshCode("644142", x + span - 1, y + span - 1);
        view.upperRightX = WrapOffset(x + span - 1);
        view.upperRightY = WrapOffset(y + span - 1);
        view.span = span;
        UpdateViewDerived(view, TerrainModel{});
        BindCanvas(canvas, view);
    }

    // A placed position at view coordinates (x, y), in both forms.
    MapPosition At(std::int64_t x, std::int64_t y) const {
        return PositionFromGrid(view.lowerLeftCode, view.lowerLeftX + x, view.lowerLeftY + y);
    }
};

SurveyPoint PointAt(const MapPosition& where, std::int16_t colour, const std::string& description) {
    SurveyPoint p;
    p.position = where;
    p.colorIndex = colour;
    p.description = description;
    return p;
}

TEST(OverlayLabels, LabelAndLegendFollowTheMask) {
    SurveyPoint point;
    point.items = {"x", "", "12", "", "", "", "", "", "", "ten"};
    ItemLabels labels = DefaultItemLabels();
    labels[2] = "深度";
    struct Case {
        const char* name;
        std::uint32_t mask;
        const char* description;
        const char* label;
        const char* legend;
    };
    const Case cases[] = {
        {"nothing chosen: both empty", 0, "A", "", ""},
        {"description only", 1, "A", "A", "説明"},
        {"empty description gives an empty label", 1, "", "", "説明"},
        {"description and item 3, one blank between", 1 | 8, "A", "A 12", "説明 深度"},
        {"empty description: item 3 without a leading blank", 1 | 8, "", "12", "説明 深度"},
        {"an empty item still takes its blank", 2 | 4 | 8, "A", "x  12", "項目1 項目2 深度"},
        {"item 10 is bit 10", 1024, "A", "ten", "項目10"},
        {"bits above 10 name nothing", 2048 | 4096, "A", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        point.description = c.description;
        EXPECT_EQ(PointLabel(point, c.mask), c.label);
        EXPECT_EQ(LegendText(labels, c.mask), c.legend);
    }
}

TEST(OverlayPoint, SquareAndLabelPlaces) {
    struct Case {
        const char* name;
        int span;
        std::int64_t x, y;             // view coordinates of the point
        double left, top, right, bottom;  // the square
        double labelX, labelY;          // top-left of the label "A 12" (40 x 12)
    };
    const Case cases[] = {
        // side 10000, divisor 1: a 40-unit square whatever the scale.
        {"side 10000: square of 40", 10000, 2500, 3000, 2480, 6980, 2520, 7020, 2480, 7000 - 14.4},
        // span 80000, divisor 8: 20 / 8 = 2.5 and 36 / 8 = 4.5 round to 2 and 4.
        {"divisor 8: positions round to even", 80000, 20, 36, -18, 9976, 22, 10016, -18, 9996 - 14.4},
        // side 5250: half the square is 10.5, and 89.5 / 110.5 round to 90 / 110.
        {"side 5250: corners round to even", 5250, 100, 5150, 90, 90, 110, 110, 80, 100 - 14.4},
        {"outside the view: drawn off the square", 10000, -500, 12000, -520, -2020, -480, -1980, -520, -2000 - 14.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Map map(c.span);
        SurveyPoint point = PointAt(map.At(c.x, c.y), 1, "A");
        point.items[2] = "12";
        RecordingSurface surface;
        DrawPoint(surface, point, 1 | 8, map.view, map.canvas);
        ASSERT_EQ(surface.ops.size(), 2u);
        const DrawOp& box = surface.ops[0];
        EXPECT_EQ(box.kind, DrawOp::Box);
        EXPECT_DOUBLE_EQ(box.x1, c.left);
        EXPECT_DOUBLE_EQ(box.y1, c.top);
        EXPECT_DOUBLE_EQ(box.x2, c.right);
        EXPECT_DOUBLE_EQ(box.y2, c.bottom);
        EXPECT_EQ(box.color, kRed);
        const DrawOp& label = surface.ops[1];
        EXPECT_EQ(label.kind, DrawOp::Print);
        EXPECT_EQ(label.text, "A 12");
        EXPECT_DOUBLE_EQ(label.x1, c.labelX);
        EXPECT_DOUBLE_EQ(label.y1, c.labelY);
        EXPECT_EQ(label.color, kRed);
    }
}

TEST(OverlayLine, StraightWithoutRelayPointsCurvedWithThem) {
    const Map map(10000);
    SurveyLine line;
    line.start = map.At(1000, 2000);
    line.end = map.At(5000, 2000);
    line.colorIndex = 2;
    line.description = "川";  // 3 bytes: 30 x 12 on the recording surface

    RecordingSurface straight;
    DrawLine(straight, line, map.view, map.canvas);
    ASSERT_EQ(straight.Lines().size(), 1u);
    const DrawOp seg = straight.Lines()[0];
    EXPECT_DOUBLE_EQ(seg.x1, 1000);
    EXPECT_DOUBLE_EQ(seg.y1, 8000);
    EXPECT_DOUBLE_EQ(seg.x2, 5000);
    EXPECT_DOUBLE_EQ(seg.y2, 8000);
    EXPECT_EQ(seg.color, kBlue);
    // Centred above the start, its bottom edge at the start's height.
    ASSERT_EQ(straight.Prints().size(), 1u);
    EXPECT_DOUBLE_EQ(straight.Prints()[0].x1, 1000 - 15);
    EXPECT_DOUBLE_EQ(straight.Prints()[0].y1, 8000 - 12);
    EXPECT_EQ(straight.Prints()[0].color, kBlue);

    const MapPosition relay = map.At(3000, 4000);
    line.relayPoints = {relay.Geo()};
    RecordingSurface curved;
    DrawLine(curved, line, map.view, map.canvas);
    const auto pieces = curved.Lines();
    ASSERT_EQ(pieces.size(), 42u);  // 21 samples per span, then the end
    EXPECT_DOUBLE_EQ(pieces.front().x1, 1000);
    EXPECT_DOUBLE_EQ(pieces.front().y1, 8000);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_DOUBLE_EQ(pieces[i].x1, pieces[i - 1].x2);
        EXPECT_DOUBLE_EQ(pieces[i].y1, pieces[i - 1].y2);
    }
    // It bends up through the relay point and comes back down to the end.
    double highest = 8000;
    for (const auto& p : pieces) {
        highest = std::min(highest, p.y2);
        EXPECT_EQ(p.color, kBlue);
    }
    EXPECT_LT(highest, 6100);
    EXPECT_NEAR(pieces.back().x2, 5000, 1.0);
    EXPECT_NEAR(pieces.back().y2, 8000, 1.0);
    EXPECT_EQ(curved.Prints().size(), 1u);
}

TEST(OverlayLoops, DrawOnlyPlacedRecordsAndPutTheForegroundColourBack) {
    const Map map(10000);
    SurveyData data;
    SurveyLine line;
    line.start = map.At(100, 100);
    line.end = map.At(900, 100);
    line.colorIndex = 1;
    SurveyLine startOnly;  // as a line file may hold it: no end to draw to
    startOnly.start = map.At(500, 500);
    data.lines.Assign({SurveyLine{}, line, startOnly});
    data.points.Assign({SurveyPoint{}, PointAt(map.At(2000, 2000), 3, "P"), SurveyPoint{}});
    SurveyText text;
    text.position = map.At(4000, 1000);
    text.colorIndex = 2;
    text.text = "沢";
    data.texts.Assign({SurveyText{}, text});
    data.labelMask = 1 | 2;

    RecordingSurface surface;
    surface.SetForeColor(kOddColour);
    DrawLines(surface, data, map.view, map.canvas);
    EXPECT_EQ(surface.ForeColor(), kOddColour);
    DrawPoints(surface, data, map.view, map.canvas);
    EXPECT_EQ(surface.ForeColor(), kOddColour);
    DrawTexts(surface, data, map.view, map.canvas);
    EXPECT_EQ(surface.ForeColor(), kOddColour);

    ASSERT_EQ(surface.Lines().size(), 1u);
    EXPECT_EQ(surface.Lines()[0].color, kRed);
    EXPECT_EQ(surface.Count(DrawOp::Box), 1);
    const auto prints = surface.Prints();
    ASSERT_EQ(prints.size(), 4u);  // line description, point label, legend, text
    EXPECT_EQ(prints[1].text, "P ");
    EXPECT_EQ(prints[1].color, kGreen);
    // The legend in the restored colour near the bottom-left.
    EXPECT_EQ(prints[2].text, "説明 項目1");
    EXPECT_EQ(prints[2].color, kOddColour);
    EXPECT_DOUBLE_EQ(prints[2].x1, 500);
    EXPECT_DOUBLE_EQ(prints[2].y1, 9350 - 12);
    // A text's top-left corner is at its position.
    EXPECT_EQ(prints[3].text, "沢");
    EXPECT_EQ(prints[3].color, kBlue);
    EXPECT_DOUBLE_EQ(prints[3].x1, 4000);
    EXPECT_DOUBLE_EQ(prints[3].y1, 9000);

    // A later drawing without a colour of its own takes the restored one.
    surface.Line(0, 0, 1, 1);
    EXPECT_EQ(surface.Lines().back().color, kOddColour);
}

TEST(OverlayLegend, AbsentWithoutAPlacedPointAndPresentWithOne) {
    const Map map(10000);
    SurveyData data;
    data.labelMask = 0;
    data.points.Assign({SurveyPoint{}, SurveyPoint{}});
    RecordingSurface none;
    DrawPoints(none, data, map.view, map.canvas);
    EXPECT_TRUE(none.ops.empty());

    data.points.Assign({SurveyPoint{}, PointAt(map.At(10, 10), 0, "")});
    RecordingSurface one;
    DrawPoints(one, data, map.view, map.canvas);
    const auto prints = one.Prints();
    ASSERT_EQ(prints.size(), 2u);  // the empty label, then the empty legend
    EXPECT_EQ(prints[1].text, "");
    EXPECT_DOUBLE_EQ(prints[1].x1, 500);
}

TEST(OverlayMarkers, CrossSizesOnATenThousandUnitView) {
    const Map map(10000);
    const MarkerCross cross = PointMarker(PointAt(map.At(2000, 3000), 0, ""), map.view, map.canvas);
    EXPECT_TRUE(cross.vertical.visible);
    EXPECT_TRUE(cross.horizontal.visible);
    // Vertical 180 up and 200 down; horizontal 160 left and 180 right.
    EXPECT_DOUBLE_EQ(cross.vertical.from.x, 2000);
    EXPECT_DOUBLE_EQ(cross.vertical.from.y, 7000 - 180);
    EXPECT_DOUBLE_EQ(cross.vertical.to.x, 2000);
    EXPECT_DOUBLE_EQ(cross.vertical.to.y, 7000 + 200);
    EXPECT_DOUBLE_EQ(cross.horizontal.from.x, 2000 - 160);
    EXPECT_DOUBLE_EQ(cross.horizontal.from.y, 7000);
    EXPECT_DOUBLE_EQ(cross.horizontal.to.x, 2000 + 180);
    EXPECT_DOUBLE_EQ(cross.horizontal.to.y, 7000);
    EXPECT_DOUBLE_EQ(cross.vertical.to.y - cross.vertical.from.y, 380);
    EXPECT_DOUBLE_EQ(cross.horizontal.to.x - cross.horizontal.from.x, 340);
}

TEST(OverlayMarkers, EndCrossOnlyForAnEndApartFromTheStart) {
    const Map map(10000);
    SurveyLine line;
    line.start = map.At(1000, 1000);
    struct Case {
        const char* name;
        MapPosition end;
        bool endShown;
    };
    const Case cases[] = {
        {"open line", map.At(3000, 1000), true},
        {"closed line: end at the start", map.At(1000, 1000), false},
        {"end not placed", MapPosition{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line.end = c.end;
        const LineMarkerSet m = LineMarkers(line, map.view, map.canvas);
        EXPECT_TRUE(m.start.vertical.visible);
        EXPECT_TRUE(m.start.horizontal.visible);
        EXPECT_DOUBLE_EQ(m.start.vertical.from.x, 1000);
        EXPECT_EQ(m.end.vertical.visible, c.endShown);
        EXPECT_EQ(m.end.horizontal.visible, c.endShown);
        if (c.endShown) {
            EXPECT_DOUBLE_EQ(m.end.horizontal.from.x, 3000 - 160);
            EXPECT_DOUBLE_EQ(m.end.horizontal.from.y, 9000);
        }
    }
}

TEST(OverlayMarkers, UnderlineJustBelowTheText) {
    const Map map(10000);
    SurveyText text;
    text.position = map.At(4000, 1000);
    const MarkerStroke u = TextUnderline(text, 50, 12, map.view, map.canvas);
    EXPECT_TRUE(u.visible);
    EXPECT_DOUBLE_EQ(u.from.x, 4000);
    EXPECT_DOUBLE_EQ(u.to.x, 4050);
    EXPECT_DOUBLE_EQ(u.from.y, 9000 + 13.2);
    EXPECT_DOUBLE_EQ(u.to.y, 9000 + 13.2);
}

}  // namespace
}  // namespace tundrix
