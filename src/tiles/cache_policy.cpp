/*
 * Implements the cache arithmetic with no shared state and whole seconds throughout. Helpers
 * lowercase and trim text, read integers, and turn a civil date into days since 1970.
 * `ParseHttpDate` splits a date into words and range-checks the fields. `FreshUntil` reads
 * Cache-Control directive by directive, then falls back to Expires and Date through
 * `ParseHttpDate`. `RetryDelaySeconds` backs off exponentially and honours Retry-After, and
 * `EstimatePrefetch` sums the `TilesCovering` counts over the zoom levels.
 */
#include "tiles/cache_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace tundrix {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps `tolower` defined for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Returns a narrower view into the same characters; nothing is copied.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts an optional pair of double quotes, so `max-age="3600"` gives 3600. Empty text, trailing
// characters or an overflowing value give nothing; a leading minus is accepted.
std::optional<std::int64_t> Number(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Counts years from March so that a leap day falls at the end of the year. For 1970-01-01:
    // y=1969, era=4, yoe=369, doy=306, doe=135080, and 584388+135080-719468 is 0.
    y -= m <= 2;
    // This makes the division round down for negative years as well.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Matches English month abbreviations case-insensitively and returns 1 to 12. Full names such as
// "November" and anything else give 0.
int MonthOf(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string lower = Lower(name);
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (lower == kMonths[i]) return int(i) + 1;
    return 0;
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
    // Split into words at blanks, commas, dashes and colons; the weekday is ignored.
    std::string s(Trim(text));
    // With these marks turned into blanks, "Sun, 06 Nov 1994 08:49:37 GMT" and "Sunday, 06-Nov-94
    // 08:49:37 GMT" both give eight words.
    for (char& c : s)
        if (c == ',' || c == '-' || c == ':') c = ' ';
    std::vector<std::string> w;
    // Only spaces separate words, and runs of them count as one.
    for (std::size_t i = 0; i < s.size();) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) w.push_back(s.substr(i, j - i));
        i = j;
    }
    std::optional<std::int64_t> day, year, hh, mm, ss;
    int month = 0;
    if (w.size() == 8 && Lower(w[7]) == "gmt") {
        // IMF-fixdate "Sun 06 Nov 1994 08 49 37 GMT" or RFC 850 "Sunday 06 Nov 94 08 49 37 GMT".
        day = Number(w[1]);
        month = MonthOf(w[2]);
        year = Number(w[3]);
        hh = Number(w[4]), mm = Number(w[5]), ss = Number(w[6]);
        // Two-digit years 00 to 69 become 2000 to 2069, and 70 to 99 become 1970 to 1999: 94 gives
        // 1994.
        if (year && *year < 100) *year += *year < 70 ? 2000 : 1900;
    } else if (w.size() == 7) {
        // asctime "Sun Nov  6 08 49 37 1994".
        month = MonthOf(w[1]);
        day = Number(w[2]);
        hh = Number(w[3]), mm = Number(w[4]), ss = Number(w[5]);
        year = Number(w[6]);
    } else {
        return std::nullopt;
    }
    if (!day || !year || !hh || !mm || !ss || month == 0 || *year < 1 || *year > 9999) return std::nullopt;
    // A seconds value of 60 is accepted so that a leap second parses.
    if (*day < 1 || *day > 31 || *hh > 23 || *mm > 59 || *ss > 60 || *hh < 0 || *mm < 0 || *ss < 0) return std::nullopt;
    // "Sun, 06 Nov 1994 08:49:37 GMT" gives 9075 days: 784080000 + 28800 + 2940 + 37 = 784111777.
    return DaysFromCivil(*year, month, int(*day)) * 86400 + *hh * 3600 + *mm * 60 + *ss;
}

std::int64_t FreshUntil(std::int64_t now, std::string_view cacheControl, std::string_view expires,
                        std::string_view date) {
    std::optional<std::int64_t> maxAge;
    bool noCache = false;
    const std::string cc = Lower(cacheControl);
    std::size_t at = 0;
    // Using `<=` handles an empty header (one empty directive) and the last directive after the
    // final comma. The loop ends once `at` passes the end.
    while (at <= cc.size()) {
        std::size_t end = cc.find(',', at);
        if (end == std::string::npos) end = cc.size();
        const std::string_view directive = Trim(std::string_view(cc).substr(at, end - at));
        const std::size_t eq = directive.find('=');
        // Without an '=', `eq` is npos and the whole directive is the name.
        const std::string_view name = Trim(directive.substr(0, eq));
        // These win over any max-age because they are tested first below, wherever they appear in
        // the header.
        if (name == "no-cache" || name == "no-store") noCache = true;
        if ((name == "max-age" || name == "s-maxage") && eq != std::string_view::npos) {
            // s-maxage replaces any earlier value, but a later max-age never replaces an earlier
            // one. So "max-age=60, s-maxage=600" gives 600, and a negative value counts as 0.
            if (auto v = Number(directive.substr(eq + 1)); v && (!maxAge || name == "s-maxage")) maxAge = std::max<std::int64_t>(*v, 0);
        }
        at = end + 1;
    }
    if (noCache) return now;
    if (maxAge) return now + std::min(*maxAge, kLongestFreshSeconds);
    if (!Trim(expires).empty()) {
        const auto e = ParseHttpDate(expires);
        if (!e) return now;  // an invalid Expires means already expired
        const auto d = ParseHttpDate(date);
        // The lifetime is Expires minus Date, so a clock offset between the two ends cancels out.
        // Date 12:00 with Expires 13:00 gives now + 3600, and an Expires before Date gives now.
        return now + std::clamp<std::int64_t>(*e - (d ? *d : now), 0, kLongestFreshSeconds);
    }
    return now + kDefaultFreshSeconds;
}

std::int64_t RetryDelaySeconds(int failures, std::int64_t now, std::string_view retryAfter) {
    // One failure or fewer waits 30 s, and each further failure doubles it: 3 failures give 120 s.
    // Seven doublings would give 3840 s, which the hour caps, so 8 or more failures give 3600.
    const int doublings = std::clamp(failures - 1, 0, 7);
    std::int64_t delay = std::min<std::int64_t>(30LL << doublings, 3600);
    if (!Trim(retryAfter).empty()) {
        // Retry-After can only lengthen the wait, and a value that is neither form is ignored.
        if (auto seconds = Number(retryAfter)) delay = std::max(delay, *seconds);
        else if (auto when = ParseHttpDate(retryAfter)) delay = std::max(delay, *when - now);
    }
    return std::min(delay, kLongestRetrySeconds);
}

PrefetchEstimate EstimatePrefetch(const GeoBox& box, int minZoom, int maxZoom, std::int64_t bytesPerTile) {
    PrefetchEstimate e;
    // The zoom range is clipped to 0..kMaxTileZoom, and an empty range adds nothing.
    for (int z = std::max(minZoom, 0); z <= std::min(maxZoom, kMaxTileZoom); ++z) e.tiles += TilesCovering(box, z).Count();
    // A zero or negative size counts as 1 byte per tile.
    e.bytes = e.tiles * std::max<std::int64_t>(bytesPerTile, 1);
    return e;
}

}  // namespace tundrix
