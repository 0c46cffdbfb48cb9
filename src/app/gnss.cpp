/*
 * Handles a GNSS receiver for the survey program: it checks GNSS settings typed as text, follows
 * the connection, and turns each update into a moved position marker, a point placed from averaged
 * fixes, or track lines. GnssUpdateArrived is the hub: it records the status and position in
 * GnssSession, feeds the fix to the placing averager and the track, and may recentre the view. A
 * finished average fills the entry row for the surveyor to confirm, and finished track pieces
 * become line records, each one undo step, through AddTrackLine. GnssConnect(true) must come
 * first, since placing and tracking are refused without a connection, and disconnecting ends both.
 */
#include "app/gnss.h"

#include <cmath>
#include <cstdio>

#include "app/editor.h"
#include "app/grid_coordinates.h"
#include "app/undo.h"
#include "base/number_text.h"
#include "coords/jump.h"

namespace tundrix {
namespace {

// The item label that takes the altitude of a placed point.
constexpr const char* kAltitudeLabel = "標高";

// Formats with one decimal, so 12.345 becomes "12.3".
std::string Metres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The mesh code and normalised x and y are set only when GeoToMesh finds a mesh for the point;
// longitude and latitude are always set.
MapPosition PositionOfGeo(GeoPoint g) {
    MapPosition p;
    if (const auto m = GeoToMesh(g)) {
        p.meshCode = FixedCode(m->code);
        p.normX = m->x;
        p.normY = m->y;
    }
    p.longitude = g.longitude;
    p.latitude = g.latitude;
    return p;
}

// The view moved (its zoom kept) so that its centre is `at`.
JumpOutcome CentreView(AppState& state, GeoPoint at) {
    // The span is clamped to at least 1 so a zero span still gives a square of some width.
    const double span = std::max<double>(state.view.span, 1);
    // JumpTo shows a square at 4/5 of the view: a square that keeps the span.
    const double halfWidth = span * 0.45 / 1.25 / 2.0;
    JumpTarget target;
    // For span 100, halfWidth is 100 × 0.45 / 1.25 / 2 = 18, so the square is 36 wide; its
    // latitude extent is always 0.5 either side of the point.
    target.square = {at.longitude - halfWidth, at.latitude - 0.5, at.longitude + halfWidth, at.latitude + 0.5};
    target.mark = at;
    JumpOutcome r = JumpTo(state, target);
    state.session.markers.jump.visible = false;  // the position has its own marker
    return r;
}

// Near the edge of the view (within a tenth of its side) or outside it.
bool NearTheEdge(const ViewRange& v, GeoPoint p) {
    const double w = v.upperRightLongitude - v.lowerLeftLongitude;
    const double h = v.upperRightLatitude - v.lowerLeftLatitude;
    // With a longitude range of 0 to 10, any point below 1 or above 9 counts, as does any point
    // outside the view.
    return p.longitude < v.lowerLeftLongitude + w / 10 || p.longitude > v.upperRightLongitude - w / 10 ||
           p.latitude < v.lowerLeftLatitude + h / 10 || p.latitude > v.upperRightLatitude - h / 10;
}

// One track line into the line records, one undo step: into the last record
// when it is blank, else after it.
bool AddTrackLine(AppState& state, const std::vector<GeoPoint>& places, Outcome& o) {
    // Fewer than two places make no line, and the caller is told nothing was added.
    if (places.size() < 2) return false;
    auto& lines = state.survey.lines.Raw();
    const int count = static_cast<int>(lines.size());
    // A last record that is not placed is overwritten instead of appended to, so only a new record
    // is refused at kMaxRecords.
    const bool reuseLast = !isPlaced(lines.back());
    if (!reuseLast && count >= kMaxRecords) return false;
    const int lo = reuseLast ? count - 1 : count;
    // The captured range is the old last record when it is reused (count-1 to count), or the empty
    // slot after it when a record is appended.
    EditCapture capture(state, EditMode::Line, lo, count);
    SurveyLine line;
    line.start = PositionOfGeo(places.front());
    line.end = PositionOfGeo(places.back());
    // The first and last places become the ends; only the places between them are relay points.
    line.relayPoints.assign(places.begin() + 1, places.end() - 1);
    line.colorIndex = state.session.cursor.editLine.colorIndex;
    line.description = "軌跡";
    if (reuseLast) {
        lines.back() = std::move(line);
    } else {
        lines.push_back(std::move(line));
    }
    // The cursor counts from 1, so lines.size() selects the record just written, and its edit
    // buffer is loaded before the step is committed.
    state.session.cursor.currentLine = static_cast<std::int16_t>(lines.size());
    LoadCurrentLine(state.survey, state.session.cursor);
    capture.Commit("軌跡記録");
    // The line is shown only in line mode; the map is redrawn in every mode.
    if (state.session.editMode == EditMode::Line) {
        o |= ClearMarkers(state);
        o |= ShowLine(state, state.session.cursor.editLine);
    }
    o.redraw = true;
    return true;
}

void StopPlacing(GnssSession& gnss, GnssOutcome& out, const char* why) {
    // Does nothing when no placing is under way, so no message replaces one already set.
    if (!gnss.placing) return;
    gnss.placing.reset();
    out.placingChanged = true;
    out.message = std::string(why) + "、現在地での設置を中止しました (何も設置していません)";
}

void FinishPlacing(AppState& state, GnssSession& gnss, const std::array<std::string, kItemCount>& items,
                   GnssOutcome& out) {
    // An empty result ends the placing without any message or position.
    const auto result = gnss.placing->Result();
    gnss.placing.reset();
    out.placingChanged = true;
    if (!result) return;
    const GeoPoint at = GeoPointOf(result->mean);
    // A position with no map mesh cannot be placed: beep and message.
    if (!GeoToMesh(at)) {
        out.message = "現在地が地図の範囲の外です";
        out.outcome.beep = true;
        return;
    }
    // As typed degrees would: the row shows the position, 入力決定 confirms it.
    state.session.typedPosition = true;
    out.outcome.entry.startRow = SplitGeoForEntry(at);
    out.outcome.confirmEnabled = true;
    out.outcome.focus = FocusMove{FocusTarget::ConfirmButton, 0};
    // The altitude goes into the first item labelled 標高, with the other items kept as passed in;
    // with no such label, the items are left alone.
    if (result->altitude) {
        const auto& labels = state.survey.itemLabels;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] != kAltitudeLabel) continue;
            auto filled = items;
            filled[i] = Metres(*result->altitude);
            out.outcome.entry.items = filled;
            break;
        }
    }
}

}  // namespace

