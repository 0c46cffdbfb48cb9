#pragma once
// The first stage of a contour run: a uniform grid over the evaluation points,
// so that the network and the segment cleaning look only near the places they
// test. Places are geographic units (tenths of an arc-second).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geo/coordinates.h"

namespace tundrix::contour {

// An edge as a cell lists it: its number and the places of its ends, so that
// a test against it reads nothing else.
struct GridEdge {
    std::int32_t e;
    GeoPoint a, b;
};

// Points sit in the cell that holds them; an edge of the network is listed in
// every cell it may touch (cells widened by one unit, so that two edges with
// a common point always share a cell).
class Grid {
public:
    // `places` must not be empty.
    explicit Grid(const std::vector<GeoPoint>& places);

    int CellX(double x) const { return CellIndex((x - double(x0_)) / double(cell_), nx_); }
    int CellY(double y) const { return CellIndex((y - double(y0_)) / double(cell_), ny_); }
    std::size_t CellOf(GeoPoint p) const {
        return static_cast<std::size_t>(CellY(p.latitude)) * nx_ + static_cast<std::size_t>(CellX(p.longitude));
    }
    // The area the cells cover: every point lies in it.
    struct Box {
        double x1, y1, x2, y2;
    };
    Box Bounds() const {
        return {double(x0_), double(y0_), double(x0_) + double(nx_) * double(cell_), double(y0_) + double(ny_) * double(cell_)};
    }
    int Nx() const { return nx_; }
    int Ny() const { return ny_; }
    std::int64_t CellSize() const { return cell_; }
    double Diagonal() const { return diagonal_; }  // of the points' bounding box
    // The points in a cell, in increasing order.
    std::span<const std::int32_t> PointsIn(int cx, int cy) const {
        const auto c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(cx);
        return {ids_.data() + start_[c], start_[c + 1] - start_[c]};
    }
    // The points in cells cx1..cx2 of row cy, cell by cell (one stretch of
    // the cell order).
    std::span<const std::int32_t> PointsInRow(int cy, int cx1, int cx2) const {
        const auto row = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_);
        const std::size_t from = start_[row + static_cast<std::size_t>(cx1)], to = start_[row + static_cast<std::size_t>(cx2) + 1];
        return {ids_.data() + from, to - from};
    }
    // Where the points of cells cx1..cx2 of row cy begin and end in
    // CellOrder: after NumberInCellOrder, the run of their numbers.
    std::pair<std::size_t, std::size_t> StretchInRow(int cy, int cx1, int cx2) const {
        const auto row = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_);
        return {start_[row + static_cast<std::size_t>(cx1)], start_[row + static_cast<std::size_t>(cx2) + 1]};
    }
    // Every point, cell by cell (row by row from the south, west to east in a
    // row): neighbours in the plane lie close together in this order.
    const std::vector<std::int32_t>& CellOrder() const { return ids_; }
    // The grid of the same places numbered in CellOrder (place i is the
    // i-th of that order): what a grid built over them so would be.
    void NumberInCellOrder() {
        for (std::size_t i = 0; i < ids_.size(); ++i) ids_[i] = static_cast<std::int32_t>(i);
    }
    // Calls f(edge) for the edges listed in `cell`, in the order they were
    // added, until f returns true; true when it did.
    template <typename F>
    bool AnyEdgeIn(std::size_t cell, F&& f) const {
        if (blocks_.empty()) return false;
        for (auto b = static_cast<std::int32_t>(cell); b >= 0;) {
            const EdgeBlock& block = blocks_[static_cast<std::size_t>(b)];
            for (std::int32_t i = 0; i < block.count; ++i)
                if (f(block.Edge(i))) return true;
            b = block.next;
        }
        return false;
    }
    // The same, passing over the edges whose bounding box misses the box
    // x1..x2, y1..y2 (bounds included), and with `notAt` the edges with an
    // end at that place. A block's edges are sifted all at once, four to a
    // step, without a branch each: most edges listed near a short segment
    // miss its box, and a branch per test would mostly guess wrong.
    template <typename F>
    bool AnyEdgeInBox(std::size_t cell, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, F&& f) const {
        return AnyEdgeInBoxSifted<false>(cell, x1, y1, x2, y2, GeoPoint{}, f);
    }
    template <typename F>
    bool AnyEdgeInBox(std::size_t cell, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, GeoPoint notAt,
                      F&& f) const {
        return AnyEdgeInBoxSifted<true>(cell, x1, y1, x2, y2, notAt, f);
    }

    // A box and a place to pass over made ready once, for a test that
    // sifts the edges of several cells with them.
    class Sieve {
    public:
        // Places are 32-bit: a bound beyond them either lets every edge by
        // (and may be held at the end of the range) or none.
        Sieve(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, GeoPoint notAt) {
            constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
            constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
            none_ = x1 > kMost || y1 > kMost || x2 < kLeast || y2 < kLeast;
            const auto lx = static_cast<std::int32_t>(std::max(x1, kLeast)), hx = static_cast<std::int32_t>(std::min(x2, kMost));
            const auto ly = static_cast<std::int32_t>(std::max(y1, kLeast)), hy = static_cast<std::int32_t>(std::min(y2, kMost));
#if defined(__SSE2__)
            lx_ = _mm_set1_epi32(lx);
            hx_ = _mm_set1_epi32(hx);
            ly_ = _mm_set1_epi32(ly);
            hy_ = _mm_set1_epi32(hy);
            nx_ = _mm_set1_epi32(notAt.longitude);
            ny_ = _mm_set1_epi32(notAt.latitude);
#else
            lx_ = lx;
            hx_ = hx;
            ly_ = ly;
            hy_ = hy;
            nx_ = notAt.longitude;
            ny_ = notAt.latitude;
#endif
        }

    private:
        friend class Grid;
        bool none_;
#if defined(__SSE2__)
        __m128i lx_, hx_, ly_, hy_, nx_, ny_;
#else
        std::int32_t lx_, hx_, ly_, hy_, nx_, ny_;
#endif
    };
    // AnyEdgeInBox with the box and the place `notAt` of the sieve.
    template <typename F>
    bool AnyEdgeInSieve(std::size_t cell, const Sieve& sieve, F&& f) const {
        return AnyEdgeSifted<true>(cell, sieve, f);
    }

    // Calls f(cell index) for every cell the segment a–b may touch: column by
    // column, the rows that the segment's stretch over that column (widened by
    // one unit) spans.
    template <typename F>
    void ForCellsAlong(double ax, double ay, double bx, double by, F&& f) const {
        AnyCellAlong(ax, ay, bx, by, [&](std::size_t c) {
            f(c);
            return false;
        });
    }
    // The same walk, stopping at the first cell for which f returns true;
    // true when one did.
    template <typename F>
    bool AnyCellAlong(double ax, double ay, double bx, double by, F&& f) const {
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
            for (int cy = cy1; cy <= cy2; ++cy)
                if (f(static_cast<std::size_t>(cy) * nx_ + cx)) return true;
        }
        return false;
    }

    // Asks for the first block of a cell's edges ahead of its use.
    [[gnu::always_inline]] void PrefetchCell(std::size_t cell) const {
        if (cell >= blocks_.size()) return;
        const char* block = reinterpret_cast<const char*>(&blocks_[cell]);
        __builtin_prefetch(block);
        __builtin_prefetch(block + 64);
        __builtin_prefetch(block + 128);
    }

    // Lists network edge e (from a to b) in every cell it may touch.
    void AddEdge(std::int32_t e, GeoPoint a, GeoPoint b) {
        ForCellsAlong(a.longitude, a.latitude, b.longitude, b.latitude, [&](std::size_t c) { Append(c, {e, a, b}); });
    }
    // The same, given the cells that ForCellsAlong gives for a–b, in its order.
    void AddEdgeIn(std::span<const std::size_t> cells, std::int32_t e, GeoPoint a, GeoPoint b) {
        for (const std::size_t c : cells) Append(c, {e, a, b});
    }

