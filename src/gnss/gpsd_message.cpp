#include "gnss/gpsd_message.h"

#include <gps.h>

#include <cstring>
#include <memory>
#include <string>

namespace tundrix {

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
        if ((data.set & LATLON_SET) && std::isfinite(f.latitude) && std::isfinite(f.longitude) &&
            f.latitude >= -90 && f.latitude <= 90 && f.longitude >= -180 && f.longitude <= 180) {
            m.fix.position = {f.longitude, f.latitude};
        } else {
            m.fix.mode = FixMode::NoFix;
        }
        if ((data.set & TIME_SET) && f.time.tv_sec > 0)
            m.fix.time = static_cast<double>(f.time.tv_sec) + static_cast<double>(f.time.tv_nsec) * 1e-9;
        if (m.fix.mode == FixMode::ThreeD && std::isfinite(f.altMSL) && std::abs(f.altMSL) < 100000.0)
            m.fix.altitude = f.altMSL;
        m.fix.horizontalError = HorizontalError(f.eph, f.epx, f.epy);
        if (data.satellites_used > 0 && data.satellites_used < 1000) m.fix.satellitesUsed = data.satellites_used;
    }
    if ((data.set & SATELLITE_SET) && data.satellites_used >= 0 && data.satellites_used < 1000)
        m.satellitesUsed = data.satellites_used;
    if ((data.set & DEVICELIST_SET) && data.devices.ndevices == 0) m.receiverGone = true;
    return m;
}

namespace {

// gpsd sends one JSON object a line. libgps's unpacking loops without end on
// some text after a whole object, so a line is handed to it only when it is
// one object (braces counted outside strings) and nothing but blanks after.
bool IsOneJsonObject(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] != '{') return false;
    int depth = 0;
    bool inString = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character is skipped
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) break;
            if (depth < 0) return false;
        }
    }
    if (i == line.size()) return false;  // the object never closes
    for (++i; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
    return true;
}

}  // namespace

std::optional<GpsdMessage> ParseGpsdLine(std::string_view line) {
    if (!IsOneJsonObject(line)) return std::nullopt;
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof(gps_data_t));
    std::string text(line);
    if (gps_unpack(text.data(), data.get()) != 0) return std::nullopt;
    return MessageOf(*data);
}

}  // namespace tundrix
