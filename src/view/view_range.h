#pragma once
// The displayed square (ViewRange) and its binding to a drawing surface
// (MapCanvas), as plain data with free functions. All lengths are normalised
// units (10000 = one second-level mesh) unless said otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/coordinates.h"
#include "geo/saved_range.h"
#include "view/drawing_surface.h"

namespace tundrix {

class TerrainModel;
class DrawingSurface;

struct GridCell {
    std::string code;              // fixed 6 characters
    std::int16_t terrainIndex = 0; // FindTerrainMesh of the code; 0 when not loaded
};

// The saved range and what UpdateViewDerived works out from it.
struct ViewRange : SavedRange {
    // Derived by UpdateViewDerived.
    std::int32_t lowerLeftLongitude = 0;
    std::int32_t lowerLeftLatitude = 0;
    std::int32_t upperRightLongitude = 0;
    std::int32_t upperRightLatitude = 0;
    std::vector<GridCell> grid;  // gridSide x gridSide, rows from the south, west to east
    std::int32_t gridSide = 0;

    const GridCell& Cell(int row, int column) const {  // 1-based
        return grid[static_cast<std::size_t>((row - 1) * gridSide + (column - 1))];
    }
};

// View conversions read the lower-left corner of the view.
GeoPoint ViewToGeo(const ViewRange& view, std::int32_t x, std::int32_t y);
ViewPoint GeoToView(const ViewRange& view, GeoPoint p);
ViewPoint PositionToView(const ViewRange& view, std::string_view code, std::int32_t x, std::int32_t y);
MeshPoint ViewToPosition(const ViewRange& view, std::int64_t x, std::int64_t y);
// Inclusive on all four edges.
bool GeoInView(const ViewRange& view, GeoPoint p);

struct MapCanvas {
    std::int16_t meshIndex = 0;
    std::int16_t side = 0;     // the surface is scaled side x side, (0, 0) top-left
    float divisor = 1.0f;      // normalised units per surface unit
    std::int32_t xOffset = 0;  // surface x of the west edge of the mesh being drawn
    std::int32_t yOffset = 0;  // surface units from the bottom edge up to the mesh's south edge
    std::int32_t xOffset0 = 0;
    std::int32_t yOffset0 = 0;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t selX1 = 0, selY1 = 0, selX2 = 0, selY2 = 0;  // view coordinates
    std::int32_t cursorX = 0, cursorY = 0;                     // view coordinates
    std::int32_t cursorLongitude = 0, cursorLatitude = 0;
    std::int32_t selSide = 100;
    std::int16_t selDirX = 0, selDirY = 0;
};

// Sets the persistent fields to the square of whole meshes, anchored at the
// south-west, that covers every loaded mesh, and gridSide. Returns false and
// leaves the view as it was when no terrain is loaded.
bool ComputeFullExtent(ViewRange& view, const TerrainModel& terrain);
// Recomputes the corner coordinates, gridSide and the grid.
void UpdateViewDerived(ViewRange& view, const TerrainModel& terrain);
// Sets side, divisor, offsets and cell sizes for the view; resets the
// selection and cursor fields.
void BindCanvas(MapCanvas& canvas, const ViewRange& view);
// The square of half the view's side centred in the view, into the selection fields.
void CentredHalfSquare(MapCanvas& canvas, const ViewRange& view);
// Makes the canvas's selection square the new view (caller refuses selSide < 100
// and runs UpdateViewDerived).
void ZoomInToSquare(ViewRange& view, const MapCanvas& canvas);
// Sets the view's corners: the lower-left one `lowerBase` shifted by (px, py)
// view units, the upper-right one `upperBase` shifted by (qx, qy), each kept
// as a mesh code and an offset within its mesh. Every change of the view
// range goes through here.
void ShiftCorners(ViewRange& view, std::string_view lowerBase, std::int64_t px, std::int64_t py,
                  std::string_view upperBase, std::int64_t qx, std::int64_t qy);
// The span to grow to, or nothing when the view already covers the full extent.
std::optional<std::int32_t> NextZoomOutSpan(const ViewRange& view, const TerrainModel& terrain);
// Grows the view about its centre to newSpan.
void ZoomOut(ViewRange& view, std::int32_t newSpan);

enum class PanDirection { North = 0, South = 1, West = 2, East = 3 };
// Moves the view a tenth of its side; false (view unchanged) when it would
// leave latitude bands 57..72 or longitude codes 35..50.
bool PanView(ViewRange& view, PanDirection direction);

// SurfacePoint: a point in the surface scale (view/drawing_surface.h).
ViewPoint SurfaceToView(const MapCanvas& canvas, double sx, double sy);
SurfacePoint ViewToSurface(const MapCanvas& canvas, double x, double y);
// What maps geographic places onto the canvas surface: the view's lower-left
// corner and its width and height (tenths of an arc-second), and the
// canvas's side. Worked out once per drawing, since a curve maps every one of
// its samples.
struct GeoSurfaceFrame {
    double left = 0;
    double bottom = 0;
    double width = 0;
    double height = 0;
    double side = 0;
};
// The frame of the view on the canvas; nothing when the view has no width or
// no height.
std::optional<GeoSurfaceFrame> GeoSurfaceFrameOf(const ViewRange& view, const MapCanvas& canvas);
// A geographic place on the canvas surface, unrounded: the view's corners
// span the side × side square, north up. The overlays that draw computed
// places (smooth curves, the contour preview) map by it.
inline SurfacePoint GeoToSurface(const GeoSurfaceFrame& frame, GeoPoint g) {
    return {frame.side * (double(g.longitude) - frame.left) / frame.width,
            frame.side - frame.side * (double(g.latitude) - frame.bottom) / frame.height};
}

// Stores the pointer position (surface units) in the canvas as view and
// geographic coordinates. Showing it is the window's job.
void UpdateCursorReadout(const ViewRange& view, MapCanvas& canvas, double sx, double sy);

}  // namespace tundrix
