#include "contour/network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "base/rounding.h"
#include "contour/enclosure.h"
#include "contour/exact_place.h"

namespace tundrix::contour {
namespace {

// A radius rounded half up, as pairs are compared with it: never below the
// rounded length of a pair inside the radius, whichever way that length's
// tie went. (A radius is never negative: the conversion is the floor.)
std::int64_t RoundedRadius(double radius) { return static_cast<std::int64_t>(radius + 0.5); }

// The greedy network on distinct places, pass by pass: every place in turn
// takes its shortest free pair that crosses no edge taken so far (equal
// lengths: the lower number). A pair that is taken or crosses an edge stays
// so for good, so each place walks its pairs in order of (length, number)
// once, fetching them ring by ring from the grid; it stops when the edges
// around it enclose it, since every pair beyond the enclosure then crosses
// one of them. An enclosure, once found, holds for good too: it is looked
// for again only when the place's own edges or the edges between its
// neighbours have changed, and only to narrow it.
//
// Places are held in the grid's cell order, so that the data of neighbours
// in the plane lie together; `rank` gives each place's rank by number, which
// decides the order of the passes and every tie.
class NetworkBuilder {
public:
    NetworkBuilder(const std::vector<GeoPoint>& pts, const std::vector<std::int32_t>& rank, Grid& grid)
        : net_(pts, grid), rank_(rank), streams_(pts.size()), version_(pts.size(), 0), farthestNeighbour_(pts.size(), 0) {
        const Grid::Box box = grid.Bounds();
        constexpr double kLimit = double(std::int64_t(1) << 31);
        narrow_ = box.x2 - box.x1 < kLimit && box.y2 - box.y1 < kLimit;
        longest_ = static_cast<std::int64_t>(std::ceil(grid.Diagonal())) + 1;
        exactSquares_ = grid.Diagonal() < double(std::int64_t(1) << 26);
        byRank_.resize(rank.size());
        for (std::size_t i = 0; i < rank.size(); ++i) byRank_[static_cast<std::size_t>(rank[i])] = static_cast<std::int32_t>(i);
        // No two edges cross, so there are fewer than three to a place: the
        // lists of edges never move as they grow.
        net_.ends.reserve(3 * pts.size());
        lengths_.reserve(3 * pts.size());
        net_.visits.Reserve(3 * pts.size());
        // Each place's cells of the crossing test's walk, from the cell
        // that holds it (places are numbered cell by cell): a place lies
        // in its cell's lower lines or strictly below its upper ones, so a
        // unit's widening reaches the next cell only from a line.
        spans_.resize(pts.size());
        const std::int64_t cell = grid.CellSize();
        const auto x0 = static_cast<std::int64_t>(box.x1), y0 = static_cast<std::int64_t>(box.y1);
        const int nx = grid.Nx(), ny = grid.Ny();
        for (int cy = 0; cy < ny; ++cy) {
            const std::int64_t bottom = y0 + cy * cell;
            for (int cx = 0; cx < nx; ++cx) {
                const std::int64_t left = x0 + cx * cell;
                const auto [from, to] = grid.StretchInRow(cy, cx, cx);
                for (std::size_t i = from; i < to; ++i) {
                    const std::int64_t x = pts[i].longitude, y = pts[i].latitude;
                    spans_[i] = {x == left && cx > 0 ? cx - 1 : cx, x + 1 == left + cell && cx + 1 < nx ? cx + 1 : cx,
                                 y == bottom && cy > 0 ? cy - 1 : cy, y + 1 == bottom + cell && cy + 1 < ny ? cy + 1 : cy, cy};
                }
            }
        }
    }

