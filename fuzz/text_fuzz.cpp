// Position texts and numbers: whatever reads, written the program's way,
// reads again as the same value.

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/number_text.h"
#include "fuzz_checks.h"
#include "geo/coordinates.h"

namespace tundrix::fuzz {

namespace {

std::string_view TextOf(Bytes data) { return {reinterpret_cast<const char*>(data.data()), data.size()}; }

}  // namespace

std::string CheckPositionText(Bytes data) {
    const auto p = ParsePositionText(TextOf(data));
    if (!p) return {};
    if (ParsePositionText(FormatPositionLong(*p)) != p) return "the long form does not read back: " + FormatPositionLong(*p);
    if (JoinGeoFromEntry(SplitGeoForEntry(*p)) != *p) return "the entry boxes do not read back";
    // A position in the mesh system lands within a unit of itself.
    if (const auto mesh = GeoToMesh(*p)) {
        const GeoPoint back = MeshToGeo(mesh->code, mesh->x, mesh->y);
        if (std::abs(std::int64_t(back.longitude) - p->longitude) > 1 ||
            std::abs(std::int64_t(back.latitude) - p->latitude) > 1)
            return "a mesh position does not come back to its place";
        if (mesh->x < 0 || mesh->x > 10000 || mesh->y < 0 || mesh->y > 10000) return "an offset outside its mesh";
    }
    return {};
}

std::string CheckNumberText(Bytes data) {
    const std::string_view text = TextOf(data);
    if (const auto v = ParseInt16(text); v && ParseInt16(std::to_string(*v)) != v) return "a 16-bit number does not read back";
    if (const auto v = ParseInt32(text); v && ParseInt32(std::to_string(*v)) != v) return "a 32-bit number does not read back";
    if (const auto v = ParseDecimal(text); v && !std::isfinite(*v)) return "a decimal that is not finite";
    if (const auto v = ParseSingle(text); v && !std::isfinite(*v)) return "a single that is not finite";
    // A set value as a line description shows it (15 significant digits).
    // Fifteen digits of the very largest doubles round past the largest one,
    // and such a text no longer reads as a number: those only show.
    if (const auto v = ParseNumber(text)) {
        if (!std::isfinite(*v)) return "a number that is not finite";
        if (std::abs(*v) > 1.79769313486231e308) return {};
        const auto back = ParseNumber(FormatSetValue(*v));
        if (!back) return "a set value's text does not read: " + FormatSetValue(*v);
        if (std::abs(*back - *v) > std::abs(*v) * 1e-14) return "a set value's text reads otherwise";
    }
    return {};
}

}  // namespace tundrix::fuzz
