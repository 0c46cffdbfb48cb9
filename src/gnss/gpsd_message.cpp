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

std::optional<GpsdMessage> ParseGpsdLine(std::string_view line) {
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof(gps_data_t));
    std::string text(line);
    if (gps_unpack(text.data(), data.get()) != 0) return std::nullopt;
    return MessageOf(*data);
}

}  // namespace tundrix
