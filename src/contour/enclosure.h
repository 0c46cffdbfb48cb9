#pragma once
// When a point of the growing network may stop looking for pairs: once the
// edges around it enclose it, every pair that reaches beyond the enclosure
// crosses one of them. Part of the network stage (network.cpp).

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contour/network.h"
#include "contour/point_grid.h"

namespace tundrix::contour {

// A key for two numbers taken in either order.
inline std::uint64_t UnorderedKey(std::int32_t a, std::int32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// The network while it grows, as the builder keeps it and the enclosure
// tests read it. Points are numbered from 0 here.
struct GrowingNetwork {
    // Numbers the places of `points` (equal places share a number).
    GrowingNetwork(const std::vector<GeoPoint>& points, Grid& grid);

    bool Adjacent(std::int32_t a, std::int32_t b) const { return joined.count(UnorderedKey(a, b)) != 0; }
    // Whether some neighbour of j at a's place is joined to some neighbour of
    // j at b's place: a triangle with j closes the gap between the two.
    bool PlacesJoined(std::int32_t j, std::int32_t a, std::int32_t b) const;

    const std::vector<GeoPoint>& pts;
    Grid& grid;                                        // lists the segments
    std::vector<std::int32_t> placeOf;                 // points numbered by place
    std::vector<std::int32_t> placeCount;              // points at each place
    std::vector<std::vector<std::int32_t>> adjacency;  // neighbours of each point
    std::unordered_set<std::uint64_t> joined;          // edges by their two points
    std::vector<NetworkSegment> segments;              // each pair of places joined so far, once
    SegmentVisits visits;                              // for walks over the grid's segments
};

// The distance from j beyond which every pair crosses one of j's own edges,
// or nothing while those edges leave a gap with a point inside.
std::optional<double> EnclosureRadius(const GrowingNetwork& net, std::int32_t j);

// A second proof of enclosure, for points whose own edges leave a gap: the
// edges within `rings` grid cells of j cast shadows as seen from j (closed
// arcs of directions); when the shadows cover every direction, a pair to any
// point farther than all of those edges crosses one of them (or passes
// through one's end). Returns that distance, or nothing.
std::optional<double> ShadowRadius(GrowingNetwork& net, std::int32_t j, int rings);

}  // namespace tundrix::contour
