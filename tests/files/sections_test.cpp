// The section readers and writers of the data files: the worked examples byte
// for byte, round trips of random collections and the failure rules.

#include <gtest/gtest.h>

#include <functional>

#include "files/area_file.h"
#include "files/file_commands.h"
#include "files/line_file.h"
#include "files/point_file.h"
#include "files/project_file.h"
#include "files/text_section.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

// Pairs the name of an example data file with a writer that fills a TextLineWriter from the survey
// data and view; the writer's bool result must be true before its bytes are compared.
struct ExampleCase {
    const char* file;
    std::function<bool(TextLineWriter&, const SurveyData&, const ViewRange&)> write;
};

TEST(ExampleFiles, WritersProduceTheExamplesByteForByte) {
    const SurveyData data = ExampleData();
    const ViewRange view = ExampleView();
    // Each lambda ignores the argument it does not need: the area writer takes only the view, and
    // the project writer takes both. The pdt and csv cases call the same point writer and differ
    // only in the kind string passed to it.
    const ExampleCase cases[] = {
        {"example.map", [](auto& out, auto&, auto& v) { return writeAreaSection(out, v); }},
        {"example.ldt", [](auto& out, auto& d, auto&) { return writeLineSection(out, d); }},
        {"example.pdt", [](auto& out, auto& d, auto&) { return writePointSection(out, d, "pdt"); }},
        {"example.csv", [](auto& out, auto& d, auto&) { return writePointSection(out, d, "csv"); }},
        {"example.tdt", [](auto& out, auto& d, auto&) { return writeTextSection(out, d); }},
        {"example.tdx", [](auto& out, auto& d, auto& v) { return writeProjectFile(out, d, v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TextLineWriter out;
        ASSERT_TRUE(c.write(out, data, view));
        // The comparison covers the whole byte string, so line ends, field order and text encoding
        // must all match the example file exactly.
        EXPECT_EQ(out.Bytes(), ReadBytes(DataPath(c.file)));
    }
}

// One SurveyData is reused across the line, point and text reads. Each check looks only at the
// collection that the read just filled.
TEST(ExampleFiles, ReadersTakeBackTheExampleRecords) {
    SurveyData d;
    InitialiseSurvey(d);
    ViewRange v;
    ASSERT_TRUE(OpenAreaFile(DataPath("example.map"), v).Ok());
    EXPECT_TRUE(SameView(v, ExampleView()));

    ASSERT_TRUE(OpenLineFile(DataPath("example.ldt"), d).Ok());
    EXPECT_EQ(d.lines.Raw(), std::vector<SurveyLine>{ExampleLine()});

    for (const char* name : {"example.pdt", "example.csv"}) {
        SCOPED_TRACE(name);
        InitialiseSurvey(d);
        // The first label is overwritten before each open. Finding the default labels afterwards
        // shows that the open took the labels from the file's header rather than keeping what was
        // already there.
        d.itemLabels[0] = "something else";
        ASSERT_TRUE(OpenPointFile(DataPath(name), d).Ok());
        // The short layout derives the grid form from the position: the same values.
        EXPECT_EQ(d.points.Raw(), std::vector<SurveyPoint>{ExamplePoint()});
        EXPECT_EQ(d.itemLabels, DefaultItemLabels());
    }

    ASSERT_TRUE(OpenTextFile(DataPath("example.tdt"), d).Ok());
    EXPECT_EQ(d.texts.Raw(), std::vector<SurveyText>{ExampleText()});

    // The project is read into a fresh survey and view, so that nothing left over from the
    // single-kind reads above can make it pass.
    SurveyData p;
    InitialiseSurvey(p);
    ViewRange pv;
    ASSERT_TRUE(OpenProjectFile(DataPath("example.tdx"), p, pv).Ok());
    EXPECT_TRUE(SameView(pv, ExampleView()));
    EXPECT_EQ(p.lines.Raw(), std::vector<SurveyLine>{ExampleLine()});
    EXPECT_EQ(p.points.Raw(), std::vector<SurveyPoint>{ExamplePoint()});
    EXPECT_EQ(p.texts.Raw(), std::vector<SurveyText>{ExampleText()});
}

TEST(RoundTrip, RandomCollectionsSurviveEveryFileKind) {
    ScratchDir dir;
    // Twelve seeds, each with 1 to 12 lines, points and texts. Every read-back is compared with
    // PlacedOnly(...) of the source, so unplaced records are expected to be left out by the save.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomSurvey random(seed);
        const SurveyData src = random.Make(random.Int(1, 12), random.Int(1, 12), random.Int(1, 12));

        SurveyData d;
        InitialiseSurvey(d);
        ASSERT_TRUE(SaveLineFile(dir / "a.ldt", src).Ok());
        ASSERT_TRUE(OpenLineFile(dir / "a.ldt", d).Ok());
        EXPECT_EQ(d.lines.Raw(), PlacedOnly(src.lines));

        // The same points go through both point layouts. The upper-case ".CSV" name is also
        // expected to save and read back with the same points and labels.
        for (const char* name : {"a.pdt", "a.CSV"}) {
            SCOPED_TRACE(name);
            InitialiseSurvey(d);
            ASSERT_TRUE(SavePointFile(dir / name, src).Ok());
            ASSERT_TRUE(OpenPointFile(dir / name, d).Ok());
            EXPECT_EQ(d.points.Raw(), PlacedOnly(src.points));
            EXPECT_EQ(d.itemLabels, src.itemLabels);
        }

        InitialiseSurvey(d);
        ASSERT_TRUE(SaveTextFile(dir / "a.tdt", src).Ok());
        ASSERT_TRUE(OpenTextFile(dir / "a.tdt", d).Ok());
        EXPECT_EQ(d.texts.Raw(), PlacedOnly(src.texts));

        ViewRange view = ExampleView();
        // The span is drawn from 100 to 2,000,000, and lowerLeftX from 0 to 9999. That range fits
        // the std::int16_t it is cast to, so the cast never changes the value.
        view.span = random.Int(100, 2000000);
        view.lowerLeftX = static_cast<std::int16_t>(random.Int(0, 9999));
        ASSERT_TRUE(SaveAreaFile(dir / "a.map", view).Ok());
        ViewRange v2;
        ASSERT_TRUE(OpenAreaFile(dir / "a.map", v2).Ok());
        EXPECT_TRUE(SameView(v2, view));

        SurveyData p;
        InitialiseSurvey(p);
        ViewRange pv;
        ASSERT_TRUE(SaveProjectFile(dir / "a.tdx", src, view).Ok());
        ASSERT_TRUE(OpenProjectFile(dir / "a.tdx", p, pv).Ok());
        EXPECT_TRUE(SameView(pv, view));
        EXPECT_EQ(p.lines.Raw(), PlacedOnly(src.lines));
        EXPECT_EQ(p.points.Raw(), PlacedOnly(src.points));
        EXPECT_EQ(p.texts.Raw(), PlacedOnly(src.texts));
        EXPECT_EQ(p.itemLabels, src.itemLabels);
    }
}

TEST(RoundTrip, RelayLinesHoldEightPointsEach) {
    const struct {
        int relays;
        int relayLines;
    } cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relays);
        SurveyData d;
        InitialiseSurvey(d);
        SurveyLine l = ExampleLine();
        l.relayPoints.clear();
        // Each relay point gets distinct values, so a point dropped or read back out of order
        // would show in the final comparison.
        for (int i = 0; i < c.relays; ++i) l.relayPoints.push_back({5089000 + i, 1550900 - i});
        d.lines.Assign({l});
        TextLineWriter out;
        ASSERT_TRUE(writeLineSection(out, d));
        // There is one header line and one line record, plus the relay lines. For 9 relays that is
        // 2 + 2 = 4 lines.
        EXPECT_EQ(out.LineCount(), 2 + c.relayLines);
        // The last relay line holds the rest, with no comma at its end.
        const std::string& bytes = out.Bytes();
        // Searching the whole output for ",\r\n" also covers the line record. That record ends
        // with the relay count, not with a comma.
        EXPECT_EQ(bytes.find(",\r\n"), std::string::npos);
        SurveyData back;
        InitialiseSurvey(back);
        auto in = TextLineReader::FromBytes(bytes);
        // A linesToRead of -1 reads on to the end of the file.
        ASSERT_TRUE(readLineSection(in, back, -1));
        EXPECT_EQ(back.lines.At(1), l);
    }
}

