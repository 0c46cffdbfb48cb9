// The mouse on the map: the pointer read-out, the area square, the rubber
// line, and placing lines, points and texts by clicks.

#include <cstdlib>

#include "app/editor.h"
#include "app/grid_coordinates.h"
#include "app/editor_internal.h"

namespace tundrix {

namespace {

// The geographic position of the pointer as last read out.
GeoPoint CursorGeo(const MapCanvas& c) { return {c.cursorLongitude, c.cursorLatitude}; }

// The pointer's view coordinates turned into surface coordinates.
SurfacePoint CursorOnSurface(const MapCanvas& c) { return ViewToSurface(c, c.cursorX, c.cursorY); }

// Follows the pointer with the area box while it is not fixed.
void FollowWithAreaBox(AppState& state) {
    // The square is recomputed from the anchor to the pointer and the box placed from it; its
    // visibility and solidity stay as they are.
    ComputeAreaSquare(state.canvas, state.view.span);
    AreaBoxShape& box = state.session.markers.shpAreaBox;
    const AreaBoxShape placed = PlaceAreaBox(state.canvas);
    box.left = placed.left;
    box.top = placed.top;
    box.side = placed.side;
}

}  // namespace

// The side is the larger of |dx| and |dy|, raised to at least 100, and each direction is +1 unless
// its offset is negative. For example, anchor (500,500) and pointer (450,800) give dx -50 and dy
// 300, so side 300, dirX -1 and dirY +1.
void ComputeAreaSquare(MapCanvas& canvas, std::int32_t span) {
    const std::int64_t dx = std::int64_t(canvas.cursorX) - canvas.selX1;
    const std::int64_t dy = std::int64_t(canvas.cursorY) - canvas.selY1;
    std::int64_t side = std::llabs(dx) < std::llabs(dy) ? std::llabs(dy) : std::llabs(dx);
    canvas.selDirX = dx < 0 ? -1 : 1;
    canvas.selDirY = dy < 0 ? -1 : 1;
    // Also gives a square of side 100 when the pointer sits on the anchor.
    if (side < 100) side = 100;
    // Kept inside the view: the first edge the square would cross sets its
    // side, and the other edges are not looked at.
    const std::int64_t farX = canvas.selX1 + side * canvas.selDirX;
    const std::int64_t farY = canvas.selY1 + side * canvas.selDirY;
    if (farX < 0) {
        // For example, anchor x 50 with dirX -1 and side 100 gives farX -50, so the side shrinks
        // to 50 and reaches exactly to the left edge.
        side = canvas.selX1;
    } else if (farX > span) {
        side = std::int64_t(span) - canvas.selX1;
    } else if (farY < 0) {
        side = canvas.selY1;
    } else if (farY > span) {
        side = std::int64_t(span) - canvas.selY1;
    }
    // An anchor outside the view (a click released past its edge) leaves no
    // square inside it; "拡大" refuses the empty square.
    if (side < 0) side = 0;
    canvas.selSide = static_cast<std::int32_t>(side);
}

// Converts the square from view units to surface units by dividing by the divisor and flipping y,
// since view y grows upward. For example, selX1 200, selY1 300, side 100, dirX -1, dirY +1,
// divisor 2 and canvas side 500 give left 50, top 500 - 400/2 = 300 and side 50.
AreaBoxShape PlaceAreaBox(const MapCanvas& canvas) {
    AreaBoxShape box;
    const double divisor = canvas.divisor;
    const double left = canvas.selDirX < 0 ? double(canvas.selX1) - canvas.selSide : double(canvas.selX1);
    const double upper = canvas.selDirY <= 0 ? double(canvas.selY1) : double(canvas.selY1) + canvas.selSide;
    box.left = left / divisor;
    box.top = canvas.side - upper / divisor;
    box.side = canvas.selSide / divisor;
    return box;
}

// Stores the pointer both as longitude and latitude and as a mesh code with offsets inside the
// mesh, both taken from the same pointer coordinates.
void PlaceAtPointer(MapPosition& position, const ViewRange& view, const MapCanvas& canvas) {
    position.longitude = canvas.cursorLongitude;
    position.latitude = canvas.cursorLatitude;
    const MeshPoint at = ViewToPosition(view, canvas.cursorX, canvas.cursorY);
    position.meshCode = at.code;
    position.normX = at.x;
    position.normY = at.y;
}

Outcome PointerMoved(AppState& state, double sx, double sy) {
    MapCanvas& c = state.canvas;
    // The read-out is updated first, so the texts and markers below use the new pointer position.
    UpdateCursorReadout(state.view, c, sx, sy);
    Outcome o;
    o.cursorText = FormatPositionLong(CursorGeo(c));
    o.cursorPlaneText = PlaneReadout(state, CursorGeo(c));
    const EditSession& s = state.session;
    // Only a line with its start placed (step 1) and an area square not yet fixed (step 1) follow
    // the pointer; other moves flag no marker change.
    if (s.editMode == EditMode::Line && s.lineStep == 1) {
        state.session.markers.linLine.to = CursorOnSurface(c);
        o.markersChanged = true;
    } else if (s.editMode == EditMode::Area && s.areaStep == 1) {
        FollowWithAreaBox(state);
        o.markersChanged = true;
    }
    return o;
}

namespace editor_internal {

// Step 0 anchors the square, step 1 fixes it, and step 2 ignores further left clicks without
// flagging any marker change.
Outcome AreaLeftClick(AppState& state) {
    MapCanvas& c = state.canvas;
    AreaBoxShape& box = state.session.markers.shpAreaBox;
    Outcome o;
    switch (state.session.areaStep) {
        case 0:
            c.selX1 = c.cursorX;
            c.selY1 = c.cursorY;
            o.entry.startRow = SplitGeoForEntry(CursorGeo(c));
            // Placed at once, as the next move at this place would place it.
            FollowWithAreaBox(state);
            box.visible = true;
            box.solid = false;
            state.session.areaStep = 1;
            break;
        case 1:
            // The far corner comes from the side and directions last computed, not from the click
            // position. For example, anchor (500,500), side 300, dirX -1 and dirY +1 give
            // (200,800).
            c.selX2 = c.selX1 + c.selSide * c.selDirX;
            c.selY2 = c.selY1 + c.selSide * c.selDirY;
            {
                const AreaBoxShape placed = PlaceAreaBox(c);
                box.left = placed.left;
                box.top = placed.top;
                box.side = placed.side;
            }
            // The end row is the fixed corner mapped through the view, not the pointer's read-out.
            o.entry.endRow = SplitGeoForEntry(ViewToGeo(state.view, c.selX2, c.selY2));
            // Focus moves to the "拡大" button once the square is fixed.
            o.focus = FocusMove{FocusTarget::ZoomInButton, 0};
            box.solid = true;
            state.session.areaStep = 2;
            break;
        default: return o;
    }
    o.markersChanged = true;
    return o;
}

}  // namespace editor_internal

namespace {

// Undoes one area step: step 1 drops the box, step 2 lets it follow again, and step 0 returns an
// empty Outcome.
Outcome AreaRightClick(AppState& state) {
    AreaBoxShape& box = state.session.markers.shpAreaBox;
    if (state.session.areaStep == 1) {
        box.visible = false;
        state.session.areaStep = 0;
    } else if (state.session.areaStep == 2) {
        box.solid = false;  // follows the pointer again from its anchor
        state.session.areaStep = 1;
    } else {
        return {};
    }
    Outcome o;
    o.markersChanged = true;
    return o;
}

// A left click places the start (step 0), then the end, which turns on "入力決定" (step 1), and is
// ignored at step 2. A right click steps back one step, and at step 0 it does nothing.
Outcome LineClick(AppState& state, PointerButton button) {
    EditSession& s = state.session;
    SurveyLine& line = state.session.cursor.editLine;
    RubberLine& rubber = s.markers.linLine;
    Outcome o;
    if (button == PointerButton::Left) {
        if (s.lineStep == 0) {
            // The rubber line takes the colour of the record in the buffer and starts and ends at
            // the pointer until the pointer moves.
            rubber.color = ColorOf(line.colorIndex);
            rubber.visible = true;
            rubber.from = rubber.to = CursorOnSurface(state.canvas);
            PlaceAtPointer(line.start, state.view, state.canvas);
            o.entry.startRow = SplitGeoForEntry(line.start.Geo());
            s.lineStep = 1;
        } else if (s.lineStep == 1) {
            PlaceAtPointer(line.end, state.view, state.canvas);
            o.entry.endRow = SplitGeoForEntry(CursorGeo(state.canvas));
            s.lineStep = 2;
            o.confirmEnabled = true;
        } else {
            return o;
        }
    } else {
        if (s.lineStep == 1) {
            // Dropping back to step 0 hides the rubber line, but the start already written into
            // the buffer is not reset.
            rubber.visible = false;
            s.lineStep = 0;
        } else if (s.lineStep == 2) {
            // The end stays in the buffer until the next left click, and
            // "入力決定" stays on.
            s.lineStep = 1;
        } else {
            return o;
        }
    }
    o.markersChanged = true;
    return o;
}

// There is no step here: each left click moves the point's position in the buffer to the pointer
// and turns on "入力決定" again.
Outcome PointClick(AppState& state) {
    PointShape& shape = state.session.markers.shpPoint;
    SurveyPoint& point = state.session.cursor.editPoint;
    shape.centre = CursorOnSurface(state.canvas);
    shape.color = ColorOf(point.colorIndex);
    shape.visible = true;
    PlaceAtPointer(point.position, state.view, state.canvas);
    Outcome o;
    o.entry.startRow = SplitGeoForEntry(point.position.Geo());
    o.confirmEnabled = true;
    o.markersChanged = true;
    return o;
}

Outcome TextClick(AppState& state) {
    TextShape& shape = state.session.markers.shpText;
    SurveyText& text = state.session.cursor.editText;
    // The text shape is drawn with its top-left corner at the pointer.
    shape.topLeft = CursorOnSurface(state.canvas);
    shape.color = ColorOf(text.colorIndex);
    shape.visible = true;
    PlaceAtPointer(text.position, state.view, state.canvas);
    Outcome o;
    o.entry.startRow = SplitGeoForEntry(text.position.Geo());
    o.confirmEnabled = true;
    o.markersChanged = true;
    return o;
}

}  // namespace

// Clearing typedPosition and hiding the jump mark happen for any button, including Other, before
// Other returns. In Point and Text modes the right button does nothing further.
Outcome PointerReleased(AppState& state, PointerButton button) {
    // A place picked on the map wins over typed coordinates.
    state.session.typedPosition = false;
    // The mark of a jump stays until the next click.
    Outcome shown;
    if (state.session.markers.jump.visible) {
        state.session.markers.jump.visible = false;
        shown.markersChanged = true;
    }
    if (button == PointerButton::Other) return shown;
    switch (state.session.editMode) {
        case EditMode::Area:
            shown |= button == PointerButton::Left ? editor_internal::AreaLeftClick(state) : AreaRightClick(state);
            break;
        case EditMode::Line: shown |= LineClick(state, button); break;
        case EditMode::Point:
            if (button == PointerButton::Left) shown |= PointClick(state);
            break;
        case EditMode::Text:
            if (button == PointerButton::Left) shown |= TextClick(state);
            break;
    }
    return shown;
}

}  // namespace tundrix
