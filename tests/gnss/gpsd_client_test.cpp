// The client against a tiny gpsd of the test's own: a socket on a free local
// port that answers a WATCH request with lines the test chooses.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gnss/gpsd_client.h"

namespace tundrix {
namespace {

using namespace std::chrono_literals;

// Accepts connections one after another; each gets the next script (lines
// sent after the WATCH request arrives; the connection closes at the end of
// the script unless `hold` keeps it open until the server stops).
class TinyGpsd {
public:
    // The chunks are sent in order with 5 ms pauses, so they can reach the client as separate
    // reads. hold keeps the connection after the last chunk.
    struct Script {
        std::vector<std::string> chunks;
        bool hold = false;
    };
    // Binds to loopback port 0 so the system picks a free port, then reads that port back with
    // getsockname. The serving thread starts last, after port_ is set. No return value of the
    // socket calls is checked.
    explicit TinyGpsd(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 4);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // stop_ is set before the listener is shut down and closed. A blocked accept then fails and
    // Serve returns, and the hold loop and the idle loop see stop_ and end. join waits for the
    // thread before the members go.
    ~TinyGpsd() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }
    int Accepted() const { return accepted_; }
    // Read under the mutex because Serve writes request_ on its own thread.
    std::string FirstRequest() {
        std::lock_guard lock(mutex_);
        return request_;
    }

private:
    // Serves one script for each accepted connection, in order. Once the scripts run out it only
    // idles until stopped, so no further connection is accepted.
    void Serve() {
        for (const auto& script : scripts_) {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            ++accepted_;
            char buffer[512];
            // A single recv of up to 512 bytes is taken as the request, and only the first
            // connection's request is kept.
            const auto got = recv(fd, buffer, sizeof buffer, 0);  // the WATCH request
            if (got > 0) {
                std::lock_guard lock(mutex_);
                if (request_.empty()) request_.assign(buffer, static_cast<std::size_t>(got));
            }
            for (const auto& chunk : script.chunks) {
                // MSG_NOSIGNAL makes a send to a client that has gone fail with an error instead
                // of raising SIGPIPE in the test process.
                send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(5ms);
            }
            // Held open until the client goes or the server stops.
            while (script.hold && !stop_) {
                // Polls without blocking. A result of 0 means the client closed, and any error
                // other than would-block also ends the hold. Otherwise the loop sleeps 10 ms and
                // tries again.
                const auto r = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
                std::this_thread::sleep_for(10ms);
            }
            close(fd);
        }
        while (!stop_) std::this_thread::sleep_for(10ms);
    }

    std::vector<Script> scripts_;
    int listener_ = -1;
    int port_ = 0;
    // accepted_ and stop_ are atomic because the test thread and the serving thread both use them.
    std::atomic<int> accepted_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

// The updates a client hands on, gathered.
class Gathered {
public:
    // Called on the client's thread. Each update is stored and the waiters woken under the mutex,
    // so WaitFor sees every update.
    GpsdClient::Listener Listener() {
        return [this](const GnssUpdate& u) {
            std::lock_guard lock(mutex_);
            updates_.push_back(u);
            changed_.notify_all();
        };
    }
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return pred(updates_); });
    }
    std::vector<GnssUpdate> Updates() {
        std::lock_guard lock(mutex_);
        return updates_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<GnssUpdate> updates_;
};

const char* kVersion = R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})" "\n";

// The second sets the epoch within a fixed minute, so successive seconds are successive epochs.
// eph 4.5 gives the error the status text shows, and mode defaults to 3.
std::string Tpv(int second, double lat, double lon, int mode = 3) {
    char text[512];
    std::snprintf(text, sizeof text,
                  R"({"class":"TPV","device":"/dev/ttyACM0","mode":%d,"time":"2026-12-16T12:00:%02d.000Z",)"
                  R"("lat":%.9f,"lon":%.9f,"altMSL":50.0,"eph":4.5})" "\n",
                  mode, second, lat, lon);
    return text;
}

int FixCount(const std::vector<GnssUpdate>& updates) {
    int n = 0;
    for (const auto& u : updates) n += u.fix && u.fix->HasPosition();
    return n;
}

TEST(GpsdClient, WatchesAndHandsOnEachEpochOnce) {
    const std::string sky =
        R"({"class":"SKY","satellites":[{"PRN":2,"used":true},{"PRN":5,"used":true},{"PRN":9,"used":true}]})" "\n";
    // Epoch 1 comes in two messages, as gpsd sends a cycle's first and last.
    TinyGpsd gpsd({{{kVersion, sky, Tpv(1, 43.0625, 141.3541), Tpv(1, 43.0625, 141.3541), Tpv(2, 43.0626, 141.3542)},
                    true}});
    Gathered got;
    GpsdClient client({"127.0.0.1", gpsd.Port()}, got.Listener());
    ASSERT_TRUE(got.WaitFor([](const auto& u) { return FixCount(u) == 2; }));
    std::this_thread::sleep_for(100ms);
    const auto updates = got.Updates();
    EXPECT_EQ(FixCount(updates), 2);
    // The first update is Disconnected, before the connection is up. The last carries 3 satellites
    // from the SKY message and 4.5 m from eph.
    EXPECT_EQ(updates.front().status.link, GnssLink::Disconnected);
    const auto& last = updates.back();
    EXPECT_EQ(GnssStatusText(last.status), "3D 衛星3 誤差±4.5m");
    EXPECT_DOUBLE_EQ(last.fix->position.latitude, 43.0626);
    EXPECT_NE(gpsd.FirstRequest().find("?WATCH={\"enable\":true,\"json\":true"), std::string::npos)
        << gpsd.FirstRequest();
    client.Stop();
}

