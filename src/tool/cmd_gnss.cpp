// tundrix-tool gnss: the position of a GNSS receiver through gpsd, averaged
// over the next N usable fixes.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>

#include "base/number_text.h"
#include "gnss/fix_average.h"
#include "gnss/gpsd_client.h"
#include "tool/tool_command.h"
#include "tool/where_json.h"

namespace tundrix::tool {
namespace {

// Reads options into a gpsd server, averaging settings and a timeout, then starts a GpsdClient
// whose callback posts every update into a Mailbox. The command's own thread takes updates from
// the Mailbox and offers fixes to a FixAverager until it is done or the deadline passes, then
// stops the client. With enough usable fixes it prints the mean position as text, or as the
// where-command JSON with extra members. Otherwise it reports the count reached and the last link
// status and returns this status, which differs from the usage status 2.
constexpr int kExitNoFix = 3;

const char* kUsage =
    "usage: tundrix-tool gnss [--server HOST:PORT] [--fixes N] [--max-error M] [--timeout S] [--json]\n\n"
    "Connects to gpsd (default localhost:2947), waits for N usable fixes (default\n"
    "10) and prints their mean position. A fix is usable when it is 2D or 3D and\n"
    "its horizontal error (gpsd's eph, else from epx and epy) is at most M metres\n"
    "(default 10); each epoch counts once however many messages gpsd sends for it.\n"
    "--timeout: seconds to wait for the N fixes (default 30).\n"
    "--json: print the JSON object of `tundrix-tool where` for the mean position\n"
    "(rounded to 0.1\" as the files hold it), with \"exact\" the unrounded mean in\n"
    "decimal degrees, \"fixes\", \"spreadMetres\" (the root mean square distance of\n"
    "the fixes from their mean), \"meanError\" (their mean horizontal error),\n"
    "\"altitude\" (metres above sea level: the mean of the fixes that told one,\n"
    "null when none did) and the times of the first and the last fix.\n"
    "Exit status: 0 done, 2 bad arguments, 3 fewer than N usable fixes came\n"
    "within the timeout (gpsd not answering, no fix, or fixes too coarse).\n";

// Turns seconds since the epoch into UTC text. The whole seconds are broken down by gmtime_r and
// the fraction is added back into the seconds field: 1.25 gives whole 1 and a seconds field
// "01.250".
std::string IsoTime(double seconds) {
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3fZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec + (seconds - static_cast<double>(whole)));
    return text;
}

// The updates of the client, handed from its thread to the command's.
class Mailbox {
public:
    // The push happens under the lock, and notify_one wakes a Take waiting for it. Updates leave
    // in the order they arrived.
    void Put(const GnssUpdate& u) {
        std::lock_guard lock(mutex_);
        queue_.push_back(u);
        ready_.notify_one();
    }
    std::optional<GnssUpdate> Take(std::chrono::steady_clock::time_point until) {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups. nullopt comes only when the deadline
        // passes with the queue still empty.
        if (!ready_.wait_until(lock, until, [this] { return !queue_.empty(); })) return std::nullopt;
        auto u = queue_.front();
        queue_.pop_front();
        return u;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<GnssUpdate> queue_;
};

int RunGnss(const std::vector<std::string>& args) {
    GnssServer server;
    AverageSettings settings;
    double timeout = 30;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Apart from --json, only these four options are accepted, so a bare word is also rejected
        // as unknown.
        const bool takesValue = a == "--server" || a == "--fixes" || a == "--max-error" || a == "--timeout";
        if (a == "--json") {
            json = true;
            continue;
        }
        if (!takesValue) {
            PrintError("gnss", "unknown argument: " + a + " (see --help)");
            return kExitUsage;
        }
        if (i + 1 >= args.size()) {
            PrintError("gnss", a + " needs a value");
            return kExitUsage;
        }
        const std::string& v = args[++i];
        if (a == "--server") {
            const auto parsed = ParseGnssServer(v);
            if (!parsed) {
                PrintError("gnss", "--server takes HOST:PORT with a port 1 to 65535: " + v);
                return kExitUsage;
            }
            server = *parsed;
        } else if (a == "--fixes") {
            const auto n = ParseWholeNumber(v);
            // The count is limited to 1 to 10000. A number that does not parse is rejected in the
            // same way.
            if (!n || *n < 1 || *n > 10000) {
                PrintError("gnss", "--fixes takes a whole number 1 to 10000: " + v);
                return kExitUsage;
            }
            settings.fixes = *n;
        } else {
            const auto x = ParseDecimal(v);
            // !(*x > 0) also rejects NaN. The same limits serve --timeout and --max-error.
            if (!x || !(*x > 0) || *x > 1e6) {
                PrintError("gnss", a + " takes a positive number: " + v);
                return kExitUsage;
            }
            (a == "--timeout" ? timeout : settings.maxError) = *x;
        }
    }