GnssSettingsCheck CheckGnssSettings(const std::string& server, const std::string& fixes, const std::string& maxError,
                                    const std::string& trackStep, bool keepInView) {
    // Fields are checked in the order server, fixes, error limit, track step; the first refusal
    // returns without settings.
    GnssSettingsCheck c;
    GnssSettings s;
    const auto parsed = ParseGnssServer(server);
    if (!parsed) {
        c.refusal = "サーバーは ホスト名:ポート番号 の形で入力してください (例 localhost:2947)";
        return c;
    }
    s.server = *parsed;
    const auto n = ParseDecimal(fixes);
    // Fixes must be a whole number from 1 to 1000, so "2.5" or "0" is refused.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > 1000) {
        c.refusal = "平均する回数は 1 から 1000 の整数で入力してください";
        return c;
    }
    s.fixes = static_cast<int>(*n);
    const auto limit = ParseDecimal(maxError);
    // The test is written !(x > 0) so a NaN parse is refused as well.
    if (!limit || !(*limit > 0) || *limit > 10000) {
        c.refusal = "誤差の上限は 0 より大きく 10000 以下のメートル数で入力してください";
        return c;
    }
    s.maxError = *limit;
    const auto step = ParseDecimal(trackStep);
    if (!step || !(*step > 0) || *step > 10000) {
        c.refusal = "軌跡の間隔は 0 より大きく 10000 以下のメートル数で入力してください";
        return c;
    }
    s.trackStep = *step;
    s.keepInView = keepInView;
    c.settings = s;
    return c;
}

std::optional<GnssMarkShape> GnssMarkOnSurface(const AppState& state, const GnssSession& gnss) {
    if (!gnss.connected || !gnss.position) return std::nullopt;
    const auto frame = GeoSurfaceFrameOf(state.view, state.canvas);
    if (!frame) return std::nullopt;
    const Degrees at = gnss.position->position;
    GnssMarkShape s;
    // Degrees are scaled by 36000 into frame units; y is flipped because the surface grows
    // downward while latitude grows upward.
    s.centre = {frame->side * (at.longitude * 36000.0 - frame->left) / frame->width,
                frame->side - frame->side * (at.latitude * 36000.0 - frame->bottom) / frame->height};
    // The ellipse radii come from the horizontal error in metres, converted per axis by the
    // degrees-per-metre at that place; an unknown error gives radius 0.
    const double r = gnss.position->horizontalError.value_or(0.0);
    const Degrees per = DegreesPerMetre(at);
    s.radiusX = r * per.longitude * 36000.0 * frame->side / frame->width;
    s.radiusY = r * per.latitude * 36000.0 * frame->side / frame->height;
    return s;
}

GnssOutcome GnssConnect(AppState& state, GnssSession& gnss, bool on) {
    GnssOutcome out;
    if (!on) {
        // The track is finished first so its last places are kept as a line before the connection
        // state is cleared.
        if (gnss.track) out = SetGnssTrack(state, gnss, false);
        StopPlacing(gnss, out, "GNSS接続を切ったため");
        out.message.clear();  // the surveyor did it: nothing to tell
    }
    // Connecting and disconnecting both start with no known status or position.
    gnss.connected = on;
    gnss.status = {};
    gnss.position.reset();
    out.statusChanged = true;
    out.markerMoved = true;
    return out;
}

