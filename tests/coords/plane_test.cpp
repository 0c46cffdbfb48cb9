/*
 * Checks PlaneProjection for plane zones 11 to 13 in four ways: against a stored table of
 * reference X/Y, by round trips, at each zone's origin, and on input it must refuse. It then
 * checks the rule that picks a zone from a longitude, the formatting of X/Y, and the rounding of
 * degrees to GeoPoints. Cs2csTable reads the table, and each of its rows holds a longitude, a
 * latitude and one X/Y pair per zone.
 */
#include "coords/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace tundrix {
namespace {

struct Row {
    double lon, lat;
    // xy[0], xy[1] and xy[2] hold zones 11, 12 and 13, so a zone's pair is at index zone − 11.
    std::array<PlanePoint, 3> xy;
};

// 1,000 places with the X/Y that PROJ's cs2cs printed for them, kept by
// tests/data/coords/make_plane_table.sh.
std::vector<Row> Cs2csTable() {
    // TUNDRIX_TEST_DATA names the test data folder; if the file cannot be opened no rows are read
    // and the count check below fails.
    std::ifstream in(std::string(TUNDRIX_TEST_DATA) + "/coords/plane_cs2cs.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row r{};
        fields >> r.lon >> r.lat;
        for (auto& p : r.xy) fields >> p.x >> p.y;
        // A line with too few fields, or with a field that is not a number, leaves the stream
        // failed and is dropped, which then shows as fewer than 1000 rows.
        if (fields) rows.push_back(r);
    }
    return rows;
}

TEST(PlaneProjection, AgreesWithCs2csToAMillimetreAtAThousandPlaces) {
    const PlaneProjection projection;
    ASSERT_TRUE(projection.Ready()) << projection.Problem();
    const auto rows = Cs2csTable();
    ASSERT_EQ(rows.size(), 1000u);
    for (const Row& r : rows) {
        for (int zone = 11; zone <= 13; ++zone) {
            SCOPED_TRACE(::testing::Message() << r.lon << " " << r.lat << " zone " << zone);
            // ToPlane takes degrees with longitude first and returns an empty optional where it
            // refuses.
            const auto xy = projection.ToPlane(zone, {r.lon, r.lat});
            ASSERT_TRUE(xy);
            const PlanePoint& want = r.xy[static_cast<std::size_t>(zone - 11)];
            EXPECT_NEAR(xy->x, want.x, 0.001);
            EXPECT_NEAR(xy->y, want.y, 0.001);
            // And back: X/Y -> latitude/longitude -> X/Y returns within 1 mm.
            const auto back = projection.ToGeographic(zone, *xy);
            ASSERT_TRUE(back);
            const auto again = projection.ToPlane(zone, *back);
            ASSERT_TRUE(again);
            EXPECT_NEAR(again->x, xy->x, 0.001);
            EXPECT_NEAR(again->y, xy->y, 0.001);
        }
    }
}

TEST(PlaneProjection, TheZoneOriginsAreTheirOwnZeroes) {
    // Each zone's origin lies at 44° N on its central meridian.
    const PlaneProjection projection;
    for (int zone = 11; zone <= 13; ++zone) {
        const auto xy = projection.ToPlane(zone, {PlaneZoneMeridian(zone), 44.0});
        ASSERT_TRUE(xy);
        EXPECT_NEAR(xy->x, 0, 1e-6);
        EXPECT_NEAR(xy->y, 0, 1e-6);
    }
}

TEST(PlaneProjection, RefusesWhatItCannotConvert) {
    const PlaneProjection projection;
    EXPECT_FALSE(projection.ToPlane(10, {142, 43}));
    EXPECT_FALSE(projection.ToPlane(14, {142, 43}));
    EXPECT_FALSE(projection.ToGeographic(0, {0, 0}));
    EXPECT_FALSE(projection.ToPlane(12, {std::nan(""), 43}));
    // Zones outside 11 to 13, a NaN longitude and an X of 1e300 must all come back empty.
    EXPECT_FALSE(projection.ToGeographic(12, {1e300, 0}));
}

// Zone boundaries sit half-way between central meridians, at 141.25° and 143.25°, and a longitude
// exactly on one goes to the western zone. ZoneChoice{} picks as NearestPlaneZone does, while
// ZoneChoice{13} gives 13 for every longitude.
TEST(PlaneZone, NearestCentralMeridianWithTheWestTakingTheMiddle) {
    const struct {
        double longitude;
        int zone;
    } cases[] = {
        {139.0, 11},         {140.25, 11},  {141.25, 11},  // 141°15′: half-way, the western zone
        {141.2500001, 12},   {142.25, 12},  {143.25, 12},
        {143.2500001, 13},   {145.8, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longitude);
        EXPECT_EQ(NearestPlaneZone(c.longitude), c.zone);
        EXPECT_EQ(ZoneChoice{}.ZoneAt(c.longitude), c.zone);
        EXPECT_EQ(ZoneChoice{13}.ZoneAt(c.longitude), 13);
    }
    EXPECT_EQ(PlaneZoneEpsg(11), 6679);
    EXPECT_EQ(PlaneZoneEpsg(13), 6681);
    EXPECT_EQ(PlaneZoneName(12), "XII");
}

TEST(PlaneText, ThreeDecimalsAndRoundingToTheFiles) {
    // X and Y are each rounded to three decimals, so -104969.0034 gives -104969.003.
    EXPECT_EQ(FormatPlaneXY({-104969.0034, -74676.2524}), "X=-104969.003 Y=-74676.252");
    // Degrees to the files' tenths of an arc-second, nearest.
    EXPECT_EQ(GeoPointOf({141.5, 43.25}), (GeoPoint{5094000, 1557000}));
    // 0.4 of a tenth past 141° rounds down to 5076000, and 0.6 of a tenth past 43° rounds up to
    // 1548001.
    EXPECT_EQ(GeoPointOf({141.0 + 0.4 / 36000, 43.0 + 0.6 / 36000}), (GeoPoint{5076000, 1548001}));
}

}  // namespace
}  // namespace tundrix