private:
    // Clamped while still a double: a place far off (or infinite, when two
    // crossings lie a denormal amount apart) has no int of its own.
    // Compared before it is floored (the floor of a number is above 0 just
    // when the number is at least 1, and at least a whole n just when the
    // number is), so that the floor is a plain conversion, not a call.
    static int CellIndex(double cells, int count) {
        if (!(cells >= 1)) return 0;  // not a number counts as the first
        if (cells >= double(count - 1)) return count - 1;
        return static_cast<int>(cells);
    }

    std::int64_t x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    double diagonal_ = 0;
    // The edges of a cell sit in a chain of blocks, all blocks in one array:
    // a handful of allocations for the whole network, not several per cell.
    // Block c is the first of cell c, so that the blocks of neighbouring
    // cells lie together; the blocks a cell needs beyond it come after.
    // Each field of a block's edges in an array of its own, so that the
    // sifting reads four edges at a time.
    static constexpr int kEdgesPerBlock = 8;
    struct alignas(16) EdgeBlock {
        std::int32_t ax[kEdgesPerBlock] = {}, ay[kEdgesPerBlock] = {};
        std::int32_t bx[kEdgesPerBlock] = {}, by[kEdgesPerBlock] = {};
        std::int32_t e[kEdgesPerBlock] = {};
        std::int32_t count = 0;
        std::int32_t next = -1;
        GridEdge Edge(int i) const { return {e[i], {ax[i], ay[i]}, {bx[i], by[i]}}; }
    };

    template <bool kNotAt, typename F>
    bool AnyEdgeInBoxSifted(std::size_t cell, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                            GeoPoint notAt, F& f) const {
        return AnyEdgeSifted<kNotAt>(cell, Sieve(x1, y1, x2, y2, notAt), f);
    }
    template <bool kNotAt, typename F>
    bool AnyEdgeSifted(std::size_t cell, const Sieve& sieve, F& f) const {
        if (blocks_.empty() || sieve.none_) return false;
        for (auto b = static_cast<std::int32_t>(cell); b >= 0;) {
            const EdgeBlock& block = blocks_[static_cast<std::size_t>(b)];
            unsigned meets = Sift<kNotAt>(block, sieve) & ((1u << block.count) - 1);
            for (; meets != 0; meets &= meets - 1)
                if (f(block.Edge(__builtin_ctz(meets)))) return true;
            b = block.next;
        }
        return false;
    }
    // Bit i set when edge i of the block (used or not) has a point in the
    // box and, with kNotAt, no end at the sieve's place.
    template <bool kNotAt>
    static unsigned Sift(const EdgeBlock& block, const Sieve& sieve) {
#if defined(__SSE2__)
        const __m128i l_x = sieve.lx_, h_x = sieve.hx_, l_y = sieve.ly_, h_y = sieve.hy_;
        const __m128i n_x = sieve.nx_, n_y = sieve.ny_;
        unsigned meets = 0;
        for (int o = 0; o < kEdgesPerBlock; o += 4) {
            const auto load = [&](const std::int32_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v + o)); };
            const __m128i ax = load(block.ax), bx = load(block.bx), ay = load(block.ay), by = load(block.by);
            const auto both = [](__m128i p, __m128i q) { return _mm_and_si128(p, q); };
            __m128i apart = _mm_or_si128(
                _mm_or_si128(both(_mm_cmplt_epi32(ax, l_x), _mm_cmplt_epi32(bx, l_x)),
                             both(_mm_cmpgt_epi32(ax, h_x), _mm_cmpgt_epi32(bx, h_x))),
                _mm_or_si128(both(_mm_cmplt_epi32(ay, l_y), _mm_cmplt_epi32(by, l_y)),
                             both(_mm_cmpgt_epi32(ay, h_y), _mm_cmpgt_epi32(by, h_y))));
            if constexpr (kNotAt)
                apart = _mm_or_si128(apart, _mm_or_si128(both(_mm_cmpeq_epi32(ax, n_x), _mm_cmpeq_epi32(ay, n_y)),
                                                         both(_mm_cmpeq_epi32(bx, n_x), _mm_cmpeq_epi32(by, n_y))));
            meets |= unsigned(~_mm_movemask_ps(_mm_castsi128_ps(apart)) & 0xF) << o;
        }
        return meets;
