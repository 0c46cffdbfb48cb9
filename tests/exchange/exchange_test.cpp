// The exchange formats: every format written and read back gives the same
// records; the readers' faults name the file and place; imports fit the
// data's limits all or nothing.

#include <gtest/gtest.h>

#include <fstream>

#include "exchange/exchange.h"
#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

using testing::TempDir;

// Builds a MapPosition for a place given in degrees. It rounds to tenths, finds the mesh code and
// the offset inside it with GeoToMesh, then takes longitude and latitude back from MeshToGeo, so
// the stored place and the mesh fields agree exactly. The place must lie on the mesh, since m is
// used without a check.
MapPosition At(double lon, double lat) {
    const GeoPoint g = GeoPointOf({lon, lat});
    const auto m = GeoToMesh(g);
    MapPosition p;
    p.meshCode = m->code;
    p.normX = m->x;
    p.normY = m->y;
    const GeoPoint placed = MeshToGeo(m->code, m->x, m->y);
    p.longitude = placed.longitude;
    p.latitude = placed.latitude;
    return p;
}

// Points with Japanese descriptions and items, a line with relay points, a text.
SurveyData Sample() {
    SurveyData d;
    InitialiseSurvey(d);
    d.itemLabels[0] = "標高";
    d.itemLabels[1] = "調査者の名前";  // 12 bytes of CP932: the Shapefile cuts it
    SurveyPoint p;
    p.position = At(141.3501389, 43.0701389);
    p.description = "湿地 A";
    p.colorIndex = 3;
    p.items[0] = "12.5";
    p.items[1] = "山田";
    // q starts as a copy of p; clearing its items leaves q with only the first item, so the
    // second-item check below applies to p alone.
    SurveyPoint q = p;
    q.position = At(142.5, 43.75);
    q.description = "三角点";
    q.colorIndex = 0;
    q.items = {};
    q.items[0] = "301.25";
    d.points.Assign({p, q});
    SurveyLine l;
    l.start = At(141.35, 43.07);
    l.end = At(141.38, 43.09);
    l.relayPoints = {GeoPointOf({141.36, 43.08}), GeoPointOf({141.37, 43.085})};
    l.description = "林道";
    l.colorIndex = 2;
    d.lines.Assign({l});
    SurveyText t;
    t.position = At(141.36, 43.075);
    t.text = "観測所";
    t.colorIndex = 1;
    d.texts.Assign({t});
    return d;
}

// Reads every file, pools all their records and fits them into one fresh survey with false as the
// last argument, under which any record that does not fit makes the whole fit fail. Read and fit
// failures are reported without stopping the test.
SurveyData ImportFiles(const std::vector<std::filesystem::path>& files, const ImportOptions& options = {}) {
    std::vector<ImportedRecord> all;
    for (const auto& f : files) {
        ReadRecords r = ReadExchangeFile(f.string(), options);
        EXPECT_TRUE(r.result.Ok()) << r.result.Reason();
        for (auto& rec : r.records) all.push_back(std::move(rec));
    }
    SurveyData d;
    InitialiseSurvey(d);
    const FitResult fit = FitRecords(d, all, false);
    EXPECT_TRUE(fit.Ok()) << fit.Reason();
    return d;
}

// Returns the first point with that description, or null when none has it.
const SurveyPoint* PointNamed(const SurveyData& d, const std::string& name) {
    for (const auto& p : d.points.Raw())
        if (p.description == name) return &p;
    return nullptr;
}

// Looks the label up among the item labels and returns that item of p; when no label matches it
// returns a marker text, so a failed comparison shows which label was missing.
std::string ItemByLabel(const SurveyData& d, const SurveyPoint& p, const std::string& label) {
    for (int i = 0; i < kItemCount; ++i)
        if (d.itemLabels[static_cast<std::size_t>(i)] == label) return p.items[static_cast<std::size_t>(i)];
    return "(no item " + label + ")";
}

