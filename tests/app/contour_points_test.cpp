// The evaluation points gathered while a point file is read give what the
// run takes from the survey the file opens into: the same points, values and
// order, and the same number of point records searched.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/contour_points.h"
#include "contour/contour_engine.h"
#include "files/file_commands.h"
#include "files/text_file.h"
#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

std::string Place(int x, int y) {
    const auto dms = [](int t) {
        return std::to_string(t / 36000) + "°" + std::to_string(t % 36000 / 600) + "′" +
               std::to_string(t % 600 / 10) + "." + std::to_string(t % 10) + "″";
    };
    return "北緯" + dms(43 * 36000 + y) + "東経" + dms(141 * 36000 + x);
}

// A short-layout line: position (or none), items 1 and 2, description, colour.
std::string Short(const std::string& place, const std::string& item1, const std::string& item2) {
    return place + "," + item1 + "," + item2 + ",,,,,,,,,説明,0";
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += *EncodeCp932(l) + "\r\n";
    std::ofstream(path, std::ios::binary) << bytes;
}

void ExpectSame(const std::filesystem::path& file, int item, const std::vector<bool>& use) {
    SurveyData data;
    InitialiseSurvey(data);
    ASSERT_TRUE(OpenPointFile(file, data).Ok());
    const std::vector<EvalPoint> expected = EvaluationPoints(data, item, use);

    EvaluationPointGatherer gather(item, use);
    ItemLabels labels = DefaultItemLabels();
    ASSERT_TRUE(ScanPointFile(file, labels, [&](const PointView& p) { gather.Take(p); }).Ok());
    EXPECT_EQ(gather.PointCount(), data.pointCount());
    const std::vector<EvalPoint> got = gather.TakePoints();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("evaluation point " + std::to_string(i + 1));
        EXPECT_EQ(got[i].longitude, expected[i].longitude);
        EXPECT_EQ(got[i].latitude, expected[i].latitude);
        EXPECT_EQ(got[i].value, expected[i].value);
    }
}

TEST(EvaluationPointGatherer, GivesWhatTheOpenedSurveyGives) {
    testing::TempDir dir;
    const std::string labels = "標高,温度,,,,,,,,";
    // Places repeated with numbers, non-numbers and unplaced points between:
    // a repeat carries the value of the first number at its place, a
    // non-number drops out wherever it is, and an unplaced point or a blank
    // record still counts as searched.
    const std::vector<std::string> mixed = {
        labels,
        Short(Place(0, 0), "1", "abc"),
        Short(Place(40, 0), "abc", "2"),
        Short(Place(0, 0), "7", "3"),      // carries 1 (item 1) / is first at its place (item 2)
        Short(Place(40, 0), "9", " 4 "),   // first number at (40, 0) for item 1
        Short(Place(40, 0), "x", "5"),     // a repeat that is no number
        Short("", "6", "6"),               // unplaced
        "",                                // an empty line makes no record
        ",,,,,,,,,,,,",                    // a blank record
        Short(Place(0, 80), "1e1", "+2.5"),
        Short(Place(0, 80), "-3", ".5"),
        Short(Place(80, 80), "1e400", "5."),
    };
    WriteFile(dir / "mixed.csv", mixed);
    WriteFile(dir / "header_only.csv", {labels});
    // Enough places to grow the table of places several times, each coming back.
    std::vector<std::string> many = {labels};
    for (int i = 0; i < 3000; ++i) many.push_back(Short(Place(i % 1700 * 3, i % 1700 / 40), std::to_string(i % 23), "1"));
    WriteFile(dir / "many.csv", many);
    // The full layout: a point with a position but no mesh code is unplaced.
    WriteFile(dir / "full.pdt",
              {"位置,二次メッシュコード,正規化座標X,正規化座標Y,カラーインデックス,説明,標高,温度,,,,,,,,",
               Place(0, 0) + ",644140,0,0,0,,3,4,,,,,,,,", Place(40, 0) + ",,0,0,0,,5,6,,,,,,,,",
               Place(0, 80) + ",644140,0,100,0,,7,x,,,,,,,,", Place(0, 0) + ",644140,0,0,0,,8,9,,,,,,,,"});

    const std::vector<std::vector<bool>> uses = {{}, {false}, {true, true, false, true}, std::vector<bool>(40, false)};
    for (const char* name : {"mixed.csv", "header_only.csv", "many.csv", "full.pdt"}) {
        for (int item = 0; item < 3; ++item) {
            for (std::size_t u = 0; u < uses.size(); ++u) {
                SCOPED_TRACE(std::string(name) + ", item " + std::to_string(item + 1) + ", use " + std::to_string(u));
                ExpectSame(dir / name, item, uses[u]);
            }
        }
    }
}

}  // namespace
}  // namespace tundrix
