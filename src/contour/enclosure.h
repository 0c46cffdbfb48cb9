#pragma once
// When a point of the growing network may stop looking for pairs: once the
// edges around it enclose it, every pair that reaches beyond the enclosure
// crosses one of them. Part of the network stage (network.cpp).

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "contour/point_grid.h"
#include "geo/coordinates.h"

namespace tundrix::contour {

// The neighbours of every point, each point's in order of angle round it
// (anticlockwise from east), so that its fan needs no sorting. A point's
// list sits in a row of kInline numbers in one array for all points; the few
// points with more neighbours keep theirs in a list of their own, whose
// index takes the row's first slot.
class Neighbours {
public:
    explicit Neighbours(std::size_t count) : count_(count, 0), rows_(count * kInline) {}

    std::span<const std::int32_t> Of(std::int32_t j) const {
        const auto c = count_[static_cast<std::size_t>(j)];
        const std::int32_t* row = rows_.data() + static_cast<std::size_t>(j) * kInline;
        if (c <= kInline) return {row, c};
        return overflow_[static_cast<std::size_t>(row[0])];
    }
    std::size_t CountOf(std::int32_t j) const { return count_[static_cast<std::size_t>(j)]; }

    // Puts k into j's list before the entries q at its end for which
    // before(q) holds, shifting them up as it passes them.
    template <typename Before>
    void InsertBefore(std::int32_t j, std::int32_t k, Before&& before) {
        auto& c = count_[static_cast<std::size_t>(j)];
        if (c < kInline) {
            std::int32_t* row = rows_.data() + static_cast<std::size_t>(j) * kInline;
            std::size_t at = c;
            for (; at > 0 && before(row[at - 1]); --at) row[at] = row[at - 1];
            row[at] = k;
            ++c;
            return;
        }
        const auto list = Of(j);
        std::size_t at = list.size();
        while (at > 0 && before(list[at - 1])) --at;
        Insert(j, at, k);
    }

    // Puts k into j's list at `at` (0..count).
    void Insert(std::int32_t j, std::size_t at, std::int32_t k) {
        auto& c = count_[static_cast<std::size_t>(j)];
        std::int32_t* row = rows_.data() + static_cast<std::size_t>(j) * kInline;
        if (c < kInline) {
            for (std::size_t i = c; i > at; --i) row[i] = row[i - 1];
            row[at] = k;
        } else {
            if (c == kInline) {
                overflow_.emplace_back(row, row + kInline);
                row[0] = static_cast<std::int32_t>(overflow_.size() - 1);
            }
            auto& list = overflow_[static_cast<std::size_t>(row[0])];
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), k);
        }
        ++c;
    }

private:
    static constexpr std::uint32_t kInline = 8;
    std::vector<std::uint32_t> count_;
    std::vector<std::int32_t> rows_;
    std::vector<std::vector<std::int32_t>> overflow_;
};

// The network while it grows, as the builder keeps it and the enclosure
// tests read it. Points are distinct places, numbered from 0 here; edge e
// joins ends[e].
struct GrowingNetwork {
    GrowingNetwork(const std::vector<GeoPoint>& points, Grid& grid);

    // Whether a and b are joined: a look along the shorter neighbour list.
    bool Adjacent(std::int32_t a, std::int32_t b) const {
        const bool fromA = adjacency.CountOf(a) <= adjacency.CountOf(b);
        const std::int32_t other = fromA ? b : a;
        for (const std::int32_t x : adjacency.Of(fromA ? a : b))
            if (x == other) return true;
        return false;
    }

    // Joins a and b (not joined yet): each goes into the other's list at its angle.
    void Join(std::int32_t a, std::int32_t b);

    const std::vector<GeoPoint>& pts;
    bool narrow = false;   // every difference of places below 2^31: products of two fit in 64 bits
    Grid& grid;            // lists the edges
    Neighbours adjacency;  // neighbours of each point, by angle
    std::vector<std::pair<std::int32_t, std::int32_t>> ends;
    SegmentVisits visits;  // for walks over the grid's edges
};

using Gap = std::pair<std::int32_t, std::int32_t>;  // two neighbours of a point, anticlockwise

