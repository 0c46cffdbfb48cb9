// GeoJSON export of placed objects, checked by GDAL's reader when installed.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "files/geojson_export.h"
#include "files/json_text.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

// Runs the command through the shell and collects its standard output in 4096-byte reads. The
// pointer is released before pclose so its deleter does not close the pipe twice. status holds
// pclose's wait status, or -1 when popen fails.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
    status = pclose(pipe.release());
    return out;
}

bool HaveOgrinfo() {
    int status = 0;
    // "command -v" exits with zero only when ogrinfo is found on the PATH.
    RunCommand("command -v ogrinfo >/dev/null 2>&1", status);
    return status == 0;
}

TEST(GeoJson, DegreesFromTenthsOfASecond) {
    const struct {
        std::int32_t tenths;
        const char* text;
    } cases[] = {{0, "0"}, {36000, "1"}, {5088605, "141.35013889"}, {1550525, "43.07013889"}, {-18000, "-0.5"}, {1, "0.00002778"}};
    for (const auto& c : cases) EXPECT_EQ(DegreesText(c.tenths), c.text) << c.tenths;
}

// The degrees are rounded in whole numbers now: the same text as printf's
// "%.8f" trimmed, across the data's whole range and at its ends.
TEST(GeoJson, DegreesAsPrintfWouldWriteThem) {
    // The reference text is snprintf's %.8f with trailing zeros and a bare dot removed, and "-0"
    // written as "0".
    const auto printed = [](std::int32_t tenths) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(tenths) / 36000.0);
        std::string s = buf;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    // Covers both ends of int32, every value within ±400000 (about ±11.1°), and every seventh
    // value from 100° to 200°.
    std::vector<std::int32_t> values = {INT32_MIN, INT32_MIN + 1, INT32_MAX, -1, 0, 1, 9, 18, 35999, 36001};
    for (std::int32_t v = -400000; v <= 400000; ++v) values.push_back(v);
    for (std::int64_t v = 3600000; v <= 7200000; v += 7) values.push_back(static_cast<std::int32_t>(v));
    // ASSERT stops at the first mismatch instead of reporting thousands.
    for (const std::int32_t v : values) ASSERT_EQ(DegreesText(v), printed(v)) << v;
}

TEST(GeoJson, ItemPropertyNamesAreUniqueAndNeverEmpty) {
    // An empty label takes its item number ("項目1"). A repeated label gets "_" plus its item
    // number. Labels matching, ignoring case, names the export reserves get the same suffix.
    ItemLabels labels = DefaultItemLabels();
    labels[0] = "";
    labels[1] = "深さ";
    labels[2] = "深さ";
    labels[3] = "Description";  // GDAL compares field names without case
    labels[4] = "kind";
    const auto names = ItemPropertyNames(labels);
    EXPECT_EQ(names[0], "項目1");
    EXPECT_EQ(names[1], "深さ");
    EXPECT_EQ(names[2], "深さ_3");
    EXPECT_EQ(names[3], "Description_4");
    EXPECT_EQ(names[4], "kind_5");
    EXPECT_EQ(names[9], "項目10");
}

