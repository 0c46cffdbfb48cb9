#pragma once
// The connection to gpsd, on a thread of its own: it opens the configured
// server only, asks for the JSON stream (WATCH), hands each state change and
// each new epoch to a listener, and after gpsd stops or the receiver goes it
// tries again, waiting longer each time (up to a few seconds). Nothing in it
// ever waits on a caller: stopping is a flag, and a connection attempt still
// hanging on an unanswering host is left to finish on its own.
//
// The listener runs on the client's thread; a window hands the update on to
// its own thread (a queued call) before it touches anything.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gnss/gnss_fix.h"

namespace tundrix {

struct GnssServer {
    std::string host = "localhost";
    int port = 2947;
    friend bool operator==(const GnssServer&, const GnssServer&) = default;
};
// "HOST:PORT", "HOST", ":PORT", "[IPv6]:PORT"; a port 1..65535. Nothing for
// anything else (blanks, a host with characters a host name does not hold).
std::optional<GnssServer> ParseGnssServer(std::string_view text);
std::string GnssServerText(const GnssServer& server);

struct GnssUpdate {
    GnssStatus status;
    std::optional<GnssFix> fix;  // a new epoch (2D, 3D, or a report without a fix)
    std::string problem;         // why the connection went, when it did (one line)
};

class GpsdClient {
public:
    using Listener = std::function<void(const GnssUpdate&)>;
    // Starts the thread; the first update says 未接続 until gpsd answers.
    GpsdClient(GnssServer server, Listener listener);
    ~GpsdClient();  // Stop()
    GpsdClient(const GpsdClient&) = delete;
    GpsdClient& operator=(const GpsdClient&) = delete;

    // No update reaches the listener once this returns.
    void Stop();

    // The longest line taken from gpsd; a longer one ends the connection.
    static constexpr std::size_t kMaxLine = 16 * 1024;
    // With a fix and no new one for this long, the state falls to 測位なし.
    static constexpr double kStaleSeconds = 5.0;

    struct Shared;  // between the client and its thread

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tundrix
