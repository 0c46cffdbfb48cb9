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
    const double cells = std::max(1.0, std::ceil(std::sqrt(double(pts.size()) / 2.0)));
    const std::int64_t extent = std::max<std::int64_t>(maxX - minX, maxY - minY) + 1;
    cell_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(double(extent) / cells)));
    nx_ = static_cast<int>((maxX - minX) / cell_) + 1;
    ny_ = static_cast<int>((maxY - minY) / cell_) + 1;
    points_.resize(static_cast<std::size_t>(nx_) * ny_);
    edges_.resize(points_.size());
    for (std::size_t i = 0; i < pts.size(); ++i) points_[CellOf(pts[i])].push_back(static_cast<std::int32_t>(i));
    diagonal_ = std::hypot(double(maxX - minX), double(maxY - minY));
}

}  // namespace tundrix::contour