// Two placed records of each kind, so that "unchanged" and "reset to one
// blank record" can be told apart.
SurveyData Prefilled() {
    // Two copies of each record are used, so a read that leaves data alone and one that resets it
    // to a single blank record give different results.
    SurveyData d = ExampleData();
    d.lines.Assign({ExampleLine(), ExampleLine()});
    d.points.Assign({ExamplePoint(), ExamplePoint()});
    d.texts.Assign({ExampleText(), ExampleText()});
    return d;
}

// Unchanged means all three collections equal their state before the read. Blank means the kind
// just read holds one default record and the other kinds are untouched. Records leaves the
// checking to the case's own check.
enum class Expect { Unchanged, Blank, Records };

struct ReadCase {
    const char* name;
    const char* kind;  // "ldt", "pdt", "csv", "tdt"
    std::string bytes;
    int linesToRead;
    bool ok;
    // A value of 0 skips the check, because a successful read leaves the fault line at 0.
    int faultLine;  // 0: not checked
    Expect after;
    // Runs after the Expect checks, for fields those checks do not cover.
    std::function<void(const SurveyData&)> check = nullptr;
};

// kLineRec and kTextRec end with a comma. Cases append the relay count or the text to them, which
// becomes the record's last field.
const std::string kL = kLineHeader;
const std::string kT = kTextHeader;
const std::string kP = std::string(kPointHeaderStart) + "項目1,項目2,項目3,項目4,項目5,項目6,項目7,項目8,項目9,項目10";
const std::string kPos = "北緯43°4′12.5″東経141°21′0.5″";
const std::string kLineRec = kPos + "," + kPos + ",644142,8011,8417,644142,8011,8417,2,林道,";
// This point record has 16 fields, the last eight of them empty. Appending "x,y" turns the last
// item field into "x,y", and the item-10 case expects that value.
const std::string kPointRec = kPos + ",644142,8011,8417,3,湿地,12.5,8,,,,,,,,";
const std::string kTextRec = kPos + ",644142,8011,8417,1,";

