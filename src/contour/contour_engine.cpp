/*
 * Gathers evaluation points from survey data and runs the contour stages in order. It builds a
 * network over the points' places, finds crossings on its edges, links them into segments around
 * points, then cleans the segments twice. The result takes the points, crossings, segments and
 * edges by move, once no stage needs them.
 */
#include "contour/contour_engine.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/number_text.h"

#include "contour/carried_places.h"
#include "contour/crossings.h"
#include "contour/linking.h"
#include "contour/network.h"
#include "contour/point_grid.h"

namespace tundrix {

// ---------------------------------------------------------------- 実行

std::vector<EvalPoint> EvaluationPoints(const SurveyData& data, int itemPosition, const std::vector<bool>& use) {
    std::vector<EvalPoint> points;
    // An item position out of range gives no points.
    if (itemPosition < 0 || itemPosition >= kItemCount) return points;
    const auto item = static_cast<std::size_t>(itemPosition);
    // The table reads places through `points`, indexing entries already pushed, so it must be made
    // after `points`.
    CarriedPlaces carried(points);
    for (int j = 1; j <= data.pointCount(); ++j) {
        const auto& p = data.points.At(j);
        const auto flag = static_cast<std::size_t>(j - 1);
        // A `use` list shorter than the point count leaves the later points used.
        const bool used = flag >= use.size() || use[flag];
        if (!isPlaced(p) || !used) continue;
        const GeoPoint place = p.position.Geo();
        // Repeated places are not added to the table, so Find keeps naming the first point there.
        if (const std::int32_t first = carried.Find(place); first >= 0) {
            if (IsNumber(p.items[item]))
                points.push_back({place.longitude, place.latitude, points[static_cast<std::size_t>(first)].value});
            continue;
        }
        const auto v = ParseNumber(p.items[item]);
        // A point that gives no number notes no place, so a later point at that place may become
        // the first there.
        if (!v) continue;
        // Noted before the push, so the number given equals the new point's index from 0.
        carried.Add(place, static_cast<std::int32_t>(points.size()));
        points.push_back({place.longitude, place.latitude, *v});
    }
    return points;
}

namespace {

std::vector<GeoPoint> PlacesOf(const std::vector<EvalPoint>& points) {
    std::vector<GeoPoint> places(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) places[i] = points[i].Place();
    return places;
}

}  // namespace

ContourRun RunContour(std::vector<EvalPoint> points, double setValue) {
    ContourRun run;
    // Three points is the fewest a run takes.
    if (points.size() <= 2) {
        run.refusal = ContourRefusal::TooFewPoints;
        return run;
    }
    if (points.size() > static_cast<std::size_t>(kMaxEvalPoints)) {
        run.refusal = ContourRefusal::TooManyPoints;
        return run;
    }
    contour::Network network = contour::BuildNetwork(PlacesOf(points));
    contour::Crossings found = contour::FindCrossings(points, network.edges, setValue);
    std::vector<ContourSegment> segments = contour::LinkCrossings(points, network, found);
    // The two cleaning passes read `found` and `network`, so both are moved into the result only
    // after these lines.
    segments = contour::DropRepeatedSegments(segments, found.places);
    segments = contour::DropSegmentsLeavingTheirTriangle(segments, found, network);

    // itemNumber keeps its default of 0 here.
    ContourResult& result = run.result.emplace();
    result.crossings = std::move(found.places);
    result.segments = std::move(segments);
    result.setValue = setValue;
    result.points = std::move(points);
    result.network = std::move(network.edges);
    return run;
}

}  // namespace tundrix
