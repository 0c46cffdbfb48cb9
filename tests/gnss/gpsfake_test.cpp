// The client and tundrix-tool gnss against a real gpsd: gpsfake replaying
// logs of a receiver standing, walking and losing its fix.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "gnss/gpsd_client.h"
#include "gnss/track_builder.h"
#include "support/gpsfake.h"

namespace tundrix {
namespace {

using namespace std::chrono_literals;
using testing::GpsFake;

// exit stays -1 when the tool did not exit normally. output holds standard output and standard
// error merged.
struct ToolRun {
    int exit = -1;
    std::string output;
};

// Runs the command through the shell with popen, so args are shell text; the quotes in "'a b:1'"
// keep the space inside one argument. The loop reads until fread returns 0, and pclose gives the
// wait status that WIFEXITED decodes.
ToolRun RunTool(const std::string& args) {
    const std::string command = std::string(TUNDRIX_BIN_DIR) + "/tundrix-tool gnss " + args + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Finds the first `"name": ` and reads the number after it with atof. The offset name.size() + 4
// skips the two quotes, the colon and the space. A missing name gives NaN.
double Field(const std::string& json, const std::string& name) {
    const auto at = json.find("\"" + name + "\": ");
    if (at == std::string::npos) return NAN;
    return std::atof(json.c_str() + at + name.size() + 4);
}

// "…T12:00:19.000Z" as seconds since midnight.
double TimeField(const std::string& json, const std::string& name) {
    const auto at = json.find("\"" + name + "\": \"");
    int h = 0, m = 0;
    double s = 0;
    if (at == std::string::npos || std::sscanf(json.c_str() + at + name.size() + 16, "%d:%d:%lfZ", &h, &m, &s) != 3)
        return NAN;
    return h * 3600 + m * 60 + s;
}

TEST(GnssTool, RefusesBadArgumentsWithExit2AndWaitsOutANoAnswerWithExit3) {
    // Each bad argument, including --timeout given no value, must exit 2 with a message prefixed
    // by the tool's name.
    for (const char* args : {"--fixes 0", "--fixes x", "--server host:0", "--server 'a b:1'", "--max-error -1",
                             "--timeout", "--bogus"}) {
        const auto run = RunTool(args);
        EXPECT_EQ(run.exit, 2) << args << ": " << run.output;
        EXPECT_NE(run.output.find("tundrix-tool gnss: "), std::string::npos) << args;
    }
    // Nothing listens on the port, so the tool must wait out 0.5 s, then exit 3 and report the
    // disconnected state.
    const auto run = RunTool("--server 127.0.0.1:" + std::to_string(testing::FreeLocalPort()) + " --timeout 0.5");
    EXPECT_EQ(run.exit, 3) << run.output;
    EXPECT_NE(run.output.find("未接続"), std::string::npos) << run.output;
}

TEST(GpsFake, TheToolAveragesTheFixesFedToWithinATenthOfAMetre) {
    GpsFake gpsd("stand", 0.05);
    // Skip() is non-empty when the gpsfake run cannot be used, and the test is then skipped, not
    // failed.
    if (!gpsd.Skip().empty()) GTEST_SKIP() << gpsd.Skip();
    const auto run = RunTool("--server localhost:" + std::to_string(gpsd.Port()) + " --fixes 10 --json --timeout 20");
    ASSERT_EQ(run.exit, 0) << run.output;
    const auto exactAt = run.output.find("\"exact\": {");
    ASSERT_NE(exactAt, std::string::npos) << run.output;
    // Skipping the 10 characters of `"exact": {` makes Field read the longitude and latitude
    // inside that block, not earlier ones.
    const std::string exact = run.output.substr(exactAt + 10);
    const Degrees mean{Field(exact, "longitude"), Field(exact, "latitude")};
    EXPECT_EQ(Field(run.output, "fixes"), 10);
    // The fixes fed in the window the tool names: each epoch once.
    const double first = TimeField(run.output, "firstFixTime");
    const double last = TimeField(run.output, "lastFixTime");
    Degrees fedMean{};
    double altitude = 0;
    int n = 0;
    // Only fed fixes within the tool's first and last fix times are averaged, and there must be
    // exactly 10 of them, so each epoch counts once.
    for (const auto& f : gpsd.Fed()) {
        if (f.second < first || f.second > last) continue;
        fedMean.longitude += f.longitude;
        fedMean.latitude += f.latitude;
        altitude += f.altitude;
        ++n;
    }
    ASSERT_EQ(n, 10) << run.output;
    fedMean = {fedMean.longitude / n, fedMean.latitude / n};
    EXPECT_LT(GroundDistance(mean, fedMean), 0.1) << run.output;
    // gpsd may report an epoch from its RMC alone, without the altitude.
    EXPECT_NEAR(Field(run.output, "altitude"), altitude / n, 1.5) << run.output;
    // A spread above 0.3 m shows that the averaged fixes differ and were not a single repeated
    // epoch.
    EXPECT_GT(Field(run.output, "spreadMetres"), 0.3);  // the log's noise is 1.5 m a direction
    EXPECT_NE(run.output.find("\"long\": \"北緯43°3′"), std::string::npos);
}

TEST(GpsFake, TheToolGivesUpWithExit3WhenTheFixIsLost) {
    GpsFake gpsd("lose", 0.01);
    if (!gpsd.Skip().empty()) GTEST_SKIP() << gpsd.Skip();
    // 12 fixes at most, then none.
    const auto run = RunTool("--server localhost:" + std::to_string(gpsd.Port()) + " --fixes 20 --timeout 3");
    EXPECT_EQ(run.exit, 3) << run.output;
    EXPECT_NE(run.output.find("usable fixes within 3 s"), std::string::npos) << run.output;
}

// Updates of a client gathered until a condition holds.
struct Gatherer {
    // Same role as Gathered, but the fields are public, so the test can read updates directly once
    // the client has stopped.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<GnssUpdate> updates;
    GpsdClient::Listener Listener() {
        return [this](const GnssUpdate& u) {
            std::lock_guard lock(mutex);
            updates.push_back(u);
            changed.notify_all();
        };
    }
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return pred(updates); });
    }
};