    // Edges between places (the lower rank first), in the order taken; the
    // rounded length of each is Lengths()[e].
    std::vector<std::pair<std::int32_t, std::int32_t>> Build() {
        // The places still looking for pairs, by rank; one that takes none
        // now takes none later and leaves the list.
        std::vector<std::int32_t> active(rank_.size());
        for (std::size_t i = 0; i < rank_.size(); ++i) active[static_cast<std::size_t>(rank_[i])] = static_cast<std::int32_t>(i);
        for (;;) {
            bool added = false;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < active.size(); ++i) {
                const std::int32_t j = active[i];
                // The passes take places by number, scattered over the
                // plane: ask for the next places' data ahead of its use.
                // (Two steps: a place's record first, then what it points to.)
                if (i + 4 < active.size()) Prefetch(active[i + 4]);
                if (i + 2 < active.size()) PrefetchBuffer(active[i + 2]);
                const std::int32_t k = BestCandidate(j);
                if (k < 0) continue;
                active[kept++] = j;
                if (rank_[static_cast<std::size_t>(j)] < rank_[static_cast<std::size_t>(k)]) AddEdge(j, k, takenLength_);
                else AddEdge(k, j, takenLength_);
                added = true;
            }
            active.resize(kept);
            if (!added) break;
        }
        return std::move(net_.ends);
    }
    const std::vector<std::int64_t>& Lengths() const { return lengths_; }

private:
    // Inlined always: left a function of its own, it has no effect the
    // compiler counts, and the call is dropped.
    [[gnu::always_inline]] void Prefetch(std::int32_t j) const {
        const auto at = static_cast<std::size_t>(j);
        const char* stream = reinterpret_cast<const char*>(&streams_[at]);
        __builtin_prefetch(stream);
        __builtin_prefetch(stream + 64);
        __builtin_prefetch(&net_.pts[at]);
        __builtin_prefetch(&version_[at]);
        __builtin_prefetch(&farthestNeighbour_[at]);
        __builtin_prefetch(net_.adjacency.Of(j).data());
        __builtin_prefetch(&spans_[at]);
    }
    [[gnu::always_inline]] void PrefetchBuffer(std::int32_t j) const {
        const Stream& s = streams_[static_cast<std::size_t>(j)];
        if (s.pos < s.buffer.size()) __builtin_prefetch(s.buffer.data() + s.pos);
        // The edges of the place's own cell, which its crossing tests read
        // first: at 20,000 places the grid's blocks are far out of cache.
        const CellSpan& span = spans_[static_cast<std::size_t>(j)];
        net_.grid.PrefetchCell(static_cast<std::size_t>(span.y) * static_cast<std::size_t>(net_.grid.Nx()) +
                               static_cast<std::size_t>(span.x2));
    }

    // A fetched pair is its rounded length and the other place's rank in one
    // number, which sorts them as the passes take them: a length of 32-bit
    // places is below 2^34, and a rank below 2^30.
    static constexpr int kRankBits = 30;
    static std::uint64_t Key(std::int64_t length, std::int32_t rank) {
        return (std::uint64_t(length) << kRankBits) | std::uint64_t(rank);
    }
    static std::int64_t LengthOf(std::uint64_t key) { return static_cast<std::int64_t>(key >> kRankBits); }
    std::int32_t PlaceOf(std::uint64_t key) const {
        return byRank_[static_cast<std::size_t>(key & ((std::uint64_t(1) << kRankBits) - 1))];
    }
    // The pairs of one place, fetched ring by ring in order of (length, number).
    struct Stream {
        std::vector<std::uint64_t> buffer;
        std::int64_t committed = -1;  // every pair up to this length has been fetched
        double radius = -1;           // the narrowest enclosure found so far (none while below 0)
        std::uint32_t pos = 0;
        std::uint32_t fetchedAtFan = ~0u;   // the fan's version at the last fetch
        std::uint32_t radiusVersion = ~0u;  // the fan's version when its enclosure was last looked for
        std::uint32_t shadowAtEdges = ~0u;
        std::uint32_t examined = 0;  // pairs tested against the network
        bool done = false;
        bool HasRadius() const { return radius >= 0; }
    };

    void Narrow(Stream& s, const std::optional<double>& radius) {
        if (radius && (!s.HasRadius() || *radius < s.radius)) s.radius = *radius;
    }