TEST(GpsdClient, IgnoresGarbageAndSurvivesAnOverlongLineByReconnecting) {
    // The garbage lines must be skipped, but the 200 KiB line with no newline makes the client
    // drop the connection. The second script serves the reconnect, and Accepted of 2 shows exactly
    // one reconnect.
    const std::string garbage = "this is not json\n{\"class\":\"TPV\",\"lat\":\n\x01\x02\xff\n{}\n";
    std::string overlong(200 * 1024, 'x');
    TinyGpsd gpsd({{{kVersion, garbage, Tpv(1, 43.0625, 141.3541), overlong}, true},
                   {{kVersion, Tpv(2, 43.0625, 141.3541)}, true}});
    Gathered got;
    GpsdClient client({"127.0.0.1", gpsd.Port()}, got.Listener());
    ASSERT_TRUE(got.WaitFor([](const auto& u) { return FixCount(u) == 2; }, 10000ms))
        << "accepted " << gpsd.Accepted();
    EXPECT_EQ(gpsd.Accepted(), 2);
    const auto updates = got.Updates();
    // Between the two fixes the connection went (未接続) and came back.
    bool wentAway = false;
    int fixes = 0;
    for (const auto& u : updates) {
        if (u.fix && u.fix->HasPosition()) ++fixes;
        if (fixes == 1 && u.status.link == GnssLink::Disconnected) wentAway = true;
    }
    EXPECT_TRUE(wentAway);
}

TEST(GpsdClient, FallsToNoFixWhenTheFixGoesAndToDisconnectedWhenGpsdStops) {
    // Without hold, the server closes after the last line. The link sequence, with repeats
    // collapsed, is Disconnected before connecting, then NoFix once connected, ThreeD on the fix,
    // NoFix on the mode-1 report and Disconnected when the server closes, which also carries a
    // problem text.
    TinyGpsd gpsd({{{kVersion, Tpv(1, 43.0625, 141.3541), Tpv(2, 0, 0, 1)}, false}});
    Gathered got;
    GpsdClient client({"127.0.0.1", gpsd.Port()}, got.Listener());
    ASSERT_TRUE(got.WaitFor([](const auto& u) {
        return FixCount(u) == 1 && u.back().status.link == GnssLink::Disconnected;
    }));
    std::vector<GnssLink> links;
    for (const auto& u : got.Updates())
        if (links.empty() || links.back() != u.status.link) links.push_back(u.status.link);
    EXPECT_EQ(links, (std::vector<GnssLink>{GnssLink::Disconnected, GnssLink::NoFix, GnssLink::ThreeD,
                                             GnssLink::NoFix, GnssLink::Disconnected}));
    EXPECT_FALSE(got.Updates().back().problem.empty());
}

TEST(GpsdClient, StopsAtOnceWhileNothingAnswers) {
    // A port that was free a moment ago: nothing listens there.
    int port = 0;
    {
        // A server with no scripts only binds a port and frees it when it leaves scope.
        TinyGpsd probe({});
        port = probe.Port();
    }
    Gathered got;
    const auto start = std::chrono::steady_clock::now();
    {
        // The client keeps failing to connect. Stop must take effect at once, with no update after
        // it, and the 2 s bound covers the client's destruction too.
        GpsdClient client({"127.0.0.1", port}, got.Listener());
        std::this_thread::sleep_for(300ms);
        client.Stop();
        const auto count = got.Updates().size();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(got.Updates().size(), count);  // nothing after Stop()
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    for (const auto& u : got.Updates()) EXPECT_EQ(u.status.link, GnssLink::Disconnected);
}

TEST(GnssServer, ParsesHostAndPort) {
    // Without a port, 2947 is used, and an empty host becomes localhost. An IPv6 host is written
    // in brackets, which GnssServerText puts back. The bad inputs are an empty port, a port of 0,
    // a port above 65535, non-digits in the port, a space or semicolon in the host, a bare IPv6
    // address with a port, and an unclosed bracket.
    EXPECT_EQ(ParseGnssServer("localhost:2947"), (GnssServer{"localhost", 2947}));
    EXPECT_EQ(ParseGnssServer("gps.local"), (GnssServer{"gps.local", 2947}));
    EXPECT_EQ(ParseGnssServer(":3000"), (GnssServer{"localhost", 3000}));
    EXPECT_EQ(ParseGnssServer("[::1]:2948"), (GnssServer{"::1", 2948}));
    EXPECT_EQ(GnssServerText({"::1", 2948}), "[::1]:2948");
    for (const char* bad : {"host:", "host:0", "host:65536", "host:12a", "a b:1", "::1:2947", "[::1", "h;rm:1"})
        EXPECT_FALSE(ParseGnssServer(bad)) << bad;
}

}  // namespace
}  // namespace tundrix
