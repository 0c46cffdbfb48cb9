/*
 * Checks the geographic conversions: ties-to-even rounding, six-digit mesh codes and their column
 * and row indices, shifting an offset across mesh borders, mesh offsets to and from geography,
 * view-relative coordinates, and the text forms a position is written and read in. A GeoPoint
 * holds longitude then latitude, in tenths of an arc second, so a degree is 36000. Every mesh
 * spans 10000 normalised units each way. Most tests are tables with SCOPED_TRACE naming the
 * failing row, and many check a round trip so each conversion is tested against its inverse.
 */
#include "base/number_text.h"
#include "geo/coordinates.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "base/rounding.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

// Exact halves go to the even integer for either sign, so -0.5 becomes 0 and -3.5 becomes -4,
// while 2.4999 shows that values just under a half still round down.
TEST(RoundEven, TiesGoToTheEvenNeighbour) {
    struct Case { double in; std::int64_t out; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundEven(c.in), c.out);
    }
    // The float overload must break ties the same way as the double one.
    EXPECT_EQ(RoundEven(2.5f), 2);
}

// Column is the code's third and fourth digits times eight plus its sixth digit, and row is its
// first two digits times eight plus its fifth: "623901" gives 39 * 8 + 1 = 313 and 62 * 8 + 0 =
// 496. MeshCodeOf must invert both.
TEST(MeshIndices, CodeAndIndicesRoundTrip) {
    struct Case { const char* code; std::int32_t c, r; } cases[] = {
        {"623901", 313, 496}, {"623900", 312, 496}, {"623807", 311, 496}, {"644142", 330, 516},
        {"684577", 367, 551}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(MeshColumnIndex(k.code), k.c);
        EXPECT_EQ(MeshRowIndex(k.code), k.r);
        EXPECT_EQ(MeshCodeOf(k.c, k.r), k.code);
    }
}

// Every row shifts from "623900" at offset (0, 0). The mesh step is a floor division of the delta
// by 10000 and the new offset is the remainder in 0..9999. So -1 goes one mesh west to offset
// 9999, while -10000 lands on offset 0 of that same mesh. West of column 0 borrows from square
// "6238" at column 7, and 80000 north is eight rows, one whole band.
TEST(ShiftMeshCode, StepsWithFloorDivisionAndWrapsTheOffset) {
    struct Case { const char* name; std::int64_t dx, dy; const char* code; std::int16_t x, y; } cases[] = {
        {"inside", 9999, 0, "623900", 9999, 0},
        {"exactly one east", 10000, 0, "623901", 0, 0},
        {"one unit west crosses the band", -1, 0, "623807", 9999, 0},
        {"minus 10000 is one mesh, offset 0", -10000, 0, "623807", 0, 0},
        {"minus 10001 is two meshes", -10001, 0, "623806", 9999, 0},
        {"south into the previous band", 0, -1, "613970", 0, 9999},
        {"north over the band", 0, 80000, "633900", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShiftMeshCode("623900", c.dx, c.dy), c.code);
        // From a zero start the shifted offset is just the delta wrapped into 0..9999, so
        // WrapOffset is checked on the same deltas.
        EXPECT_EQ(WrapOffset(c.dx), c.x);
        EXPECT_EQ(WrapOffset(c.dy), c.y);
    }
}

// Mesh "623901" starts at 139°7′30″E 41°20′N. Its 10000 units span 4500 tenth-seconds east and
// 3000 north, so one unit is 0.45 tenths east and 0.3 north.
TEST(MeshToGeo, CornersAndTiesToEven) {
    EXPECT_EQ(MeshToGeo("623901", 0, 0), (GeoPoint{5008500, 1488000}));
    // X = 10 is 4.5 tenth-seconds, rounded to 4; X = 30 is 13.5, rounded to 14.
    EXPECT_EQ(MeshToGeo("623901", 10, 0).longitude, 5008504);
    EXPECT_EQ(MeshToGeo("623901", 30, 0).longitude, 5008514);
    // Y = 5 is 1.5 -> 2.
    EXPECT_EQ(MeshToGeo("623901", 0, 5).latitude, 1488002);
}