    // Takes the pair a–b (a of lower rank; `length` its rounded length, as
    // its examination worked it out) into the network. The enclosure of a,
    // of b and of every place joined to both may have changed.
    void AddEdge(std::int32_t a, std::int32_t b, std::int64_t length) {
        const auto& pts = net_.pts;
        const auto lb = net_.adjacency.Of(b);
        for (const std::int32_t x : net_.adjacency.Of(a))
            for (const std::int32_t y : lb)
                if (x == y) ++version_[static_cast<std::size_t>(x)];
        ++version_[static_cast<std::size_t>(a)];
        ++version_[static_cast<std::size_t>(b)];
        const auto e = static_cast<std::int32_t>(net_.ends.size());
        net_.ends.emplace_back(a, b);
        net_.Join(a, b);
        lengths_.push_back(length);
        auto& fa = farthestNeighbour_[static_cast<std::size_t>(a)];
        auto& fb = farthestNeighbour_[static_cast<std::size_t>(b)];
        fa = std::max(fa, length);
        fb = std::max(fb, length);
        const GeoPoint pa = pts[static_cast<std::size_t>(a)], pb = pts[static_cast<std::size_t>(b)];
        if (walk_.a == a && walk_.b == b && walk_.count <= walk_.cells.size())
            net_.grid.AddEdgeIn({walk_.cells.data(), walk_.count}, e, pa, pb);
        else
            net_.grid.AddEdge(e, pa, pb);
        walk_.a = -1;
        net_.visits.Add();
    }

    bool CrossesNetwork(std::int32_t j, std::int32_t k) {
        // An edge listed in two cells of the walk is tested twice: cheaper
        // than marking it, and the answer is the same. The edges at j are
        // sifted out with the boxes: one can only run along the pair, which
        // j's fan has ruled out already.
        const GeoPoint a = net_.pts[static_cast<std::size_t>(j)], b = net_.pts[static_cast<std::size_t>(k)];
        const Grid& grid = net_.grid;
        const std::int32_t minX = std::min(a.longitude, b.longitude), maxX = std::max(a.longitude, b.longitude);
        const std::int32_t minY = std::min(a.latitude, b.latitude), maxY = std::max(a.latitude, b.latitude);
        const std::int64_t dx = std::int64_t(b.longitude) - a.longitude, dy = std::int64_t(b.latitude) - a.latitude;
        // The side of the pair's line that a place lies on, exact in 64 bits
        // when every difference between places does.
        const auto side = [&](GeoPoint q) {
            const std::int64_t v = dx * (std::int64_t(q.latitude) - a.latitude) - dy * (std::int64_t(q.longitude) - a.longitude);
            return v > 0 ? 1 : (v < 0 ? -1 : 0);
        };
        // The walk runs from the end of lower rank, as AddEdge's would, and
        // keeps its cells: a pair that meets no edge is taken at once, and
        // is listed in those cells without a second walk.
        const auto js = static_cast<std::size_t>(j), ks = static_cast<std::size_t>(k);
        const bool jFirst = rank_[js] < rank_[ks];
        const GeoPoint from = jFirst ? a : b, to = jFirst ? b : a;
        walk_.a = jFirst ? j : k;
        walk_.b = jFirst ? k : j;
        walk_.count = 0;
        const Grid::Sieve sieve(minX, minY, maxX, maxY, a);
        const auto inCell = [&](std::size_t cell) __attribute__((always_inline)) {
            if (walk_.count < walk_.cells.size()) walk_.cells[walk_.count] = cell;
            ++walk_.count;
            // Boxes apart: no common point. Most edges end there; then both
            // ends strictly on one side; the rest take the full test.
            return grid.AnyEdgeInSieve(cell, sieve, [&](const GridEdge& edge) {
                if (narrow_) {
                    // An edge at b meets the pair at an end of both unless
                    // it runs along the pair's line.
                    if (edge.a == b) return side(edge.b) == 0 && SegmentsCrossNear(a, b, edge.a, edge.b);
                    if (edge.b == b) return side(edge.a) == 0 && SegmentsCrossNear(a, b, edge.a, edge.b);
                    if (side(edge.a) * side(edge.b) > 0) return false;
                }
                return SegmentsCrossNear(a, b, edge.a, edge.b);
            });
        };
        // Most pairs keep within one row or one column of cells (widened by
        // a unit as the walk widens them): there the walk's cells follow
        // from its ends' cells alone, without its slopes and divisions.
        // In a row, every column's stretch is held to that row. In a
        // column, the stretch is the pair's whole span, its ends' rows
        // found again in doubles: the lower one only rounds upwards, within
        // its row; the upper one may round down below a row's first line,
        // so a pair whose top, widened, reaches one just takes the walk.
        const CellSpan& sj = spans_[js];
        const CellSpan& sk = spans_[ks];
        const int cx1 = std::min(sj.x1, sk.x1), cx2 = std::max(sj.x2, sk.x2);
        const int cy1 = std::min(sj.y1, sk.y1), cy2 = std::max(sj.y2, sk.y2);
        const CellSpan& top = a.latitude >= b.latitude ? sj : sk;
        const auto nx = static_cast<std::size_t>(grid.Nx());
        bool crosses = false;
        if (cy1 == cy2) {
            const std::size_t row = static_cast<std::size_t>(cy1) * nx;
            for (int cx = cx1; cx <= cx2 && !crosses; ++cx) crosses = inCell(row + static_cast<std::size_t>(cx));
        } else if (cx1 == cx2 && top.y2 == top.y) {
            for (int cy = cy1; cy <= cy2 && !crosses; ++cy)
                crosses = inCell(static_cast<std::size_t>(cy) * nx + static_cast<std::size_t>(cx1));
        } else {
            crosses = grid.AnyCellAlong(from.longitude, from.latitude, to.longitude, to.latitude, inCell);
        }
        if (crosses) walk_.a = -1;
        return crosses;
    }

