/*
 * Converts between geographic positions and plane X/Y through the state's PROJ projection, and
 * moves the view for a jump. PlaneReadout chooses the zone from the state's zone setting at the
 * place's longitude, and CurrentRecordPlaneText hands it the current record's anchor.
 * PlanePositionTyped relies on PlaneToEntryRow and sends the resulting texts to the start or end
 * entry row. JumpTo sizes a square view around the target, checks the region by the mesh codes of
 * its two corners, loads the target's sheet if it is not selected, writes the new corners, and
 * then places the jump mark on a canvas bound to the new view.
 */
#include "app/grid_coordinates.h"

#include <cmath>

#include "app/editor.h"
#include "app/navigation.h"
#include "app/startup.h"
#include "base/number_text.h"
#include "base/rounding.h"
#include "geo/sheet_area.h"

namespace tundrix {
namespace {

// The narrowest view the jump gives: what 拡大 still allows.
constexpr std::int32_t kNarrowestSpan = 100;

// The anchor the current mode edits: a line's start, the point, or the text's corner. Area mode
// has no single position and gets nullptr. The pointer refers into the state's cursor.
const MapPosition* CurrentPosition(const AppState& state) {
    const RecordCursor& cur = state.session.cursor;
    switch (state.session.editMode) {
        case EditMode::Area: return nullptr;
        case EditMode::Line: return &cur.editLine.start;
        case EditMode::Point: return &cur.editPoint.position;
        case EditMode::Text: return &cur.editText.position;
    }
    return nullptr;
}

// Reads two decimal digits starting at pos. For "6441" it gives 64 at 0 and 41 at 2. It gives -1
// when the string is too short or a character is not a digit.
int TwoDigits(const std::string& code, std::size_t pos) {
    int v = 0;
    for (std::size_t i = pos; i < pos + 2; ++i) {
        if (i >= code.size() || code[i] < '0' || code[i] > '9') return -1;
        v = v * 10 + (code[i] - '0');
    }
    return v;
}

}  // namespace

std::string PlaneReadout(AppState& state, GeoPoint p) {
    const PlaneProjection& projection = PlaneProjectionOf(state);
    const Degrees d = DegreesOf(p);
    const int zone = state.zone.ZoneAt(d.longitude);
    // ToPlane yields nothing when the conversion fails, and the readout is then empty.
    const auto xy = projection.ToPlane(zone, d);
    if (!xy) return {};
    std::string text = PlaneZoneName(zone) + "系";
    // With no fixed plane zone, ZoneAt chose the zone by longitude, and the text says so.
    if (!IsPlaneZone(state.zone.fixedZone)) text += "(自動)";
    return text + " " + FormatPlaneXY(*xy);
}

std::string CurrentRecordPlaneText(AppState& state) {
    const MapPosition* at = CurrentPosition(state);
    // Area mode, or a position not yet placed, gives an empty text.
    if (!at || !isPlaced(*at)) return {};
    return PlaneReadout(state, at->Geo());
}

// The checks run in order: zone, X, Y, projection readiness, then the converted range. The first
// one that fails supplies the refusal.
TypedPlane PlaneToEntryRow(AppState& state, int zone, const std::string& xText, const std::string& yText) {
    TypedPlane r;
    if (!IsPlaneZone(zone)) {
        r.refusal = "系は XI、XII、XIII のどれかです";
        return r;
    }
    const auto x = ParseDecimal(xText);
    if (!x) {
        r.refusal = "X (メートル) が数値ではありません";
        return r;
    }
    const auto y = ParseDecimal(yText);
    if (!y) {
        r.refusal = "Y (メートル) が数値ではありません";
        return r;
    }
    const PlaneProjection& projection = PlaneProjectionOf(state);
    if (!projection.Ready()) {
        r.refusal = "座標変換 (PROJ) が使えません: " + projection.Problem();
        return r;
    }
    const auto g = projection.ToGeographic(zone, {*x, *y});
    // The converted point must lie at latitude 0 or more and at longitude from 100 up to, but not
    // including, 200. A failed conversion is refused in the same way.
    if (!g || g->latitude < 0 || g->longitude < 100 || g->longitude >= 200) {
        r.refusal = "この X、Y は北海道付近の緯度経度になりません";
        return r;
    }
    r.row = SplitGeoForEntry(GeoPointOf(*g));
    return r;
}

PlaneTypedOutcome PlanePositionTyped(AppState& state, int zone, const std::string& xText, const std::string& yText,
                                     bool endRow) {
    PlaneTypedOutcome out;
    const TypedPlane typed = PlaneToEntryRow(state, zone, xText, yText);
    // On a refusal the state is left untouched, because typedPosition is set only after this
    // check.
    if (!typed.row) {
        out.outcome = Refused();
        out.refusal = typed.refusal;
        return out;
    }
    const EditMode mode = state.session.editMode;
    const bool twoRows = mode == EditMode::Area || mode == EditMode::Line;
    state.session.typedPosition = true;
    // The end row is used only in the two-row modes. In Point and Text modes the start row
    // receives the position even when endRow is set.
    if (endRow && twoRows) {
        out.outcome.entry.endRow = typed.row;
    } else {
        out.outcome.entry.startRow = typed.row;
    }
    out.outcome.confirmEnabled = true;
    out.outcome.focus = FocusMove{FocusTarget::ConfirmButton, 0};
    return out;
}

JumpOutcome JumpTo(AppState& state, const JumpTarget& target) {
    JumpOutcome out;
    const GeoSquare& sq = target.square;
    // The square fills about four fifths of the view.
    const double across = std::max((sq.east - sq.west) / 0.45, (sq.north - sq.south) / 0.3) * 1.25;
    const std::int32_t span = std::max<std::int32_t>(kNarrowestSpan, static_cast<std::int32_t>(std::ceil(across)));
    const GeoPoint centre = sq.Centre();
    // The lower-left corner is the centre minus half the view's geographic width and height.
    const GeoPoint lowerLeft{static_cast<std::int32_t>(RoundEven(centre.longitude - span * 0.45 / 2)),
                             static_cast<std::int32_t>(RoundEven(centre.latitude - span * 0.3 / 2))};
    const auto corner = GeoToMesh(lowerLeft);
    if (!corner) {
        out.outcome = Refused();
        return out;
    }
    // The upper-right code lies span−1 units east and north of the corner in the mesh.
    const std::string upper = ShiftMeshCode(corner->code, std::int64_t(corner->x) + span - 1,
                                            std::int64_t(corner->y) + span - 1);
    // The region every view keeps to, as the arrows do.
    if (TwoDigits(corner->code, 0) <= 56 || TwoDigits(upper, 0) >= 73 || TwoDigits(corner->code, 2) <= 34 ||
        TwoDigits(upper, 2) > 50) {
        out.outcome = Refused();
        out.message = "北海道とその周りの範囲の外には移動できません";
        return out;
    }

    // The sheet of the place, loaded when it is not.
    const auto markMesh = GeoToMesh(target.mark);
    // Sheet 0 means the place is on no sheet. The jump still goes ahead, shown on an empty map
    // with a message.
    const int sheet = markMesh ? SheetOfCode(markMesh->code) : 0;
    if (sheet == 0) {
        out.message = "この場所の地形ﾃﾞｰﾀはありません";
    } else if (!state.sheetSelection[static_cast<std::size_t>(sheet - 1)]) {
        // The selection is saved first so that a failed load can restore it.
        const auto before = state.sheetSelection;
        state.sheetSelection[static_cast<std::size_t>(sheet - 1)] = true;
        const SheetLoadOutcome loaded = LoadSelectedSheets(state);
        const std::string file = SheetTable()[static_cast<std::size_t>(sheet - 1)].file;
        if (loaded.loaded && loaded.report.empty()) {
            out.message = "地形ﾃﾞｰﾀ " + file + " を読み込みました";
        } else if (loaded.loaded) {
            out.message = loaded.report;
        } else {
            state.sheetSelection = before;
            out.message = "地形ﾃﾞｰﾀ " + file + " を読み込めませんでした\n" + loaded.report;
        }
    }

    ViewRange& v = state.view;
    v.lowerLeftCode = FixedCode(corner->code);
    v.lowerLeftX = corner->x;
    v.lowerLeftY = corner->y;
    v.upperRightCode = FixedCode(upper);
    v.upperRightX = WrapOffset(std::int64_t(corner->x) + span - 1);
    v.upperRightY = WrapOffset(std::int64_t(corner->y) + span - 1);
    v.span = span;
    // ViewChanged hides the jump mark, so the mark has to be set after this call.
    out.outcome = ViewChanged(state);  // in Area mode the rows show the new corners
    out.outcome |= MarkCurrentRecord(state);

    // The mark, on the surface the next redraw binds.
    MapCanvas canvas;
    // state.canvas still describes the old view. A local canvas bound to the new range gives the
    // frame that the next redraw will use.
    BindCanvas(canvas, v);
    if (const auto frame = GeoSurfaceFrameOf(v, canvas)) {
        JumpMark& m = state.session.markers.jump;
        const SurfacePoint a = GeoToSurface(*frame, target.isSquare ? sq.SouthWest() : target.mark);
        const SurfacePoint b =
            target.isSquare ? GeoToSurface(*frame, GeoPoint{static_cast<std::int32_t>(RoundEven(sq.east)),
                                                            static_cast<std::int32_t>(RoundEven(sq.north))})
                            : a;
        // For a place, a and b coincide and the rectangle has no size. Surface y runs downward, so
        // min and max put the northern edge at the top.
        m = {true, target.isSquare, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        out.outcome.markersChanged = true;
    }
    return out;
}

}  // namespace tundrix
