#include "contour/exact_place.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tundrix {
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// A signed multi-word integer, just enough for the exact fallback.
struct BigInt {
    bool negative = false;
    std::vector<std::uint64_t> mag;  // little-endian words

    static BigInt From(i128 v) {
        BigInt b;
        b.negative = v < 0;
        u128 m = b.negative ? u128(0) - u128(v) : u128(v);
        while (m != 0) {
            b.mag.push_back(std::uint64_t(m));
            m >>= 64;
        }
        return b;
    }
    void Trim() {
        while (!mag.empty() && mag.back() == 0) mag.pop_back();
        if (mag.empty()) negative = false;
    }
    void MulSmall(std::uint64_t f) {
        u128 carry = 0;
        for (auto& w : mag) {
            const u128 t = u128(w) * f + carry;
            w = std::uint64_t(t);
            carry = t >> 64;
        }
        if (carry != 0) mag.push_back(std::uint64_t(carry));
        Trim();
    }
    void ShiftLeft(unsigned bits) {
        if (mag.empty()) return;
        const unsigned words = bits / 64, rest = bits % 64;
        if (rest != 0) {
            std::uint64_t carry = 0;
            for (auto& w : mag) {
                const std::uint64_t next = w >> (64 - rest);
                w = (w << rest) | carry;
                carry = next;
            }
            if (carry != 0) mag.push_back(carry);
        }
        mag.insert(mag.begin(), words, 0);
    }
    int Sign() const { return mag.empty() ? 0 : (negative ? -1 : 1); }
};

int CompareMagnitude(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

BigInt Add(const BigInt& a, const BigInt& b) {
    if (a.mag.empty()) return b;
    if (b.mag.empty()) return a;
    BigInt r;
    if (a.negative == b.negative) {
        r.negative = a.negative;
        const std::size_t n = std::max(a.mag.size(), b.mag.size());
        r.mag.resize(n + 1);
        u128 carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const u128 t = u128(i < a.mag.size() ? a.mag[i] : 0) + (i < b.mag.size() ? b.mag[i] : 0) + carry;
            r.mag[i] = std::uint64_t(t);
            carry = t >> 64;
        }
        r.mag[n] = std::uint64_t(carry);
    } else {
        const int cmp = CompareMagnitude(a.mag, b.mag);
        if (cmp == 0) return r;
        const BigInt& big = cmp > 0 ? a : b;
        const BigInt& small = cmp > 0 ? b : a;
        r.negative = big.negative;
        r.mag.resize(big.mag.size());
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < big.mag.size(); ++i) {
            const std::uint64_t s = i < small.mag.size() ? small.mag[i] : 0;
            const u128 sub = u128(s) + borrow;
            borrow = u128(big.mag[i]) < sub ? 1 : 0;
            r.mag[i] = std::uint64_t(u128(big.mag[i]) + (u128(borrow) << 64) - sub);
        }
    }
    r.Trim();
    return r;
}

// Σ k[mask]·Π c_i over i in mask, for up to three factors c (bit i of mask
// stands for c_i).
struct Poly {
    std::array<i128, 8> k{};
};

struct Scaled {
    std::uint64_t m = 0;  // odd mantissa, or 0 for c = 0
    unsigned shift = 0;   // c = m·2^-shift
};

Scaled Decompose(double c) {
    if (c == 0.0) return {};
    int e = 0;
    const double f = std::frexp(c, &e);  // c = f·2^e, f in [0.5, 1)
    auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    int shift = 53 - e;
    while ((m & 1u) == 0 && shift > 0) {
        m >>= 1;
        --shift;
    }
    // c ≤ 1, so shift ≥ 0 whenever the loop above could stop early.
    return {m, static_cast<unsigned>(shift)};
}

int ExactSign(const Poly& p, const std::array<double, 3>& c) {
    std::array<Scaled, 3> s;
    for (int i = 0; i < 3; ++i) s[static_cast<std::size_t>(i)] = Decompose(c[static_cast<std::size_t>(i)]);
    unsigned total = 0;
    for (const auto& v : s) total += v.shift;
    BigInt sum;
    for (unsigned mask = 0; mask < 8; ++mask) {
        if (p.k[mask] == 0) continue;
        BigInt term = BigInt::From(p.k[mask]);
        unsigned shift = total;
        bool zero = false;
        for (unsigned i = 0; i < 3; ++i) {
            if ((mask & (1u << i)) == 0) continue;
            if (s[i].m == 0) {
                zero = true;
                break;
            }
            term.MulSmall(s[i].m);
            shift -= s[i].shift;
        }
        if (zero) continue;
        term.ShiftLeft(shift);
        sum = Add(sum, term);
    }
    return sum.Sign();
}

