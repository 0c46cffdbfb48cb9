/*
 * Turns what a surveyor types into a place to show. ParseJump first narrows full-width input to
 * ASCII with Narrow and trims it. It then reads the text by the chosen kind: as a mesh square, as
 * a position or a pair of whole tenth-of-arc-second numbers, or as plane X and Y converted through
 * the projection. A single place becomes a square kPlaceShownMetres across through PlaceSquare.
 * Each kind refuses at the first part that fails, and the final square must lie in the served
 * region.
 */
#include "coords/jump.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/number_text.h"

namespace tundrix {
namespace {

// Strips only space, tab, CR and LF from both ends; an all-blank text becomes empty.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The full-width forms a Japanese keyboard gives for digits, signs, point,
// comma and space, as plain ASCII; everything else as it is.
std::string Narrow(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The test i + 2 < size makes sure both continuation bytes exist; a cut-off sequence is
        // copied byte by byte. Example: full-width 1, U+FF11, is EF BC 91 and gives 0x21 + 0x10 =
        // 0x31, the digit 1.
        if (c == 0xEF && i + 2 < s.size()) {
            const unsigned char b1 = static_cast<unsigned char>(s[i + 1]);
            const unsigned char b2 = static_cast<unsigned char>(s[i + 2]);
            // U+FF01..U+FF5E: EF BC 81..BF, EF BD 80..9E.
            int code = -1;
            if (b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) code = 0x21 + (b2 - 0x81);
            if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) code = 0x60 + (b2 - 0x80);
            // Only digits, signs, point and comma are narrowed; other full-width forms, letters
            // included, stay as their three bytes.
            if (code >= 0 && (std::string_view("0123456789+-.,").find(char(code)) != std::string_view::npos)) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            static_cast<unsigned char>(s[i + 2]) == 0x80) {  // U+3000 ideographic space
            out += ' ';
            i += 3;
            continue;
        }
        out += s[i];
        ++i;
    }
    return out;
}

std::optional<double> ReadReal(std::string_view s) {
    s = Trim(s);
    if (s.empty()) return std::nullopt;
    // from_chars takes no leading plus, so one is dropped here. The whole text must be consumed,
    // so "1.5m" is refused, and infinities and NaN that from_chars reads are refused too.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The region the view may show: latitude bands 57..72, longitude codes 35..50.
bool InServedRegion(const GeoSquare& sq) {
    // Bounds are in tenths of an arc-second: a latitude band is 24000 and a longitude degree
    // 36000. The north bound uses 73 so that band 72's northern edge is included, and 151 does the
    // same for code 50.
    return sq.south >= 57 * 24000.0 && sq.north <= 73 * 24000.0 && sq.west >= 135 * 36000.0 &&
           sq.east <= 151 * 36000.0;
}

}  // namespace

NumberPair SplitNumberPair(std::string_view raw) {
    NumberPair r;
    const std::string text = Narrow(raw);
    std::string_view s = Trim(text);
    // A comma wins; only without one is the text cut at its first blank, and any further blanks
    // after the cut are left to ReadReal's trim. A second comma leaves twoParts false with neither
    // part read.
    std::size_t cut = s.find(',');
    std::size_t skip = 1;
    if (cut == std::string_view::npos) {
        cut = s.find_first_of(" \t");
        if (cut == std::string_view::npos) {
            // One number alone leaves twoParts false, so the plane kind refuses it.
            r.firstOk = ReadReal(s).has_value();
            if (r.firstOk) r.first = *ReadReal(s);
            return r;
        }
    }
    r.twoParts = true;
    std::string_view a = s.substr(0, cut), b = s.substr(cut + skip);
    if (b.find(',') != std::string_view::npos) {
        r.twoParts = false;
        return r;
    }
    if (const auto v = ReadReal(a)) {
        r.firstOk = true;
        r.first = *v;
    }
    if (const auto v = ReadReal(b)) {
        r.secondOk = true;
        r.second = *v;
    }
    return r;
}

