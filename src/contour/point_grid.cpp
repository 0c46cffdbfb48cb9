#include "contour/point_grid.h"

namespace tundrix::contour {

Grid::Grid(const std::vector<GeoPoint>& pts) {
    std::int64_t minX = pts[0].longitude, maxX = minX, minY = pts[0].latitude, maxY = minY;
    for (const auto& p : pts) {
        minX = std::min<std::int64_t>(minX, p.longitude);
        maxX = std::max<std::int64_t>(maxX, p.longitude);
        minY = std::min<std::int64_t>(minY, p.latitude);
        maxY = std::max<std::int64_t>(maxY, p.latitude);
    }
    x0_ = minX;
    y0_ = minY;
    // Square cells, ⌈√(n/2)⌉ along the longer side: about two points to a
    // cell when the points fill a square.
    const double side = std::max(1.0, std::ceil(std::sqrt(double(pts.size()) / 2.0)));
    const std::int64_t extent = std::max<std::int64_t>(maxX - minX, maxY - minY) + 1;
    cell_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(double(extent) / side)));
    nx_ = static_cast<int>((maxX - minX) / cell_) + 1;
    ny_ = static_cast<int>((maxY - minY) / cell_) + 1;
    const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
    // The points by cell, counted first and then placed.
    start_.assign(cells + 1, 0);
    for (const auto& p : pts) ++start_[CellOf(p) + 1];
    for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    ids_.resize(pts.size());
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < pts.size(); ++i) ids_[next[CellOf(pts[i])]++] = static_cast<std::int32_t>(i);
    diagonal_ = std::hypot(double(maxX - minX), double(maxY - minY));
}

}  // namespace tundrix::contour
