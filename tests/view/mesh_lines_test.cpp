#include "view/mesh_lines.h"

#include <gtest/gtest.h>

#include "geo/terrain.h"
#include "support/recording_surface.h"

namespace tundrix {
namespace {

// A view of exactly the second-level mesh 644142, bound to a 1000-unit canvas.
struct OneMeshView {
    ViewRange view;
    MapCanvas canvas;
    OneMeshView() {
        view.lowerLeftCode = FixedCode("644142");
        view.upperRightCode = FixedCode("644142");
        view.upperRightX = 9999;
        view.upperRightY = 9999;
        view.span = 10000;
        TerrainModel none;
        UpdateViewDerived(view, none);
        BindCanvas(canvas, view);
    }
};

TEST(MeshLines, ThirdLevelLinesCrossTheSecondLevelMeshInTenths) {
    OneMeshView v;
    testing::RecordingSurface surface;
    DrawMeshLines(v.view, v.canvas, surface, 3);
    const auto lines = surface.Lines();
    int vertical = 0, horizontal = 0;
    for (const auto& l : lines) {
        EXPECT_EQ(l.color, kMeshLineColor);
        if (l.x1 == l.x2) ++vertical;
        if (l.y1 == l.y2) ++horizontal;
        // Every line stays inside the view.
        for (double c : {l.x1, l.x2, l.y1, l.y2}) {
            EXPECT_GE(c, -1e-9);
            EXPECT_LE(c, v.canvas.side + 1e-9);
        }
    }
    // Both edges of the mesh and nine inner lines each way: the view's last
    // offset 9999 rounds to the mesh's north and east edges.
    EXPECT_EQ(vertical, 11);
    EXPECT_EQ(horizontal, 11);
    // The codes of the hundred squares, the south-west one first.
    const auto prints = surface.Prints();
    ASSERT_EQ(prints.size(), 100u);
    EXPECT_EQ(prints.front().text, "64414200");
    EXPECT_EQ(prints.back().text, "64414299");
    EXPECT_EQ(surface.ForeColor(), kBlack);  // left as it was
}

TEST(MeshLines, LevelsTooDenseOrNoneDrawNothing) {
    OneMeshView v;
    for (int level : {0, 4, -1}) {
        testing::RecordingSurface surface;
        DrawMeshLines(v.view, v.canvas, surface, level);
        EXPECT_TRUE(surface.ops.empty()) << level;
    }
    // The whole of Hokkaido at the third level: thousands of lines, none drawn.
    ViewRange wide = v.view;
    wide.lowerLeftCode = FixedCode("623900");
    wide.span = 80000 * 4;
    wide.upperRightCode = FixedCode("654677");
    TerrainModel none;
    UpdateViewDerived(wide, none);
    MapCanvas canvas;
    BindCanvas(canvas, wide);
    testing::RecordingSurface surface;
    DrawMeshLines(wide, canvas, surface, 3);
    EXPECT_TRUE(surface.ops.empty());
    DrawMeshLines(wide, canvas, surface, 1);
    EXPECT_FALSE(surface.Lines().empty());
}

}  // namespace
}  // namespace tundrix