GeoSquare PlaceSquare(GeoPoint p) {
    // One tenth of an arc-second of latitude is about 3.087 m on the ground.
    constexpr double kMetresPerTenth = 6371008.8 * std::numbers::pi / (180.0 * 36000.0);
    // 1000 m over about 3.087 m per tenth gives about 324 tenths each way. Longitude tenths shrink
    // with the cosine of latitude, so at 43° north halfLon is about 324 / 0.731 ≈ 443. The cosine
    // is held at 0.01 or more so the division stays finite near the poles.
    const double halfLat = kPlaceShownMetres / 2 / kMetresPerTenth;
    const double cosLat = std::cos(p.latitude / 36000.0 * std::numbers::pi / 180.0);
    const double halfLon = halfLat / std::max(cosLat, 0.01);
    return {p.longitude - halfLon, p.latitude - halfLat, p.longitude + halfLon, p.latitude + halfLat};
}

std::variant<JumpTarget, JumpRefusal> ParseJump(JumpKind kind, std::string_view rawText, int zone,
                                                const PlaneProjection& projection) {
    const std::string narrow = Narrow(rawText);
    const std::string_view text = Trim(narrow);
    if (text.empty()) return JumpRefusal("移動先が空です");
    JumpTarget target;
    switch (kind) {
        case JumpKind::MeshCode: {
            const auto parsed = ParseMeshSquare(text);
            if (const auto* fault = std::get_if<MeshCodeFault>(&parsed)) return MeshCodeFaultText(*fault, true);
            target.square = std::get<GeoSquare>(parsed);
            target.mark = target.square.Centre();
            target.isSquare = true;
            break;
        }
        case JumpKind::Position: {
            GeoPoint p;
            const auto parsed = ParsePositionText(text);
            const NumberPair pair = SplitNumberPair(text);
            // A position text read as exactly (0, 0) counts as unread and falls through to the
            // number pair.
            if (parsed && (parsed->longitude != 0 || parsed->latitude != 0)) {
                p = *parsed;
            } else if (pair.twoParts && (pair.firstOk || pair.secondOk)) {
                // Longitude and latitude in tenths of an arc-second, as whole numbers.
                const auto whole = [](bool ok, double v) { return ok && v == std::floor(v) && v >= 0 && v < 2e9; };
                if (!whole(pair.firstOk, pair.first)) return JumpRefusal("経度 (0.1秒単位の整数) が読めません");
                if (!whole(pair.secondOk, pair.second)) return JumpRefusal("緯度 (0.1秒単位の整数) が読めません");
                p = {static_cast<std::int32_t>(pair.first), static_cast<std::int32_t>(pair.second)};
            } else {
                return JumpRefusal("緯度経度が読めません (例: 北緯43度3分5.2秒東経141度20分0秒)");
            }
            target.mark = p;
            target.square = PlaceSquare(p);
            break;
        }
        case JumpKind::Plane: {
            // Checks run zone, layout, each number, then projection, so the refusal names the
            // first failing part.
            if (!IsPlaneZone(zone)) return JumpRefusal("系は XI、XII、XIII のどれかです");
            const NumberPair pair = SplitNumberPair(text);
            if (!pair.twoParts) return JumpRefusal("X と Y を空白かコンマで区切って入れます (メートル)");
            if (!pair.firstOk) return JumpRefusal("X (メートル) が数値ではありません");
            if (!pair.secondOk) return JumpRefusal("Y (メートル) が数値ではありません");
            if (!projection.Ready()) return JumpRefusal("座標変換 (PROJ) が使えません: " + projection.Problem());
            const auto g = projection.ToGeographic(zone, {pair.first, pair.second});
            if (!g) return JumpRefusal("この X、Y は緯度経度に変換できません");
            target.mark = GeoPointOf(*g);
            target.square = PlaceSquare(target.mark);
            break;
        }
    }
    // Checked on the final square, so a place near the edge is refused when its shown square
    // reaches outside.
    if (!InServedRegion(target.square)) return JumpRefusal("北海道とその周りの範囲の外です");
    return target;
}

}  // namespace tundrix
