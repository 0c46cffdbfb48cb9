#pragma once
// How the program is started: its command line names at most one project
// file to open once the sheets are loaded, and a second start hands that
// file to the program already running through a small message, which the
// running program treats as untrusted input.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tundrix {

struct LaunchRequest {
    // The project file to open, as an absolute path; none when not given.
    std::optional<std::string> file;
    // "--version": say the version and end.
    bool version = false;
    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

// Reads the arguments after the program's name. Arguments that begin with
// "-" are options ("--" ends them; a lone "-" is no option); the first
// argument that is not an option names the file and any later ones are
// passed over. A relative path is taken from `workingDir`, the folder the
// program was started in.
LaunchRequest ParseLaunchArguments(const std::vector<std::string>& args, const std::filesystem::path& workingDir);

// The message of the hand-off: "TUNDRIX-OPEN <bytes>\n" and then the path's
// bytes (UTF-8), nothing after them. The running program answers with one
// line, accepted or refused.
inline constexpr std::string_view kOpenRequestTag = "TUNDRIX-OPEN ";
inline constexpr std::size_t kMaxOpenRequestPath = 4096;
inline constexpr std::string_view kOpenAccepted = "OK\n";
inline constexpr std::string_view kOpenRefused = "NO\n";

// The message for `path`; empty when the path cannot be handed over (not
// absolute, too long, not UTF-8, a NUL byte in it).
std::string EncodeOpenRequest(const std::string& path);

// Whether a path may travel in the message: absolute, not empty, at most
// kMaxOpenRequestPath bytes, valid UTF-8 without a NUL byte.
bool IsHandOffPath(std::string_view path);

// A second start without a file asks the running program to come to the
// front with this message alone; the answer is the same line.
inline constexpr std::string_view kRaiseRequest = "TUNDRIX-RAISE\n";

// Reads the message as its bytes come in, taking no more than the longest
// message can hold.
class OpenRequestReader {
public:
    enum class State { NeedMore, Complete, Refused };

    // Takes the next bytes. Once Complete or Refused, further bytes refuse
    // the message (nothing may follow the path).
    State Feed(std::string_view bytes);
    State Current() const { return state_; }
    // The path, once Complete (empty for the raise message).
    const std::string& Path() const { return path_; }
    // The message was kRaiseRequest: come to the front, open nothing.
    bool IsRaise() const { return raise_; }

    // The longest message there is.
    static constexpr std::size_t kMaxMessage = kOpenRequestTag.size() + 5 + kMaxOpenRequestPath;

private:
    State Refuse();
    State state_ = State::NeedMore;
    std::string header_;
    std::optional<std::size_t> length_;
    std::string path_;
    bool raise_ = false;
};

// Whether a path that came in a message names a file to open: it may
// travel in the message (IsHandOffPath) and is a regular file (links
// followed). It is only ever read as a project file.
bool IsOpenableHandedFile(const std::string& path);

}  // namespace tundrix