int Fixes(const std::vector<GnssUpdate>& updates) {
    int n = 0;
    for (const auto& u : updates) n += u.fix && u.fix->HasPosition();
    return n;
}

// The distance in metres of a place from the walked path: 100 m east from
// the start, then 100 m north.
double OffPath(Degrees start, Degrees at) {
    const auto d = GroundOffsetOf(start, at);
    const double first = std::hypot(d.east - std::clamp(d.east, 0.0, 100.0), d.north);
    const double second = std::hypot(d.east - 100.0, d.north - std::clamp(d.north, 0.0, 100.0));
    return std::min(first, second);
}

TEST(GpsFake, TheTrackOfAWalkFollowsThePath) {
    GpsFake gpsd("walk", 0.02);
    if (!gpsd.Skip().empty()) GTEST_SKIP() << gpsd.Skip();
    Gatherer got;
    GpsdClient client({"localhost", gpsd.Port()}, got.Listener());
    // The log is replayed once: taken as done when no fix has come for a second.
    ASSERT_TRUE(got.WaitFor([](const auto& u) { return Fixes(u) > 0; }, 10s));
    int seen = 0;
    for (int i = 0; i < 40; ++i) {
        const bool more = got.WaitFor([&seen](const auto& u) {
            const int now = Fixes(u);
            return now > seen ? (seen = now, true) : false;
        }, 1s);
        if (!more) break;
    }
    client.Stop();
    const Degrees start{gpsd.Fed().front().longitude, gpsd.Fed().front().latitude};
    // With 8 relay points a line holds at most 10 places. Each line must start where the last
    // ended, and consecutive places must lie more than 3 m apart.
    TrackBuilder track({5.0, 8});
    std::vector<std::vector<GeoPoint>> lines;
    for (const auto& u : got.updates) {
        if (!u.fix || !u.fix->HasPosition()) continue;
        track.Add(u.fix->position);
        for (auto& l : track.TakeFinished()) lines.push_back(std::move(l));
    }
    lines.push_back(track.Finish());
    ASSERT_GE(lines.size(), 2u);  // 4 m a step, a place each 8 m: more than 8 relay points in 200 m
    double furthestNorth = -1, furthestEast = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 10u);
        if (i > 0) {
            EXPECT_EQ(lines[i].front(), lines[i - 1].back());  // one line goes on from the last
        }
        for (std::size_t k = 0; k < lines[i].size(); ++k) {
            const Degrees at = DegreesOf(lines[i][k]);
            // Within the rounding to 0.1" (1.6 m north, 1.2 m east) of the path.
            EXPECT_LT(OffPath(start, at), 2.0) << "line " << i << " place " << k;
            if (k > 0) {
                EXPECT_GT(GroundDistance(DegreesOf(lines[i][k - 1]), at), 3.0);
            }
            const auto d = GroundOffsetOf(start, at);
            furthestNorth = std::max(furthestNorth, d.north);
            furthestEast = std::max(furthestEast, d.east);
        }
    }
    // Reaching more than 97 m east and 90 m north shows that the track followed both legs to near
    // their ends.
    EXPECT_GT(furthestEast, 97.0) << Fixes(got.updates) << " fixes";
    EXPECT_GT(furthestNorth, 90.0);
}

TEST(GpsFake, GpsdStoppedMidStreamIsToldAsDisconnected) {
    GpsFake gpsd("stand", 0.1);
    if (!gpsd.Skip().empty()) GTEST_SKIP() << gpsd.Skip();
    Gatherer got;
    GpsdClient client({"localhost", gpsd.Port()}, got.Listener());
    // gpsd is stopped once two fixes have arrived. The last update must then be Disconnected and
    // carry a problem text.
    ASSERT_TRUE(got.WaitFor([](const auto& u) { return Fixes(u) >= 2; }, 15s));
    gpsd.Stop();
    ASSERT_TRUE(got.WaitFor([](const auto& u) { return u.back().status.link == GnssLink::Disconnected; }, 5s));
    EXPECT_FALSE(got.updates.back().problem.empty());
    client.Stop();
}

}  // namespace
}  // namespace tundrix
