#pragma once
// A state for the editor's tests: a view of one whole mesh (644142, span
// 10000), so that surface units equal view units with y turned over.

#include <gtest/gtest.h>

#include "app/editor.h"

namespace tundrix::testing {

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiseAppState(state, {});
        ViewRange& v = state.view;
        v.lowerLeftCode = FixedCode("644142");
        v.upperRightCode = FixedCode("644142");
        v.lowerLeftX = v.lowerLeftY = 0;
        v.upperRightX = v.upperRightY = 9999;
        v.span = 10000;
        UpdateViewDerived(v, state.terrain);
        BindCanvas(state.canvas, v);
    }

    // The pointer to view position (x, y).
    Outcome MoveTo(int x, int y) { return PointerMoved(state, x, 10000 - y); }
    Outcome Click(int x, int y, PointerButton button = PointerButton::Left) {
        MoveTo(x, y);
        return PointerReleased(state, button);
    }
    Outcome Switch(EditMode mode) { return SetMode(state, mode); }

    // An entry window holding the given rows (and nothing else typed).
    static EntryTexts Typed(std::array<std::string, 6> start, std::array<std::string, 6> end = {}) {
        EntryTexts e;
        for (std::size_t i = 0; i < 6; ++i) {
            e.coordinates[i] = start[i];
            e.coordinates[i + 6] = end[i];
        }
        return e;
    }

    // The corners of the view, as typed rows.
    static constexpr GeoPoint kLowerLeft{5085000, 1548000};   // 141°15′, 43°00′
    static constexpr GeoPoint kUpperRight{5089500, 1551000};  // 141°22′30″, 43°05′

    AppState state;
};

}  // namespace tundrix::testing