// The edges round a point in order of angle (anticlockwise from east), and
// which gaps between neighbouring edges a triangle of the network closes
// (gap i: from around[i] to the next). The builder keeps one fan and builds
// it again for each point it works on: its arrays keep their room.
struct Fan {
    std::span<const std::int32_t> around;  // the network's own list, valid while it holds
    // The vector from the point to each neighbour, the first repeated at the
    // end so that gap i runs from entry i to entry i + 1.
    // (The arrays only grow: their room outlasts the points.)
    std::vector<std::int64_t> x, y;
    std::vector<std::uint8_t> closed;  // per gap: 1 when closed
    std::vector<std::uint32_t> open;   // the gaps not closed, in order: the first openCount
    std::size_t openCount = 0;
    bool narrow = true;  // every neighbour near enough for 64-bit products
    bool Closed(std::size_t i) const { return closed[i] != 0; }
    std::span<const std::uint32_t> Open() const { return {open.data(), openCount}; }
};

void BuildFan(const GrowingNetwork& net, std::int32_t j, Fan& fan);

// BlockedByFan for a fan or a place too far off for 64-bit products.
bool BlockedByWideFan(const GrowingNetwork& net, std::int32_t j, const Fan& fan, GeoPoint k);

// Whether the pair from j to the place k surely crosses the network by the
// fan of j: it runs along an edge of j, or through the far side of a
// triangle of the fan. The edges of a fan stay, so a fan built before the
// network grew still proves it. False proves nothing.
// (Inlined always: the network's fetch asks it of nearly every place it
// lists, and the fan's fields are then read once for all of them.)
[[gnu::always_inline]] inline bool BlockedByFan(const GrowingNetwork& net, std::int32_t j, const Fan& fan, GeoPoint k) {
    // Vectors within this bound make every product below of two differences
    // fit in 64 bits with room to spare.
    constexpr std::int64_t kNarrow = std::int64_t(1) << 29;
    const GeoPoint c = net.pts[static_cast<std::size_t>(j)];
    const std::int64_t kx = std::int64_t(k.longitude) - c.longitude, ky = std::int64_t(k.latitude) - c.latitude;
    // (Both in [-kNarrow, kNarrow) as one unsigned comparison.)
    if (!fan.narrow || ((std::uint64_t(kx + kNarrow) | std::uint64_t(ky + kNarrow)) >> 30) != 0)
        return BlockedByWideFan(net, j, fan, k);
    // The neighbours are walked in order of angle. k strictly left of one
    // and strictly right of the next lies strictly inside the gap between
    // them, which holds no neighbour's ray and is apart from every other
    // gap: that gap alone decides. Otherwise every neighbour's ray is tried.
    const std::size_t n = fan.around.size();
    const std::int64_t* x = fan.x.data();
    const std::int64_t* y = fan.y.data();
    std::int64_t ak = n > 0 ? x[0] * ky - y[0] * kx : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t bx = x[i + 1], by = y[i + 1];
        const std::int64_t bk = bx * ky - by * kx;
        if (ak == 0) {
            // On the ray of an edge of j: the pair runs along that edge.
            if (x[i] * kx + y[i] * ky > 0) return true;
        } else if (ak > 0 && bk < 0) {
            // Inside a triangle's angle and beyond its third side: the pair
            // crosses that side.
            const std::int64_t ax = x[i], ay = y[i];
            return fan.closed[i] && (bx - ax) * (ky - ay) - (by - ay) * (kx - ax) < 0;
        }
        ak = bk;
    }
    return false;
}

// Whether place p lies strictly inside a gap of j's fan that no triangle
// closes: then j is not enclosed (EnclosureRadius gives nothing), which a
// point near j shows without a search.
bool InOpenGap(const GrowingNetwork& net, std::int32_t j, const Fan& fan, GeoPoint p);
// Whether any of `places` lies so (the same test, the gaps worked out once).
bool AnyInOpenGap(const GrowingNetwork& net, std::int32_t j, const Fan& fan, std::span<const std::int32_t> places);

// The distance from j beyond which every pair crosses one of j's own edges,
// or nothing while those edges leave a gap with a point inside. `fan` must
// be j's fan as the network is now; `open` is room for the open gaps.
std::optional<double> EnclosureRadius(const GrowingNetwork& net, std::int32_t j, const Fan& fan, std::vector<Gap>& open);

// A second proof of enclosure, for points whose own edges leave a gap: the
// edges within `rings` grid cells of j cast shadows as seen from j (closed
// arcs of directions); when the shadows cover every direction, a pair to any
// point farther than all of those edges crosses one of them (or passes
// through one's end). Returns that distance, or nothing.
std::optional<double> ShadowRadius(GrowingNetwork& net, std::int32_t j, int rings);

}  // namespace tundrix::contour
