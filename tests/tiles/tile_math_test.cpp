/*
 * Checks the tile arithmetic and the cache rules as plain functions. These cover conversions
 * between longitude, latitude and world pixels at a zoom, the choice of zoom for a picture, the
 * tiles a box covers and the per-row sampling of a picture. They then cover URL template checks,
 * HTTP date parsing, freshness from response headers, retry back-off and prefetch estimates. Most
 * tests are tables of cases run under SCOPED_TRACE, so a failure names its case.
 */
#include "tiles/tile_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tiles/cache_policy.h"
#include "tiles/tile_source.h"

namespace tundrix {
namespace {

// The world is 256 times two to the zoom pixels wide. At zoom 2 that is 1024, so 90 E lands at (90
// + 180) / 360 x 1024 = 768, and the latitude given is the one whose y is 256, the first row edge.
// Each case is checked both ways, the inverse to a tighter tolerance.
TEST(TileMath, WorldPixelsAtTileEdgesAndBack) {
    struct Case {
        const char* what;
        double longitude, latitude;
        int z;
        double x, y;
    } cases[] = {
        {"centre of the world", 0, 0, 0, 128, 128},
        {"north-west corner", -180, kMercatorLatitudeLimit, 3, 0, 0},
        {"zoom 2: the edge between rows 0 and 1", 90, 66.51326044311186, 2, 768, 256},
        {"zoom 1: south-east corner", 180, -kMercatorLatitudeLimit, 1, 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(LongitudeToWorldX(c.longitude, c.z), c.x, 1e-6);
        EXPECT_NEAR(LatitudeToWorldY(c.latitude, c.z), c.y, 1e-6);
        EXPECT_NEAR(WorldXToLongitude(c.x, c.z), c.longitude, 1e-9);
        EXPECT_NEAR(WorldYToLatitude(c.y, c.z), c.latitude, 1e-9);
    }
    // Beyond the limit is held at the limit.
    EXPECT_NEAR(LatitudeToWorldY(89.9, 0), 0, 1e-6);
}

// The zoom is the smallest whose tile degrees per pixel, 360 / (256 x 2^z), are no coarser than
// width / pixels. For 1.5 degrees over 256 pixels 2^z must reach 240, so zoom 8; for 1.3 it must
// reach about 277, so zoom 9. Finer pictures are held at the highest zoom, 18 when none is passed.
TEST(TileMath, ZoomIsTheFirstAtLeastAsFineAsThePicture) {
    struct Case {
        const char* what;
        double width, pixels;
        int z;
    } cases[] = {
        {"the world in one tile", 360, 256, 0},
        {"half the world in one tile's width", 180, 256, 1},
        {"exactly one zoom-8 tile", 360.0 / 256, 256, 8},
        {"a little wider still needs zoom 8", 1.5, 256, 8},
        {"a little narrower needs zoom 9", 1.3, 256, 9},
        {"finer than the source: its highest zoom", 0.0001, 1000, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZoomForView({140, 40, 140 + c.width, 44}, c.pixels), c.z);
    }
    // 30 degrees over 100 pixels would need only zoom 3, since 360 x 100 / (256 x 30) is about
    // 4.7, so the lowest zoom passed, 5, is returned instead.
    EXPECT_EQ(ZoomForView({140, 40, 170, 44}, 100, 5, 18), 5) << "the source's lowest zoom";
}

TEST(TileMath, TilesCoveringEndAtOpenEdges) {
    // The west half of the northern hemisphere at zoom 1 is exactly tile (0, 0).
    TileRange r = TilesCovering({-180, 0, 0, 85}, 1);
    // At zoom 1, longitude 0 is world x 256, the first pixel of column 1, so the range stops at
    // column 0; latitude 0 likewise starts row 1.
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.y1, 0);
    // A hair further east and south takes the neighbours too.
    r = TilesCovering({-180, -0.001, 0.001, 85}, 1);
    EXPECT_EQ(r.Count(), 4);
    // TilesOf yields keys as zoom, x, y, starting at the north-west tile and ending at the
    // south-east one.
    EXPECT_EQ(TilesOf(r).front(), (TileKey{1, 0, 0}));
    EXPECT_EQ(TilesOf(r).back(), (TileKey{1, 1, 1}));
    // Central Sapporo at zoom 14 (world pixel 3743989.5, 1540113.3 at 141.3492 E, 43.0678 N by the textbook formula).
    r = TilesCovering({141.349, 43.0675, 141.3495, 43.068}, 14);
    EXPECT_EQ(r.Count(), 1);
    // 3743989.5 / 256 = 14624.96 and 1540113.3 / 256 = 6016.07, so the whole small box falls
    // inside tile 14624, 6016.
    EXPECT_EQ(r.x0, 14624);
    EXPECT_EQ(r.y0, 6016);
    // West equals east, so the box has no width and covers no tile even though it has height.
    EXPECT_EQ(TilesCovering({1, 2, 1, 3}, 4).Count(), 0) << "an empty box";
}

TEST(TileMath, EachPictureRowGetsItsOwnMercatorRow) {
    // A tall box: stretching whole tiles linearly would put the middle row
    // pixels away from where its latitude is.
    const GeoBox box{140, 41, 146, 46};
    const int rows = 600;
    const int z = 10;
    // Each picture row is sampled at the latitude of its centre, i + 0.5 rows down from the north
    // edge, and mapped through the Mercator formula, so world y grows strictly down the picture.
    const std::vector<double> y = WorldRowsOfPicture(box, rows, z);
    ASSERT_EQ(y.size(), std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const double latitude = box.north - (box.north - box.south) * (i + 0.5) / rows;
        ASSERT_NEAR(WorldYToLatitude(y[std::size_t(i)], z), latitude, 1e-9) << "row " << i;
        if (i > 0) ASSERT_GT(y[std::size_t(i)], y[std::size_t(i - 1)]);
    }
    const double linearMiddle = (y.front() + y.back()) / 2;
    // With 600 rows over five degrees at zoom 10, the middle rows sit more than 5 world pixels
    // from the midpoint of the first and last rows, which is where a linear stretch would put
    // them.
    EXPECT_GT(std::abs((y[299] + y[300]) / 2 - linearMiddle), 5.0);
    // Columns are linear in longitude.
    const std::vector<double> x = WorldColumnsOfPicture(box, 4, z);
    EXPECT_NEAR(x[1] - x[0], x[3] - x[2], 1e-9);
    // Column 0 of 4 is sampled at its centre, half of 6 / 4 degrees east of the west edge: 140.75.
    EXPECT_NEAR(WorldXToLongitude(x[0], z), 140 + 6.0 / 8, 1e-9);
}

// The cases reject a template that lacks {z}, {x} or a row placeholder, and one whose scheme is
// missing or not http or https. They also reject one with an empty host or a space, and an empty
// one.
TEST(TileSource, UrlTemplatesAreCheckedBeforeUse) {
    struct Case {
        const char* url;
        bool usable;
    } cases[] = {
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
        {"https://tiles.example/{z}/{x}/{-y}.jpg", true},
        {"https://tiles.example/{z}/{x}.png", false},
        {"https://tiles.example/{x}/{y}.png", false},
        {"https://tiles.example/{z}/{y}/", false},
        {"ftp://tiles.example/{z}/{x}/{y}.png", false},
        {"tiles.example/{z}/{x}/{y}.png", false},
        {"http:///{z}/{x}/{y}", false},
        {"http://tiles.example/{z}/{x} /{y}", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(!UrlTemplateFault(c.url).has_value(), c.usable);
    }
    // {-y} counts rows from the south: at zoom 3 there are 8 rows, so row 1 becomes 8 - 1 - 1 = 6.
    EXPECT_EQ(ExpandUrlTemplate("http://h/{z}/{x}/{y}.png?r={-y}", {3, 5, 1}), "http://h/3/5/1.png?r=6");
    // The host keeps its port but loses the user part and is lowered in case.
    EXPECT_EQ(UrlHost("https://user@Tiles.Example:8443/a/{z}"), "tiles.example:8443");
    // A path with the .MBTiles suffix, here in mixed case, is taken as a file source; a URL
    // template is taken as a URL source.
    EXPECT_EQ(OtherTileSource("/data/hokkaido.MBTiles").kind, TileSourceKind::MbTiles);
    EXPECT_EQ(OtherTileSource("http://h/{z}/{x}/{y}.png").kind, TileSourceKind::Url);
    // Every built-in source must pass the same template check as user templates and carry the same
    // attribution.
    for (int i = 0; i < kBuiltInTileCount; ++i) {
        const TileSource s = BuiltInTileSource(BuiltInTiles(i));
        EXPECT_FALSE(UrlTemplateFault(s.location)) << s.location;
        EXPECT_EQ(s.attribution, "地理院タイル");
    }
}

// Each of the three date forms HTTP allows, the two-digit-year one included, gives the same
// seconds since the epoch. The epoch itself gives 0, which still counts as a parsed value, while
// an unknown month or an hour of 25 gives none.
TEST(CachePolicy, HttpDatesInAllThreeForms) {
    constexpr std::int64_t kSunday = 784111777;  // 1994-11-06 08:49:37 UTC
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), kSunday);
    EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), kSunday);
    EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), kSunday);
    EXPECT_EQ(ParseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    for (const char* bad : {"", "0", "tomorrow", "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT"})
        EXPECT_FALSE(ParseHttpDate(bad)) << bad;
}