TEST(Exchange, EveryFormatReadsBackTheSameRecords) {
    struct Case {
        ExchangeFormat format;
        const char* file;
        int zone;
        std::vector<const char*> readBack;  // the files import reads
        bool lines, texts, colours, items;
        const char* longLabel;  // the second item's label as it comes back
    };
    // A Shapefile export of out.shp writes three sets, with _points, _lines and _texts added to
    // the name, and its field names are cut to 10 bytes, which is why its long label comes back
    // shorter.
    const Case cases[] = {
        {ExchangeFormat::Kml, "out.kml", 0, {"out.kml"}, true, true, true, true, "調査者の名前"},
        {ExchangeFormat::Kmz, "out.kmz", 0, {"out.kmz"}, true, true, true, true, "調査者の名前"},
        {ExchangeFormat::Gpx, "out.gpx", 0, {"out.gpx"}, true, true, true, true, "調査者の名前"},
        {ExchangeFormat::GeoJson, "out.geojson", 0, {"out.geojson"}, true, true, true, true, "調査者の名前"},
        {ExchangeFormat::Gpkg, "out.gpkg", 0, {"out.gpkg"}, true, true, true, true, "調査者の名前"},
        {ExchangeFormat::Gpkg, "plane.gpkg", 12, {"plane.gpkg"}, true, true, true, true, "調査者の名前"},
        {ExchangeFormat::Shp, "out.shp", 0, {"out_points.shp", "out_lines.shp", "out_texts.shp"}, true, true, true,
         true, "調査者の名"},
        {ExchangeFormat::Shp, "plane.shp", 11, {"plane_points.shp", "plane_lines.shp", "plane_texts.shp"}, true,
         true, true, true, "調査者の名"},
        {ExchangeFormat::Csv, "out.csv", 0, {"out.csv"}, false, true, true, true, "調査者の名前"},
        {ExchangeFormat::Csv, "plane.csv", 13, {"plane.csv"}, false, true, true, true, "調査者の名前"},
        {ExchangeFormat::Sima, "out.sim", 12, {"out.sim"}, false, false, false, false, nullptr},
    };
    const SurveyData source = Sample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        ExportOptions options;
        options.format = c.format;
        options.zone = c.zone;
        const ExchangeResult written = ExportSurveys({{&source, "sample.tdx"}}, (dir / c.file).string(), options);
        ASSERT_TRUE(written.Ok()) << written.Reason();
        std::vector<std::filesystem::path> files;
        for (const char* f : c.readBack) files.push_back(dir / f);
        ImportOptions in;
        in.zone = c.zone;
        const SurveyData back = ImportFiles(files, in);
        // Places come back exactly: both sides are the data's tenths of a second.
        ASSERT_EQ(back.pointCount(), 2);
        for (const auto& original : source.points.Raw()) {
            const SurveyPoint* p = PointNamed(back, original.description);
            ASSERT_NE(p, nullptr) << original.description;
            EXPECT_EQ(p->position, original.position);
            if (c.colours) {
                EXPECT_EQ(p->colorIndex, original.colorIndex);
            }
            EXPECT_EQ(ItemByLabel(back, *p, "標高"), original.items[0]);
            if (c.items && !original.items[1].empty()) {
                EXPECT_EQ(ItemByLabel(back, *p, c.longLabel), original.items[1]);
            }
        }
        if (c.lines) {
            ASSERT_EQ(back.lineCount(), 1);
            // Lines are numbered from 1.
            EXPECT_EQ(back.lines.At(1), source.lines.At(1));
        } else {
            // For a format without lines, At(1) still returns a record, which must be unplaced.
            EXPECT_FALSE(isPlaced(back.lines.At(1)));
        }
        if (c.texts) {
            ASSERT_EQ(back.textCount(), 1);
            EXPECT_EQ(back.texts.At(1), source.texts.At(1));
        }
    }
}

