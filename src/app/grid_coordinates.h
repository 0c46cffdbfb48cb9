#pragma once
// Grid coordinates in the program: the plane X/Y of the pointer and of the
// current record, the typed X/Y that becomes a record's position, and the
// jump to a mesh code, a position or an X/Y.

#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/outcome.h"
#include "coords/jump.h"

namespace tundrix {

// "XII系 X=-1234.567 Y=890.123" for a place, in the zone the setting takes
// there ("(自動)" after the zone when chosen by longitude); empty when PROJ
// cannot convert.
std::string PlaneReadout(AppState& state, GeoPoint p);

// The current record's position as plane X/Y (the start point of a line,
// the point, the text's corner); empty when it has none.
std::string CurrentRecordPlaneText(AppState& state);

// 座標入力: the X/Y of `zone` as the six texts of an entry row, the position
// rounded to the files' 0.1″ (about 3 m). Nothing, with the reason, when the
// numbers are not numbers or PROJ cannot convert them.
struct TypedPlane {
    std::optional<std::array<std::string, 6>> row;
    std::string refusal;
};
TypedPlane PlaneToEntryRow(AppState& state, int zone, const std::string& xText, const std::string& yText);

// 座標入力 confirmed: the row (the end row when `endRow`, in the modes that
// have one) shows the position as typed degrees would, the position counts
// as typed and "入力決定" is on, with the focus on it. A refusal beeps and
// changes nothing; its reason is in `refusal`.
struct PlaneTypedOutcome {
    Outcome outcome;
    std::string refusal;
};
PlaneTypedOutcome PlanePositionTyped(AppState& state, int zone, const std::string& xText, const std::string& yText,
                                     bool endRow);

struct JumpOutcome {
    Outcome outcome;
    std::string message;  // what the surveyor is told (empty: nothing)
};
// 移動: the view centres on the target at the zoom that shows its square
// (never closer than 拡大 allows) and marks it until the next click. A
// place on a sheet that is not loaded loads that sheet first (said in the
// message); a place on no sheet is shown on an empty map, said too. Refused
// (beep, nothing changed) when the view would leave the served region.
JumpOutcome JumpTo(AppState& state, const JumpTarget& target);

}  // namespace tundrix
