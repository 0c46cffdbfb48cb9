/*
 * Formats the connection state, picks a horizontal error, and turns degree differences into local
 * metres on the GRS80 ellipsoid. It also splits reports into epochs keyed on the fix time alone.
 * GroundOffsetOf, GroundDistance and DegreesPerMetre all take their scale from Radii.
 */
#include "gnss/gnss_fix.h"

#include <cstdio>

namespace tundrix {
namespace {

constexpr double kSemiMajor = 6378137.0;            // GRS80
constexpr double kFlattening = 1.0 / 298.257222101;
constexpr double kPi = 3.14159265358979323846;

// Metres per radian of latitude (meridian) and of longitude (parallel).
void Radii(double latitudeDegrees, double& meridian, double& parallel) {
    const double e2 = kFlattening * (2.0 - kFlattening);
    const double phi = latitudeDegrees * kPi / 180.0;
    const double s = std::sin(phi);
    // The meridian radius is a(1-e²)/w³ and the prime vertical radius is a/w; that radius times
    // cos φ gives metres per radian along the parallel.
    const double w = std::sqrt(1.0 - e2 * s * s);
    meridian = kSemiMajor * (1.0 - e2) / (w * w * w);
    parallel = kSemiMajor / w * std::cos(phi);
}

}  // namespace

std::string GnssStatusText(const GnssStatus& status) {
    switch (status.link) {
    case GnssLink::Disconnected: return "未接続";
    case GnssLink::NoFix: return "測位なし";
    case GnssLink::TwoD:
    case GnssLink::ThreeD: break;
    }
    std::string text = status.link == GnssLink::TwoD ? "2D" : "3D";
    if (status.satellitesUsed > 0) text += " 衛星" + std::to_string(status.satellitesUsed);
    if (status.horizontalError) {
        char metres[32];
        std::snprintf(metres, sizeof metres, " 誤差±%.1fm", *status.horizontalError);
        text += metres;
    }
    return text;
}

std::optional<double> HorizontalError(double eph, double epx, double epy) {
    if (std::isfinite(eph) && eph >= 0) return eph;
    if (std::isfinite(epx) && std::isfinite(epy) && epx >= 0 && epy >= 0) return std::sqrt(epx * epx + epy * epy);
    return std::nullopt;
}

GroundOffset GroundOffsetOf(Degrees from, Degrees to) {
    double meridian = 0, parallel = 0;
    // The mid latitude sets the scale. For example, from 35.0 to 35.001 degrees north the north
    // offset is 0.001 × π/180 × meridian, about 111 m.
    Radii((from.latitude + to.latitude) / 2.0, meridian, parallel);
    return {(to.longitude - from.longitude) * kPi / 180.0 * parallel,
            (to.latitude - from.latitude) * kPi / 180.0 * meridian};
}

double GroundDistance(Degrees a, Degrees b) {
    const auto d = GroundOffsetOf(a, b);
    return std::hypot(d.east, d.north);
}

Degrees DegreesPerMetre(Degrees at) {
    double meridian = 0, parallel = 0;
    Radii(at.latitude, meridian, parallel);
    // At the equator, parallel is 6378137 m per radian, so one metre spans about 8.98e-6 degrees
    // of longitude.
    return {180.0 / kPi / parallel, 180.0 / kPi / meridian};
}

bool EpochFilter::IsNewEpoch(const GnssFix& fix) {
    if (!std::isfinite(fix.time)) return false;
    // A NaN last_, at the start or after Reset, never matches, so the first timed fix is new. Only
    // a repeat of the last time is refused.
    if (std::isfinite(last_) && fix.time == last_) return false;
    last_ = fix.time;
    return true;
}

std::optional<GnssFix> EpochCollector::Offer(const GnssFix& fix) {
    // A late message of the epoch already handed on is dropped.
    if (!std::isfinite(fix.time) || fix.time == handedOn_) return std::nullopt;
    if (pending_ && pending_->time == fix.time) {
        GnssFix& p = *pending_;
        // A later message without a position leaves a gathered position in place.
        if (fix.HasPosition() || !p.HasPosition()) {
            p.mode = fix.mode;
            p.position = fix.position;
        }
        if (fix.altitude) p.altitude = fix.altitude;
        if (fix.horizontalError) p.horizontalError = fix.horizontalError;
        if (fix.satellitesUsed > 0) p.satellitesUsed = fix.satellitesUsed;
        return std::nullopt;
    }
    // A new epoch hands on the pending one, if any, and starts gathering itself.
    auto out = Flush();
    pending_ = fix;
    return out;
}

std::optional<GnssFix> EpochCollector::Flush() {
    auto out = std::move(pending_);
    pending_.reset();
    if (out) handedOn_ = out->time;
    return out;
}

}  // namespace tundrix
