// The limits of the data files, at their edges: each either works or is
// refused with a message, with inputs of bounded size.

#include <gtest/gtest.h>

#include "files/file_commands.h"
#include "files/point_file.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

// A point file of `count` copies of the example point.
std::string PointFileOf(int count) {
    TextLineWriter header;
    SurveyData d;
    InitialiseSurvey(d);
    writePointSection(header, d, "pdt");
    const std::string record = *EncodeCp932("北緯43°4′12.5″東経141°21′0.5″,644142,8011,8417,3,湿地,12.5,8,,,,,,,,\r\n");
    std::string bytes = header.Bytes();
    bytes.reserve(bytes.size() + record.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes += record;
    return bytes;
}

TEST(Limits, ThirtyTwoThousandSevenHundredSixtySevenRecords) {
    ScratchDir dir;
    WriteBytes(dir / "full.pdt", PointFileOf(kMaxRecords));
    SurveyData d;
    InitialiseSurvey(d);
    FileResult r = OpenPointFile(dir / "full.pdt", d);
    ASSERT_TRUE(r.Ok()) << r.Reason();
    EXPECT_EQ(d.pointCount(), kMaxRecords);
    // The collection at its limit saves and reads back.
    ASSERT_TRUE(SavePointFile(dir / "again.pdt", d).Ok());
    EXPECT_EQ(ReadBytes(dir / "again.pdt"), ReadBytes(dir / "full.pdt"));

    WriteBytes(dir / "over.pdt", PointFileOf(kMaxRecords + 1));
    r = OpenPointFile(dir / "over.pdt", d);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.fault.line, kMaxRecords + 2);
    EXPECT_EQ(r.fault.reason, "more than 32767 points");
}

TEST(Limits, ThirtyTwoThousandSevenHundredSixtySevenRelayPoints) {
    ScratchDir dir;
    SurveyData d = ExampleData();
    d.lines.At(1).relayPoints.assign(kMaxRecords, GeoPoint{5089000, 1550900});
    ASSERT_TRUE(SaveLineFile(dir / "relay.ldt", d).Ok());
    SurveyData back;
    InitialiseSurvey(back);
    ASSERT_TRUE(OpenLineFile(dir / "relay.ldt", back).Ok());
    EXPECT_EQ(back.lines.At(1).relayPoints, d.lines.At(1).relayPoints);

    // One more would wrap the 16-bit count: refused, with the reason.
    d.lines.At(1).relayPoints.push_back(GeoPoint{5089000, 1550900});
    const FileResult r = SaveLineFile(dir / "relay.ldt", d);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Reason(), "a line holds 32768 relay points, more than 32767");
}

TEST(Limits, ALineOfSeveralMegabytesIsRefusedWithAMessage) {
    ScratchDir dir;
    std::string bytes = PointFileOf(1);
    bytes += "北緯43°4′12.5″東経141°21′0.5″,644142,8011,8417,3," + std::string(5 << 20, 'a') + "\r\n";
    WriteBytes(dir / "long.pdt", bytes);
    SurveyData d;
    InitialiseSurvey(d);
    const FileResult r = OpenPointFile(dir / "long.pdt", d);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.fault.line, 3);
    EXPECT_EQ(r.fault.reason, "a line longer than 1048576 bytes");
}

}  // namespace
}  // namespace tundrix
