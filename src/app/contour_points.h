#pragma once
// The evaluation points of a point file gathered while the file is read,
// point by point, without building the survey it would become: what the
// contour run takes when nothing else of the points is needed
// (tundrix-tool contour on a point file).

#include <cstdint>
#include <vector>

#include "contour/carried_places.h"
#include "contour/contour_result.h"
#include "files/point_file.h"

namespace tundrix {

class EvaluationPointGatherer {
public:
    // itemPosition: the item list position 0..9. `use` as the run takes it:
    // [0] is point 1, a point past its end is used.
    EvaluationPointGatherer(int itemPosition, std::vector<bool> use);

    // The next point record of the file, in file order.
    void Take(const PointView& p);

    // The point records the survey would hold after the read: those taken,
    // or the one blank point when none was.
    int PointCount() const { return taken_ == 0 ? 1 : taken_; }
    // What EvaluationPoints gives on that survey: the placed, used points
    // whose item reads as a number, in point order, a point at the place of
    // an earlier one carrying that one's value.
    std::vector<EvalPoint> TakePoints() { return std::move(points_); }

private:
    std::size_t item_;
    std::vector<bool> use_;
    int taken_ = 0;
    std::vector<EvalPoint> points_;
    CarriedPlaces carried_{points_};  // the first evaluation point at each place
};

}  // namespace tundrix
