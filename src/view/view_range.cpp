/*
 * Converts between view coordinates, geographic values and mesh positions, and changes the
 * displayed square: fitting it to the loaded terrain, zooming in to a selection, zooming out about
 * the centre and panning. Each corner is held as a mesh code plus an offset within that mesh, and
 * ShiftCorners is the one function here that sets them. The derived corner longitudes and
 * latitudes and the grid stay stale until UpdateViewDerived runs. BindCanvas then fits a MapCanvas
 * to the new span.
 */
#include "view/view_range.h"

#include <algorithm>

#include "base/rounding.h"
#include "geo/terrain.h"

namespace tundrix {

// Each view unit adds 0.45 to longitude and 0.3 to latitude from the lower-left corner before
// rounding: x = 20 and y = 20 give the corner's longitude + 9 and latitude + 6.
GeoPoint ViewToGeo(const ViewRange& view, std::int32_t x, std::int32_t y) {
    return {static_cast<std::int32_t>(RoundEven(view.lowerLeftLongitude + x * 0.45)),
            static_cast<std::int32_t>(RoundEven(view.lowerLeftLatitude + y * 0.3))};
}

// Both directions round, so a round trip can lose a unit: view x = 1 maps to the corner's own
// longitude, which maps back to 0.
ViewPoint GeoToView(const ViewRange& view, GeoPoint p) {
    return {static_cast<std::int32_t>(RoundEven((double(p.longitude) - view.lowerLeftLongitude) / 0.45)),
            static_cast<std::int32_t>(RoundEven((double(p.latitude) - view.lowerLeftLatitude) / 0.3))};
}

// Each mesh column or row of difference counts 10000 units, then the offset within the mesh is
// added and the view corner's offset removed: one column east at x = 500 with lowerLeftX = 300
// gives 10200.
ViewPoint PositionToView(const ViewRange& view, std::string_view code, std::int32_t x, std::int32_t y) {
    return {(MeshColumnIndex(code) - MeshColumnIndex(view.lowerLeftCode)) * 10000 + x - view.lowerLeftX,
            (MeshRowIndex(code) - MeshRowIndex(view.lowerLeftCode)) * 10000 + y - view.lowerLeftY};
}

// The sums are 64-bit so they may run past one mesh; ShiftMeshCode and WrapOffset split each sum
// into a code and an offset, the same split ShiftCorners uses.
MeshPoint ViewToPosition(const ViewRange& view, std::int64_t x, std::int64_t y) {
    const std::int64_t a = view.lowerLeftX + x;
    const std::int64_t b = view.lowerLeftY + y;
    return {ShiftMeshCode(view.lowerLeftCode, a, b), WrapOffset(a), WrapOffset(b)};
}

bool GeoInView(const ViewRange& view, GeoPoint p) {
    return view.lowerLeftLongitude <= p.longitude && p.longitude <= view.upperRightLongitude &&
           view.lowerLeftLatitude <= p.latitude && p.latitude <= view.upperRightLatitude;
}


// Scans every mesh for its column and row bounds, seeded from mesh 1, and takes the larger extent
// so the result is square: meshes over 3 columns and 2 rows give gridSide 3 and span 30000,
// anchored at the smallest column and row.
bool ComputeFullExtent(ViewRange& view, const TerrainModel& terrain) {
    if (terrain.Empty()) return false;
    const auto& first = terrain.Mesh(1).code;
    std::int32_t minC = MeshColumnIndex(first), maxC = minC;
    std::int32_t minR = MeshRowIndex(first), maxR = minR;
    for (const auto& m : terrain.Meshes()) {
        const auto c = MeshColumnIndex(m.code);
        const auto r = MeshRowIndex(m.code);
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    }
    const std::int32_t w = maxC - minC + 1;
    const std::int32_t h = maxR - minR + 1;
    const std::int32_t n = w > h ? w : h;
    view.gridSide = n;
    view.span = n * 10000;
    view.lowerLeftCode = FixedCode(MeshCodeOf(minC, minR));
    // The corners cover whole meshes: offset 0 at the lower-left and 9999, the last unit, at the
    // upper-right.
    view.lowerLeftX = view.lowerLeftY = 0;
    view.upperRightCode = FixedCode(MeshCodeOf(minC + n - 1, minR + n - 1));
    view.upperRightX = view.upperRightY = 9999;
    return true;
}

void UpdateViewDerived(ViewRange& view, const TerrainModel& terrain) {
    const auto ll = MeshToGeo(view.lowerLeftCode, view.lowerLeftX, view.lowerLeftY);
    const auto ur = MeshToGeo(view.upperRightCode, view.upperRightX, view.upperRightY);
    view.lowerLeftLongitude = ll.longitude;
    view.lowerLeftLatitude = ll.latitude;
    view.upperRightLongitude = ur.longitude;
    view.upperRightLatitude = ur.latitude;
    const auto a = MeshColumnIndex(view.lowerLeftCode);
    const auto b = MeshRowIndex(view.lowerLeftCode);
    const auto c = MeshColumnIndex(view.upperRightCode);
    const auto d = MeshRowIndex(view.upperRightCode);
    // The side is the larger code difference plus one, floored at 0, so an upper-right code lying
    // west or south of the lower-left yields an empty grid.
    const auto n = std::max({c - a + 1, d - b + 1, 0});
    view.gridSide = n;
    view.grid.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), GridCell{});
    // Cells are stored row by row from the south, each row west to east, at index (r − 1) × n + k
    // − 1, the layout ViewRange::Cell reads.
    for (std::int32_t r = 1; r <= n; ++r) {
        for (std::int32_t k = 1; k <= n; ++k) {
            auto& cell = view.grid[static_cast<std::size_t>((r - 1) * n + k - 1)];
            cell.code = FixedCode(MeshCodeOf(a + k - 1, b + r - 1));
            cell.terrainIndex = static_cast<std::int16_t>(terrain.FindTerrainMesh(cell.code));
        }
    }
}

