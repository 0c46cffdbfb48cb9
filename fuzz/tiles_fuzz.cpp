// What a tile server sends back and what the surveyor types as a template:
// the first byte picks the header, the rest is its text. Freshness never
// lies in the past or past the longest a header can ask; a retry never comes
// sooner than the back-off; a template taken expands without a placeholder.

#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "tiles/cache_policy.h"
#include "tiles/tile_source.h"

namespace tundrix::fuzz {

std::string CheckTileHeaders(Bytes data) {
    if (data.empty()) return {};
    const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
    constexpr std::int64_t now = 1'700'000'000;
    std::int64_t fresh = now;
    switch (data[0] % 4) {
    case 0: fresh = FreshUntil(now, text, "", ""); break;
    case 1: fresh = FreshUntil(now, "", text, "Sun, 06 Nov 1994 08:49:37 GMT"); break;
    case 2: {
        const auto date = ParseHttpDate(text);
        // Years 1 to 9999.
        if (date && (*date < -62'135'596'800 || *date > 253'402'300'800)) return "a date out of the calendar";
        break;
    }
    default: {
        if (UrlTemplateFault(text)) return {};
        const std::string url = ExpandUrlTemplate(text, {3, 5, 6});
        if (url.find("{z}") != std::string::npos || url.find("{x}") != std::string::npos ||
            url.find("{y}") != std::string::npos)
            return "a placeholder left in the URL";
        if (UrlHost(url).empty()) return "a template taken without a host";
        return {};
    }
    }
    if (fresh < now || fresh > now + kLongestFreshSeconds) return "fresh until a time out of bounds";
    const std::int64_t retry = RetryDelaySeconds(1 + data[0] % 9, now, text);
    if (retry < 30 || retry > kLongestRetrySeconds) return "a retry out of bounds";
    return {};
}

}  // namespace tundrix::fuzz