// Any kind other than "ldt" or "tdt" counts points, so "pdt" and "csv" share the same branch.
int CountOf(const SurveyData& d, const char* kind) {
    const std::string k = kind;
    if (k == "ldt") return d.lineCount();
    if (k == "tdt") return d.textCount();
    return d.pointCount();
}

TEST(ReadRules, SectionsSucceedAndFailAsTheFileCommandsExpect) {
    const ReadCase cases[] = {
        // Header-only files read to the end meet the end of the file at line 2.
        {"line header only", "ldt", FileBytes({kL}), -1, false, 2, Expect::Blank},
        {"point header only", "pdt", FileBytes({kP}), -1, false, 2, Expect::Blank},
        {"text header only", "tdt", FileBytes({kT}), -1, false, 2, Expect::Blank},
        {"empty line file", "ldt", "", -1, false, 1, Expect::Blank},
        // Short headers change nothing.
        {"line header of 9 fields", "ldt", FileBytes({"a,b,c,d,e,f,g,h,i", kLineRec + "0"}), -1, false, 1,
         Expect::Unchanged},
        {"line header of 10 fields is enough", "ldt", FileBytes({"a,b,c,d,e,f,g,h,i,j", kLineRec + "0"}), -1, true, 0,
         Expect::Records},
        {"point header of 15 fields", "pdt", FileBytes({"a,b,c,d,e,f,1,2,3,4,5,6,7,8,9", kPointRec}), -1, false, 1,
         Expect::Unchanged, [](const SurveyData& d) { EXPECT_EQ(d.itemLabels, DefaultItemLabels()); }},
        {"text header of 5 fields", "tdt", FileBytes({"a,b,c,d,e", kTextRec + "x"}), -1, false, 1, Expect::Unchanged},
        // linesToRead 0 reads the header only.
        {"lines, none to read", "ldt", FileBytes({kL, kLineRec + "0"}), 0, true, 0, Expect::Unchanged},
        {"points, none to read, labels still taken", "pdt",
         FileBytes({std::string(kPointHeaderStart) + "A,B,C,D,E,F,G,H,I,J", kPointRec}), 0, true, 0, Expect::Unchanged,
         [](const SurveyData& d) { EXPECT_EQ(d.itemLabels[9], "J"); }},
        {"texts, none to read", "tdt", FileBytes({kT, kTextRec + "x"}), 0, true, 0, Expect::Unchanged},
        // The end of the file inside a section that promised more lines.
        {"line count past the end", "ldt", FileBytes({kL, kLineRec + "0"}), 2, false, 3, Expect::Blank},
        {"text count past the end", "tdt", FileBytes({kT, kTextRec + "x"}), 3, false, 3, Expect::Blank},
        // Numbers that do not fit 16 bits, unreadable positions.
        {"normalised X of 40000", "ldt", FileBytes({kL, kPos + "," + kPos + ",644142,40000,8417,644142,1,1,2,d,0"}), -1,
         false, 2, Expect::Blank},
        {"colour index -32769", "tdt", FileBytes({kT, kPos + ",644142,1,1,-32769,x"}), -1, false, 2, Expect::Blank},
        {"point normalised Y not a number", "pdt", FileBytes({kP, kPointRec, kPos + ",644142,1,y,3,,,,,,,,,,,"}), -1,
         false, 3, Expect::Blank, [](const SurveyData& d) { EXPECT_EQ(d.itemLabels, DefaultItemLabels()); }},
        {"compact position that is not digits", "pdt", FileBytes({kP, "ABCDEFGHIJKLMNOPQR,644142,1,1,1,,,,,,,,,,,"}),
         -1, false, 2, Expect::Blank},
        {"position with a unit mark but no number", "tdt", FileBytes({kT, "北緯x°4′12.5″東経141°21′0.5″,644142,1,1,1,x"}),
         -1, false, 2, Expect::Blank},
        {"comma in a line description shifts the relay count", "ldt",
         FileBytes({kL, kPos + "," + kPos + ",644142,1,1,644142,1,1,2,林,道,0"}), -1, false, 2, Expect::Blank},
        {"bytes that are not CP932", "tdt", FileBytes({kT}) + "\x81\x20,x\r\n", -1, false, 2, Expect::Blank},
        // Empty lines count as lines to read but make no record.
        {"empty lines counted", "tdt", FileBytes({kT, "", kTextRec + "a", "", kTextRec + "b"}), 4, true, 0,
         Expect::Records, [](const SurveyData& d) {
             // With linesToRead 4, the two empty lines use up two of the four, so only two text
             // records are made, and the second one is "b".
             ASSERT_EQ(d.textCount(), 2);
             EXPECT_EQ(d.texts.At(2).text, "b");
         }},
        {"text keeps its commas and an empty mesh code reads as unplaced", "tdt",
         FileBytes({kT, kTextRec + "a,b,,c", kPos + ",,1,1,1,x"}), -1, true, 0, Expect::Records,
         [](const SurveyData& d) {
             ASSERT_EQ(d.textCount(), 2);
             EXPECT_EQ(d.texts.At(1).text, "a,b,,c");
             // The second record has an empty mesh code. It is still read, but only as an unplaced
             // text.
             EXPECT_FALSE(isPlaced(d.texts.At(2)));
         }},
        {"item 10 takes the rest of a full-layout line", "pdt", FileBytes({kP, kPointRec + "x,y"}), -1, true, 0,
         Expect::Records, [](const SurveyData& d) { EXPECT_EQ(d.points.At(1).items[9], "x,y"); }},
        // Relay lines: faults there drop the relay points, not the read.
        {"relay line cut short and overlong", "ldt",
         FileBytes({kL, kLineRec + "3", "1,2,3", kLineRec + "1", "5,6,7,8"}), -1, true, 0, Expect::Records,
         [](const SurveyData& d) {
             ASSERT_EQ(d.lineCount(), 2);
             // The count of 3 asks for three pairs. "1,2,3" gives one whole pair and the odd 3 is
             // dropped, so the other two points stay at zero. The next line asks for one pair, so
             // only "5,6" of "5,6,7,8" is taken.
             EXPECT_EQ(d.lines.At(1).relayPoints, (std::vector<GeoPoint>{{1, 2}, {0, 0}, {0, 0}}));
             EXPECT_EQ(d.lines.At(2).relayPoints, (std::vector<GeoPoint>{{5, 6}}));
         }},
        {"pairs past the eighth are ignored", "ldt",
         FileBytes({kL, kLineRec + "8", "1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8,9,9"}), -1, true, 0, Expect::Records,
         [](const SurveyData& d) {
             // Nine pairs are given on a line whose count is 8, so only eight are kept, and the
             // eighth is (8, 8).
             ASSERT_EQ(d.lines.At(1).relayCount(), 8);
             EXPECT_EQ(d.lines.At(1).relayPoints[7], (GeoPoint{8, 8}));
         }},
        {"broken relay line", "ldt", FileBytes({kL, kLineRec + "2", "1,2,x,4", kLineRec + "0"}), -1, true, 0,
         Expect::Records, [](const SurveyData& d) {
             ASSERT_EQ(d.lineCount(), 2);
             EXPECT_EQ(d.lines.At(1).relayCount(), 0);
         }},
        // A bad byte once ended the reader for good, losing every line after it.
        {"relay line with bytes that are not CP932", "ldt",
         FileBytes({kL, kLineRec + "2"}) + "1,2,\x81\x20,4\r\n" + FileBytes({kLineRec + "0"}), -1, true, 0,
         Expect::Records, [](const SurveyData& d) {
             // A relay line that cannot be decoded is handled like an unreadable one. The relay
             // count becomes 0, and the record after it is still read.
             ASSERT_EQ(d.lineCount(), 2);
             EXPECT_EQ(d.lines.At(1).relayCount(), 0);
         }},
        {"empty relay line ends the relay points", "ldt", FileBytes({kL, kLineRec + "9", "", kLineRec + "0"}), -1,
         true, 0, Expect::Records, [](const SurveyData& d) {
             ASSERT_EQ(d.lineCount(), 2);
             // A count of 9 needs two relay lines. The empty line ends the relay lines early, but
             // the nine points are kept as zeros, and the empty line is not taken as a line
             // record.
             EXPECT_EQ(d.lines.At(1).relayPoints, std::vector<GeoPoint>(9));
         }},
        {"end of file inside the relay lines", "ldt", FileBytes({kL, kLineRec + "9", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}),
         -1, true, 0, Expect::Records, [](const SurveyData& d) {
             ASSERT_EQ(d.lineCount(), 1);
             // A count of 9 needs two relay lines, but the file ends after one. The relay points
             // are dropped, and the read still succeeds with one line.
             EXPECT_EQ(d.lines.At(1).relayCount(), 0);
         }},
        {"negative relay count reads as none and consumes no line", "ldt",
         FileBytes({kL, kLineRec + "-3", kLineRec + "0"}), -1, true, 0, Expect::Records, [](const SurveyData& d) {
             ASSERT_EQ(d.lineCount(), 2);
             // The count "-3" yields no relay points, and the next line is read as a line record
             // rather than as a relay line.
             EXPECT_EQ(d.lines.At(1).relayCount(), 0);
         }},
        // Short layout.
        {"short header only replaces the non-empty labels", "csv", FileBytes({"A,,C,,,,,,,J"}), -1, true, 0,
         Expect::Unchanged, [](const SurveyData& d) {
             // Only the non-empty header fields replace labels: labels 1 and 10 take "A" and "J",
             // while label 2 keeps its earlier "項目2".
             EXPECT_EQ(d.itemLabels[0], "A");
             EXPECT_EQ(d.itemLabels[1], "項目2");
             EXPECT_EQ(d.itemLabels[9], "J");
         }},
        {"short first line that is a record keeps the labels", "csv",
         FileBytes({kPos + ",1,2,3,4,5,6,7,8,9,10,説明,4", "", kPos + ",,,,,,,,,,,,"}), -1, true, 0, Expect::Records,
         [](const SurveyData& d) {
             // The first line starts with a position, so it is read as a record and not as labels.
             // The empty line makes no record. The record's eleventh field gives items[9] as "10",
             // and its last field gives colour index 4.
             EXPECT_EQ(d.itemLabels, DefaultItemLabels());
             ASSERT_EQ(d.pointCount(), 2);
             EXPECT_EQ(d.points.At(1).position.meshCode, "644142");
             EXPECT_EQ(d.points.At(1).items[9], "10");
             EXPECT_EQ(d.points.At(1).colorIndex, 4);
         }},
        {"short record without a position stays as an unplaced point", "csv",
         FileBytes({"a,b,c,d,e,f,g,h,i,j", "どこか,1,,,,,,,,,,x,1"}), -1, true, 0, Expect::Records,
         [](const SurveyData& d) {
             ASSERT_EQ(d.pointCount(), 1);
             // "どこか" is not a position, so the point is kept but is unplaced. Its item fields are
             // still read, starting with "1".
             EXPECT_FALSE(isPlaced(d.points.At(1)));
             EXPECT_EQ(d.points.At(1).items[0], "1");
         }},
        {"short layout ignores linesToRead", "csv", FileBytes({"a,b,c,d,e,f,g,h,i,j", kPos, kPos}), 1, true, 0,
         Expect::Records, [](const SurveyData& d) { EXPECT_EQ(d.pointCount(), 2); }},
    };
    // Every case starts from the same two-of-each data, with a copy kept for comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyData d = Prefilled();
        const SurveyData before = d;
        auto in = TextLineReader::FromBytes(c.bytes);
        ReadFault fault;
        const std::string kind = c.kind;
        bool ok = false;
        // Both "pdt" and "csv" reach readPointSection, which receives the kind so it can tell the
        // two layouts apart.
        if (kind == "ldt") ok = readLineSection(in, d, c.linesToRead, &fault);
        else if (kind == "tdt") ok = readTextSection(in, d, c.linesToRead, &fault);
        else ok = readPointSection(in, d, kind, c.linesToRead, &fault);
        EXPECT_EQ(ok, c.ok);
        // A read must report failure through both its return value and the fault, never through
        // just one of them.
        EXPECT_EQ(fault.Failed(), !c.ok) << fault.reason;
        if (c.faultLine) { EXPECT_EQ(fault.line, c.faultLine) << fault.reason; }
        switch (c.after) {
            case Expect::Unchanged:
                EXPECT_EQ(d.lines.Raw(), before.lines.Raw());
                EXPECT_EQ(d.points.Raw(), before.points.Raw());
                EXPECT_EQ(d.texts.Raw(), before.texts.Raw());
                break;
            case Expect::Blank:
                // For a Blank result, exactly the collection of the kind that was read must differ
                // from the earlier data. For a point kind, lines and texts must stay as they were.
                EXPECT_EQ(CountOf(d, c.kind), 1);
                EXPECT_EQ(d.lines.Raw() == before.lines.Raw(), kind != "ldt");
                EXPECT_EQ(d.texts.Raw() == before.texts.Raw(), kind != "tdt");
                EXPECT_EQ(d.points.Raw() == before.points.Raw(), kind == "ldt" || kind == "tdt");
                if (kind == "ldt") { EXPECT_EQ(d.lines.At(1), SurveyLine{}); }
                if (kind == "tdt") { EXPECT_EQ(d.texts.At(1), SurveyText{}); }
                if (kind == "pdt") { EXPECT_EQ(d.points.At(1), SurveyPoint{}); }
                break;
            case Expect::Records: break;
        }
        if (c.check) c.check(d);
    }
}