void BindCanvas(MapCanvas& canvas, const ViewRange& view) {
    // Spans under one mesh draw one normalised unit per surface unit; larger spans keep a 10000
    // side and scale down: span 30000 gives divisor 3 and cells of 3333.
    if (view.span < 10000) {
        canvas.side = static_cast<std::int16_t>(view.span);
        canvas.divisor = 1.0f;
    } else {
        canvas.side = 10000;
        canvas.divisor = static_cast<float>(view.span) / 10000.0f;
    }
    // The first mesh is shifted left and down by the lower-left offset within its mesh, in surface
    // units: lowerLeftX 4500 with divisor 3 gives xOffset0 −1500.
    canvas.xOffset0 = static_cast<std::int32_t>(RoundEven(-(view.lowerLeftX % 10000) / canvas.divisor));
    canvas.yOffset0 = static_cast<std::int32_t>(RoundEven(-(view.lowerLeftY % 10000) / canvas.divisor));
    canvas.xOffset = canvas.xOffset0;
    canvas.yOffset = canvas.yOffset0;
    canvas.cellWidth = canvas.cellHeight = static_cast<std::int32_t>(RoundEven(10000 / canvas.divisor));
    canvas.selX1 = canvas.selY1 = canvas.selX2 = canvas.selY2 = 0;
    canvas.cursorX = canvas.cursorY = 0;
    canvas.cursorLongitude = canvas.cursorLatitude = 0;
    canvas.selSide = 100;
    canvas.selDirX = canvas.selDirY = 0;
}

void CentredHalfSquare(MapCanvas& canvas, const ViewRange& view) {
    // a is one less than half the span and becomes selSide, so ZoomInToSquare's new span of
    // selSide + 1 is half the old one: span 10000 gives a = 4999 and a new span of 5000.
    const auto a = static_cast<std::int32_t>(RoundEven(view.span / 2.0)) - 1;
    canvas.selX1 = canvas.selY1 = static_cast<std::int32_t>(RoundEven((view.span - a) / 2.0));
    canvas.selX2 = canvas.selX1 + a;
    canvas.selY2 = canvas.selY1 + a;
    canvas.selSide = a;
}

void ZoomInToSquare(ViewRange& view, const MapCanvas& canvas) {
    // Min and max order the corners whichever way the selection was dragged; the 64-bit sums may
    // run past one mesh before ShiftCorners folds them into codes and offsets.
    const std::int64_t x0 = std::int64_t(std::min(canvas.selX1, canvas.selX2)) + view.lowerLeftX;
    const std::int64_t y0 = std::int64_t(std::min(canvas.selY1, canvas.selY2)) + view.lowerLeftY;
    const std::int64_t x1 = std::int64_t(std::max(canvas.selX1, canvas.selX2)) + view.lowerLeftX;
    const std::int64_t y1 = std::int64_t(std::max(canvas.selY1, canvas.selY2)) + view.lowerLeftY;
    // Both new corners are measured from the old lower-left code, the upper-right one included,
    // since the selection is in view coordinates.
    const std::string oldCode = view.lowerLeftCode;
    ShiftCorners(view, oldCode, x0, y0, oldCode, x1, y1);
    // The side plus one counts both edge units.
    view.span = canvas.selSide + 1;
}

void ShiftCorners(ViewRange& view, std::string_view lowerBase, std::int64_t px, std::int64_t py,
                  std::string_view upperBase, std::int64_t qx, std::int64_t qy) {
    // Both codes are formed before either is set: a base may be a corner of the view.
    std::string lower = FixedCode(ShiftMeshCode(lowerBase, px, py));
    std::string upper = FixedCode(ShiftMeshCode(upperBase, qx, qy));
    view.lowerLeftCode = std::move(lower);
    view.upperRightCode = std::move(upper);
    view.lowerLeftX = WrapOffset(px);
    view.lowerLeftY = WrapOffset(py);
    view.upperRightX = WrapOffset(qx);
    view.upperRightY = WrapOffset(qy);
}

