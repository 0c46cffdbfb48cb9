/*
 * Describes where background tiles come from, and checks and fills URL templates. Built-in choices
 * give fixed survey XYZ templates with their zoom ranges. Other typed text becomes a URL or
 * MBTiles source by its suffix. UrlTemplateFault checks a template, using UrlHost for the host
 * test, and ExpandUrlTemplate fills it once per tile key.
 */
#include "tiles/tile_source.h"

#include <algorithm>
#include <cctype>

namespace tundrix {
namespace {

constexpr const char* kSurveyAttribution = "地理院タイル";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char step keeps bytes above 127, as in UTF-8 text, from reaching std::tolower
    // as negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

void ReplaceAll(std::string& s, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

TileSource BuiltInTileSource(BuiltInTiles which) {
    // The national survey's XYZ services; the photo layer is JPEG, the others PNG.
    switch (which) {
    case BuiltInTiles::Standard:
        return {TileSourceKind::Url, "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png", kSurveyAttribution, 5, 18};
    case BuiltInTiles::Pale:
        return {TileSourceKind::Url, "https://cyberjapandata.gsi.go.jp/xyz/pale/{z}/{x}/{y}.png", kSurveyAttribution, 5, 18};
    case BuiltInTiles::Photo:
        return {TileSourceKind::Url, "https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/{z}/{x}/{y}.jpg",
                kSurveyAttribution, 2, 18};
    }
    // A value outside the three enumerators gives the default source, whose kind None makes
    // Shown() false.
    return {};
}

const char* BuiltInTileName(BuiltInTiles which) {
    switch (which) {
    case BuiltInTiles::Standard: return "標準地図";
    case BuiltInTiles::Pale: return "淡色地図";
    case BuiltInTiles::Photo: return "写真";
    }
    return "";
}

std::optional<std::string> UrlTemplateFault(std::string_view t) {
    const std::string lower = Lower(t);
    if (!StartsWith(lower, "http://") && !StartsWith(lower, "https://")) return "URL は http:// か https:// で始めてください。";
    if (UrlHost(t).empty()) return "URL にサーバー名がありません。";
    for (char c : t) {
        if (std::isspace(static_cast<unsigned char>(c))) return "URL に空白は使えません。";
    }
    const bool y = t.find("{y}") != std::string_view::npos || t.find("{-y}") != std::string_view::npos;
    if (t.find("{z}") == std::string_view::npos || t.find("{x}") == std::string_view::npos || !y)
        return "URL のテンプレートには {z}、{x}、{y} がすべて必要です。";
    return std::nullopt;
}

std::string ExpandUrlTemplate(std::string_view t, const TileKey& key) {
    std::string out(t);
    ReplaceAll(out, "{z}", std::to_string(key.z));
    ReplaceAll(out, "{x}", std::to_string(key.x));
    // This is the row counted from the south: at z=3 there are 8 rows, so y=2 becomes 8-1-2 = 5.
    ReplaceAll(out, "{-y}", std::to_string((1 << key.z) - 1 - key.y));
    ReplaceAll(out, "{y}", std::to_string(key.y));
    return out;
}

std::string UrlHost(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    return Lower(rest);
}

TileSource OtherTileSource(std::string_view text) {
    const std::string lower = Lower(text);
    // The size test keeps compare in range, and location keeps the text in its own case.
    const bool mbtiles = lower.size() >= 8 && lower.compare(lower.size() - 8, 8, ".mbtiles") == 0;
    return {mbtiles ? TileSourceKind::MbTiles : TileSourceKind::Url, std::string(text), "", 0, 18};
}

}  // namespace tundrix
