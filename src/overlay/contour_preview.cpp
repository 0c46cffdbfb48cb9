#include "overlay/contour_preview.h"

#include "view/drawing_surface.h"
#include "view/view_range.h"

namespace tundrix {

void DrawContourPreview(const ContourResult& result, const ViewRange& view, const MapCanvas& canvas) {
    if (!canvas.surface) return;
    for (const auto& sg : result.segments) {
        const auto& a = result.crossings[static_cast<std::size_t>(sg.from - 1)];
        const auto& b = result.crossings[static_cast<std::size_t>(sg.to - 1)];
        const auto from = GeoToSurface(view, canvas, {a.longitude, a.latitude});
        const auto to = GeoToSurface(view, canvas, {b.longitude, b.latitude});
        if (!from || !to) return;  // a view of no width or height shows nothing
        canvas.surface->Line(from->x, from->y, to->x, to->y);
    }
}

}  // namespace tundrix
