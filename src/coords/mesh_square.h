#pragma once
// Grid squares of the standard regional mesh at every level a surveyor names:
// first (4 digits, 40′ × 1°), second (6, 5′ × 7.5′), third (8, 30″ × 45″),
// half (9, 15″ × 22.5″) and quarter (10, 7.5″ × 11.25″). The half and quarter
// digits number the four parts 1 south-west, 2 south-east, 3 north-west,
// 4 north-east. Squares are in tenths of an arc-second (GeoPoint units),
// as reals since a quarter square is 112.5 wide.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "geo/coordinates.h"

namespace tundrix {

struct GeoSquare {
    double west = 0, south = 0, east = 0, north = 0;  // tenths of an arc-second
    GeoPoint SouthWest() const;
    GeoPoint Centre() const;
};

// Size of one square of a level (1, 2, 3), tenths of an arc-second.
struct MeshStep {
    std::int32_t latitude;
    std::int32_t longitude;
};
constexpr MeshStep MeshLevelStep(int level) {
    return level == 1 ? MeshStep{24000, 36000} : level == 2 ? MeshStep{3000, 4500} : MeshStep{300, 450};
}

// Why a text is not a mesh code.
enum class MeshCodeFault {
    NotDigits,      // a character that is not 0-9
    Length,         // not 4, 6, 8, 9 or 10 digits
    SecondLevel,    // the fifth or sixth digit above 7
    Part,           // the ninth or tenth digit not 1 to 4
};
// One line a person reads, in English (the tool) or Japanese (the windows).
std::string MeshCodeFaultText(MeshCodeFault fault, bool japanese);

// The square a mesh code names, or why it names none.
std::variant<GeoSquare, MeshCodeFault> ParseMeshSquare(std::string_view code);

// The 8-digit third-level code of the square holding `p`; nothing where
// GeoToMesh gives nothing.
std::optional<std::string> ThirdLevelMeshCode(GeoPoint p);

// The code of the square of `level` (1, 2 or 3) whose south-west corner is
// at the given global row and column of that level (row = latitude ÷ step).
std::string MeshCodeAt(int level, std::int64_t row, std::int64_t column);

}  // namespace tundrix