#else
        const std::int32_t lx = sieve.lx_, hx = sieve.hx_, ly = sieve.ly_, hy = sieve.hy_;
        unsigned meets = 0;
        for (int i = 0; i < kEdgesPerBlock; ++i) {
            const std::int32_t ax = block.ax[i], bx = block.bx[i], ay = block.ay[i], by = block.by[i];
            bool apart = ((ax < lx) & (bx < lx)) | ((ax > hx) & (bx > hx)) | ((ay < ly) & (by < ly)) | ((ay > hy) & (by > hy));
            if constexpr (kNotAt)
                apart = apart | ((ax == sieve.nx_) & (ay == sieve.ny_)) | ((bx == sieve.nx_) & (by == sieve.ny_));
            meets |= unsigned(!apart) << i;
        }
        return meets;
#endif
    }
    void Append(std::size_t cell, const GridEdge& edge) {
        if (blocks_.empty()) {
            // About fifteen edges to a cell in a network of evenly spread
            // points, a little more at random: room for three blocks a
            // cell, so that the array is never copied as it grows (room not
            // written to costs no memory).
            const std::size_t cells = start_.size() - 1;
            blocks_.reserve(cells * 3 + 16);
            blocks_.resize(cells);
            tail_.resize(cells);
            for (std::size_t c = 0; c < cells; ++c) tail_[c] = static_cast<std::int32_t>(c);
        }
        std::int32_t t = tail_[cell];
        if (blocks_[static_cast<std::size_t>(t)].count == kEdgesPerBlock) {
            const auto fresh = static_cast<std::int32_t>(blocks_.size());
            blocks_.emplace_back();
            blocks_[static_cast<std::size_t>(t)].next = fresh;
            tail_[cell] = t = fresh;
        }
        EdgeBlock& block = blocks_[static_cast<std::size_t>(t)];
        const int i = block.count++;
        block.e[i] = edge.e;
        block.ax[i] = edge.a.longitude;
        block.ay[i] = edge.a.latitude;
        block.bx[i] = edge.b.longitude;
        block.by[i] = edge.b.latitude;
    }

    std::vector<std::size_t> start_;  // per cell, where its points begin in ids_
    std::vector<std::int32_t> ids_;
    std::vector<std::int32_t> tail_;  // per cell, its last block
    std::vector<EdgeBlock> blocks_;
};

// Marks each network edge once per walk over grid cells: an edge is listed
// in every cell it may touch, and some walks must take it only once.
class SegmentVisits {
public:
    void Add() { stamp_.push_back(0); }                // one more edge
    void Reserve(std::size_t count) { stamp_.reserve(count); }
    void Resize(std::size_t count) { stamp_.assign(count, 0); }
    void NewWalk() { ++now_; }
    bool FirstVisit(std::int32_t g) {
        auto& s = stamp_[static_cast<std::size_t>(g)];
        if (s == now_) return false;
        s = now_;
        return true;
    }

private:
    std::vector<std::uint32_t> stamp_;  // per network edge: the walk that last met it
    std::uint32_t now_ = 0;
};

}  // namespace tundrix::contour
