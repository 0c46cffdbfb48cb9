/*
 * Collects up to the wanted number of usable fixes through Offer and averages them on demand in
 * Result. Offer refuses a fix once full, then one with a missing or non-finite position, then one
 * with a missing or too large horizontal error, then a repeated epoch. The epoch check runs last,
 * so a refused fix never moves the EpochFilter.
 */
#include "gnss/fix_average.h"

#include <algorithm>

namespace tundrix {

FixAverager::FixAverager(AverageSettings settings) : settings_(settings) {
    // A setting of zero or less still asks for one fix, so Done() stays false until one is
    // counted.
    settings_.fixes = std::max(1, settings_.fixes);
}

FixVerdict FixAverager::Offer(const GnssFix& fix) {
    if (Done()) return FixVerdict::Full;
    if (!fix.HasPosition() || !std::isfinite(fix.position.latitude) || !std::isfinite(fix.position.longitude))
        return FixVerdict::NoPosition;
    if (!fix.horizontalError) return FixVerdict::NoError;
    // The test is negated so that a NaN error, which compares false, is refused as TooCoarse.
    if (!(*fix.horizontalError <= settings_.maxError)) return FixVerdict::TooCoarse;
    if (!epochs_.IsNewEpoch(fix)) return FixVerdict::SameEpoch;
    fixes_.push_back(fix);
    return FixVerdict::Counted;
}

std::optional<FixAverage> FixAverager::Result() const {
    if (fixes_.empty()) return std::nullopt;
    // Sums of the differences from the first fix keep the digits that matter.
    const Degrees origin = fixes_.front().position;
    double dLon = 0, dLat = 0, altitude = 0, error = 0;
    int altitudes = 0;
    for (const auto& f : fixes_) {
        dLon += f.position.longitude - origin.longitude;
        dLat += f.position.latitude - origin.latitude;
        // Every stored fix passed the NoError check in Offer, so the error is always present here.
        error += *f.horizontalError;
        if (f.altitude && std::isfinite(*f.altitude)) {
            altitude += *f.altitude;
            ++altitudes;
        }
    }
    const double n = static_cast<double>(fixes_.size());
    FixAverage out;
    out.mean = {origin.longitude + dLon / n, origin.latitude + dLat / n};
    // Only fixes with a finite altitude count toward this mean, so it may rest on fewer fixes than
    // the position mean.
    if (altitudes > 0) out.altitude = altitude / altitudes;
    out.fixes = static_cast<int>(fixes_.size());
    double squares = 0;
    for (const auto& f : fixes_) {
        const double d = GroundDistance(out.mean, f.position);
        squares += d * d;
    }
    out.spreadMetres = std::sqrt(squares / n);
    out.meanError = error / n;
    out.firstTime = fixes_.front().time;
    out.lastTime = fixes_.back().time;
    return out;
}

}  // namespace tundrix
