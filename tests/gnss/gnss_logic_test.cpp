/*
 * Tests the GNSS logic without a receiver. It covers the status text built from link, satellite
 * count and error, the horizontal error taken from eph or epx and epy, and ground distance. It
 * also covers FixAverager, which counts usable epochs once each and averages them, EpochCollector,
 * which merges the messages of one epoch, TrackBuilder, which thins places into lines, and
 * ParseGpsdLine on gpsd JSON. FixAt and Moved build fixes at metre offsets from kSapporo, so
 * expected distances and means come out as round numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gnss/fix_average.h"
#include "gnss/gnss_fix.h"
#include "gnss/gpsd_message.h"
#include "gnss/track_builder.h"

namespace tundrix {
namespace {

constexpr Degrees kSapporo{141.3541, 43.0625};

// A 3D fix gets altitude 50 + time, so times 1, 2 and 3 give 51, 52 and 53, with mean 52. Other
// modes leave the altitude empty.
GnssFix FixAt(Degrees at, double time, double error = 3.0, FixMode mode = FixMode::ThreeD) {
    GnssFix f;
    f.mode = mode;
    f.time = time;
    f.position = at;
    f.horizontalError = error;
    if (mode == FixMode::ThreeD) f.altitude = 50.0 + time;
    return f;
}

// Converts metres to degrees with DegreesPerMetre taken at the starting point, a local linear
// scale. The GroundDistance test checks that 30 m east and 40 m north land 50 m away within a
// millimetre.
Degrees Moved(Degrees from, double east, double north) {
    const Degrees per = DegreesPerMetre(from);
    return {from.longitude + east * per.longitude, from.latitude + north * per.latitude};
}

TEST(GnssStatusText, SaysTheStateInOneLine) {
    EXPECT_EQ(GnssStatusText({}), "未接続");
    EXPECT_EQ(GnssStatusText({GnssLink::NoFix, 4, 2.0}), "測位なし");
    // The error is shown to one decimal place. With no satellites and no error, only the mode is
    // shown.
    EXPECT_EQ(GnssStatusText({GnssLink::TwoD, 5, 8.25}), "2D 衛星5 誤差±8.2m");
    EXPECT_EQ(GnssStatusText({GnssLink::ThreeD, 9, 3.06}), "3D 衛星9 誤差±3.1m");
    EXPECT_EQ(GnssStatusText({GnssLink::ThreeD, 0, std::nullopt}), "3D");
}

TEST(HorizontalError, TakesEphElseEpxAndEpy) {
    // eph is used when valid. Otherwise the error is sqrt(epx² + epy²), so 3 and 4 give 5. It is
    // empty if either of epx and epy is NaN, and a negative eph with no epx and epy also gives
    // nothing.
    EXPECT_EQ(HorizontalError(4.0, 1.0, 1.0), 4.0);
    EXPECT_DOUBLE_EQ(*HorizontalError(NAN, 3.0, 4.0), 5.0);
    EXPECT_FALSE(HorizontalError(NAN, 3.0, NAN));
    EXPECT_FALSE(HorizontalError(-1.0, NAN, NAN));
}

TEST(GroundDistance, MatchesTheEllipsoidNearHokkaido) {
    // One second of latitude and of longitude there, as PROJ's geod gives them.
    EXPECT_NEAR(GroundDistance(kSapporo, {kSapporo.longitude, kSapporo.latitude + 1 / 3600.0}), 30.859, 0.001);
    EXPECT_NEAR(GroundDistance(kSapporo, {kSapporo.longitude + 1 / 3600.0, kSapporo.latitude}), 22.627, 0.001);
    EXPECT_NEAR(GroundDistance(kSapporo, Moved(kSapporo, 30, 40)), 50.0, 1e-3);
}

TEST(FixAverager, AveragesUsableEpochsOnceEach) {
    // Needs 3 fixes and rejects errors above 10 m. Trace: the first time-1 fix is counted, and the
    // repeat and the fix without a time are SameEpoch. The time-2 fixes with error 12, no error
    // and no fix are refused without using up epoch 2, so the later time-2 fix is still counted.
    // Time 3 completes the count, and anything after that is Full.
    FixAverager avg({3, 10.0});
    EXPECT_EQ(avg.Offer(FixAt(Moved(kSapporo, 2, 0), 1)), FixVerdict::Counted);
    EXPECT_EQ(avg.Offer(FixAt(Moved(kSapporo, 2, 0), 1)), FixVerdict::SameEpoch);  // the epoch's second message
    EXPECT_EQ(avg.Offer(FixAt(kSapporo, NAN)), FixVerdict::SameEpoch);            // no time: cannot be told apart
    EXPECT_EQ(avg.Offer(FixAt(kSapporo, 2, 12.0)), FixVerdict::TooCoarse);
    GnssFix noError = FixAt(kSapporo, 2);
    noError.horizontalError.reset();
    EXPECT_EQ(avg.Offer(noError), FixVerdict::NoError);
    EXPECT_EQ(avg.Offer(FixAt(kSapporo, 2, 3, FixMode::NoFix)), FixVerdict::NoPosition);
    EXPECT_EQ(avg.Offer(FixAt(Moved(kSapporo, -2, 0), 2, 5.0)), FixVerdict::Counted);
    EXPECT_FALSE(avg.Done());
    EXPECT_EQ(avg.Offer(FixAt(Moved(kSapporo, 0, 3), 3, 1.0)), FixVerdict::Counted);
    EXPECT_TRUE(avg.Done());
    EXPECT_EQ(avg.Offer(FixAt(kSapporo, 4)), FixVerdict::Full);

    // The counted places are (2,0), (-2,0) and (0,3) m, with mean (0,1). Their distances from the
    // mean are √5, √5 and 2, and the spread is the root mean square √(14/3). The errors 3, 5 and 1
    // average 3, and the altitudes 51, 52 and 53 average 52.
    const auto r = avg.Result();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fixes, 3);
    EXPECT_NEAR(GroundDistance(r->mean, Moved(kSapporo, 0, 1)), 0.0, 1e-6);
    // Distances from the mean: sqrt(5), sqrt(5), 2.
    EXPECT_NEAR(r->spreadMetres, std::sqrt((5 + 5 + 4) / 3.0), 1e-6);
    EXPECT_DOUBLE_EQ(r->meanError, 3.0);
    EXPECT_DOUBLE_EQ(*r->altitude, 52.0);
    EXPECT_EQ(r->firstTime, 1);
    EXPECT_EQ(r->lastTime, 3);
}

TEST(FixAverager, TakesTheAltitudeFromTheFixesThatHadOne) {
    FixAverager avg({3, 10.0});
    // The 2D fix at time 2 has no altitude, so the mean is taken over 51 and 53, which is 52. A
    // single 2D fix gives a result without an altitude, and an averager with no fixes gives no
    // result.
    avg.Offer(FixAt(kSapporo, 1));
    avg.Offer(FixAt(kSapporo, 2, 3.0, FixMode::TwoD));
    avg.Offer(FixAt(kSapporo, 3));
    ASSERT_TRUE(avg.Done());
    EXPECT_DOUBLE_EQ(*avg.Result()->altitude, 52.0);
    FixAverager flat({1, 10.0});
    flat.Offer(FixAt(kSapporo, 1, 3.0, FixMode::TwoD));
    EXPECT_FALSE(flat.Result()->altitude);
    EXPECT_FALSE(FixAverager({2, 10.0}).Result());
}

TEST(EpochCollector, HandsOnEachEpochOnceWithWhatItsMessagesTold) {
    // An epoch is handed on only when a fix with a later time arrives. The partial and the fuller
    // message share time 1, and the merged epoch takes the fuller one's position, error and
    // satellites. Its altitude is 51, the value both FixAt calls set for time 1 before the
    // partial's was cleared.
    EpochCollector epochs;
    GnssFix partial = FixAt(kSapporo, 1);
    partial.altitude.reset();
    partial.horizontalError.reset();
    EXPECT_FALSE(epochs.Offer(partial));
    EXPECT_FALSE(epochs.Offer(FixAt(kSapporo, NAN)));  // no time: not an epoch
    GnssFix fuller = FixAt(Moved(kSapporo, 1, 0), 1, 4.0);
    fuller.satellitesUsed = 7;
    EXPECT_FALSE(epochs.Offer(fuller));
    const auto first = epochs.Offer(FixAt(kSapporo, 2));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->time, 1);
    EXPECT_EQ(first->horizontalError, 4.0);
    EXPECT_EQ(first->altitude, 51.0);
    EXPECT_EQ(first->satellitesUsed, 7);
    EXPECT_NEAR(GroundDistance(first->position, Moved(kSapporo, 1, 0)), 0, 1e-9);
    // A no-fix report of an epoch does not wipe the position another gave.
    EXPECT_FALSE(epochs.Offer(FixAt(kSapporo, 2, 3, FixMode::NoFix)));
    const auto second = epochs.Flush();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->HasPosition());
    EXPECT_FALSE(epochs.Offer(FixAt(kSapporo, 2)));  // late: epoch 2 was handed on
    EXPECT_FALSE(epochs.Flush());
}

TEST(TrackBuilder, KeepsAPlaceEachStepAndSplitsAtTheRelayLimit) {
    // A place is kept once it is more than 5.5 m from the last kept one, so steps of 1 m keep
    // places 0, 6, 12, …, 36. With 2 relay points a line holds 4 places: 0, 6, 12, 18 is finished,
    // and 18, 24, 30, 36 stays current until Finish.
    TrackBuilder track({5.5, 2});
    std::vector<Degrees> kept;
    for (int i = 0; i <= 40; ++i) {  // a metre each epoch, eastwards
        const Degrees at = Moved(kSapporo, i, 0);
        if (track.Add(at)) kept.push_back(at);
    }
    // Moved more than 5.5 m: at 0, 6, 12, 18, 24, 30, 36.
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_NEAR(GroundDistance(kept[1], kept[0]), 6.0, 1e-3);
    // Lines of start + 2 relay points + end, each starting where the last ended.
    const auto finished = track.TakeFinished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].size(), 4u);
    EXPECT_EQ(finished[0].front(), GeoPointOf(kept[0]));
    EXPECT_EQ(track.Current().front(), finished[0].back());
    EXPECT_TRUE(track.TakeFinished().empty());
    const auto last = track.Finish();
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last.back(), GeoPointOf(kept[6]));
    EXPECT_TRUE(track.Current().empty());
    // One place alone makes no line.
    track.Add(kSapporo);
    EXPECT_TRUE(track.Finish().empty());
}

TEST(GpsdMessage, ReadsTpvSkyAndDevicesAndRefusesGarbage) {
    // The altitude comes from altMSL, not altHAE, and the error is √(3² + 4²) = 5 from epx and
    // epy.
    const auto tpv = ParseGpsdLine(
        R"({"class":"TPV","device":"/dev/ttyUSB0","mode":3,"time":"2026-12-16T12:00:07.000Z",)"
        R"("lat":43.0625,"lon":141.3541,"altHAE":83.3,"altMSL":53.3,"epx":3.0,"epy":4.0})");
    ASSERT_TRUE(tpv);
    EXPECT_TRUE(tpv->position);
    EXPECT_EQ(tpv->fix.mode, FixMode::ThreeD);
    EXPECT_DOUBLE_EQ(tpv->fix.position.latitude, 43.0625);
    EXPECT_DOUBLE_EQ(tpv->fix.position.longitude, 141.3541);
    EXPECT_NEAR(*tpv->fix.altitude, 53.3, 1e-9);
    EXPECT_NEAR(*tpv->fix.horizontalError, 5.0, 1e-9);
    EXPECT_NEAR(tpv->fix.time, 1797422407.0, 1e-3);

    // A mode-1 TPV still counts as a position message, but it carries no position.
    const auto lost = ParseGpsdLine(R"({"class":"TPV","device":"/dev/ttyUSB0","mode":1,"time":"2026-12-16T12:00:08.000Z"})");
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->position);
    EXPECT_FALSE(lost->fix.HasPosition());

    // Only satellites marked used are counted: 2 of the 3.
    const auto sky = ParseGpsdLine(
        R"({"class":"SKY","satellites":[{"PRN":2,"el":40,"az":90,"ss":40,"used":true},)"
        R"({"PRN":5,"el":30,"az":180,"ss":35,"used":true},{"PRN":7,"el":20,"az":270,"ss":20,"used":false}]})");
    ASSERT_TRUE(sky);
    EXPECT_FALSE(sky->position);
    EXPECT_EQ(sky->satellitesUsed, 2);

    const auto none = ParseGpsdLine(R"({"class":"DEVICES","devices":[]})");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->receiverGone);

    // Garbage either yields nothing or a message without a position, and either outcome passes.
    for (const char* garbage : {"", "hello", "{\"class\":\"TPV\",\"lat\":", "\xff\xfe{}", "{\"class\":\"TPV\",\"mode\":9}"}) {
        const auto m = ParseGpsdLine(garbage);
        if (m) {
            EXPECT_FALSE(m->fix.HasPosition()) << garbage;
        }
    }
    // Text after a whole object is refused before libgps, whose unpacking
    // never ends on this one; braces inside a string do not count.
    EXPECT_FALSE(ParseGpsdLine(R"({"class":"DEVICES","devices":[]}"class":"TPV","mode":1,"time":$2026-12-16T12:00:02.000Z"})"));
    // gpsd writes "class" first and plain names; libgps loops on a garbled
    // name before a second "class".
    EXPECT_FALSE(ParseGpsdLine("{\"clas\xff\xffs\":\"TPV\",\"mode\":2,\"class\":\"DEVICES\",\"devices\":[]}"));
    // A message whose "class" is not its first member is refused.
    EXPECT_FALSE(ParseGpsdLine(R"({"mode":2,"class":"TPV"})"));
    // The braces and the escaped quote inside the string value must not end the object, and the
    // ERROR class sets error.
    const auto error = ParseGpsdLine(R"({"class":"ERROR","message":"unknown } {[ \" in a string"})");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->error);
}

}  // namespace
}  // namespace tundrix