// Names longer than 10 bytes are cut, with Japanese counted in CP932 bytes. A name that then
// matches an earlier one, even only in letter case, ends in _2 within the 10 bytes, and a
// character outside CP932 becomes _. Calling it twice gives the same names.
TEST(Exchange, ShapefileFieldNamesAreCutToTenBytesByAStableRule) {
    const std::vector<std::string> in = {"description", "colorIndex", "調査者の名前", "調査者の名前2", "Description",
                                         "ab😀c"};
    const std::vector<std::string> want = {"descriptio", "colorIndex", "調査者の名", "調査者の_2", "Descript_2", "ab_c"};
    EXPECT_EQ(ShapefileFieldNames(in), want);
    EXPECT_EQ(ShapefileFieldNames(in), ShapefileFieldNames(in));
}

// A folder named out_texts.dbf stands where one file of the Shapefile set would go. The export
// must fail before writing any of the set: out_lines.shp does not appear and the old
// out_points.shp keeps its text.
TEST(Exchange, AFailedExportLeavesNoOutputAndKeepsWhatWasThere) {
    TempDir dir;
    const SurveyData source = Sample();
    ExportOptions options;
    options.format = ExchangeFormat::Shp;
    // A folder where one of the set's files would go: nothing of the set is written.
    std::filesystem::create_directory(dir / "out_texts.dbf");
    {
        std::ofstream(dir / "out_points.shp") << "old";
    }
    const ExchangeResult r = ExportSurveys({{&source, "s"}}, (dir / "out.shp").string(), options);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "out_lines.shp"));
    std::ifstream old(dir / "out_points.shp");
    std::string text((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old");
    // sima needs a zone; kml cannot take one.
    options.format = ExchangeFormat::Sima;
    // The Sima export runs with no zone set and the Kml one with zone 12; both must fail and
    // create no file.
    EXPECT_FALSE(ExportSurveys({{&source, "s"}}, (dir / "x.sim").string(), options).Ok());
    options.format = ExchangeFormat::Kml;
    options.zone = 12;
    EXPECT_FALSE(ExportSurveys({{&source, "s"}}, (dir / "x.kml").string(), options).Ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "x.sim"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.kml"));
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode writes the bytes as given, without line-end translation.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(Exchange, BadInputIsRefusedWithTheFileAndPlace) {
    TempDir dir;
    std::string csv = "name,longitude,latitude\n";
    for (int i = 2; i < 812; ++i) csv += "p" + std::to_string(i) + ",141.35,43.07\n";
    csv += "bad,141.3x,43.07\n";
    Write(dir / "rows.csv", csv);
    // The name element is never closed.
    Write(dir / "broken.gpx", "<?xml version=\"1.0\"?><gpx version=\"1.1\"><wpt lat=\"43\" lon=\"141\"><name>a</wpt>");
    Write(dir / "fake.gpkg", "this is not a database");
    Write(dir / "alone.shp", std::string(100, '\0'));
    // The third line's X reads 12x; with zone 0 the same file is refused for lacking a zone
    // instead.
    Write(dir / "bad.sim", "A00,\r\nA01,1,a,-1000.0,2000.0,,\r\nA01,2,b,12x,2000.0,,\r\n");
    {
        // A file of 2 GB (sparse): refused before it is read.
        std::ofstream big(dir / "big.csv");
    }
    // 2ull << 30 is 2 GiB, and resize_file extends the empty file to that size.
    std::filesystem::resize_file(dir / "big.csv", 2ull << 30);
    const struct {
        const char* file;
        int zone;
        const char* says;
    } cases[] = {
        {"rows.csv", 0, "rows.csv:812: \"141.3x\" in column longitude is not a number"},
        {"broken.gpx", 0, "broken.gpx"},
        {"fake.gpkg", 0, "fake.gpkg"},
        {"alone.shp", 0, "has no .dbf"},
        {"bad.sim", 12, "bad.sim:3: \"12x\" is not a number"},
        {"bad.sim", 0, "give the zone"},
        {"big.csv", 0, "larger than"},
        {"missing.kml", 0, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImportOptions options;
        options.zone = c.zone;
        const ReadRecords r = ReadExchangeFile((dir / c.file).string(), options);
        EXPECT_FALSE(r.result.Ok());
        // A refused file yields no records at all, even the 810 good CSV rows before the bad one.
        EXPECT_TRUE(r.records.empty());
        EXPECT_NE(r.result.Reason().find(c.says), std::string::npos) << r.result.Reason();
    }
}

TEST(Exchange, AHandWrittenGpxLandsExactly) {
    TempDir dir;
    Write(dir / "hand.gpx", R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="hand" xmlns="http://www.topografix.com/GPX/1/1"
     xmlns:x="urn:example:ext">
  <wpt lat="43.0701389" lon="141.3501389"><ele>152.4</ele><time>2026-05-01T09:30:00Z</time>
    <name>沢の合流点</name><extensions><x:depth>0.8</x:depth></extensions></wpt>
  <wpt lat="43.08" lon="141.36"><name>標識</name></wpt>
  <trk><name>踏査ルート</name><trkseg>
    <trkpt lat="43.07" lon="141.35"/><trkpt lat="43.075" lon="141.355"/><trkpt lat="43.08" lon="141.37"/>
  </trkseg></trk>
  <rte><name>予定</name><rtept lat="43.1" lon="141.4"/><rtept lat="43.11" lon="141.41"/></rte>
</gpx>)");
    // ele and time become items labelled 標高 and 時刻; the extension element is not checked here.
    const SurveyData d = ImportFiles({dir / "hand.gpx"});
    ASSERT_EQ(d.pointCount(), 2);
    const SurveyPoint* p = PointNamed(d, "沢の合流点");
    ASSERT_NE(p, nullptr);
    // Each coordinate is checked alone against GeoPointOf's rounding, with the other one set to 0.
    EXPECT_EQ(p->position.longitude, GeoPointOf({141.3501389, 0}).longitude);
    EXPECT_EQ(p->position.latitude, GeoPointOf({0, 43.0701389}).latitude);
    EXPECT_EQ(ItemByLabel(d, *p, "標高"), "152.4");
    EXPECT_EQ(ItemByLabel(d, *p, "時刻"), "2026-05-01T09:30:00Z");
    ASSERT_EQ(d.lineCount(), 2);  // the route, then the track
    EXPECT_EQ(d.lines.At(1).description, "予定");
    EXPECT_EQ(d.lines.At(2).description, "踏査ルート");
    // Of the track's three places only the middle one becomes a relay point.
    EXPECT_EQ(d.lines.At(2).relayPoints, std::vector<GeoPoint>{GeoPointOf({141.355, 43.075})});
}

TEST(Exchange, CsvReaderTakesQuotesEncodingsAndNamedColumns) {
    TempDir dir;
    // CP932, quoted fields with a comma and a line break, the columns by number.
    const std::string cp932 = "\x93\x5f\x96\xbc,E,N,\x94\xf5\x8d\x6c\r\n"      // 点名,E,N,備考
                              "\"a,b\",141.35,43.07,\"\x88\xea\r\n\x93\xf1\"\r\n";  // "一\r\n二"
    Write(dir / "sjis.csv", cp932);
    ImportOptions options;
    // The columns are given by number from 1: longitude in column 2, latitude in 3 and the name in
    // 1, as the record read back shows. The remaining column becomes a field named by its header.
    options.columns = "2,3,1";
    const ReadRecords r = ReadExchangeFile((dir / "sjis.csv").string(), options);
    ASSERT_TRUE(r.result.Ok()) << r.result.Reason();
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].description, "a,b");
    ASSERT_EQ(r.records[0].fields.size(), 1u);
    // The quoted line break is kept in the value as CR LF.
    EXPECT_EQ(r.records[0].fields[0], (std::pair<std::string, std::string>("備考", "一\r\n二")));
    // Without --columns the header names no place.
    EXPECT_FALSE(ReadExchangeFile((dir / "sjis.csv").string(), {}).result.Ok());
}

TEST(Exchange, ThinningKeepsTheEndsAndTheCorners) {
    // An L of 3000 places: the corner survives thinning to three.
    std::vector<Degrees> v;
    for (int i = 0; i < 1500; ++i) v.push_back({141.0 + i * 1e-5, 43.0});
    for (int i = 0; i < 1500; ++i) v.push_back({141.015, 43.0 + i * 1e-5});
    const auto kept = ThinPolyline(v, 3);
    // Index 1500, the first place of the northward leg, is the corner.
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 1500, 2999}));
    EXPECT_EQ(ThinPolyline(v, 100).size(), 100u);
    // Asking for more places than there are keeps them all.
    EXPECT_EQ(ThinPolyline({v[0], v[1]}, 5).size(), 2u);
}