// Each offset goes to geography and back. The mesh must be unchanged and the offset may move by
// one unit, but converting the result again must reproduce exactly the same point.
TEST(GeoToMesh, BothWaysAtTheLimits) {
    struct Case { const char* name; std::int32_t x, y; } cases[] = {
        {"origin", 0, 0}, {"far corner", 9998, 9998}, {"middle", 5000, 5000}, {"odd", 6667, 6173}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = MeshToGeo("644142", c.x, c.y);
        const auto m = GeoToMesh(g);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->code, "644142");
        // One normalised unit is under a tenth-second, so the way back lands
        // within one unit.
        EXPECT_NEAR(m->x, c.x, 1);
        EXPECT_NEAR(m->y, c.y, 1);
        EXPECT_EQ(MeshToGeo(m->code, m->x, m->y), g);
    }
    // 99°59′59.9″ and 200° give no mesh because no two-digit column holds them, while exactly 100°
    // is column 0.
    EXPECT_FALSE(GeoToMesh({99 * 36000 + 35999, 1500000}));
    EXPECT_FALSE(GeoToMesh({200 * 36000, 1500000}));
    EXPECT_TRUE(GeoToMesh({100 * 36000, 1500000}));
    // Latitudes whose band is not two digits would make a code no file reads back.
    EXPECT_FALSE(GeoToMesh({5088000, -5}));
    // 2400000 tenths is 66°40′, which times 1.5 is band 100; one tenth less stays in band 99.
    EXPECT_FALSE(GeoToMesh({5088000, 2400000}));
    EXPECT_TRUE(GeoToMesh({5088000, 2399999}));
    // Bands and columns below ten keep two digits (a bare "0" once made the
    // five-digit code "04100" of latitude 0°4').
    EXPECT_EQ(GeoToMesh({5077205, 2525})->code, "004100");
    // A band is 40′ or 24000 tenths, so 9 * 24000 starts band 09, and 105° is column 05.
    EXPECT_EQ(GeoToMesh({105 * 36000, 9 * 24000})->code, "090500");
    // Reading the offset back from the two-digit code must give the exact starting latitude.
    EXPECT_EQ(MeshToGeo("004100", GeoToMesh({5077205, 2525})->x, GeoToMesh({5077205, 2525})->y).latitude, 2525);
}

