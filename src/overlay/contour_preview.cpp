/*
 * Draws a contour run's segments as straight lines between their crossings, mapped from geographic
 * to surface positions through the view's frame.
 */
#include "overlay/contour_preview.h"

#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {

void DrawContourPreview(DrawingSurface& surface, const ContourResult& result, const ViewRange& view,
                        const MapCanvas& canvas) {
    const auto frame = GeoSurfaceFrameOf(view, canvas);
    if (!frame) return;
    for (const auto& sg : result.segments) {
        // Segment ends number the crossings from 1, so a from of 1 picks crossings[0].
        const auto& a = result.crossings[static_cast<std::size_t>(sg.from - 1)];
        const auto& b = result.crossings[static_cast<std::size_t>(sg.to - 1)];
        const SurfacePoint from = GeoToSurface(*frame, {a.longitude, a.latitude});
        const SurfacePoint to = GeoToSurface(*frame, {b.longitude, b.latitude});
        surface.Line(from.x, from.y, to.x, to.y);
    }
}

}  // namespace tundrix
