/*
 * Reads the command line into a LaunchRequest, and builds and reads the hand-off message that a
 * second start sends to the running program. EncodeOpenRequest and OpenRequestReader share one
 * format: the tag, a decimal byte count, a line end, and then the path. IsHandOffPath is the rule
 * applied at both ends. The reader accepts bytes in whatever chunks arrive, keeping the header,
 * length and path across calls until it reaches Complete or Refused. The raise message is
 * recognised inside the same header loop. IsOpenableHandedFile checks a received path against the
 * filesystem.
 */
#include "app/launch.h"

#include <algorithm>
#include <system_error>

namespace tundrix {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets how many continuation bytes follow and the smallest value that length
        // may encode. For example, C0 80 decodes to 0, which is below 0x80, so it is refused as
        // overlong.
        std::size_t more = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The continuation bytes must all lie within the string, so a sequence cut off at the end
        // is refused.
        if (s.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

LaunchRequest ParseLaunchArguments(const std::vector<std::string>& args, const std::filesystem::path& workingDir) {
    LaunchRequest r;
    bool options = true;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
            continue;
        }
        // Any other option, such as an unknown one, is skipped. A lone "-" is treated as a file
        // name.
        if (options && a.size() > 1 && a[0] == '-') {
            if (a == "--version") r.version = true;
            continue;
        }
        if (r.file || a.empty()) continue;
        std::filesystem::path p(a);
        // lexically_normal removes "." and ".." from the text alone, without touching the
        // filesystem.
        if (p.is_relative()) p = workingDir / p;
        r.file = p.lexically_normal().string();
    }
    return r;
}

bool IsHandOffPath(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.size() <= kMaxOpenRequestPath &&
           path.find('\0') == std::string_view::npos && IsUtf8(path);
}

std::string EncodeOpenRequest(const std::string& path) {
    if (!IsHandOffPath(path)) return {};
    // For "/tmp/p", which is 6 bytes, the message is "TUNDRIX-OPEN 6\n/tmp/p".
    return std::string(kOpenRequestTag) + std::to_string(path.size()) + "\n" + path;
}

OpenRequestReader::State OpenRequestReader::Refuse() {
    // The path and the raise flag are cleared so that a refused message exposes nothing, and the
    // Refused state stays.
    path_.clear();
    raise_ = false;
    return state_ = State::Refused;
}

OpenRequestReader::State OpenRequestReader::Feed(std::string_view bytes) {
    // After the end, an empty feed keeps the state as it is, while any further byte refuses.
    if (state_ != State::NeedMore) return bytes.empty() ? state_ : Refuse();
    while (!bytes.empty()) {
        if (!length_) {
            // The header, a byte at a time: the tag, one to four digits, a line end.
            const char c = bytes.front();
            bytes.remove_prefix(1);
            const std::size_t at = header_.size();
            // The raise message shares the tag's first eight bytes.
            if (at < kRaiseRequest.size() && c == kRaiseRequest[at] &&
                std::string_view(header_) == kRaiseRequest.substr(0, at)) {
                header_ += c;
                if (header_.size() < kRaiseRequest.size()) continue;
                if (!bytes.empty()) return Refuse();  // nothing may follow it
                raise_ = true;
                return state_ = State::Complete;
            }
            if (at < kOpenRequestTag.size()) {
                if (c != kOpenRequestTag[at] || std::string_view(header_) != kOpenRequestTag.substr(0, at))
                    return Refuse();
                header_ += c;
                continue;
            }
            // Past the tag: a header begun as the raise message is no open request.
            if (std::string_view(header_).substr(0, kOpenRequestTag.size()) != kOpenRequestTag) return Refuse();
            if (c == '\n') {
                const std::size_t digits = at - kOpenRequestTag.size();
                if (digits == 0) return Refuse();
                // Between one and four digits were checked, so stoul sees at most 9999, and the
                // limit then caps it at kMaxOpenRequestPath.
                const std::size_t n = std::stoul(header_.substr(kOpenRequestTag.size()));
                if (n == 0 || n > kMaxOpenRequestPath) return Refuse();
                length_ = n;
                continue;
            }
            if (c < '0' || c > '9' || at - kOpenRequestTag.size() >= 4) return Refuse();
            // Without a leading zero, each length has exactly one spelling.
            if (c == '0' && at == kOpenRequestTag.size()) return Refuse();  // no leading zero
            header_ += c;
            continue;
        }
        // Only as many bytes as the declared length still needs are taken from this chunk.
        const std::size_t take = std::min(bytes.size(), *length_ - path_.size());
        path_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (path_.size() == *length_) {
            // Bytes left in the same chunk after the path refuse the message, and the finished
            // path must still pass IsHandOffPath.
            if (!bytes.empty() || !IsHandOffPath(path_)) return Refuse();
            return state_ = State::Complete;
        }
    }
    return state_;
}

bool IsOpenableHandedFile(const std::string& path) {
    if (!IsHandOffPath(path)) return false;
    std::error_code ec;
    // The error_code overload makes a missing file or an access error return false instead of
    // throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

}  // namespace tundrix