GnssOutcome GnssUpdateArrived(AppState& state, GnssSession& gnss, const GnssUpdate& update,
                              const std::array<std::string, kItemCount>& items) {
    GnssOutcome out;
    if (!gnss.connected) return out;  // late news of a connection already off
    // Status is reported only when it differs from the stored one.
    if (!(update.status == gnss.status)) {
        gnss.status = update.status;
        out.statusChanged = true;
    }
    // Losing the link or the fix removes the position marker and abandons any placing, with the
    // reason in the message.
    if (update.status.link == GnssLink::Disconnected || update.status.link == GnssLink::NoFix) {
        if (gnss.position) out.markerMoved = true;
        gnss.position.reset();
        StopPlacing(gnss, out,
                    update.status.link == GnssLink::Disconnected ? "GNSS受信機との接続が切れたため"
                                                                 : "測位できなくなったため");
    }
    if (!update.fix) return out;
    const GnssFix& fix = *update.fix;
    // A fix without a position also stops placing, but the last known position stays.
    if (!fix.HasPosition()) {
        StopPlacing(gnss, out, "測位できなくなったため");
        return out;
    }
    gnss.position = fix;
    out.markerMoved = true;
    if (gnss.placing) {
        gnss.placing->Offer(fix);
        out.placingChanged = true;
        // Offer counts the fix; once Done, the averaged result goes to the entry row in this same
        // update.
        if (gnss.placing->Done()) FinishPlacing(state, gnss, items, out);
    }
    // Add reports whether the track changed; each finished piece becomes a line until the record
    // limit stops the track, and pieces after that are not added.
    if (gnss.track && gnss.track->Add(fix.position)) {
        out.trackChanged = true;
        for (const auto& line : gnss.track->TakeFinished()) {
            if (AddTrackLine(state, line, out.outcome)) {
                ++gnss.trackLines;
            } else {
                gnss.track.reset();
                out.message = "ラインの数が上限に達したため、軌跡記録を終えました";
                break;
            }
        }
    }
    const GeoPoint at = GeoPointOf(fix.position);
    // Recentring happens only for a view with a positive span; a refused jump is dropped silently
    // rather than beeping on every fix.
    if (gnss.settings.keepInView && state.view.span > 0 && NearTheEdge(state.view, at)) {
        const JumpOutcome moved = CentreView(state, at);
        if (!moved.outcome.beep) out.outcome |= moved.outcome;
    }
    return out;
}

GnssOutcome CentreOnGnssPosition(AppState& state, GnssSession& gnss) {
    GnssOutcome out;
    if (!gnss.position) {
        out.outcome = Refused();
        // The message tells a surveyor still waiting for a first fix apart from one whose
        // connection is off.
        out.message = gnss.connected ? "まだ現在地がわかりません (測位を待っています)" : "GNSS接続がオフです";
        return out;
    }
    const JumpOutcome r = CentreView(state, GeoPointOf(gnss.position->position));
    out.outcome = r.outcome;
    out.message = r.message;
    out.markerMoved = true;
    return out;
}

GnssOutcome StartGnssPlacing(AppState& state, GnssSession& gnss) {
    GnssOutcome out;
    // Placing needs point mode and a live link; a request while a placing is already running
    // changes nothing.
    if (state.session.editMode != EditMode::Point) {
        out.outcome = Refused();
        out.message = "現在地で設置はﾎﾟｲﾝﾄ設置のモードで使います";
    } else if (!gnss.connected || gnss.status.link == GnssLink::Disconnected) {
        out.outcome = Refused();
        out.message = "GNSS受信機に接続していません (機能 → GNSS接続)";
    } else if (!gnss.placing) {
        gnss.placing.emplace(AverageSettings{gnss.settings.fixes, gnss.settings.maxError});
        out.placingChanged = true;
    }
    return out;
}

GnssOutcome CancelGnssPlacing(GnssSession& gnss) {
    GnssOutcome out;
    if (gnss.placing) {
        gnss.placing.reset();
        out.placingChanged = true;
    }
    return out;
}

std::string GnssPlacingText(const GnssSession& gnss) {
    if (!gnss.placing) return {};
    // Reads like "3/10 回", with the spread in metres added once a result exists.
    std::string text = std::to_string(gnss.placing->Counted()) + "/" + std::to_string(gnss.placing->Wanted()) + " 回";
    if (const auto r = gnss.placing->Result()) text += "  ばらつき " + Metres(r->spreadMetres) + " m";
    return text;
}

GnssOutcome SetGnssTrack(AppState& state, GnssSession& gnss, bool on) {
    GnssOutcome out;
    out.trackChanged = true;
    if (on) {
        if (!gnss.connected) {
            out.outcome = Refused();
            out.message = "GNSS受信機に接続していません (機能 → GNSS接続)";
            out.trackChanged = false;
            return out;
        }
        // Starting resets the line count and seeds the track with the current position when one is
        // known.
        gnss.track.emplace(TrackSettings{gnss.settings.trackStep, kMaxRecords});
        gnss.trackLines = 0;
        if (gnss.position) gnss.track->Add(gnss.position->position);
        return out;
    }
    if (!gnss.track) return out;
    // Stopping turns the remaining places into one last line, which AddTrackLine skips if there
    // are fewer than two.
    const auto places = gnss.track->Finish();
    gnss.track.reset();
    if (AddTrackLine(state, places, out.outcome)) ++gnss.trackLines;
    return out;
}

}  // namespace tundrix