int PolySign(const Poly& p, const std::array<double, 3>& c) {
    double sum = 0, magnitude = 0;
    for (unsigned mask = 0; mask < 8; ++mask) {
        if (p.k[mask] == 0) continue;
        double t = static_cast<double>(p.k[mask]);
        for (unsigned i = 0; i < 3; ++i)
            if (mask & (1u << i)) t *= c[i];
        sum += t;
        magnitude += std::fabs(t);
    }
    // A dozen roundings at most, each within 2^-53 of the running magnitude;
    // the bound is kept generous, and the absolute term covers underflow.
    const double bound = magnitude * 1e-14 + 1e-290;
    if (sum > bound) return 1;
    if (sum < -bound) return -1;
    return ExactSign(p, c);
}

i128 Cross(i128 ax, i128 ay, i128 bx, i128 by) { return ax * by - ay * bx; }

// cross(X, Y) with X = bX − dX·cX (factor bit xi) and Y = bY − dY·cY (bit yi).
void AddCross(Poly& p, const ExactPlace& x, unsigned xi, const ExactPlace& y, unsigned yi) {
    p.k[0] += Cross(x.bx, x.by, y.bx, y.by);
    p.k[1u << yi] -= Cross(x.bx, x.by, y.dx, y.dy);
    p.k[1u << xi] -= Cross(x.dx, x.dy, y.bx, y.by);
    p.k[(1u << xi) | (1u << yi)] += Cross(x.dx, x.dy, y.dx, y.dy);
}

int Sign128(i128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int CompareCoordinate(std::int64_t bp, std::int64_t dp, double cp, std::int64_t bq, std::int64_t dq, double cq) {
    // (bp − dp·cp) − (bq − dq·cq)
    Poly poly;
    poly.k[0] = i128(bp) - bq;
    poly.k[1] = -i128(dp);
    poly.k[2] = i128(dq);
    return PolySign(poly, {cp, cq, 0.0});
}

template <typename Point, typename Ops>
bool SegmentsCrossWith(const Point& p1, const Point& p2, const Point& p3, const Point& p4, const Ops& ops) {
    if ((ops.same(p1, p3) && ops.same(p2, p4)) || (ops.same(p1, p4) && ops.same(p2, p3))) return false;
    const bool point1 = ops.same(p1, p2), point2 = ops.same(p3, p4);
    // A point on a segment crosses it only inside; at an end it is an end of both.
    const auto strictlyInside = [&](const Point& q, const Point& a, const Point& b) {
        return ops.orient(a, b, q) == 0 && ops.compare(a, q) * ops.compare(q, b) > 0;
    };
    if (point1 && point2) return false;
    if (point1) return strictlyInside(p1, p3, p4);
    if (point2) return strictlyInside(p3, p1, p2);
    const int o1 = ops.orient(p3, p4, p1), o2 = ops.orient(p3, p4, p2);
    if (o1 == 0 && o2 == 0) {
        // Collinear: along the line, lexicographic order is the order of places;
        // they cross when the overlap has length (a single common point is an
        // end of both).
        const bool f1 = ops.compare(p1, p2) <= 0, f2 = ops.compare(p3, p4) <= 0;
        const Point& lo1 = f1 ? p1 : p2;
        const Point& hi1 = f1 ? p2 : p1;
        const Point& lo2 = f2 ? p3 : p4;
        const Point& hi2 = f2 ? p4 : p3;
        const Point& lo = ops.compare(lo1, lo2) >= 0 ? lo1 : lo2;
        const Point& hi = ops.compare(hi1, hi2) <= 0 ? hi1 : hi2;
        return ops.compare(lo, hi) < 0;
    }
    if (o1 * o2 > 0) return false;
    const int o3 = ops.orient(p1, p2, p3), o4 = ops.orient(p1, p2, p4);
    if (o3 * o4 > 0) return false;
    // Exactly one common point; it is no crossing only when it is an end of both.
    return !(ops.same(p1, p3) || ops.same(p1, p4) || ops.same(p2, p3) || ops.same(p2, p4));
}

struct WholeOps {
    static int orient(GeoPoint a, GeoPoint b, GeoPoint c) { return OrientationSign(a, b, c); }
    static int compare(GeoPoint a, GeoPoint b) {
        if (a.longitude != b.longitude) return a.longitude < b.longitude ? -1 : 1;
        if (a.latitude != b.latitude) return a.latitude < b.latitude ? -1 : 1;
        return 0;
    }
    static bool same(GeoPoint a, GeoPoint b) { return a == b; }
};

}  // namespace

