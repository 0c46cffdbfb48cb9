// The background map's place in the drawing: under the terrain on the
// picture, inside the frame on paper, its credit in the corner; and the
// repaint for arriving tiles that leaves the window's state alone.

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/redraw.h"
#include "support/recording_surface.h"
#include "support/test_sheets.h"
#include "view/terrain_render.h"

namespace tundrix {
namespace {

using testing::DrawOp;
using testing::RecordingSurface;

// Notes how many operations the surface held when it was asked to draw, and
// draws one box of its own.
class StubBackground : public MapBackground {
public:
    std::string credit;
    std::vector<std::size_t> drawnAfter;
    void Draw(const ViewRange&, const MapCanvas& canvas, DrawingSurface& s) override {
        drawnAfter.push_back(dynamic_cast<RecordingSurface&>(s).ops.size());
        s.Box(0, 0, canvas.side, canvas.side, 0x123456);
    }
    std::string Attribution() const override { return credit; }
};

struct OneMeshState {
    AppState state;
    StubBackground background;
    OneMeshState() {
        const std::string bytes = testing::SheetBytes({testing::EdgeMesh("644142")});
        SheetProblem problem;
        EXPECT_TRUE(ParseSheetBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, state.terrain,
                                    problem));
        state.view.lowerLeftCode = FixedCode("644142");
        state.view.upperRightCode = FixedCode("644142");
        state.view.upperRightX = state.view.upperRightY = 9999;
        state.view.span = 10000;
        UpdateViewDerived(state.view, state.terrain);
        state.background = &background;
    }
};

TEST(MapBackground, DrawnUnderTheTerrainWithItsCreditInTheCorner) {
    OneMeshState m;
    m.background.credit = "地理院タイル";
    RecordingSurface picture;
    DrawMap(m.state, picture);
    // Right after the clear and the scale, before any line.
    ASSERT_EQ(m.background.drawnAfter.size(), 1u);
    ASSERT_EQ(m.background.drawnAfter[0], 2u);
    EXPECT_EQ(picture.ops[0].kind, DrawOp::Clear);
    EXPECT_EQ(picture.ops[2].kind, DrawOp::Box);
    const auto prints = picture.Prints();
    ASSERT_FALSE(prints.empty());
    const DrawOp& credit = prints.back();
    EXPECT_EQ(credit.text, "地理院タイル");
    // Lower right, 60 units in from both edges.
    EXPECT_DOUBLE_EQ(credit.x1 + picture.TextWidth(credit.text), 10000 - 60);
    EXPECT_DOUBLE_EQ(credit.y1 + picture.TextHeight(credit.text), 10000 - 60);

    // No credit, nothing printed for it.
    m.background.credit.clear();
    RecordingSurface plain;
    DrawMap(m.state, plain);
    EXPECT_EQ(plain.Prints().size(), prints.size() - 1);

    // On paper the frame of the square goes over the background's edge.
    RecordingSurface paper(true);
    MapCanvas canvas;
    BindCanvas(canvas, m.state.view);
    RenderTerrain(m.state.terrain, m.state.view, canvas, paper, &m.background);
    EXPECT_EQ(m.background.drawnAfter.back(), 0u);
    EXPECT_EQ(paper.ops[0].kind, DrawOp::Box);
    EXPECT_EQ(paper.ops[1].kind, DrawOp::Line);
}

TEST(MapBackground, RepaintKeepsTheAreaSquareAndPointer) {
    OneMeshState m;
    RecordingSurface first;
    DrawMap(m.state, first);
    m.state.canvas.selX1 = 100;
    m.state.canvas.selX2 = 900;
    m.state.canvas.cursorX = 444;
    RecordingSurface again;
    RepaintMap(m.state, again);
    EXPECT_EQ(m.state.canvas.selX1, 100);
    EXPECT_EQ(m.state.canvas.selX2, 900);
    EXPECT_EQ(m.state.canvas.cursorX, 444);
    // The same picture as the full redraw.
    ASSERT_EQ(again.ops.size(), first.ops.size());
    for (std::size_t i = 0; i < first.ops.size(); ++i) {
        EXPECT_EQ(again.ops[i].kind, first.ops[i].kind) << i;
        EXPECT_EQ(again.ops[i].x1, first.ops[i].x1) << i;
        EXPECT_EQ(again.ops[i].y2, first.ops[i].y2) << i;
    }
}

}  // namespace
}  // namespace tundrix
