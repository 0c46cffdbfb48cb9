#pragma once
// One position report of a GNSS receiver as the rest of the program uses it,
// the one-line state of the connection, and the small measures the averaging
// and the track need. Plain values: the client thread makes them, the
// windows and tundrix-tool read them.

#include <cmath>
#include <optional>
#include <string>

#include "coords/plane.h"

namespace tundrix {

enum class FixMode { NoFix = 1, TwoD = 2, ThreeD = 3 };

struct GnssFix {
    FixMode mode = FixMode::NoFix;
    double time = NAN;       // seconds since 1970 (UTC) of the epoch; NaN when not told
    Degrees position;        // valid for 2D and 3D
    std::optional<double> altitude;          // metres above sea level (3D)
    std::optional<double> horizontalError;   // metres: eph, else from epx and epy
    int satellitesUsed = 0;  // 0: not told

    bool HasPosition() const { return mode == FixMode::TwoD || mode == FixMode::ThreeD; }
};

// The state of the connection as one line shows it.
enum class GnssLink { Disconnected, NoFix, TwoD, ThreeD };

struct GnssStatus {
    GnssLink link = GnssLink::Disconnected;
    int satellitesUsed = 0;                  // 0: not told
    std::optional<double> horizontalError;   // metres
    friend bool operator==(const GnssStatus&, const GnssStatus&) = default;
};

// "未接続", "測位なし", "2D 衛星5 誤差±8.2m", "3D 衛星9 誤差±3.1m" (the
// satellites and the error left out when not told).
std::string GnssStatusText(const GnssStatus& status);

// The horizontal error of a report: eph when finite and not negative, else
// the root sum of squares of epx and epy when both are; nothing otherwise.
std::optional<double> HorizontalError(double eph, double epx, double epy);

// The distance in metres between two nearby places, on the GRS80 ellipsoid
// through the local radii of curvature (good to a millimetre over a few
// kilometres, which is all the averaging and the track ask of it).
double GroundDistance(Degrees a, Degrees b);
// The metres east and north of `to` from `from`, likewise.
struct GroundOffset {
    double east = 0;
    double north = 0;
};
GroundOffset GroundOffsetOf(Degrees from, Degrees to);
// The degrees of longitude and of latitude that one metre spans at a place.
Degrees DegreesPerMetre(Degrees at);

// Tells the epochs apart: gpsd may report one epoch in several messages (a
// first one as the cycle begins, a fuller one at its end), and an epoch counts
// once. A fix without a time cannot be told apart and is never new.
class EpochFilter {
public:
    bool IsNewEpoch(const GnssFix& fix);
    void Reset() { last_ = NAN; }

private:
    double last_ = NAN;
};

// Gathers the messages of one epoch into one fix: a later message of the
// same epoch fills in what an earlier one left out (gpsd may send a first,
// partial report as a cycle begins). The epoch is handed on once, when a
// message of another epoch comes or on Flush() (gpsd quiet for a moment); a
// late message of an epoch already handed on is dropped. Fixes without a
// time are never handed on.
class EpochCollector {
public:
    std::optional<GnssFix> Offer(const GnssFix& fix);
    std::optional<GnssFix> Flush();
    bool Pending() const { return pending_.has_value(); }

private:
    std::optional<GnssFix> pending_;
    double handedOn_ = NAN;
};

}  // namespace tundrix
