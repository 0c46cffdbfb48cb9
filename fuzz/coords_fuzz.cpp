// What a surveyor types to go to a place: whatever it is, the jump reader
// gives a well-formed square with its mark inside it, or a reason.

#include <cmath>
#include <string_view>
#include <variant>

#include "coords/jump.h"
#include "fuzz_checks.h"

namespace tundrix::fuzz {

std::string CheckJumpText(Bytes data) {
    static const PlaneProjection projection;
    if (data.empty()) return {};
    // The first byte picks the kind and the zone; the rest is the text.
    const auto kind = static_cast<JumpKind>(data[0] % 3);
    const int zone = 10 + (data[0] / 3) % 5;  // 10..14: two of them refused
    const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
    const auto r = ParseJump(kind, text, zone, projection);
    if (const auto* why = std::get_if<JumpRefusal>(&r)) return why->empty() ? "a refusal without a reason" : std::string();
    const JumpTarget& t = std::get<JumpTarget>(r);
    const GeoSquare& s = t.square;
    if (!(std::isfinite(s.west) && std::isfinite(s.east) && std::isfinite(s.south) && std::isfinite(s.north)))
        return "a square that is not finite";
    if (!(s.west < s.east && s.south < s.north)) return "a square without width or height";
    if (t.mark.longitude < s.west - 1 || t.mark.longitude > s.east + 1 || t.mark.latitude < s.south - 1 ||
        t.mark.latitude > s.north + 1)
        return "the mark lies outside its square";
    return {};
}

}  // namespace tundrix::fuzz