TEST(ParseDecimal, IgnoresTheProcessLocale) {
    // A desktop locale with a decimal comma once turned 5.2 seconds into 5.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by later calls, so it is copied before the
    // locale is changed.
    const std::string saved = previous ? previous : "C";
    bool comma = false;
    // Locale names differ between systems, so several spellings are tried and the first one the C
    // library accepts stays set.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    }
    // If no spelling was accepted, the locale never changed, so skipping leaves nothing to
    // restore.
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(ParseDecimal("5.2"), 5.2);
    // 43°3′5.2″ is 1549852 tenths and 141°20′ is 5088000, so the .2 of the seconds must survive
    // the comma locale.
    EXPECT_EQ(ParsePositionText("北緯43度3分5.2秒東経141°20′0″"), (GeoPoint{5088000, 1549852}));
    // A failed EXPECT does not return early, so the locale is restored for later tests either way.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Builds a view whose lower-left corner is the given mesh offset. Its upper-right geography is
// that of view unit (span - 1, span - 1), the last unit inside, so the range is inclusive on all
// four edges. The lower-left fields are filled in before ViewToGeo is called with v.
ViewRange ViewAt(const char* code, std::int16_t x, std::int16_t y, std::int32_t span) {
    ViewRange v;
    v.lowerLeftCode = code;
    v.lowerLeftX = x;
    v.lowerLeftY = y;
    v.span = span;
    const auto ll = MeshToGeo(code, x, y);
    v.lowerLeftLongitude = ll.longitude;
    v.lowerLeftLatitude = ll.latitude;
    const auto ur = ViewToGeo(v, span - 1, span - 1);
    v.upperRightLongitude = ur.longitude;
    v.upperRightLatitude = ur.latitude;
    return v;
}

// The view starts at offset (2500, 7000) of "644142". View x 7500 reaches 10000 and so offset 0 of
// "644143". View x -2501 is offset -1, which wraps to 9999 in "644141". View y -7001 likewise
// drops one row, to "644132".
TEST(ViewConversions, PositionAndViewBothWays) {
    const auto view = ViewAt("644142", 2500, 7000, 20000);
    struct Case { const char* name; std::int64_t x, y; const char* code; std::int16_t nx, ny; } cases[] = {
        {"origin", 0, 0, "644142", 2500, 7000},
        {"east over the border", 7500, 0, "644143", 0, 7000},
        {"one west of the view", -2501, 0, "644141", 9999, 7000},
        {"south of the view", 0, -7001, "644132", 2500, 9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = ViewToPosition(view, c.x, c.y);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.x, c.nx);
        EXPECT_EQ(p.y, c.ny);
        // Positions beyond the view's edges must still map back to the same signed view
        // coordinates.
        EXPECT_EQ(PositionToView(view, p.code, p.x, p.y), (ViewPoint{std::int32_t(c.x), std::int32_t(c.y)}));
    }
    // Geography is rounded to tenth-seconds, so the trip back may be off by one unit; 19999 is the
    // last unit of the 20000 span.
    for (std::int32_t x : {0, 1, 333, 9999, 19999}) {
        const auto g = ViewToGeo(view, x, x);
        const auto back = GeoToView(view, g);
        EXPECT_NEAR(back.x, x, 1);
        EXPECT_NEAR(back.y, x, 1);
    }
}

// All four corners are inside and one tenth-second past any edge is outside, so every edge counts
// as part of the view.
TEST(GeoInView, TrueOnAllFourEdges) {
    const auto v = ViewAt("644142", 0, 0, 10000);
    const std::int32_t w = v.lowerLeftLongitude, e = v.upperRightLongitude;
    const std::int32_t s = v.lowerLeftLatitude, n = v.upperRightLatitude;
    EXPECT_TRUE(GeoInView(v, {w, s}));
    EXPECT_TRUE(GeoInView(v, {e, n}));
    EXPECT_TRUE(GeoInView(v, {w, n}));
    EXPECT_TRUE(GeoInView(v, {e, s}));
    EXPECT_FALSE(GeoInView(v, {w - 1, s}));
    EXPECT_FALSE(GeoInView(v, {e + 1, s}));
    EXPECT_FALSE(GeoInView(v, {w, s - 1}));
    EXPECT_FALSE(GeoInView(v, {w, n + 1}));
}

// The long form writes latitude first with kanji prefixes and prime marks, the short form uses
// colons, and both give seconds to one decimal.
TEST(TextForms, LongShortAndEntryBoxes) {
    const GeoPoint p{5008500, 1488000};
    EXPECT_EQ(FormatPositionLong(p), "北緯41°20′0.0″東経139°7′30.0″");
    EXPECT_EQ(FormatPositionShort(p), "41:20:0.0 139:7:30.0");
    EXPECT_EQ(FormatPositionLong({5088000, 1549852}), "北緯43°3′5.2″東経141°20′0.0″");
    // The six entry boxes are degrees, minutes and seconds of latitude, then the same for
    // longitude.
    const auto boxes = SplitGeoForEntry({5088000, 1549852});
    EXPECT_EQ(boxes, (std::array<std::string, 6>{"43", "3", "5.2", "141", "20", "0.0"}));
    EXPECT_EQ(JoinGeoFromEntry(boxes), (GeoPoint{5088000, 1549852}));
    // An empty or non-numeric box gives the point (0, 0) rather than an empty optional.
    EXPECT_EQ(JoinGeoFromEntry({"43", "3", "5.2", "141", "", "0.0"}), (GeoPoint{0, 0}));
    EXPECT_EQ(JoinGeoFromEntry({"43", "3", "x", "141", "20", "0.0"}), (GeoPoint{0, 0}));
}

// A negative value (readable: "北緯-1°4′12.5″" is -33475) was written as
// "0°-55′-47.-5″", which no reader takes, so a save lost every point of its
// file. Every text form must read back as the value it was made from.
TEST(TextForms, EveryValueReadsBackNegativeOnesToo) {
    // Only the degrees carry the sign, and minutes and seconds count upward from them. -33475 is
    // -36000 + 2525, so -1° then 4′12.5″; -5 is -36000 + 35995, or 59′59.5″.
    EXPECT_EQ(FormatGeoLong(-33475), "-1°4′12.5″");
    EXPECT_EQ(FormatGeoLong(-5), "-1°59′59.5″");
    EXPECT_EQ(FormatGeoShort(-33475), "-1:4:12.5");
    // Each value is tried as latitude and as longitude, including both 32-bit extremes, through
    // the long text and through the entry boxes.
    const std::int32_t values[] = {0, 1, 599, 600, 35999, 36000, 1549852, 5088000, -1, -10, -600, -35999,
                                   -36000, -36001, -33475, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t v : values) {
        SCOPED_TRACE(v);
        for (const GeoPoint p : {GeoPoint{5088000, v}, GeoPoint{v, 1549852}}) {
            EXPECT_EQ(ParsePositionText(FormatPositionLong(p)), p);
            EXPECT_EQ(JoinGeoFromEntry(SplitGeoForEntry(p)), p);
        }
    }
}

// In this table, text whose shape is not recognised, including a compact form that is not 18
// characters long, gives (0, 0). A recognised shape holding a bad number gives nullopt. A stray
// byte after the last mark and extra zero decimals still read normally.
TEST(ParsePositionText, FormsAndFailures) {
    struct Case { const char* name; const char* text; std::optional<GeoPoint> result; } cases[] = {
        {"kanji and signs mixed", "北緯43度3分5.2秒東経141°20′0″", GeoPoint{5088000, 1549852}},
        {"signs as written", "北緯43°3′5.2″東経141°20′0.0″", GeoPoint{5088000, 1549852}},
        {"compact", "430305.2,1412000.0", GeoPoint{5088000, 1549852}},
        {"compact, 17 characters", "430305.2,141200.0", GeoPoint{0, 0}},
        {"compact, 19 characters", "430305.2,1412000.00", GeoPoint{0, 0}},
        {"compact with letters", "43x305.2,1412000.0", std::nullopt},
        {"compact with a double-byte separator", "430305.2、1412000.0", GeoPoint{5088000, 1549852}},
        {"east before north", "東経141°20′0″北緯43°3′5.2″", GeoPoint{0, 0}},
        {"missing second mark", "北緯43°3′5.2東経141°20′0″", GeoPoint{0, 0}},
        {"only north", "北緯43°3′5.2″", GeoPoint{0, 0}},
        {"too short", "北緯東経", GeoPoint{0, 0}},
        {"number that is not one", "北緯4a°3′5.2″東経141°20′0″", std::nullopt},
        {"marks out of order", "北緯5.2″3′43°東経141°20′0″", std::nullopt},
        {"a byte that is not UTF-8 at the end", "北緯43°3′5.2″東経141°20′0″\xFF", GeoPoint{5088000, 1549852}},
        {"seconds of twenty digits", "北緯43°3′5.2000000000000000000″東経141°20′0″", GeoPoint{5088000, 1549852}},
        {"seconds beyond any degree", "北緯43°3′99999999999999999999″東経141°20′0″", std::nullopt},
        {"plain text", "湿地", GeoPoint{0, 0}},
        {"empty", "", GeoPoint{0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParsePositionText(c.text), c.result);
    }
}

// The form the files write is read in one walk, whole numbers of tenths
// where it can: it must give what the general reader gives for the same
// values written with 度, 分 and 秒, across the float steps' exact range
// (2^23 tenths) and up to the 32-bit limit.
TEST(ParsePositionText, WrittenFormAgreesWithTheGeneralReader) {
    // 838860.7 and 838860.8 seconds lie on either side of 2^23 tenths, and values such as 0.15 or
    // 7.35 have no exact binary form, so both ways of reading seconds are pushed to where they
    // could differ.
    const std::pair<const char*, const char*> parts[] = {
        {"43", "3"},   {"0", "0"},   {"141", "59"}, {"999999999", "999999999"}, {"59652", "0"},
        {"59651", "59"}, {"1", "1"},
    };
    const char* seconds[] = {"0",         "5",         "5.2",        "59.9",       "838860.7",  "838860.8",
                             "838861",    "838860",    "3355445",    "1048576.3",  "12.25",     "0.05",
                             "0.15",      "7.35",      "123456789012.3", "99999999999999", "4294967.5"};
    for (const auto& [d, m] : parts) {
        for (const char* s : seconds) {
            const std::string part = std::string(d) + "°" + m + "′" + s + "″";
            const std::string general = std::string(d) + "度" + m + "分" + s + "秒";
            SCOPED_TRACE(part);
            // Each combination is placed once as the latitude and once as the longitude, and the
            // two readers must also agree when both give nullopt.
            EXPECT_EQ(ParsePositionText("北緯" + part + "東経141°20′0″"), ParsePositionText("北緯" + general + "東経141度20分0秒"));
            EXPECT_EQ(ParsePositionText("北緯43°3′5.2″東経" + part), ParsePositionText("北緯43度3分5.2秒東経" + general));
        }
    }
}

// ParseInt16 accepts surrounding spaces and reads "2.5" as 2; text outside -32768..32767, empty or
// with trailing letters gives no value.
TEST(ParseNumbers, SixteenBitLimits) {
    EXPECT_EQ(ParseInt16("32767"), 32767);
    EXPECT_EQ(ParseInt16("-32768"), -32768);
    EXPECT_FALSE(ParseInt16("32768"));
    EXPECT_FALSE(ParseInt16("-32769"));
    EXPECT_FALSE(ParseInt16(""));
    EXPECT_FALSE(ParseInt16("12a"));
    EXPECT_EQ(ParseInt16(" 12 "), 12);
    EXPECT_EQ(ParseInt16("2.5"), 2);
    // Beyond a double's range is no number (four hundred nines once read as
    // 0, a valid 16-bit field); beyond a single's, no single.
    EXPECT_FALSE(ParseInt16(std::string(400, '9')));
    EXPECT_FALSE(ParseDecimal("-" + std::string(400, '9') + ".5"));
    // A value too small to represent becomes 0.0 and is still a number, unlike one too large.
    EXPECT_EQ(ParseDecimal("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_FALSE(ParseSingle("1" + std::string(50, '0')));
    // 1e38 is within a float's range, which tops out near 3.4e38, while 1e50 is not.
    EXPECT_EQ(ParseSingle("1" + std::string(38, '0')), 1e38f);
}

}  // namespace
}  // namespace tundrix