TEST(GeoJson, PlacedObjectsOpenInGdal) {
    SurveyData d = ExampleData();  // one placed and one unplaced record of each kind
    // Quotes and a backslash make the writer escape them, while the GDAL output below shows them
    // unescaped.
    d.itemLabels[1] = "水深 \"m\"";
    d.texts.At(1).text = "引用 \"A\", \\ 改行なし";
    const std::string json = ExportGeoJson({{&d, "example.tdx"}});
    std::size_t features = 0;
    // Searching for the quoted word "Feature" skips "FeatureCollection".
    for (auto at = json.find("\"Feature\""); at != std::string::npos; at = json.find("\"Feature\"", at + 1)) ++features;
    EXPECT_EQ(features, 3u);  // the unplaced records are left out
    EXPECT_NE(json.find("{\"type\":\"Point\",\"coordinates\":[141.35013889,43.07013889]}"), std::string::npos);
    EXPECT_NE(json.find("[[141.35013889,43.07013889],[141.36111111,43.08055556],[141.36944444,43.08611111],"
                        "[141.37916667,43.09166667]]"),
              std::string::npos);

    // Without ogrinfo, only the GDAL half is skipped; the text checks above have already run.
    if (!HaveOgrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    ScratchDir dir;
    const auto path = dir / "objects.geojson";
    WriteBytes(path, json);
    int status = 0;
    // The path is single-quoted for the shell, and stderr is merged so a failure prints GDAL's
    // reason.
    const std::string out = RunCommand("ogrinfo -al '" + path.string() + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Feature Count: 3"), std::string::npos) << out;
    EXPECT_NE(out.find("LINESTRING (141.35013889 43.07013889,141.36111111 43.08055556,"), std::string::npos) << out;
    EXPECT_NE(out.find("description (String) = 湿地"), std::string::npos) << out;
    EXPECT_NE(out.find("項目1 (String) = 12.5"), std::string::npos) << out;
    EXPECT_NE(out.find("水深 \"m\" (String) = 8"), std::string::npos) << out;
    EXPECT_NE(out.find("text (String) = 引用 \"A\", \\ 改行なし"), std::string::npos) << out;
    EXPECT_NE(out.find("POINT (141.35013889 43.07013889)"), std::string::npos) << out;
    EXPECT_NE(out.find("EPSG\",4326"), std::string::npos) << out;
}

// Written feature by feature into a sink, the collection is the same text
// as the one made whole.
TEST(GeoJson, TheStreamedCollectionIsTheWholeOne) {
    SurveyData d = ExampleData();
    SurveyPoint placed;
    for (const auto& p : d.points.Raw())
        if (isPlaced(p)) placed = p;
    std::vector<SurveyPoint> points;
    // Six hundred distinct copies of the placed point make the output long enough to go out in
    // several pieces.
    for (int i = 0; i < 600; ++i) {
        SurveyPoint p = placed;
        p.description = "点" + std::to_string(i);
        points.push_back(p);
    }
    d.points.Assign(std::move(points));
    const std::string whole = ExportGeoJson({{&d, "a.tdx"}, {&d, ""}});
    std::string sent, piece;
    int pieces = 0;
    const ByteSink sink = [&](std::string_view s) {
        sent += s;
        ++pieces;
        return true;
    };
    // After End, the buffer must be empty and the sink must have been called more than twice, so
    // the text left in pieces. Those pieces must still join to exactly the text ExportGeoJson
    // makes whole.
    GeoJsonWriter w(piece, &sink);
    w.Begin();
    w.Survey({&d, "a.tdx"});
    w.Survey({&d, ""});
    w.End();
    EXPECT_EQ(sent, whole);
    EXPECT_TRUE(piece.empty());
    EXPECT_GT(pieces, 2);
    EXPECT_TRUE(w.Sent());
}

// A file name that is not UTF-8 went into the export as it was, and the
// result was not JSON.
TEST(JsonString, AlwaysValidUtf8) {
    // Each byte that is not part of valid UTF-8 becomes one U+FFFD: the overlong form gives two,
    // the surrogate three and the code past U+10FFFF four. U+10FFFF itself passes unchanged, and
    // control characters become escapes.
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain, quotes and controls", "a\"b\\c\n\x01", "\"a\\\"b\\\\c\\n\\u0001\""},
        {"Japanese passes as it is", "湿地", "\"湿地\""},
        {"a byte of another encoding", "x\xff.tdt", "\"x\uFFFD.tdt\""},
        {"Shift-JIS bytes", "\x8e\xbc", "\"\uFFFD\uFFFD\""},
        {"a sequence cut short", "a\xe6\xb9", "\"a\uFFFD\uFFFD\""},
        {"an overlong slash", "\xc0\xaf", "\"\uFFFD\uFFFD\""},
        {"a surrogate", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
        {"the last code point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonString(c.in), c.out);
    }
}

}  // namespace
}  // namespace tundrix