    Mailbox mailbox;
    FixAverager averager(settings);
    std::string problem;
    GnssStatus status;
    {
        // The client lives in this block, so it is destroyed before the result is used. The
        // Mailbox it posts to is declared outside the block and outlives it.
        GpsdClient client(server, [&mailbox](const GnssUpdate& u) { mailbox.Put(u); });
        // The deadline is fixed once for the whole wait. A timeout of 2.5 becomes 2.5 seconds in
        // steady_clock ticks, however many updates arrive meanwhile.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(timeout));
        while (!averager.Done()) {
            const auto u = mailbox.Take(deadline);
            // An empty Take means the deadline passed, and waiting ends even though too few fixes
            // came.
            if (!u) break;
            // Only the latest status is kept, for the failure message. The problem text is the
            // latest one that was not empty.
            status = u->status;
            if (!u->problem.empty()) problem = u->problem;
            if (u->fix) averager.Offer(*u->fix);
        }
        // The client is stopped before the block ends and destroys it.
        client.Stop();
    }
    if (!averager.Done()) {
        std::ostringstream why;
        why << "only " << averager.Counted() << " of " << settings.fixes << " usable fixes within " << timeout
            << " s from gpsd at " << GnssServerText(server) << " (now " << GnssStatusText(status);
        // The problem text is added only when the last status says disconnected.
        if (status.link == GnssLink::Disconnected && !problem.empty()) why << ": " << problem;
        why << ")";
        PrintError("gnss", why.str());
        return kExitNoFix;
    }
    // Result is dereferenced only after Done was checked above.
    const FixAverage r = *averager.Result();
    // held is the mean as a GeoPoint, printed in the long position form. r.mean, the unrounded
    // mean, gives the decimal degrees.
    const GeoPoint held = GeoPointOf(r.mean);
    if (json) {
        std::ostringstream extra;
        // Each member line ends in a comma and a newline, ready to be placed inside the where
        // object by PrintWhere.
        extra << "  \"fixes\": " << r.fixes << ",\n"
              << "  \"spreadMetres\": " << Real(r.spreadMetres, "%.3f") << ",\n"
              << "  \"meanError\": " << Real(r.meanError, "%.3f") << ",\n"
              << "  \"altitude\": " << (r.altitude ? Real(*r.altitude, "%.2f") : "null") << ",\n"
              << "  \"firstFixTime\": \"" << IsoTime(r.firstTime) << "\",\n"
              << "  \"lastFixTime\": \"" << IsoTime(r.lastTime) << "\",\n";
        return PrintWhere("gnss", held, r.mean, std::nullopt, extra.str(), kExitFailed);
    }
    std::cout << FormatPositionLong(held) << "\n"
              << Real(r.mean.latitude, "%.8f") << " " << Real(r.mean.longitude, "%.8f") << "\n";
    // An altitude line appears only when at least one fix gave an altitude.
    if (r.altitude) std::cout << "標高 " << Real(*r.altitude, "%.1f") << " m\n";
    std::cout << r.fixes << " fixes, spread " << Real(r.spreadMetres, "%.2f") << " m, mean error "
              << Real(r.meanError, "%.2f") << " m\n";
    return kExitOk;
}

// Registers the command by name with its summary, usage text and handler when the program starts.
const RegisterCommand kGnss{{"gnss", "the position of a GNSS receiver through gpsd, averaged over N fixes", kUsage,
                             RunGnss}};

}  // namespace
}  // namespace tundrix::tool
