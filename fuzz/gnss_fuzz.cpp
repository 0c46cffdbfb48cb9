// The JSON lines gpsd sends, as the client reads them: each line unpacked by
// libgps and turned into the program's fix, the fixes through the epoch
// gathering, the averaging and the track.

#include <cmath>
#include <string>

#include "fuzz_checks.h"
#include "gnss/fix_average.h"
#include "gnss/gpsd_message.h"
#include "gnss/track_builder.h"

namespace tundrix::fuzz {

// Splits the bytes at newlines and passes each line to ParseGpsdLine; lines that fail to parse or
// carry no position are skipped.
std::string CheckGpsdMessages(Bytes data) {
    const std::string text(reinterpret_cast<const char*>(data.data()), data.size());
    EpochCollector epochs;
    FixAverager average({3, 50.0});
    TrackBuilder track({1.0, 3});
    // The bounds start inverted, so the first counted epoch sets all four. They cover only epochs
    // the averager counted, and the mean is checked against them.
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const auto message = ParseGpsdLine(std::string_view(text).substr(start, end - start));
        // When no newline is left, end is text.size() and start passes the end, which stops the
        // loop. A trailing newline sets start to exactly size, so no empty last line is parsed.
        start = end + 1;
        if (!message || !message->position) continue;
        const GnssFix& f = message->fix;
        if (f.HasPosition()) {
            const Degrees p = f.position;
            if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || std::abs(p.latitude) > 90 ||
                std::abs(p.longitude) > 180)
                return "a fix outside the earth";
            // Written as a negated comparison so that a NaN error also fails, since any comparison
            // with NaN is false.
            if (f.horizontalError && !(*f.horizontalError >= 0 && std::isfinite(*f.horizontalError)))
                return "a horizontal error that is no distance";
        }
        // Averaging and the track see only the epochs Offer hands back, not every fix.
        if (const auto epoch = epochs.Offer(f)) {
            if (average.Offer(*epoch) == FixVerdict::Counted) {
                west = std::min(west, epoch->position.longitude);
                east = std::max(east, epoch->position.longitude);
                south = std::min(south, epoch->position.latitude);
                north = std::max(north, epoch->position.latitude);
            }
            if (epoch->HasPosition()) track.Add(epoch->position);
        }
    }
    if (const auto r = average.Result()) {
        // The mean may differ from the bounds by rounding in its sums, so it is allowed 1e-9
        // degrees beyond them.
        const double slack = 1e-9;
        if (r->mean.longitude < west - slack || r->mean.longitude > east + slack || r->mean.latitude < south - slack ||
            r->mean.latitude > north + slack)
            return "the mean outside the fixes averaged";
        // Negated for the same reason as above: a NaN spread fails as well as a negative one.
        if (!(r->spreadMetres >= 0)) return "a spread that is no distance";
    }
    for (const auto& line : track.TakeFinished())
        if (line.size() != 5) return "a finished track line that does not hold its limit of relay points";
    return {};
}

}  // namespace tundrix::fuzz
