/*
 * Turns one line of gpsd's JSON into a GpsdMessage in two stages. ParseGpsdLine first runs the
 * line through JsonCheck, a small recursive checker that walks the text once with one shared
 * cursor, and only when it accepts the line hands a copy to libgps's gps_unpack. MessageOf then
 * reads the unpacked gps_data_t, using only the parts whose flags are set in `set` and
 * range-checking each number before copying it. An empty, partial or differently shaped line
 * yields nothing rather than a message.
 */
#include "gnss/gpsd_message.h"

#include <gps.h>

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>
#include <memory>
#include <string>

namespace tundrix {

// Each part of the message is filled only when its flag is in `data.set`, so a report without
// MODE_SET leaves `position` false and the fix at its defaults.
GpsdMessage MessageOf(const gps_data_t& data) {
    GpsdMessage m;
    if (data.set & ERROR_SET) m.error = true;
    if (data.set & MODE_SET) {
        m.position = true;
        const gps_fix_t& f = data.fix;
        switch (f.mode) {
        case MODE_2D: m.fix.mode = FixMode::TwoD; break;
        case MODE_3D: m.fix.mode = FixMode::ThreeD; break;
        default: m.fix.mode = FixMode::NoFix; break;
        }
        // A fix whose latitude or longitude is unflagged, not finite or out of range is lowered to
        // NoFix even when gpsd reported 2D or 3D; the position is stored longitude first.
        if ((data.set & LATLON_SET) && std::isfinite(f.latitude) && std::isfinite(f.longitude) &&
            f.latitude >= -90 && f.latitude <= 90 && f.longitude >= -180 && f.longitude <= 180) {
            m.fix.position = {f.longitude, f.latitude};
        } else {
            m.fix.mode = FixMode::NoFix;
        }
        // A time of zero or earlier is left out; otherwise seconds and nanoseconds become one
        // double, so tv_sec 100 with tv_nsec 500000000 gives 100.5.
        if ((data.set & TIME_SET) && f.time.tv_sec > 0)
            m.fix.time = static_cast<double>(f.time.tv_sec) + static_cast<double>(f.time.tv_nsec) * 1e-9;
        // Altitude is kept only on a 3D fix that survived the position check, and only when it is
        // finite with a magnitude under 100000.
        if (m.fix.mode == FixMode::ThreeD && std::isfinite(f.altMSL) && std::abs(f.altMSL) < 100000.0)
            m.fix.altitude = f.altMSL;
        m.fix.horizontalError = HorizontalError(f.eph, f.epx, f.epy);
        // The fix's count is read under MODE_SET alone, without SATELLITE_SET, and only from 1 to
        // 999; a sky report below may record zero.
        if (data.satellites_used > 0 && data.satellites_used < 1000) m.fix.satellitesUsed = data.satellites_used;
    }
    if ((data.set & SATELLITE_SET) && data.satellites_used >= 0 && data.satellites_used < 1000)
        m.satellitesUsed = data.satellites_used;
    // Only a device list holding no devices marks the receiver gone; a list with any device leaves
    // the flag false.
    if ((data.set & DEVICELIST_SET) && data.devices.ndevices == 0) m.receiverGone = true;
    return m;
}

namespace {

// gpsd sends one JSON object a line, "class" its first member, every name
// plain letters, digits or "_". libgps's unpacking loops without end on some
// text that is not so, so a line is handed to it only when it is one whole,
// well-formed JSON object of that shape with nothing but blanks after it.
class JsonCheck {
public:
    // The cursor i_ only moves forward; each helper leaves it just past what it read, and any
    // failure ends the whole check, so nothing needs to restore it.
    explicit JsonCheck(std::string_view text) : t_(text) {}
    bool OneObject() {
        Blanks();
        // The prefix is compared byte for byte, so the line must open with exactly that text and
        // no blanks inside it; Value then parses the whole object from its brace, that first
        // member included.
        if (t_.substr(i_, 9) != "{\"class\":" || !Value(0)) return false;
        Blanks();
        // Anything after the object but blanks, a second object for one, makes the check fail.
        return i_ == t_.size();
    }

private:
    static constexpr int kMaxDepth = 32;
    void Blanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
    }
    // Skips blanks first, so blanks may stand before any punctuation the grammar expects.
    bool Take(char c) {
        Blanks();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool Word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    // The string must close within the text; a raw byte below 0x20, an unknown escape or a u
    // escape without exactly four hex digits fails it, while bytes of 0x80 and above pass
    // unchecked.
    bool String() {
        if (!Take('"')) return false;
        while (i_ < t_.size()) {
            const auto c = static_cast<unsigned char>(t_[i_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ >= t_.size()) return false;
                const char e = t_[i_++];
                if (e == 'u') {
                    for (int k = 0; k < 4; ++k, ++i_)
                        if (i_ >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[i_]))) return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    // A member's name as gpsd writes them, quotes included.
    static bool PlainName(std::string_view quoted) {
        // Sizes 3 to 34 allow 1 to 32 characters between the quotes; a backslash is not plain, so
        // any escaped name fails here.
        if (quoted.size() < 3 || quoted.size() > 34) return false;
        for (std::size_t k = 1; k + 1 < quoted.size(); ++k) {
            const auto c = static_cast<unsigned char>(quoted[k]);
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            if (!plain) return false;
        }
        return true;
    }
    bool Digits() {
        const std::size_t from = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
        return i_ > from;
    }
    // Accepts an optional minus, digits, an optional fraction and an optional exponent, as in
    // -12.5e+3; a lone minus, a trailing point or a bare e fails.
    bool Number() {
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        if (!Digits()) return false;
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (!Digits()) return false;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!Digits()) return false;
        }
        return true;
    }
    bool Value(int depth) {
        // The top object is depth 0, so any value more than 32 levels below it fails, scalars
        // included; this bounds the recursion.
        if (depth > kMaxDepth) return false;
        Blanks();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') {
            ++i_;
            if (Take('}')) return true;
            // gpsd never names a member twice; libgps loops on an object that does.
            std::vector<std::string_view> keys;
            do {
                Blanks();
                const std::size_t from = i_;
                if (!String()) return false;
                const std::string_view key = t_.substr(from, i_ - from);
                if (!PlainName(key)) return false;
                // Names are compared with their quotes exactly as written; since PlainName admits
                // no escapes, two spellings of one name cannot both pass.
                for (const std::string_view k : keys)
                    if (k == key) return false;
                keys.push_back(key);
                if (!Take(':') || !Value(depth + 1)) return false;
            } while (Take(','));
            // A trailing comma fails, because after a comma String must find a quoted name.
            return Take('}');
        }
        if (c == '[') {
            ++i_;
            if (Take(']')) return true;
            do {
                if (!Value(depth + 1)) return false;
            } while (Take(','));
            return Take(']');
        }
        if (c == '"') return String();
        if (c == 't') return Word("true");
        if (c == 'f') return Word("false");
        if (c == 'n') return Word("null");
        // Any other character is read as a number, and one that starts no number fails in Digits.
        return Number();
    }
    std::string_view t_;
    std::size_t i_ = 0;
};

bool IsOneJsonObject(std::string_view line) { return JsonCheck(line).OneObject(); }

}  // namespace

// The heap copy of gps_data_t is zeroed so that every field libgps leaves unwritten reads as zero;
// the line is copied into a std::string so that gps_unpack gets a writable char buffer ending in
// NUL.
std::optional<GpsdMessage> ParseGpsdLine(std::string_view line) {
    if (!IsOneJsonObject(line)) return std::nullopt;
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof(gps_data_t));
    std::string text(line);
    // Any nonzero result from gps_unpack yields nothing.
    if (gps_unpack(text.data(), data.get()) != 0) return std::nullopt;
    return MessageOf(*data);
}

}  // namespace tundrix
