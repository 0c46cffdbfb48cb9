#include "gnss/gpsd_client.h"

#include <gps.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

#include "gnss/gpsd_message.h"

namespace tundrix {

std::optional<GnssServer> ParseGnssServer(std::string_view text) {
    GnssServer server;
    std::string_view host = text;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        const auto rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        if (text.find(':') != colon) return std::nullopt;  // an IPv6 address goes in brackets
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return std::nullopt;
    }
    if (!host.empty()) {
        if (host.size() > 253) return std::nullopt;
        for (char c : host)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_'))
                return std::nullopt;
        server.host = std::string(host);
    }
    if (!port.empty()) {
        if (port.size() > 5) return std::nullopt;
        int value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return std::nullopt;
        server.port = value;
    }
    return server;
}

std::string GnssServerText(const GnssServer& server) {
    const bool v6 = server.host.find(':') != std::string::npos;
    return (v6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
}

struct GpsdClient::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    Listener listener;
    GnssServer server;

    bool Stopped() {
        std::lock_guard lock(mutex);
        return stop;
    }
    void Tell(const GnssUpdate& update) {
        std::lock_guard lock(mutex);  // Stop() waits for a listener that runs
        if (!stop && listener) listener(update);
    }
    // Waits, or returns early (true) when stopped.
    bool Sleep(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, d, [this] { return stop; });
    }
};

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Reads gpsd's lines from the connection's socket, at most kMaxLine each.
// libgps connects and sends the WATCH request and unpacks each line; the
// reading is done here so that the bound on a line and the waits (a quarter
// of a second, so that a stop is seen) are the program's own.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    enum class Got { Line, Nothing, Closed, TooLong, Failed };
    Got Next(std::string& line) {
        if (TakeLine(line)) return Got::Line;
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, 250);
        if (ready < 0) return errno == EINTR ? Got::Nothing : Got::Failed;
        if (ready == 0) return Got::Nothing;
        char chunk[4096];
        const auto got = recv(fd_, chunk, sizeof chunk, 0);
        if (got == 0) return Got::Closed;
        if (got < 0) return errno == EINTR || errno == EAGAIN ? Got::Nothing : Got::Failed;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        if (TakeLine(line)) return Got::Line;
        return buffer_.size() > GpsdClient::kMaxLine ? Got::TooLong : Got::Nothing;
    }

private:
    bool TakeLine(std::string& line) {
        const auto end = buffer_.find('\n');
        if (end == std::string::npos) return false;
        if (end > GpsdClient::kMaxLine) {
            buffer_.clear();
            line.assign(GpsdClient::kMaxLine + 1, 'x');  // TooLong on the caller's check
            return true;
        }
        line.assign(buffer_, 0, end);
        buffer_.erase(0, end + 1);
        return true;
    }
    int fd_;
    std::string buffer_;
};

// One connection, read until it ends or the client stops; the reason it ended.
std::string Serve(GpsdClient::Shared& shared, gps_data_t& data) {
    GnssStatus status{GnssLink::NoFix, 0, std::nullopt};
    shared.Tell({status, std::nullopt, {}});
    EpochCollector epochs;
    Clock::time_point lastFix{};
    bool haveFix = false;
    LineReader reader(static_cast<int>(data.gps_fd));
    std::string line;
    while (!shared.Stopped()) {
        const auto got = reader.Next(line);
        if (got == LineReader::Got::Closed) return "gpsd closed the connection";
        if (got == LineReader::Got::Failed) return std::strerror(errno);
        if (got == LineReader::Got::TooLong || (got == LineReader::Got::Line && line.size() > GpsdClient::kMaxLine))
            return "gpsd sent a line longer than " + std::to_string(GpsdClient::kMaxLine) + " bytes";
        if (got == LineReader::Got::Nothing) {
            // gpsd quiet for a moment: the epoch it reported is complete.
            if (auto fix = epochs.Flush()) shared.Tell({status, fix, {}});
            if (haveFix && SecondsSince(lastFix) > GpsdClient::kStaleSeconds) {
                haveFix = false;
                status = {GnssLink::NoFix, 0, std::nullopt};
                shared.Tell({status, std::nullopt, {}});
            }
            continue;
        }
        // libgps keeps what earlier messages told (the satellites used); the
        // flags of `set` say what this one brings.
        data.set = 0;
        if (gps_unpack(line.data(), &data) != 0) continue;  // not gpsd's JSON: ignored
        const GpsdMessage m = MessageOf(data);
        GnssStatus next = status;
        std::optional<GnssFix> fix;
        if (m.receiverGone) {
            next = {GnssLink::NoFix, 0, std::nullopt};
            haveFix = false;
        }
        if (m.satellitesUsed && next.link != GnssLink::NoFix) next.satellitesUsed = *m.satellitesUsed;
        if (m.position) {
            fix = epochs.Offer(m.fix);  // the epoch before, when this one begins another
            if (m.fix.HasPosition()) {
                lastFix = Clock::now();
                haveFix = true;
                next.link = m.fix.mode == FixMode::ThreeD ? GnssLink::ThreeD : GnssLink::TwoD;
                if (m.fix.horizontalError) next.horizontalError = m.fix.horizontalError;
                if (m.fix.satellitesUsed > 0) next.satellitesUsed = m.fix.satellitesUsed;
            } else {
                next = {GnssLink::NoFix, 0, std::nullopt};
                haveFix = false;
            }
        }
        if (fix) shared.Tell({status, fix, {}});
        if (!(next == status)) {
            status = next;
            shared.Tell({status, std::nullopt, {}});
        }
    }
    return {};
}

void Run(std::shared_ptr<GpsdClient::Shared> shared) {
    using namespace std::chrono_literals;
    auto wait = 500ms;
    const std::string port = std::to_string(shared->server.port);
    auto data = std::make_unique<gps_data_t>();
    while (!shared->Stopped()) {
        std::memset(data.get(), 0, sizeof(gps_data_t));
        std::string problem;
        // A connection that held for a while starts the waits afresh; one
        // that ends at once (garbage, a line too long) keeps backing off.
        bool held = false;
        errno = 0;
        if (gps_open(shared->server.host.c_str(), port.c_str(), data.get()) != 0) {
            problem = gps_errstr(errno);
        } else {
            if (gps_stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) != 0) {
                problem = "the WATCH request could not be sent";
            } else {
                const auto opened = Clock::now();
                problem = Serve(*shared, *data);
                held = SecondsSince(opened) > 5.0;
            }
            gps_close(data.get());
        }
        if (shared->Stopped()) break;
        shared->Tell({GnssStatus{}, std::nullopt, problem});
        if (held) wait = 500ms;
        if (shared->Sleep(wait)) break;
        wait = std::min<std::chrono::milliseconds>(wait * 2, 8000ms);
    }
}

}  // namespace

GpsdClient::GpsdClient(GnssServer server, Listener listener) : shared_(std::make_shared<Shared>()) {
    shared_->server = std::move(server);
    shared_->listener = std::move(listener);
    shared_->Tell({GnssStatus{}, std::nullopt, {}});
    // The thread holds the shared state; it is detached so that stopping never
    // waits on a connect() to a host that does not answer.
    std::thread(Run, shared_).detach();
}

GpsdClient::~GpsdClient() { Stop(); }

void GpsdClient::Stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->listener = nullptr;
    }
    shared_->wake.notify_all();
}

}  // namespace tundrix