    // Fills the stream with the pairs of j longer than those fetched so far
    // and at most `target` long.
    void Fetch(std::int32_t j, Stream& s, std::int64_t target) {
        const Grid& grid = net_.grid;
        std::vector<std::uint64_t>& found = scratch_;
        found.clear();
        // A pair already taken, or one that j's fan shows crossing the
        // network (the fan test finds both: a pair taken runs along an edge
        // of j), stays so for good: it is left out here rather than
        // examined later. Not from the first ring, though: j has few edges
        // yet, most of that ring is never examined, and j's fan changes
        // before most of the rest is.
        const bool sift = s.committed >= 0;
        if (sift) UpdateFan(j);
        s.fetchedAtFan = sift ? version_[static_cast<std::size_t>(j)] : ~0u;
        const GeoPoint p = net_.pts[static_cast<std::size_t>(j)];
        const double reach = double(target) + 1;
        int cx1 = grid.CellX(p.longitude - reach), cx2 = grid.CellX(p.longitude + reach);
        int cy1 = grid.CellY(p.latitude - reach), cy2 = grid.CellY(p.latitude + reach);
        // Farther than every neighbour, a place lies outside each triangle
        // of j's fan: the fan blocks it unless it lies strictly inside an
        // open gap. A ring past the farthest neighbour (mostly the growing
        // rings of a place on the rim, whose open gap faces outwards) need
        // only look at the cells the open gaps reach.
        if (sift && s.committed >= farthestNeighbour_[static_cast<std::size_t>(j)]) {
            if (const auto box = OpenGapBox(reach)) {
                cx1 = std::max(cx1, grid.CellX(p.longitude + box->x1 - 2));
                cx2 = std::min(cx2, grid.CellX(p.longitude + box->x2 + 2));
                cy1 = std::max(cy1, grid.CellY(p.latitude + box->y1 - 2));
                cy2 = std::min(cy2, grid.CellY(p.latitude + box->y2 + 2));
            }
        }
        // Squared lengths outside these bounds round surely outside
        // (committed, target]; only the others need the root.
        const double nearest = s.committed < 1 ? -1.0 : (double(s.committed) - 0.5) * (double(s.committed) - 0.5);
        const double farthest = (double(target) + 1) * (double(target) + 1);
        const auto consider = [&](std::int32_t k, GeoPoint q, double squared) __attribute__((always_inline)) {
            const std::int64_t d = RoundEven(std::sqrt(squared));  // half to even; places are distinct
            if (d <= s.committed || d > target || (sift && FanBlocks(j, q))) return;
            found.push_back(Key(d, rank_[static_cast<std::size_t>(k)]));
        };
        if (exactSquares_) {
            // The same in integers: every squared length is below 2^53, so
            // the doubles above hold it exactly, and the bounds hold for it
            // as their ceiling and floor. (j itself, at 0, is left below.)
            const std::int64_t lo = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(nearest)));
            const std::int64_t hi = static_cast<std::int64_t>(std::floor(farthest));
            if (hi < lo) cy2 = cy1 - 1;  // (never: target is above committed)
            const auto span = static_cast<std::uint64_t>(hi - lo);
            const GeoPoint* pts = net_.pts.data();
            const std::int64_t px = p.longitude, py = p.latitude;
            for (int cy = cy1; cy <= cy2; ++cy) {
                // Numbered in cell order, the places of a row of cells are
                // one run of numbers.
                const auto [from, to] = grid.StretchInRow(cy, cx1, cx2);
                // In two steps, so that whether a place lies in the ring
                // (about even odds in a growing ring) is not a branch: the
                // places in it are first listed, a chunk at a time.
                constexpr std::size_t kChunk = 64;
                std::array<std::uint32_t, kChunk> inRing;
                std::array<std::int64_t, kChunk> squares;
                for (std::size_t k0 = from; k0 < to; k0 += kChunk) {
                    const std::size_t k1 = std::min(to, k0 + kChunk);
                    std::size_t m = 0;
                    for (std::size_t k = k0; k < k1; ++k) {
                        const std::int64_t dx = pts[k].longitude - px, dy = pts[k].latitude - py;
                        const std::int64_t squared = dx * dx + dy * dy;
                        inRing[m] = static_cast<std::uint32_t>(k);
                        squares[m] = squared;
                        m += static_cast<std::uint64_t>(squared - lo) <= span ? 1 : 0;
                    }
                    for (std::size_t i = 0; i < m; ++i)
                        consider(static_cast<std::int32_t>(inRing[i]), pts[inRing[i]], double(squares[i]));
                }
            }
        } else {
            for (int cy = cy1; cy <= cy2; ++cy)
                for (const std::int32_t k : grid.PointsInRow(cy, cx1, cx2)) {
                    const GeoPoint q = net_.pts[static_cast<std::size_t>(k)];
                    const double dx = double(q.longitude) - p.longitude, dy = double(q.latitude) - p.latitude;
                    const double squared = dx * dx + dy * dy;
                    if (k == j || squared < nearest || squared > farthest) continue;
                    consider(k, q, squared);
                }
        }
        // Equal lengths: the lower number first, as the passes take them.
        std::sort(found.begin(), found.end());
        s.buffer.assign(found.begin(), found.end());
        s.pos = 0;
        s.committed = target;
    }

    // The box, relative to the fan's centre, round the parts of the square
    // of half side `reach` about it that lie in the open gaps of the fan
    // (each gap widened a little, so that no rounding of its angles loses a
    // place inside it); nothing when that is the whole square.
    std::optional<Grid::Box> OpenGapBox(double reach) const {
        const std::size_t n = fan_.around.size();
        if (n < 2 || !fan_.narrow) return std::nullopt;
        constexpr double kPi = std::numbers::pi, kSlack = 1e-6;
        Grid::Box box{0, 0, 0, 0};  // the centre is in every gap's part
        const auto take = [&](double x, double y) {
            box.x1 = std::min(box.x1, x);
            box.y1 = std::min(box.y1, y);
            box.x2 = std::max(box.x2, x);
            box.y2 = std::max(box.y2, y);
        };
        // Where the ray at `angle` leaves the square.
        const auto leave = [&](double angle) {
            const double c = std::cos(angle), s = std::sin(angle);
            const double t = reach / std::max(std::fabs(c), std::fabs(s));
            take(c * t, s * t);
        };
        // The square's corners: the angle of each and its side of the centre.
        constexpr std::array<std::array<double, 3>, 4> kCorners{
            {{kPi / 4, 1, 1}, {3 * kPi / 4, -1, 1}, {-3 * kPi / 4, -1, -1}, {-kPi / 4, 1, -1}}};
        for (const std::uint32_t i : fan_.Open()) {
            const double ax = double(fan_.x[i]), ay = double(fan_.y[i]);
            const double bx = double(fan_.x[i + 1]), by = double(fan_.y[i + 1]);
            const double from = std::atan2(ay, ax);
            double turn = std::atan2(by, bx) - from;  // anticlockwise from a to b
            // Whether the gap is below, at or above a half-turn is told
            // exactly; the angles only say how far within that.
            const std::int64_t cross = fan_.x[i] * fan_.y[i + 1] - fan_.y[i] * fan_.x[i + 1];
            // (A rounding can only carry the angle across a near bound.)
            if (turn < 0) turn += 2 * kPi;
            if (cross > 0) {
                if (turn > kPi) turn = turn > 1.5 * kPi ? 0 : kPi;
            } else if (cross < 0) {
                if (turn < kPi) turn = turn < 0.5 * kPi ? 2 * kPi : kPi;
            } else {
                turn = kPi;
            }
            const double start = from - kSlack, span = turn + 2 * kSlack;
            if (span >= 2 * kPi) return std::nullopt;
            leave(start);
            leave(start + span);
            for (const auto& [angle, cx, cy] : kCorners) {
                double rel = angle - start;
                while (rel < 0) rel += 2 * kPi;
                while (rel >= 2 * kPi) rel -= 2 * kPi;
                if (rel <= span) take(cx * reach, cy * reach);
            }
        }
        return box;
    }

    // Builds the fan of j, unless it holds j's fan as it is.
    void UpdateFan(std::int32_t j) {
        const std::uint32_t version = version_[static_cast<std::size_t>(j)];
        if (fanOf_ == j && fanVersion_ == version) return;
        fanOf_ = j;
        fanVersion_ = version;
        BuildFan(net_, j, fan_);
    }

    // The fan test on the fan held (inlined always: the fetch asks it of
    // nearly every place it lists).
    [[gnu::always_inline]] bool FanBlocks(std::int32_t j, GeoPoint k) const { return BlockedByFan(net_, j, fan_, k); }

    // Whether the pair j–k crosses the network, or is taken already: first
    // by j's fan, which needs no search, then along the grid. The fan must
    // be checked first.
    bool Blocked(std::int32_t j, std::int32_t k) {
        UpdateFan(j);
        return FanBlocks(j, net_.pts[static_cast<std::size_t>(k)]) || CrossesNetwork(j, k);
    }

    // The narrowest enclosure known (below 0 while none is); the shadow test
    // joins in for a place that has tested many pairs in vain, once each
    // time the network has grown.
    double Radius(std::int32_t j, Stream& s) {
        const std::uint32_t version = version_[static_cast<std::size_t>(j)];
        if (s.radiusVersion != version) {
            s.radiusVersion = version;
            UpdateFan(j);
            // A fetched point in an open gap (the nearest are the likeliest)
            // shows that j is not enclosed, without the search.
            bool open = fan_.around.empty();
            if (fan_.openCount != 0 && !open) {
                const std::size_t count = std::min<std::size_t>(s.buffer.size(), 48);
                std::array<std::int32_t, 48> nearest;
                for (std::size_t i = 0; i < count; ++i) nearest[i] = PlaceOf(s.buffer[i]);
                open = AnyInOpenGap(net_, j, fan_, {nearest.data(), count});
            }
            if (!open) Narrow(s, EnclosureRadius(net_, j, fan_, open_));
        }
        return WithShadow(j, s);
    }
    // The narrowest enclosure known, the shadow test joining in as above.
    double WithShadow(std::int32_t j, Stream& s) {
        const auto edges = static_cast<std::uint32_t>(net_.ends.size());
        if (!s.HasRadius() && s.examined >= 48 && s.shadowAtEdges != edges) {
            s.shadowAtEdges = edges;
            Narrow(s, ShadowRadius(net_, j, s.examined >= 1000 ? 12 : 2));
        }
        return s.radius;
    }

    // Fetches the next ring of pairs of j: up to the enclosure when j is
    // enclosed, else twice as far as before. False when nothing is left.
    bool FetchMore(std::int32_t j, Stream& s) {
        const std::int64_t longest = longest_;
        if (s.committed >= longest) return false;
        std::int64_t target;
        if (const double radius = Radius(j, s); radius >= 0) {
            // Pairs of rounded length up to round(radius) may still be shorter.
            const std::int64_t need = RoundedRadius(radius);
            if (s.committed >= need) return false;
            target = need;
        } else {
            const std::int64_t cell = net_.grid.CellSize();
            // The first ring reaches two cells: about as far as the farthest
            // neighbour of a point among evenly spread points, so that most
            // points need no second one.
            target = s.committed < 0 ? 2 * cell : std::max(2 * s.committed, s.committed + cell);
        }
        Fetch(j, s, std::min(target, longest));
        return true;
    }

    void Finish(Stream& s) {
        s.done = true;
        s.buffer = {};
        s.pos = 0;
    }

    // The pair j takes in this pass, or −1 when j takes none now or later.
    std::int32_t BestCandidate(std::int32_t j) {
        Stream& s = streams_[static_cast<std::size_t>(j)];
        if (s.done) return -1;
        for (;;) {
            if (s.pos == s.buffer.size()) {
                if (!FetchMore(j, s)) {
                    Finish(s);
                    return -1;
                }
                continue;
            }
            const std::uint64_t key = s.buffer[s.pos];
            const std::int32_t k = PlaceOf(key);
            const std::int64_t distance = LengthOf(key);
            const auto at = static_cast<std::size_t>(j);
            // While j's fan is as it was at the fetch, the fetch's tests of
            // the pair by j's own edges still hold.
            const bool fanChecked = version_[at] == s.fetchedAtFan;
            if (distance > farthestNeighbour_[at]) {
                // Past the farthest neighbour, a pair may lie beyond the
                // enclosure: then it and every later one cross an edge. A
                // pair there that j's fan lets by lies strictly inside an
                // open gap, which shows j unenclosed as its edges are now,
                // without the search.
                bool blocked = false;
                if (!fanChecked) {
                    UpdateFan(j);
                    blocked = FanBlocks(j, net_.pts[static_cast<std::size_t>(k)]);
                }
                if (!blocked) s.radiusVersion = version_[at];
                const double radius = blocked ? Radius(j, s) : WithShadow(j, s);
                if (radius >= 0 && distance > RoundedRadius(radius)) {
                    Finish(s);
                    return -1;
                }
                ++s.examined;
                if (blocked || CrossesNetwork(j, k)) {
                    ++s.pos;
                    continue;
                }
                takenLength_ = distance;
                return k;
            }
            ++s.examined;
            if (fanChecked ? CrossesNetwork(j, k) : Blocked(j, k)) {
                ++s.pos;
                continue;
            }
            takenLength_ = distance;
            return k;
        }
    }

    // The cells of the last walk along a pair from a to b (a of lower rank),
    // when it met no edge; a below 0 when there is none.
    struct Walk {
        std::int32_t a = -1, b = -1;
        std::size_t count = 0;
        std::array<std::size_t, 16> cells;
    };
    Walk walk_;
    // Per place, the cells of the walk's widening: the columns of x − 1 and
    // x + 1, the rows of y − 1 and y + 1, and the row of y itself.
    struct CellSpan {
        std::int32_t x1, x2, y1, y2, y;
    };
    std::vector<CellSpan> spans_;
    GrowingNetwork net_;
    const std::vector<std::int32_t>& rank_;
    std::vector<Stream> streams_;
    std::vector<std::uint32_t> version_;  // per place: changes when its enclosure may have
    std::vector<std::int64_t> farthestNeighbour_;  // per place: the rounded length of its longest edge
    Fan fan_;                  // the fan of fanOf_ at version fanVersion_
    std::int32_t fanOf_ = -1;
    std::uint32_t fanVersion_ = 0;
    std::vector<Gap> open_;  // room for EnclosureRadius
    std::vector<std::uint64_t> scratch_;  // room for Fetch
    std::vector<std::int32_t> byRank_;       // the place of each rank
    std::int64_t takenLength_ = 0;           // the rounded length of the pair BestCandidate gave
    std::vector<std::int64_t> lengths_;      // of each edge taken, its rounded length
    bool narrow_ = false;             // every difference of places below 2^31
    std::int64_t longest_ = 0;
    bool exactSquares_ = false;  // every difference of places below 2^26        // above the length of every pair
};

