#include "contour/crossings.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"

namespace tundrix::contour {
namespace {

// c of the interpolation; halves the values when their differences overflow.
double Fraction(double va, double vb, double s) {
    // A difference that overflows makes c 0 or nan, not just a non-finite c:
    // test the differences themselves.
    double c = (vb - s) / (vb - va);
    if (!std::isfinite(vb - va) || !std::isfinite(vb - s)) c = (vb / 2 - s / 2) / (vb / 2 - va / 2);
    return std::clamp(c, 0.0, 1.0);
}

// The crossing strictly inside edge a–b, at B − (B − A)·c rounded to whole units.
ContourCrossing InsideEdge(const PointPair& edge, const EvalPoint& a, const EvalPoint& b, double s) {
    const double c = Fraction(a.value, b.value, s);
    ContourCrossing x;
    x.longitude = static_cast<std::int32_t>(b.longitude - RoundEven((double(b.longitude) - a.longitude) * c));
    x.latitude = static_cast<std::int32_t>(b.latitude - RoundEven((double(b.latitude) - a.latitude) * c));
    x.pointA = edge.first;
    x.pointB = edge.second;
    x.fraction = c;
    return x;
}

ExactPlace PlaceOf(const ContourCrossing& x, const std::vector<EvalPoint>& pts) {
    return ExactPlace::OnEdge(pts[x.pointA - 1].Place(), pts[x.pointB - 1].Place(), x.fraction);
}

}  // namespace

Crossings FindCrossings(const std::vector<EvalPoint>& points, const std::vector<PointPair>& edges, double s) {
    Crossings found;
    const auto add = [&](const ContourCrossing& x, std::size_t e) {
        found.places.push_back(x);
        found.edgeOf.push_back(static_cast<std::int32_t>(e));
    };
    // Counted first, so that each list is allocated once.
    std::size_t count = 0;
    for (const auto& edge : edges) {
        const double va = points[static_cast<std::size_t>(edge.first - 1)].value;
        const double vb = points[static_cast<std::size_t>(edge.second - 1)].value;
        count += ((va < s && s < vb) || (va > s && s > vb)) + (va == s) + (vb == s);
    }
    found.places.reserve(count);
    found.edgeOf.reserve(count);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto& edge = edges[e];
        const EvalPoint& a = points[static_cast<std::size_t>(edge.first - 1)];
        const EvalPoint& b = points[static_cast<std::size_t>(edge.second - 1)];
        // Strictly between two different values: the interpolation never divides by zero.
        if ((a.value < s && s < b.value) || (a.value > s && s > b.value)) add(InsideEdge(edge, a, b, s), e);
        if (a.value == s) add({a.longitude, a.latitude, edge.first, edge.second, true, 1.0}, e);
        if (b.value == s) add({b.longitude, b.latitude, edge.first, edge.second, true, 0.0}, e);
    }
    found.exact.resize(found.places.size());
    for (std::size_t i = 0; i < found.places.size(); ++i) found.exact[i] = PlaceOf(found.places[i], points);
    return found;
}

}  // namespace tundrix::contour