TEST(Exchange, ImportFitsTheLimitsAllOrNothing) {
    ImportedRecord point;
    point.vertices = {{141.35, 43.07}};
    point.description = "ok";
    ImportedRecord emoji = point;
    emoji.description = "😀";
    emoji.where = "f.csv:3";
    ImportedRecord offMap = point;
    offMap.vertices = {{20.0, 43.0}};
    ImportedRecord track;
    track.kind = RecordKind::Line;
    // A line of 5000 places, which the fit must thin to kMaxImportRelayPoints relay points.
    for (int i = 0; i < 5000; ++i) track.vertices.push_back({141.0 + i * 1e-4, 43.0 + (i % 7) * 1e-4});

    SurveyData d;
    InitialiseSurvey(d);
    std::vector<bool> contourUse{true};
    // With false, the emoji and off-map records make the whole fit fail. Both are listed in
    // leftOut, the reason names the emoji's f.csv:3, and the good point is not added.
    FitResult r = FitRecords(d, {point, emoji, offMap}, false);
    ContourUseAfterFit(r, d, contourUse);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.leftOut.size(), 2u);
    EXPECT_NE(r.Reason().find("f.csv:3"), std::string::npos) << r.Reason();
    EXPECT_FALSE(isPlaced(d.points.At(1)));  // nothing half-imported

    // With true, the faulty records are left out and the rest fit, so the good point and the track
    // are added; afterwards contourUse is still {true}.
    r = FitRecords(d, {point, emoji, offMap, track}, true);
    ContourUseAfterFit(r, d, contourUse);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.pointsAdded, 1);
    EXPECT_EQ(r.linesAdded, 1);
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.lines.At(1).relayCount(), kMaxImportRelayPoints);
    EXPECT_EQ(contourUse, std::vector<bool>{true});

    // The 32,767 points: one more does not fit.
    SurveyData full;
    InitialiseSurvey(full);
    // kMaxRecords copies of the good point fill the survey exactly; one more is refused with the
    // limit's number in the reason.
    std::vector<ImportedRecord> many(kMaxRecords, point);
    ASSERT_TRUE(FitRecords(full, many, false).Ok());
    EXPECT_EQ(full.pointCount(), kMaxRecords);
    r = FitRecords(full, {point}, false);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Reason().find("32767"), std::string::npos) << r.Reason();
}

TEST(Exchange, FieldsGoToTheirLabelElseAFreeItem) {
    SurveyData d;
    InitialiseSurvey(d);
    d.itemLabels[0] = "標高";
    ImportedRecord p;
    p.vertices = {{141.35, 43.07}};
    // 標高 goes to the existing item 0 and 樹種 takes item 1, while the empty field takes none, so
    // item 2 keeps its default label.
    p.fields = {{"標高", "10"}, {"樹種", "トドマツ"}, {"空", ""}};
    ASSERT_TRUE(FitRecords(d, {p}, false).Ok());
    EXPECT_EQ(d.itemLabels[1], "樹種");
    EXPECT_EQ(d.itemLabels[2], "項目3");  // a field with no value takes no item
    EXPECT_EQ(d.points.At(1).items[0], "10");
    EXPECT_EQ(d.points.At(1).items[1], "トドマツ");
}

}  // namespace
}  // namespace tundrix