TEST(ReadRules, AreaSection) {
    const ViewRange before = ExampleView();
    struct AreaCase {
        const char* name;
        std::string bytes;
        bool ok;
        int faultLine;
        std::function<void(const ViewRange&)> check;
    };
    // An area file has eight lines: the magic word, then seven values with the span last. A fault
    // line of 8 therefore points at the span.
    const AreaCase cases[] = {
        {"seven lines", FileBytes({"GEOBASEDATA", "1", "2", "3", "4", "5", "6"}), false, 8,
         [&](const ViewRange& v) { EXPECT_TRUE(SameView(v, before)); }},
        {"magic in small letters is consumed without effect",
         FileBytes({"geobasedata", "1", "2", "3", "4", "5", "6", "7"}), true, 0,
         [&](const ViewRange& v) { EXPECT_TRUE(SameView(v, before)); }},
        {"codes padded and cut to six characters, lines after eight ignored",
         FileBytes({"GEOBASEDATA", "64414", "6441533", "1", "2", "3", "4", "5", "junk"}), true, 0,
         [](const ViewRange& v) {
             // "64414" is padded with a space to six characters, and "6441533" is cut to "644153".
             // The span 5 comes from the eighth line, and the ninth line is never read.
             EXPECT_EQ(v.lowerLeftCode, "64414 ");
             EXPECT_EQ(v.upperRightCode, "644153");
             EXPECT_EQ(v.span, 5);
         }},
        {"offset that does not fit 16 bits keeps the fields before it",
         FileBytes({"GEOBASEDATA", "654321", "654322", "11", "40000", "3", "4", "5"}), false, 5,
         [](const ViewRange& v) {
             EXPECT_EQ(v.lowerLeftCode, "654321");
             EXPECT_EQ(v.lowerLeftX, 11);
             EXPECT_EQ(v.lowerLeftY, 4000);
             EXPECT_EQ(v.span, 12000);
         }},
        {"span that is not a number", FileBytes({"GEOBASEDATA", "1", "2", "3", "4", "5", "6", "x"}), false, 8, nullptr},
        // A view of no size cannot be drawn; before the check it bound the map with side 0.
        {"span of zero is refused", FileBytes({"GEOBASEDATA", "1", "2", "3", "4", "5", "6", "0"}), false, 8, nullptr},
        {"negative span is refused", FileBytes({"GEOBASEDATA", "1", "2", "3", "4", "5", "6", "-5"}), false, 8, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view starts as the example view, so fields a failed read leaves untouched can be
        // checked against it.
        ViewRange v = before;
        auto in = TextLineReader::FromBytes(c.bytes);
        ReadFault fault;
        EXPECT_EQ(readAreaSection(in, v, &fault), c.ok);
        // The fault line is compared on success too, where it must stay at 0.
        EXPECT_EQ(fault.line, c.faultLine) << fault.reason;
        if (c.check) c.check(v);
    }
}

TEST(ReadRules, ProjectHeader) {
    const struct {
        std::string line;
        bool ok;
        double version;
        int lines, points, texts;
    } cases[] = {
        {"Tundrix Ver1.1,2,5,0", true, 1.1, 2, 5, 0},
        {"Tundrix,1,2,3", true, 0, 1, 2, 3},
        {"My Ver 2.5x,0,0,0", true, 2.5, 0, 0, 0},
        {"Tundrix Ver1.1,2,5", false, 0, 0, 0, 0},
        {"Tundrix Ver1.1,2,5,0,7", false, 0, 0, 0, 0},  // the fourth field holds "0,7"
        {"Tundrix Ver1.1,2,40000,0", false, 0, 0, 0, 0},
        {"Tundrix Ver1.1,,1,1", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto in = TextLineReader::FromBytes(FileBytes({c.line}));
        const ProjectHeader h = readProjectHeader(in);
        EXPECT_EQ(h.ok, c.ok);
        // A refused header is checked only for its ok flag, not for any counts.
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(h.version, c.version);
        EXPECT_EQ(h.lineCount, c.lines);
        EXPECT_EQ(h.pointCount, c.points);
        EXPECT_EQ(h.textCount, c.texts);
    }
}

}  // namespace
}  // namespace tundrix
