#pragma once
// A real gpsd for a test: gpsfake (Debian's gpsd-clients) replaying an NMEA
// log that tests/gnss/make_nmea.py writes, on a free local port of the
// test's own. Where gpsfake or gpsd cannot run, Skip() says why.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/sheet_record_bytes.h"

extern char** environ;

namespace tundrix::testing {

// A local TCP port that nothing listened on a moment ago.
inline int FreeLocalPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// The fixes a log feeds: longitude, latitude, altitude as the log writes
// them, and the epoch in seconds since midnight (UTC, 2026-12-16).
struct FedFix {
    double longitude = 0, latitude = 0, altitude = 0, second = 0;
};
// The epoch of the log's day that a Unix time is.
inline double SecondOfLogDay(double unixTime) { return unixTime - 1797379200.0; }

class GpsFake {
public:
    // scenario: "stand", "walk" or "lose" (see make_nmea.py). cycle: seconds
    // between sentences.
    explicit GpsFake(const std::string& scenario, double cycle = 0.02) {
        if (!Found("gpsfake") || (!Found("gpsd") && !std::filesystem::exists("/usr/sbin/gpsd"))) {
            skip_ = "gpsfake or gpsd is not installed (Debian: gpsd, gpsd-clients)";
            return;
        }
        const auto log = dir_ / (scenario + ".log");
        const auto fed = dir_ / (scenario + ".json");
        const std::string make = std::string("/usr/bin/python3 ") + TUNDRIX_TEST_DATA + "/../gnss/make_nmea.py " +
                                 scenario + " " + log.string() + " " + fed.string();
        if (std::system(make.c_str()) != 0) {
            skip_ = "make_nmea.py failed";
            return;
        }
        ReadFed(fed);
        port_ = FreeLocalPort();
        char cycleText[32];
        std::snprintf(cycleText, sizeof cycleText, "%g", cycle);
        const std::string port = std::to_string(port_);
        std::vector<std::string> args{"gpsfake", "-1", "-q", "-c", cycleText, "-P", port, log.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);  // its own group: gpsfake and its gpsd go together
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const auto output = (dir_ / "gpsfake.out").string();
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawnp(&pid_, "gpsfake", &files, &attr, argv.data(), environ) != 0) {
            pid_ = 0;
            skip_ = "gpsfake could not be started";
        }
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        if (pid_ == 0) return;
        // Listening within a few seconds, or gpsd cannot run here.
        for (int i = 0; i < 100 && !Listening(); ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                skip_ = "gpsfake ended at once: " + Output();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!Listening()) skip_ = "gpsd did not listen on port " + port + ": " + Output();
    }
    ~GpsFake() { Stop(); }
    GpsFake(const GpsFake&) = delete;
    GpsFake& operator=(const GpsFake&) = delete;

    // gpsfake and the gpsd it started go.
    void Stop() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, WNOHANG);
        pid_ = 0;
    }
    const std::string& Skip() const { return skip_; }
    int Port() const { return port_; }
    const std::vector<FedFix>& Fed() const { return fed_; }

private:
    static bool Found(const std::string& program) {
        return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Whether something listens on the port; asked of the kernel's table, for
    // connecting would start gpsfake's replay.
    bool Listening() const {
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            std::ifstream in(table);
            std::string line;
            char hex[8];
            std::snprintf(hex, sizeof hex, ":%04X", port_);
            while (std::getline(in, line))
                if (line.find(std::string(hex) + " ") != std::string::npos && line.find(" 0A ") != std::string::npos)
                    return true;
        }
        return false;
    }
    std::string Output() const {
        std::ifstream in(dir_ / "gpsfake.out");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void ReadFed(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = text.find("[[");
        if (at != std::string::npos) ++at;
        while (at != std::string::npos) {
            FedFix f;
            if (std::sscanf(text.c_str() + at, "[%lf, %lf, %lf, %lf]", &f.longitude, &f.latitude, &f.altitude,
                            &f.second) != 4)
                break;
            fed_.push_back(f);
            at = text.find("[", at + 1);
        }
    }

    TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
    std::string skip_;
    std::vector<FedFix> fed_;
};

}  // namespace tundrix::testing
