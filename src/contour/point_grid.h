#pragma once
// The first stage of a contour run: a uniform grid over the evaluation points,
// so that the network and the segment cleaning look only near the places they
// test. Places are geographic units (tenths of an arc-second).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geo/coordinates.h"

namespace tundrix::contour {

// Points sit in the cell that holds them; a segment of the network (one entry
// for all edges between the same two places) is listed in every cell it may
// touch (cells widened by one unit, so that two segments with a common point
// always share a cell).
class Grid {
public:
    // `places` must not be empty.
    explicit Grid(const std::vector<GeoPoint>& places);

    int CellX(double x) const { return CellIndex((x - double(x0_)) / double(cell_), nx_); }
    int CellY(double y) const { return CellIndex((y - double(y0_)) / double(cell_), ny_); }
    std::size_t CellOf(GeoPoint p) const {
        return static_cast<std::size_t>(CellY(p.latitude)) * nx_ + static_cast<std::size_t>(CellX(p.longitude));
    }
    int Nx() const { return nx_; }
    int Ny() const { return ny_; }
    std::int64_t CellSize() const { return cell_; }
    double Diagonal() const { return diagonal_; }  // of the points' bounding box
    const std::vector<std::int32_t>& PointsIn(int cx, int cy) const { return points_[static_cast<std::size_t>(cy) * nx_ + cx]; }
    const std::vector<std::int32_t>& EdgesIn(std::size_t cell) const { return edges_[cell]; }

    // Calls f(cell index) for every cell the segment a–b may touch: column by
    // column, the rows that the segment's stretch over that column (widened by
    // one unit) spans.
    template <typename F>
    void ForCellsAlong(double ax, double ay, double bx, double by, F&& f) const {
        const double minX = std::min(ax, bx), maxX = std::max(ax, bx);
        const double minY = std::min(ay, by), maxY = std::max(ay, by);
        const int cx1 = CellX(minX - 1), cx2 = CellX(maxX + 1);
        for (int cx = cx1; cx <= cx2; ++cx) {
            const double xlo = std::max(minX, double(x0_) + double(cx) * double(cell_) - 1);
            const double xhi = std::min(maxX, double(x0_) + double(cx + 1) * double(cell_) + 1);
            double ylo = minY, yhi = maxY;
            if (bx != ax) {
                const double slope = (by - ay) / (bx - ax);
                const double y1 = ay + (xlo - ax) * slope, y2 = ay + (xhi - ax) * slope;
                ylo = std::max(minY, std::min(y1, y2));
                yhi = std::min(maxY, std::max(y1, y2));
            }
            const int cy1 = CellY(ylo - 1), cy2 = CellY(yhi + 1);
            for (int cy = cy1; cy <= cy2; ++cy) f(static_cast<std::size_t>(cy) * nx_ + cx);
        }
    }

    // Lists network segment e (from a to b) in every cell it may touch.
    void AddEdge(std::int32_t e, GeoPoint a, GeoPoint b) {
        ForCellsAlong(a.longitude, a.latitude, b.longitude, b.latitude, [&](std::size_t c) { edges_[c].push_back(e); });
    }

private:
    // Clamped while still a double: a place far off (or infinite, when two
    // crossings lie a denormal amount apart) has no int of its own.
    static int CellIndex(double cells, int count) {
        const double c = std::floor(cells);
        if (!(c > 0)) return 0;  // not a number counts as the first
        if (c >= double(count - 1)) return count - 1;
        return static_cast<int>(c);
    }

    std::int64_t x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    double diagonal_ = 0;
    std::vector<std::vector<std::int32_t>> points_;
    std::vector<std::vector<std::int32_t>> edges_;
};

// Marks each network segment once per walk over grid cells: a segment is
// listed in every cell it may touch, and one walk must test it only once.
class SegmentVisits {
public:
    void Add() { stamp_.push_back(0); }                // one more segment
    void Resize(std::size_t count) { stamp_.assign(count, 0); }
    void NewWalk() { ++now_; }
    bool FirstVisit(std::int32_t g) {
        auto& s = stamp_[static_cast<std::size_t>(g)];
        if (s == now_) return false;
        s = now_;
        return true;
    }

private:
    std::vector<std::uint32_t> stamp_;  // per network segment: the walk that last met it
    std::uint32_t now_ = 0;
};

}  // namespace tundrix::contour
