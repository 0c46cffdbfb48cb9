#pragma once
// Averaging the next N usable fixes into one position ("現在地で設置",
// tundrix-tool gnss). A fix is usable when it is 2D or 3D, its horizontal
// error is told and does not pass the limit, and it is a new epoch.

#include <optional>
#include <vector>

#include "gnss/gnss_fix.h"

namespace tundrix {

struct AverageSettings {
    int fixes = 10;           // 1 or more
    double maxError = 10.0;   // metres
};

enum class FixVerdict {
    Counted,     // taken into the mean
    SameEpoch,   // an epoch already counted (or a fix without a time)
    NoPosition,  // no 2D or 3D fix
    NoError,     // no horizontal error told
    TooCoarse,   // its error passes the limit
    Full,        // N fixes are in already
};

struct FixAverage {
    Degrees mean;
    std::optional<double> altitude;  // the mean altitude of the fixes counted that had one (3D)
    int fixes = 0;
    double spreadMetres = 0;  // root mean square distance of the fixes from their mean
    double meanError = 0;     // the mean of their horizontal errors, metres
    double firstTime = 0;     // the epochs of the first and the last fix counted
    double lastTime = 0;
};

class FixAverager {
public:
    explicit FixAverager(AverageSettings settings);

    FixVerdict Offer(const GnssFix& fix);
    int Counted() const { return static_cast<int>(fixes_.size()); }
    int Wanted() const { return settings_.fixes; }
    bool Done() const { return Counted() >= settings_.fixes; }
    // The average of the fixes counted so far; nothing before the first.
    std::optional<FixAverage> Result() const;

private:
    AverageSettings settings_;
    EpochFilter epochs_;
    std::vector<GnssFix> fixes_;
};

}  // namespace tundrix
