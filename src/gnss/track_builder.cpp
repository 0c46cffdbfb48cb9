/*
 * Splits a stream of positions into lines of GeoPoints. Add drops positions that are non-finite,
 * within the step of the last kept one, or the same stored place, and appends the rest; a line
 * already holding relayLimit + 2 places moves to the finished list and the next begins at its last
 * place. Finish ends the last line and forgets the last position.
 */
#include "gnss/track_builder.h"

#include <algorithm>

#include "gnss/gnss_fix.h"

namespace tundrix {

TrackBuilder::TrackBuilder(TrackSettings settings) : settings_(settings) {
    // A negative limit becomes 0; a negative or NaN step becomes 0, the NaN caught because the
    // comparison is false.
    settings_.relayLimit = std::max(0, settings_.relayLimit);
    if (!(settings_.stepMetres >= 0)) settings_.stepMetres = 0;
}

bool TrackBuilder::Add(Degrees at) {
    if (!std::isfinite(at.longitude) || !std::isfinite(at.latitude)) return false;
    if (hasLast_ && GroundDistance(last_, at) <= settings_.stepMetres) return false;
    const GeoPoint place = GeoPointOf(at);
    if (!current_.empty() && current_.back() == place) return false;  // the same place as the files hold it
    // Start, relay points, last: a line is full once it holds limit + 2.
    if (current_.size() >= static_cast<std::size_t>(settings_.relayLimit) + 2) {
        const GeoPoint joint = current_.back();
        finished_.push_back(std::move(current_));
        current_ = {joint};
    }
    current_.push_back(place);
    last_ = at;
    hasLast_ = true;
    return true;
}

std::vector<std::vector<GeoPoint>> TrackBuilder::TakeFinished() {
    auto out = std::move(finished_);
    finished_.clear();
    return out;
}

std::vector<GeoPoint> TrackBuilder::Finish() {
    std::vector<GeoPoint> out;
    if (current_.size() >= 2) out = std::move(current_);
    current_.clear();
    hasLast_ = false;
    return out;
}

}  // namespace tundrix
