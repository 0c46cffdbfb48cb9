#pragma once
// What one message from gpsd tells the program, read from libgps's unpacked
// form. Kept apart from the connection so that it is tested, and fuzzed, on
// lines of gpsd's JSON without a gpsd.

#include <optional>
#include <string_view>

#include "gnss/gnss_fix.h"

struct gps_data_t;

namespace tundrix {

struct GpsdMessage {
    bool position = false;        // a position report (TPV): `fix` holds it
    GnssFix fix;
    std::optional<int> satellitesUsed;  // a sky report tells the satellites used
    bool receiverGone = false;    // the device list is empty, or the device went
    bool error = false;           // gpsd answered with an error
};

// The message that libgps unpacked last into `data` (its `set` flags say
// which parts are new).
GpsdMessage MessageOf(const gps_data_t& data);

// Unpacks one line of gpsd's JSON with libgps; nothing when libgps refuses it.
std::optional<GpsdMessage> ParseGpsdLine(std::string_view line);

}  // namespace tundrix