// Whether each point is the first at its place (open addressing on the place).
std::vector<bool> FirstAtEachPlace(const std::vector<GeoPoint>& places) {
    std::size_t capacity = 16;
    while (capacity < 2 * places.size()) capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<std::int32_t> slot(capacity, -1);
    std::vector<bool> first(places.size(), false);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const GeoPoint p = places[i];
        const std::uint64_t key = (std::uint64_t(std::uint32_t(p.longitude)) << 32) | std::uint32_t(p.latitude);
        std::size_t h = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slot[h] >= 0 && !(places[static_cast<std::size_t>(slot[h])] == p)) h = (h + 1) & mask;
        if (slot[h] < 0) {
            slot[h] = static_cast<std::int32_t>(i);
            first[i] = true;
        }
    }
    return first;
}

}  // namespace

Network BuildNetwork(const std::vector<GeoPoint>& places) {
    // The first point at each place carries it; the others take no part.
    const std::vector<bool> first = FirstAtEachPlace(places);
    std::vector<GeoPoint> distinct;
    std::vector<std::int32_t> number;  // the evaluation point that carries each distinct place
    for (std::size_t i = 0; i < places.size(); ++i)
        if (first[i]) {
            distinct.push_back(places[i]);
            number.push_back(static_cast<std::int32_t>(i + 1));
        }
    // The places in cell order, each with its rank by number.
    Grid grid(distinct);
    const std::vector<std::int32_t>& cellOrder = grid.CellOrder();
    std::vector<GeoPoint> placed(distinct.size());
    std::vector<std::int32_t> rank(distinct.size());
    for (std::size_t i = 0; i < cellOrder.size(); ++i) {
        placed[i] = distinct[static_cast<std::size_t>(cellOrder[i])];
        rank[i] = cellOrder[i];
    }
    // The same cells hold the places in their new numbers.
    grid.NumberInCellOrder();
    Network network(std::move(grid));
    NetworkBuilder builder(placed, rank, network.grid);
    const auto ends = builder.Build();
    const std::vector<std::int64_t>& lengths = builder.Lengths();
    network.edges.reserve(ends.size());
    for (std::size_t e = 0; e < ends.size(); ++e) {
        const auto [a, b] = ends[e];
        network.edges.push_back({number[static_cast<std::size_t>(rank[static_cast<std::size_t>(a)])],
                                 number[static_cast<std::size_t>(rank[static_cast<std::size_t>(b)])], lengths[e]});
    }
    return network;
}

}  // namespace tundrix::contour
