#pragma once
// The rules of the tile cache and of fetching: how long a tile stays fresh by
// the server's headers, how long to wait before asking again after a failure,
// and what a prefetch of an area costs. Times are seconds since the epoch (UTC).

#include <cstdint>
#include <optional>
#include <string_view>

#include "tiles/tile_math.h"

namespace tundrix {

// A tile the server says nothing about stays fresh this long; none longer
// than a year, whatever the server says.
inline constexpr std::int64_t kLongestFreshSeconds = 365LL * 24 * 3600;
inline constexpr std::int64_t kDefaultFreshSeconds = 7 * 24 * 3600;
inline constexpr std::int64_t kDefaultCacheLimitBytes = 500LL * 1024 * 1024;
// A tile larger than this is refused as a fault (no map tile comes near it).
inline constexpr std::int64_t kMaxTileBytes = 4LL * 1024 * 1024;
// At most this many requests to one host at a time.
inline constexpr int kConnectionsPerHost = 4;

// An HTTP date (the IMF-fixdate "Sun, 06 Nov 1994 08:49:37 GMT", and the
// obsolete RFC 850 and asctime forms), or nothing.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

// Until when a tile fetched at `now` is fresh: Cache-Control max-age (or
// s-maxage) first, else Expires (taken relative to the server's Date when it
// sends one, so that a wrong clock on either side does not matter), else the
// default. no-cache, no-store and an Expires in the past make it stale at
// once (it is still kept and drawn offline; it is asked for again when seen).
std::int64_t FreshUntil(std::int64_t now, std::string_view cacheControl, std::string_view expires,
                        std::string_view date);

inline constexpr std::int64_t kLongestRetrySeconds = 24 * 3600;
// Seconds to wait before asking for a tile again after `failures` failures
// in a row (1, 2, ...): 30 s doubling up to an hour; never sooner than the
// server's Retry-After (seconds or an HTTP date) asks, up to a day.
std::int64_t RetryDelaySeconds(int failures, std::int64_t now, std::string_view retryAfter = {});

// What saving the box for zoom levels minZoom..maxZoom means: the number of
// tiles and an estimate of the bytes they take.
struct PrefetchEstimate {
    std::int64_t tiles = 0;
    std::int64_t bytes = 0;
};
// `bytesPerTile`: the mean size of the tiles already cached, or a guess.
PrefetchEstimate EstimatePrefetch(const GeoBox& box, int minZoom, int maxZoom, std::int64_t bytesPerTile);
// A tile of a typical map service, for the estimate when nothing is cached yet.
inline constexpr std::int64_t kTypicalTileBytes = 20 * 1024;
// More than this is refused: a request that large is a mistake, and a burden
// on the server.
inline constexpr std::int64_t kMaxPrefetchTiles = 50000;

}  // namespace tundrix
