#pragma once
// The GNSS receiver in the program: its state line, the marker of the
// current position with its accuracy circle, 現在地へ and keeping the
// position in view, 現在地で設置 (a point at the mean of the next N usable
// fixes) and 軌跡記録 (lines built from the walked track). The connection
// runs on a thread of its own (gnss/gpsd_client.h); the windows hand its
// updates here as plain values, on their own thread, and apply the outcomes.

#include <array>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/outcome.h"
#include "gnss/fix_average.h"
#include "gnss/gpsd_client.h"
#include "gnss/track_builder.h"

namespace tundrix {

// The settings the user keeps (機能 → GNSS設定).
struct GnssSettings {
    GnssServer server;
    int fixes = 10;             // fixes averaged for 現在地で設置
    double maxError = 10.0;     // metres: a fix coarser than this is not used
    double trackStep = 5.0;     // metres between the places of a track
    bool keepInView = false;    // the view follows the position
    friend bool operator==(const GnssSettings&, const GnssSettings&) = default;
};
// The settings checked: fixes 1..1000, the limit and the step above 0 and at
// most 10 km; nothing with the reason in Japanese otherwise.
struct GnssSettingsCheck {
    std::optional<GnssSettings> settings;
    std::string refusal;
};
GnssSettingsCheck CheckGnssSettings(const std::string& server, const std::string& fixes, const std::string& maxError,
                                    const std::string& trackStep, bool keepInView);

// What the program knows of the receiver.
struct GnssSession {
    bool connected = false;  // GNSS接続 is on
    GnssSettings settings;
    GnssStatus status;
    std::optional<GnssFix> position;  // the last fix with a position, while there is one
    std::optional<FixAverager> placing;
    std::optional<TrackBuilder> track;
    int trackLines = 0;  // lines this recording added
};

// The marker on the map surface (the surface's side x side units, y down):
// the place and the accuracy circle, true to the ground (an ellipse on the
// surface, whose two scales differ).
struct GnssMarkShape {
    SurfacePoint centre;
    double radiusX = 0;
    double radiusY = 0;
};
std::optional<GnssMarkShape> GnssMarkOnSurface(const AppState& state, const GnssSession& gnss);

struct GnssOutcome {
    Outcome outcome;
    std::string message;         // what the surveyor is told in a message box (empty: nothing)
    bool markerMoved = false;    // the marker is painted anew (no redraw of the terrain)
    bool statusChanged = false;  // the state line shows GnssStatusText anew
    bool placingChanged = false; // the progress of 現在地で設置 shows anew, or it ended
    bool trackChanged = false;   // 軌跡記録 began, ended or added a line
};

// GNSS接続 on (the client is the window's to start) or off: the state line
// says 未接続; a placing under way stops, a track under way ends (its line kept).
GnssOutcome GnssConnect(AppState& state, GnssSession& gnss, bool on);
// An update of the client. `items` are the item values the entry window
// shows now (the altitude goes into the one labelled 標高).
GnssOutcome GnssUpdateArrived(AppState& state, GnssSession& gnss, const GnssUpdate& update,
                              const std::array<std::string, kItemCount>& items);

// 現在地へ: the view centres on the position at the zoom it has. Refused
// without a position.
GnssOutcome CentreOnGnssPosition(AppState& state, GnssSession& gnss);

// 現在地で設置: in Point mode with the receiver connected, the averaging of
// the next N usable fixes begins. Refused otherwise (said why).
GnssOutcome StartGnssPlacing(AppState& state, GnssSession& gnss);
// Cancelled: nothing is placed.
GnssOutcome CancelGnssPlacing(GnssSession& gnss);
// "12/30 個 ばらつき 1.3 m" while the placing runs.
std::string GnssPlacingText(const GnssSession& gnss);

// 軌跡記録 on: a new track begins (refused without a connection); off: the
// line under way is added (one undo step) when it has two places.
GnssOutcome SetGnssTrack(AppState& state, GnssSession& gnss, bool on);

}  // namespace tundrix
