#pragma once
// Lines built from a walked track ("軌跡記録"): a place is kept when the
// position has moved more than a step from the last place kept; a line that
// holds as many relay points as a line may ends at its last place, and the
// next line begins there.

#include <vector>

#include "coords/plane.h"
#include "geo/coordinates.h"

namespace tundrix {

struct TrackSettings {
    double stepMetres = 5.0;
    int relayLimit = 32767;  // relay points a line may hold
};

class TrackBuilder {
public:
    explicit TrackBuilder(TrackSettings settings);

    // Offers a position; true when it was kept (the line grew).
    bool Add(Degrees at);
    // The places of the line being built, in order: start, relay points,
    // the last place (which ends the line when it finishes).
    const std::vector<GeoPoint>& Current() const { return current_; }
    // The lines that reached the relay-point limit since the last call.
    std::vector<std::vector<GeoPoint>> TakeFinished();
    // Ends the line being built: its places when it has two or more (a line
    // needs two ends), else nothing; the builder starts afresh.
    std::vector<GeoPoint> Finish();

private:
    TrackSettings settings_;
    std::vector<GeoPoint> current_;
    std::vector<std::vector<GeoPoint>> finished_;
    Degrees last_{};
    bool hasLast_ = false;
};

}  // namespace tundrix
