#include "app/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/contour_dialog.h"
#include "app/editor.h"
#include "app/startup.h"
#include "base/rounding.h"
#include "view/terrain_render.h"

namespace tundrix {
namespace {

// The session's part of clearing the map markers: no area square is being
// chosen and no line is being drawn any more.
void ClearMarkSteps(EditSession& session) {
    session.areaStep = 0;
    session.lineStep = 0;
}

}  // namespace

Outcome ViewChanged(AppState& state) {
    UpdateViewDerived(state.view, state.terrain);
    ClearMarkSteps(state.session);
    state.session.markers.jump.visible = false;
    Outcome o = ClearMarkers(state);
    o.redraw = true;
    // In Area mode the 始点/終点 rows follow every change of the view.
    if (state.session.editMode == EditMode::Area) o |= ShowCurrentRecord(state);
    return o;
}

namespace {


// A point of the surface as fractions of the view's side from its lower-left
// corner, kept within the view. Nothing when the canvas is not bound.
struct ViewFraction {
    double x;
    double y;
};
std::optional<ViewFraction> FractionOf(const MapCanvas& canvas, double sx, double sy) {
    if (canvas.side <= 0 || !std::isfinite(sx) || !std::isfinite(sy)) return std::nullopt;
    const double side = canvas.side;
    return ViewFraction{std::clamp(sx / side, 0.0, 1.0), std::clamp((side - sy) / side, 0.0, 1.0)};
}

Outcome ZoomInToSelection(AppState& state) {
    Outcome o;
    if (state.canvas.selSide >= 100) {
        ZoomInToSquare(state.view, state.canvas);
        o = ViewChanged(state);
    } else {
        o.beep = true;
    }
    // A refused zoom lets the fixed square go as well.
    ClearMarkSteps(state.session);
    o |= ClearMarkers(state);
    return o;
}

Outcome ZoomOutAboutCentre(AppState& state) {
    const std::optional<std::int32_t> span = NextZoomOutSpan(state.view, state.terrain);
    if (!span) return Refused();
    ZoomOut(state.view, *span);
    return ViewChanged(state);
}

// One zoom-in step keeping the place at `at` where it is: the half-side square
// of the centred zoom, moved so that `at` divides it as it divides the view.
Outcome ZoomInAtFraction(AppState& state, ViewFraction at) {
    CentredHalfSquare(state.canvas, state.view);
    const std::int32_t a = state.canvas.selSide;
    if (a >= 100) {
        const std::int32_t room = state.view.span - 1 - a;  // how far the square can move within the view
        const auto x0 = std::clamp(static_cast<std::int32_t>(RoundEven(at.x * room)), 0, room);
        const auto y0 = std::clamp(static_cast<std::int32_t>(RoundEven(at.y * room)), 0, room);
        state.canvas.selX1 = x0;
        state.canvas.selY1 = y0;
        state.canvas.selX2 = x0 + a;
        state.canvas.selY2 = y0 + a;
    }
    Outcome o = ZoomInToSelection(state);
    o |= MarkCurrentRecord(state);
    return o;
}

// Where along one axis the grown view starts, in view units from the current
// lower-left corner: the growth shared out as `at` divides the view, then
// kept within what the full extent and the current view cover together, so
// that zooming out never drifts away from the terrain.
std::int64_t GrownStart(double at, std::int32_t span, std::int32_t newSpan, std::int64_t fullStart,
                        std::int32_t fullSpan) {
    const std::int64_t start = -static_cast<std::int64_t>(RoundEven(at * (double(newSpan) - span)));
    const std::int64_t lo = std::min<std::int64_t>(0, fullStart);
    const std::int64_t hi = std::max<std::int64_t>(span - 1, fullStart + fullSpan - 1);
    return std::clamp(start, lo, std::max(lo, hi - newSpan + 1));
}

Outcome ZoomOutAtFraction(AppState& state, ViewFraction at) {
    const std::optional<std::int32_t> newSpan = NextZoomOutSpan(state.view, state.terrain);
    ViewRange full;
    if (!newSpan || !ComputeFullExtent(full, state.terrain)) return Refused();
    ViewRange& v = state.view;
    const ViewPoint fullStart = PositionToView(v, full.lowerLeftCode, 0, 0);
    const std::int64_t x0 = GrownStart(at.x, v.span, *newSpan, fullStart.x, full.span);
    const std::int64_t y0 = GrownStart(at.y, v.span, *newSpan, fullStart.y, full.span);
    // Both corners from the old lower-left code, as a zoom to a square does.
    const std::int64_t px = v.lowerLeftX + x0, py = v.lowerLeftY + y0;
    const std::int64_t qx = px + *newSpan - 1, qy = py + *newSpan - 1;
    const std::string oldCode = v.lowerLeftCode;
    ShiftCorners(v, oldCode, px, py, oldCode, qx, qy);
    v.span = *newSpan;
    Outcome o = ViewChanged(state);
    o |= MarkCurrentRecord(state);
    return o;
}

// What follows a pan: the markers, the redraw, the current record's marker,
// and in Area mode the new corners in the entry rows.
Outcome Panned(AppState& state) {
    Outcome o = ViewChanged(state);
    o |= MarkCurrentRecord(state);
    return o;
}

bool Overlaps(const WindowBox& a, const WindowBox& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

}  // namespace

Outcome ZoomIn(AppState& state) {
    if (state.session.areaStep != 2) CentredHalfSquare(state.canvas, state.view);
    return ZoomInToSelection(state);
}

Outcome ZoomOut(AppState& state) {
    if (state.session.editMode != EditMode::Area) return Refused();
    return ZoomOutAboutCentre(state);
}

Outcome FullExtent(AppState& state) {
    ComputeFullExtent(state.view, state.terrain);
    return ViewChanged(state);
}

Outcome ZoomInPicture(AppState& state) {
    Outcome o = ZoomIn(state);
    o |= MarkCurrentRecord(state);
    return o;
}

Outcome ZoomOutPicture(AppState& state) {
    Outcome o = ZoomOutAboutCentre(state);
    if (!o.beep) o |= MarkCurrentRecord(state);
    return o;
}

Outcome Pan(AppState& state, PanDirection direction) {
    if (!PanView(state.view, direction)) return Refused();
    return Panned(state);
}

EditMode CycleMode(EditMode mode) {
    switch (mode) {
        case EditMode::Area: return EditMode::Line;
        case EditMode::Line: return EditMode::Point;
        case EditMode::Point: return EditMode::Text;
        case EditMode::Text: break;
    }
    return EditMode::Area;
}

Outcome Refresh(AppState&) {
    Outcome o;
    o.redraw = true;
    return o;
}

Outcome WheelZoom(AppState& state, double sx, double sy, int steps) {
    // The fractions stay right after each step: the view keeps its place under
    // the pointer, only the canvas is bound anew by the redraw.
    const std::optional<ViewFraction> at = FractionOf(state.canvas, sx, sy);
    if (!at) return Refused();
    Outcome all;
    for (int i = 0; i < std::abs(steps); ++i) {
        const Outcome step = steps > 0 ? ZoomInAtFraction(state, *at) : ZoomOutAtFraction(state, *at);
        all |= step;
        if (step.beep) break;
    }
    return all;
}

DragPanOutcome DragPan(AppState& state, double sdx, double sdy) {
    DragPanOutcome out;
    const MapCanvas& c = state.canvas;
    const auto s = static_cast<std::int32_t>(RoundEven(state.view.span / 10.0));
    if (c.side <= 0 || s <= 0 || !std::isfinite(sdx) || !std::isfinite(sdy)) return out;
    const double step = s / double(c.divisor);  // one pan step in surface units
    const auto stepsX = static_cast<int>(std::clamp(std::trunc(sdx / step), -1e6, 1e6));
    const auto stepsY = static_cast<int>(std::clamp(std::trunc(sdy / step), -1e6, 1e6));
    out.usedX = stepsX * step;
    out.usedY = stepsY * step;
    bool moved = false;
    // The map follows the pointer: dragging right shows what lies west,
    // dragging down what lies north.
    const auto walk = [&](int steps, PanDirection positive, PanDirection negative) {
        for (int i = 0; i < std::abs(steps); ++i) {
            if (!PanView(state.view, steps > 0 ? positive : negative)) {
                out.outcome.beep = true;
                return;
            }
            moved = true;
        }
    };
    walk(stepsX, PanDirection::West, PanDirection::East);
    walk(stepsY, PanDirection::North, PanDirection::South);
    if (moved) {
        const bool beep = out.outcome.beep;
        out.outcome = Panned(state);
        out.outcome.beep = beep;
    }
    return out;
}

bool MapSizeFits(const ViewRange& view, MapSize size, const ScreenRoom& room) {
    const MapSizeLayout& layout = MapSizeOf(size);
    const MapWidth width = ComputeMapWidth(view, layout.pictureHeight, kTwipsPerPixel);
    const int frameWidth = PixelsToTwips(width.pictureWidth) + room.frameWidth;
    const int frameHeight = PixelsToTwips(layout.pictureHeight) + room.frameHeight;
    return frameWidth <= room.screenWidth && room.mainHeight + frameHeight <= room.screenHeight;
}

Outcome SetMapSize(AppState& state, MapSize size, const ScreenRoom& room) {
    if (size == state.mapSize) return {};
    if (!MapSizeFits(state.view, size, room)) return Refused();
    state.mapSize = size;
    ClearMarkSteps(state.session);
    Outcome o = ClearMarkers(state);
    o.redraw = true;
    return o;
}

MapFollowPlaces FollowMap(int screenWidth, int screenHeight, int mainHeight, const WindowBox& oldMap,
                          const WindowBox& map, const WindowBox& cmd, const WindowBox& arrow) {
    MapFollowPlaces out;
    out.map = KeepOnScreen({map.left, map.top}, map.width, map.height, screenWidth, screenHeight);
    const WindowBox placedMap{out.map.left, out.map.top, map.width, map.height};
    const bool resized = oldMap.height != map.height;
    const auto homes = [&](const WindowBox& m) {
        return PlaceToolWindows(screenWidth, screenHeight, mainHeight, m.left + m.width, cmd.width, cmd.height,
                                arrow.width, arrow.height);
    };
    const ToolWindowPlaces oldHome = homes(oldMap);
    const ToolWindowPlaces home = homes(placedMap);
    // A window at its place beside the old map keeps beside the map; one
    // the map now covers goes there too.
    const auto follow = [&](const WindowBox& w, WindowPosition before, WindowPosition start) {
        const WindowPosition at{w.left, w.top};
        const bool covered = Overlaps(placedMap, w) && (resized || !Overlaps(oldMap, w));
        return KeepOnScreen(covered || at == before ? start : at, w.width, w.height, screenWidth, screenHeight);
    };
    out.cmd = follow(cmd, oldHome.cmd, home.cmd);
    out.arrow = follow(arrow, oldHome.arrow, home.arrow);
    return out;
}

ReselectOutcome ReselectTerrain(AppState& state, const std::array<bool, kSheetCount>& chosen) {
    ReselectOutcome out;
    const std::array<bool, kSheetCount> before = state.sheetSelection;
    state.sheetSelection = chosen;
    const SheetLoadOutcome loaded = LoadSelectedSheets(state);
    out.report = loaded.report;
    if (!loaded.loaded) {
        state.sheetSelection = before;
        return out;
    }
    out.loaded = true;
    // As after "新規作成", in Area mode.
    state.session.editMode = EditMode::Area;
    state.session.typedPosition = false;
    ClearMarkSteps(state.session);
    ResetCollections(state.survey);
    ResetCursor(state.survey, state.session.cursor);
    state.history.Clear();
    state.survey.itemLabels = DefaultItemLabels();
    ResetContourUse(state.survey, state.session.cursor);
    state.projectPath.clear();
    state.recoveredFrom.clear();
    out.outcome = ClearMarkers(state);
    out.outcome.redraw = true;
    out.outcome.modeChanged = EditMode::Area;
    out.outcome |= ShowCurrentRecord(state);
    out.outcome.refreshPointList = true;
    // The labels and points are new: an open contour dialog starts over.
    out.outcome |= ContourDialogAfterNewLabels(state);
    out.outcome.caption = "新規データ";
    return out;
}

}  // namespace tundrix
