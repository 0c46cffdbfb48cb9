#pragma once
// What the surveyor types to go to a place: a mesh code, a position as the
// data files write it (or longitude and latitude in tenths of an
// arc-second), or plane X and Y in metres with a zone. The answer is the
// square to show and the place to mark, or the one part that is wrong.

#include <string>
#include <string_view>
#include <variant>

#include "coords/mesh_square.h"
#include "coords/plane.h"

namespace tundrix {

enum class JumpKind { MeshCode = 0, Position = 1, Plane = 2 };

struct JumpTarget {
    GeoSquare square;  // what the view must show
    GeoPoint mark;     // the place marked on the map
    bool isSquare = false;  // a mesh square, not a single place
};

// A single place shows this much ground around it, metres across.
inline constexpr double kPlaceShownMetres = 2000.0;

// The reason, in one Japanese line that names the wrong part.
using JumpRefusal = std::string;

std::variant<JumpTarget, JumpRefusal> ParseJump(JumpKind kind, std::string_view text, int zone,
                                                const PlaneProjection& projection);

// The square kPlaceShownMetres across centred on `p` (a sphere's metres are
// close enough for what a view shows).
GeoSquare PlaceSquare(GeoPoint p);

// Two numbers in a text, split by blanks or one comma ("12.5, -3"); nothing
// when the text holds anything else. `first` and `second` say which failed.
struct NumberPair {
    bool firstOk = false, secondOk = false, twoParts = false;
    double first = 0, second = 0;
};
NumberPair SplitNumberPair(std::string_view text);

}  // namespace tundrix
