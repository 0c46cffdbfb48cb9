/*
 * Draws the regional mesh for one level over the view: vertical lines at each multiple of the
 * level's longitude step and horizontal lines at each multiple of its latitude step, each spanning
 * the view edge to edge. Then each square's code is printed where the squares are large enough.
 * Positions are rounded to whole geographic units and mapped through the canvas frame by
 * GeoToSurface. The code of the first row and column stands in for the size of every code.
 */
#include "view/mesh_lines.h"

#include <cmath>
#include <cstdint>

#include "base/rounding.h"
#include "coords/mesh_square.h"

namespace tundrix {

void DrawMeshLines(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& surface, int level) {
    // Any level outside 1 to 3, including 0, draws nothing.
    if (level < 1 || level > 3) return;
    const auto frame = GeoSurfaceFrameOf(view, canvas);
    // Without a frame for this view and canvas nothing is drawn.
    if (!frame) return;
    const MeshStep step = MeshLevelStep(level);
    const double west = view.lowerLeftLongitude, south = view.lowerLeftLatitude;
    const double east = view.upperRightLongitude, north = view.upperRightLatitude;
    // The first line at or after each edge; columns and rows of the level.
    const std::int64_t c0 = static_cast<std::int64_t>(std::ceil(west / step.longitude));
    // Example: west 100 with step 40 gives c0 = 3 (line at 120), and east 250 gives c1 = 6 (line
    // at 240).
    const std::int64_t c1 = static_cast<std::int64_t>(std::floor(east / step.longitude));
    const std::int64_t r0 = static_cast<std::int64_t>(std::ceil(south / step.latitude));
    const std::int64_t r1 = static_cast<std::int64_t>(std::floor(north / step.latitude));
    // Too many lines in either direction draws nothing at all, not even the other direction; when
    // c1 < c0 the loops draw no line.
    if (c1 - c0 > kMaxMeshLinesAcross || r1 - r0 > kMaxMeshLinesAcross) return;
    const auto at = [&](double lon, double lat) {
        // GeoPoint holds whole int32 units, so positions are rounded with ties to even first.
        return GeoToSurface(*frame, GeoPoint{static_cast<std::int32_t>(RoundEven(lon)),
                                             static_cast<std::int32_t>(RoundEven(lat))});
    };
    // The colour is saved so Print's colour change can be undone at the end.
    const Rgb before = surface.ForeColor();
    for (std::int64_t c = c0; c <= c1; ++c) {
        const SurfacePoint a = at(double(c) * step.longitude, south), b = at(double(c) * step.longitude, north);
        surface.Line(a.x, a.y, b.x, b.y, kMeshLineColor);
    }
    for (std::int64_t r = r0; r <= r1; ++r) {
        const SurfacePoint a = at(west, double(r) * step.latitude), b = at(east, double(r) * step.latitude);
        surface.Line(a.x, a.y, b.x, b.y, kMeshLineColor);
    }
    // Codes in the south-west corner of each square whose corner the view
    // shows and whose width holds the code with room to spare.
    const double cellWidth = frame->side * step.longitude / frame->width;
    const double cellHeight = frame->side * step.latitude / frame->height;
    const std::string sample = MeshCodeAt(level, r0, c0);
    const double textWidth = surface.TextWidth(sample), textHeight = surface.TextHeight(sample);
    // Codes need 15 percent spare width and twice the text height, or none are printed.
    if (cellWidth >= 1.15 * textWidth && cellHeight >= 2 * textHeight) {
        surface.SetForeColor(kMeshLineColor);
        for (std::int64_t r = r0; r <= r1; ++r) {
            for (std::int64_t c = c0; c <= c1; ++c) {
                const SurfacePoint corner = at(double(c) * step.longitude, double(r) * step.latitude);
                // Text goes down from the current point: above the south edge.
                const double top = corner.y - textHeight * 1.1;
                // A code whose text would leave the top or the right edge of the map square is
                // skipped.
                if (top < 0 || corner.x + textWidth > frame->side) continue;
                // The text is inset by 5 percent of its width from the square's west edge.
                surface.SetCurrent(corner.x + textWidth * 0.05, top);
                surface.Print(MeshCodeAt(level, r, c));
            }
        }
    }
    surface.SetForeColor(before);
}

}  // namespace tundrix