// Doubles the span until doubling would reach the full extent's span, which is then returned: with
// a full span of 30000 the steps are 10000 → 20000 → 30000 → nothing. No terrain also gives
// nothing.
std::optional<std::int32_t> NextZoomOutSpan(const ViewRange& view, const TerrainModel& terrain) {
    ViewRange full;
    if (!ComputeFullExtent(full, terrain)) return std::nullopt;
    // Doubled in 64 bits: a span read from an area file may be any 32-bit value.
    if (view.span < full.span) return 2 * std::int64_t(view.span) < full.span ? 2 * view.span : full.span;
    return std::nullopt;
}

void ZoomOut(ViewRange& view, std::int32_t newSpan) {
    // g is the growth on each side, half the difference: going from 10000 to 20000 moves each
    // corner out by 5000.
    const double g = (double(newSpan) - view.span) / 2.0;
    view.span = newSpan;
    const std::int64_t px = RoundEven(view.lowerLeftX - g), py = RoundEven(view.lowerLeftY - g);
    const std::int64_t qx = RoundEven(view.upperRightX + g), qy = RoundEven(view.upperRightY + g);
    ShiftCorners(view, view.lowerLeftCode, px, py, view.upperRightCode, qx, qy);
}

bool PanView(ViewRange& view, PanDirection direction) {
    // A step is a tenth of the span, so span 30000 moves 3000 units; north and east are positive
    // because view y grows northward and x eastward.
    const std::int32_t s = static_cast<std::int32_t>(RoundEven(view.span / 10.0));
    std::int32_t dx = 0, dy = 0;
    switch (direction) {
        case PanDirection::North: dy = s; break;
        case PanDirection::South: dy = -s; break;
        case PanDirection::West: dx = -s; break;
        case PanDirection::East: dx = s; break;
    }
    const std::int64_t px = view.lowerLeftX + dx, py = view.lowerLeftY + dy;
    const std::int64_t qx = view.upperRightX + dx, qy = view.upperRightY + dy;
    const std::string l = ShiftMeshCode(view.lowerLeftCode, px, py);
    const std::string u = ShiftMeshCode(view.upperRightCode, qx, qy);
    // Reads the two-digit decimal field at pos, or −1 when a character there is not a digit; a
    // code shorter than pos + 2 yields only the digits present.
    const auto two = [](const std::string& code, std::size_t pos) {
        int v = 0;
        for (std::size_t i = pos; i < pos + 2 && i < code.size(); ++i) {
            if (code[i] < '0' || code[i] > '9') return -1;  // off the grid: refuse
            v = v * 10 + (code[i] - '0');
        }
        return v;
    };
    // Both candidate corners are tested before anything is set, the lower-left against the low
    // limits and the upper-right against the high ones, so a refused pan leaves the view as it
    // was.
    if (two(l, 0) <= 56 || two(u, 0) >= 73 || two(l, 2) <= 34 || two(u, 2) > 50) return false;
    ShiftCorners(view, view.lowerLeftCode, px, py, view.upperRightCode, qx, qy);
    return true;
}

// Surface y runs down from the top and view y up from the bottom, hence side − sy: with side 10000
// and divisor 3, surface (100, 9900) gives view (300, 300).
ViewPoint SurfaceToView(const MapCanvas& canvas, double sx, double sy) {
    return {static_cast<std::int32_t>(RoundEven(sx * canvas.divisor)),
            static_cast<std::int32_t>(RoundEven((canvas.side - sy) * canvas.divisor))};
}

// The unrounded inverse of SurfaceToView.
SurfacePoint ViewToSurface(const MapCanvas& canvas, double x, double y) {
    return {x / canvas.divisor, canvas.side - y / canvas.divisor};
}

std::optional<GeoSurfaceFrame> GeoSurfaceFrameOf(const ViewRange& view, const MapCanvas& canvas) {
    GeoSurfaceFrame frame;
    frame.left = view.lowerLeftLongitude;
    frame.bottom = view.lowerLeftLatitude;
    frame.width = double(view.upperRightLongitude) - view.lowerLeftLongitude;
    frame.height = double(view.upperRightLatitude) - view.lowerLeftLatitude;
    frame.side = canvas.side;
    // GeoToSurface divides by width and height, so a zero in either yields no frame.
    if (frame.width == 0 || frame.height == 0) return std::nullopt;
    return frame;
}

// The geographic readout is taken from the view point after its rounding, not from the raw surface
// position.
void UpdateCursorReadout(const ViewRange& view, MapCanvas& canvas, double sx, double sy) {
    const auto v = SurfaceToView(canvas, sx, sy);
    canvas.cursorX = v.x;
    canvas.cursorY = v.y;
    const auto g = ViewToGeo(view, v.x, v.y);
    canvas.cursorLongitude = g.longitude;
    canvas.cursorLatitude = g.latitude;
}

}  // namespace tundrix