// Freshness is now plus a lifetime: s-maxage before max-age before Expires, capped at
// kLongestFreshSeconds, and no-store or no-cache give none. Expires counts from the server's Date,
// not from local time. A day after Date gives now + 86400 however far the server's clock is from
// now, and an Expires before Date, or one that will not parse, gives now.
TEST(CachePolicy, FreshnessFollowsTheServer) {
    const std::int64_t now = 1'000'000'000;
    struct Case {
        const char* what;
        const char* cacheControl;
        const char* expires;
        const char* date;
        std::int64_t fresh;
    } cases[] = {
        {"nothing said: the default", "", "", "", now + kDefaultFreshSeconds},
        {"max-age", "public, max-age=3600", "", "", now + 3600},
        {"max-age wins over Expires", "max-age=60", "Sun, 06 Nov 1994 08:49:37 GMT", "", now + 60},
        {"s-maxage wins over max-age", "s-maxage=10, max-age=60", "", "", now + 10},
        {"no longer than a year", "max-age=99999999999999", "", "", now + kLongestFreshSeconds},
        {"no-store", "no-store", "", "", now},
        {"no-cache with max-age", "max-age=600, no-cache", "", "", now},
        {"Expires a day after the server's Date", "", "Mon, 07 Nov 1994 08:49:37 GMT",
         "Sun, 06 Nov 1994 08:49:37 GMT", now + 86400},
        {"Expires before Date", "", "Sat, 05 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT", now},
        {"an invalid Expires is already expired", "", "0", "", now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FreshUntil(now, c.cacheControl, c.expires, c.date), c.fresh);
    }
}