namespace {

// A place in floating point with a bound on its error: every predicate first
// decides from these when the answer is clear by more than the bound, and
// goes to the exact sum only when it is not.
using Approx = ApproxPlace;

constexpr double kUlp = 0x1p-52;  // twice the unit roundoff: each bound below is generous

[[gnu::always_inline]] inline Approx ApproxOf(const ExactPlace& p) {
    // bx, dx are exact doubles (far below 2^53); dx·c and the difference
    // round once each.
    const double dxc = double(p.dx) * p.c, dyc = double(p.dy) * p.c;
    const double x = double(p.bx) - dxc, y = double(p.by) - dyc;
    return {x, y, (std::fabs(dxc) + std::fabs(x)) * kUlp, (std::fabs(dyc) + std::fabs(y)) * kUlp};
}

// The sign of a − b when the difference is clear of both errors, else 2.
int ClearSign(double a, double ea, double b, double eb) {
    const double d = a - b;
    const double bound = ea + eb + std::fabs(d) * kUlp;
    return d > bound ? 1 : (d < -bound ? -1 : 2);
}

// The orientation of r against p → q from the approximations alone: its
// sign when it is clear of their errors, else 0.
[[gnu::always_inline]] inline int ClearOrientation(const Approx& a, const Approx& b, const Approx& c) {
    const double ax = b.x - a.x, ay = b.y - a.y, bx = c.x - a.x, by = c.y - a.y;
    const double eax = b.ex + a.ex + std::fabs(ax) * kUlp, eay = b.ey + a.ey + std::fabs(ay) * kUlp;
    const double ebx = c.ex + a.ex + std::fabs(bx) * kUlp, eby = c.ey + a.ey + std::fabs(by) * kUlp;
    const double p1 = ax * by, p2 = ay * bx;
    const double det = p1 - p2;
    const double bound = std::fabs(ax) * eby + std::fabs(by) * eax + eax * eby + std::fabs(ay) * ebx +
                         std::fabs(bx) * eay + eay * ebx + (std::fabs(p1) + std::fabs(p2)) * 2 * kUlp;
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return 0;
}

// The predicates on places whose approximations are at hand.
int OrientationSign(const ExactPlace& p, const Approx& a, const ExactPlace& q, const Approx& b, const ExactPlace& r,
                    const Approx& c) {
    if (p.IsWhole() && q.IsWhole() && r.IsWhole()) {
        return Sign128(Cross(i128(q.bx) - p.bx, i128(q.by) - p.by, i128(r.bx) - p.bx, i128(r.by) - p.by));
    }
    if (const int clear = ClearOrientation(a, b, c); clear != 0) return clear;
    // orient(p, q, r) = cross(q, r) + cross(r, p) + cross(p, q); p, q, r use
    // factor bits 0, 1, 2.
    Poly poly;
    AddCross(poly, q, 1, r, 2);
    AddCross(poly, r, 2, p, 0);
    AddCross(poly, p, 0, q, 1);
    return PolySign(poly, {p.c, q.c, r.c});
}

int ComparePlaces(const ExactPlace& p, const Approx& a, const ExactPlace& q, const Approx& b) {
    int x = ClearSign(a.x, a.ex, b.x, b.ex);
    if (x == 2) x = CompareCoordinate(p.bx, p.dx, p.c, q.bx, q.dx, q.c);
    if (x != 0) return x;
    const int y = ClearSign(a.y, a.ey, b.y, b.ey);
    return y != 2 ? y : CompareCoordinate(p.by, p.dy, p.c, q.by, q.dy, q.c);
}

// A place with its approximation, for the segment test, which asks about
// each place many times.
struct Noted {
    const ExactPlace& place;
    Approx approx;
};

struct ExactOps {
    static int orient(const Noted& a, const Noted& b, const Noted& c) {
        return OrientationSign(a.place, a.approx, b.place, b.approx, c.place, c.approx);
    }
    static int compare(const Noted& a, const Noted& b) { return ComparePlaces(a.place, a.approx, b.place, b.approx); }
    static bool same(const Noted& a, const Noted& b) { return compare(a, b) == 0; }
};

}  // namespace

int OrientationSign(const ExactPlace& p, const ExactPlace& q, const ExactPlace& r) {
    if (p.IsWhole() && q.IsWhole() && r.IsWhole()) {
        return Sign128(Cross(i128(q.bx) - p.bx, i128(q.by) - p.by, i128(r.bx) - p.bx, i128(r.by) - p.by));
    }
    return OrientationSign(p, ApproxOf(p), q, ApproxOf(q), r, ApproxOf(r));
}

int ComparePlaces(const ExactPlace& p, const ExactPlace& q) { return ComparePlaces(p, ApproxOf(p), q, ApproxOf(q)); }

bool SamePlace(const ExactPlace& p, const ExactPlace& q) { return ComparePlaces(p, q) == 0; }

bool SegmentsCrossExact(const ExactPlace& p1, const ExactPlace& p2, const ExactPlace& p3, const ExactPlace& p4) {
    // Boxes clearly apart: no common point.
    const Approx a = ApproxOf(p1), b = ApproxOf(p2), c = ApproxOf(p3), d = ApproxOf(p4);
    const auto apart = [](double lo1, double hi1, double lo2, double hi2) { return hi1 < lo2 || hi2 < lo1; };
    if (apart(std::min(a.x - a.ex, b.x - b.ex), std::max(a.x + a.ex, b.x + b.ex), std::min(c.x - c.ex, d.x - d.ex),
              std::max(c.x + c.ex, d.x + d.ex)) ||
        apart(std::min(a.y - a.ey, b.y - b.ey), std::max(a.y + a.ey, b.y + b.ey), std::min(c.y - c.ey, d.y - d.ey),
              std::max(c.y + c.ey, d.y + d.ey)))
        return false;
    // Both ends of one segment clearly on one side of the other's line: no
    // common point either. (Each end then lies off the other line, so
    // neither segment is a single point on the other, nor are they
    // collinear: the full test below would say the same, in more steps.)
    const int o1 = ClearOrientation(c, d, a), o2 = ClearOrientation(c, d, b);
    if (o1 != 0 && o1 == o2) return false;
    const int o3 = ClearOrientation(a, b, c), o4 = ClearOrientation(a, b, d);
    if (o3 != 0 && o3 == o4) return false;
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;  // as in ExactSegment::Crosses
    return SegmentsCrossWith(Noted{p1, a}, Noted{p2, b}, Noted{p3, c}, Noted{p4, d}, ExactOps{});
}

ExactSegment::ExactSegment(const ExactPlace& p, const ExactPlace& q)
    : p_(p), q_(q), a_(ApproxOf(p)), b_(ApproxOf(q)) {
    x1_ = std::min(a_.x - a_.ex, b_.x - b_.ex);
    x2_ = std::max(a_.x + a_.ex, b_.x + b_.ex);
    y1_ = std::min(a_.y - a_.ey, b_.y - b_.ey);
    y2_ = std::max(a_.y + a_.ey, b_.y + b_.ey);
}

bool ExactSegment::Crosses(GeoPoint a, GeoPoint b) const {
    // The steps of SegmentsCrossExact, in the same order.
    const ExactPlace p3 = ExactPlace::Whole(a), p4 = ExactPlace::Whole(b);
    const Approx c = ApproxOf(p3), d = ApproxOf(p4);
    const auto apart = [](double lo1, double hi1, double lo2, double hi2) { return hi1 < lo2 || hi2 < lo1; };
    if (apart(x1_, x2_, std::min(c.x - c.ex, d.x - d.ex), std::max(c.x + c.ex, d.x + d.ex)) ||
        apart(y1_, y2_, std::min(c.y - c.ey, d.y - d.ey), std::max(c.y + c.ey, d.y + d.ey)))
        return false;
    const int o1 = ClearOrientation(c, d, a_), o2 = ClearOrientation(c, d, b_);
    if (o1 != 0 && o1 == o2) return false;
    const int o3 = ClearOrientation(a_, b_, c), o4 = ClearOrientation(a_, b_, d);
    if (o3 != 0 && o3 == o4) return false;
    // Every end clearly off the other's line, on both sides: a crossing
    // inside both (no end is shared, neither is a single point).
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return SegmentsCrossWith(Noted{p_, a_}, Noted{q_, b_}, Noted{p3, c}, Noted{p4, d}, ExactOps{});
}

int OrientationSignWide(GeoPoint p, GeoPoint q, GeoPoint r) {
    return Sign128(Cross(i128(q.longitude) - p.longitude, i128(q.latitude) - p.latitude,
                         i128(r.longitude) - p.longitude, i128(r.latitude) - p.latitude));
}

bool SegmentsCrossNear(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4) {
    return SegmentsCrossWith(p1, p2, p3, p4, WholeOps{});
}

}  // namespace tundrix