// Without a header the delay doubles from 30 seconds per attempt, 30, 60, 120, and is held at 3600
// by attempt 50. Retry-After, in seconds or as a date, can raise the delay but never brings it
// below the back-off: at attempt 3, "5" still gives 120.
TEST(CachePolicy, RetriesBackOffAndHonourRetryAfter) {
    const std::int64_t now = 1'000'000'000;
    EXPECT_EQ(RetryDelaySeconds(1, now), 30);
    EXPECT_EQ(RetryDelaySeconds(2, now), 60);
    EXPECT_EQ(RetryDelaySeconds(50, now), 3600);
    EXPECT_EQ(RetryDelaySeconds(1, now, "120"), 120);
    EXPECT_EQ(RetryDelaySeconds(3, now, "5"), 120) << "never sooner than our own back-off";
    // The date is one hour after the now passed in, so the delay is 3600.
    EXPECT_EQ(RetryDelaySeconds(1, 784111777, "Sun, 06 Nov 1994 09:49:37 GMT"), 3600);
    // The largest 64-bit value is held at kLongestRetrySeconds.
    EXPECT_EQ(RetryDelaySeconds(1, now, "9223372036854775807"), kLongestRetrySeconds);
}

TEST(CachePolicy, PrefetchCountsEveryZoom) {
    // One zoom-0 tile, then 2 x 2 tiles at zoom 1: the box holds the whole world.
    const GeoBox world{-180, -80, 180, 80};
    // Zooms 0 and 1 both count: 1 + 4 = 5 tiles, times the 1000 bytes per tile passed in.
    const PrefetchEstimate e = EstimatePrefetch(world, 0, 1, 1000);
    EXPECT_EQ(e.tiles, 5);
    EXPECT_EQ(e.bytes, 5000);
    // A small box in Hokkaido: one tile a zoom at low zoom, growing about fourfold a zoom.
    const PrefetchEstimate small = EstimatePrefetch({141.30, 43.00, 141.40, 43.10}, 10, 16, kTypicalTileBytes);
    // The seven zooms 10 to 16 take at least one tile each; the count must exceed that, yet stay
    // under 1500.
    EXPECT_GT(small.tiles, 7);
    EXPECT_LT(small.tiles, 4 * 300 + 300);
}

}  // namespace
}  // namespace tundrix
