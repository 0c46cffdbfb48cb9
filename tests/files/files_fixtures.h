/*
 * Builds the shared inputs of the data-file tests: CP932 byte helpers, one worked example record
 * of each kind, a view range, and seeded random surveys. Every example record starts at
 * ExamplePosition, so the coordinates seen in other tests (5088605, 1550525) all trace back here.
 * ExampleData pairs each placed record with an unplaced one, which lets save tests check that only
 * placed records reach a file. PlacedOnly gives the records expected to survive a read-back, and
 * SameView compares whole ranges.
 */
#pragma once
// Shared fixtures of the data-file tests: the example records, byte helpers
// and random collections.

#include "support/sheet_record_bytes.h"
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

#include "files/text_file.h"
#include "geo/coordinates.h"
#include "survey/survey_data.h"
#include "view/view_range.h"

namespace tundrix::testing {

// Every data file sits in the "files" folder under the TUNDRIX_TEST_DATA macro's path.
inline std::filesystem::path DataPath(const std::string& name) {
    return std::filesystem::path(TUNDRIX_TEST_DATA) / "files" / name;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    // Reads in binary so CR LF pairs stay intact. A file that cannot be opened yields an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Truncates any existing file; write errors are not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// UTF-8 lines as a CP932 file with CR LF after every line.
inline std::string FileBytes(std::initializer_list<std::string> lines) {
    std::string s;
    // Dereferences the encoding result, so every line must be representable in CP932.
    for (const auto& l : lines) s += *EncodeCp932(l) + "\r\n";
    return s;
}

using ScratchDir = testing::TempDir;

// The position of the worked examples: 43°4′12.5″ N, 141°21′0.5″ E.
inline MapPosition ExamplePosition() {
    MapPosition p;
    p.meshCode = "644142";
    p.normX = 8011;
    p.normY = 8417;
    // The units are tenths of an arc-second: 36000 per degree and 600 per minute. So 141*36000 +
    // 21*600 + 5 = 5088605, which is 141°21′0.5″.
    p.longitude = 141 * 36000 + 21 * 600 + 5;
    p.latitude = 43 * 36000 + 4 * 600 + 125;
    return p;
}

inline SurveyLine ExampleLine() {
    SurveyLine l;
    l.start = ExamplePosition();
    // The end lies in the neighbouring mesh at 141°22′45″, 43°5′30″. Both relay points fall
    // between start and end in each coordinate, so exported coordinates run start, relay, relay,
    // end.
    l.end.meshCode = "644153";
    l.end.normX = 333;
    l.end.normY = 1000;
    l.end.longitude = 141 * 36000 + 22 * 600 + 450;
    l.end.latitude = 43 * 36000 + 5 * 600 + 300;
    l.colorIndex = 2;
    l.description = "林道";
    l.relayPoints = {{5089000, 1550900}, {5089300, 1551100}};
    return l;
}

inline SurveyPoint ExamplePoint() {
    SurveyPoint p;
    p.position = ExamplePosition();
    p.colorIndex = 3;
    p.description = "湿地";
    // Only the first two items are set; the rest stay empty.
    p.items[0] = "12.5";
    p.items[1] = "8";
    return p;
}

inline SurveyText ExampleText() {
    SurveyText t;
    t.position = ExamplePosition();
    t.colorIndex = 1;
    t.text = "観測所 A";
    return t;
}

inline ViewRange ExampleView() {
    // The lines of example.map hold these same fields, which the area-file cases edit one by one.
    ViewRange v;
    v.lowerLeftCode = "644142";
    v.upperRightCode = "644153";
    v.lowerLeftX = 2500;
    v.lowerLeftY = 4000;
    v.upperRightX = 4500;
    v.upperRightY = 6000;
    v.span = 12000;
    return v;
}

// One record of each kind, as in the worked examples, each followed by an
// unplaced record that no file may hold.
inline SurveyData ExampleData() {
    SurveyData d;
    InitialiseSurvey(d);
    // A line with no end mesh code, a point with no mesh code, and a default text are each
    // unplaced. Points put the unplaced record first, while lines and texts put it second, so both
    // orders get tested.
    SurveyLine half = ExampleLine();
    half.end.meshCode.clear();
    d.lines.Assign({ExampleLine(), half});
    SurveyPoint unplacedPoint = ExamplePoint();
    unplacedPoint.position.meshCode.clear();
    d.points.Assign({unplacedPoint, ExamplePoint()});
    d.texts.Assign({ExampleText(), SurveyText{}});
    return d;
}

inline bool SameView(const ViewRange& a, const ViewRange& b) {
    // Compares all seven ViewRange fields; a new field must be added here too.
    return a.lowerLeftCode == b.lowerLeftCode && a.upperRightCode == b.upperRightCode && a.lowerLeftX == b.lowerLeftX &&
           a.lowerLeftY == b.lowerLeftY && a.upperRightX == b.upperRightX && a.upperRightY == b.upperRightY &&
           a.span == b.span;
}

// Random collections for round trips. `plainTexts` keeps commas out of every
// field but the last, as the short point layout needs.
class RandomSurvey {
public:
    // The same seed repeats the same survey with the same standard library, since
    // uniform_int_distribution's output is not fixed across libraries.
    explicit RandomSurvey(unsigned seed) : rng_(seed) {}

    // Both bounds are inclusive.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Word(bool allowCommas) {
        static const char* const kWords[] = {"",       "湿地",   "林道 北側", "ﾎﾟｲﾝﾄ", "12.5", "-3",  "A-1",
                                             "観測所", "①番",    "ｱｲｳ ｴｵ",   "  空白 ", "表示", "ソ十"};
        std::string w = kWords[Int(0, static_cast<int>(std::size(kWords)) - 1)];
        // One time in four, commas are appended; Make asks for this only for text records.
        if (allowCommas && Int(0, 3) == 0) w += ",続き,";
        return w;
    }

    MapPosition Position(bool placed) {
        MapPosition p;
        // Hokkaido, in tenths of an arc-second.
        const GeoPoint g{Int(139 * 36000 + 18000, 145 * 36000 + 30000), Int(41 * 36000 + 12000, 45 * 36000 + 20000)};
        const auto mesh = GeoToMesh(g);
        p.longitude = g.longitude;
        p.latitude = g.latitude;
        // Outside every mesh, GeoToMesh yields nothing and the position stays unplaced even when
        // placed was asked. The angles are set either way.
        if (placed && mesh) {
            p.meshCode = mesh->code;
            p.normX = mesh->x;
            p.normY = mesh->y;
        }
        return p;
    }

    SurveyData Make(int lines, int points, int texts) {
        SurveyData d;
        InitialiseSurvey(d);
        for (auto& label : d.itemLabels) label = "L" + std::to_string(Int(0, 999)) + Word(false);
        std::vector<SurveyLine> ls;
        for (int i = 0; i < lines; ++i) {
            SurveyLine l;
            // The first line, point and text are always asked to be placed; later ones are asked
            // four times in five. A line's start is always asked.
            const bool placed = i == 0 || Int(0, 4) != 0;
            l.start = Position(true);
            l.end = Position(placed);
            l.colorIndex = static_cast<std::int16_t>(Int(0, 6));
            l.description = Word(false);
            // Relay counts sit on either side of 8 and 16, plus zero and 40.
            static const int kRelayCounts[] = {0, 0, 1, 7, 8, 9, 16, 17, 40};
            const int n = kRelayCounts[Int(0, 8)];
            for (int k = 0; k < n; ++k) l.relayPoints.push_back(Position(true).Geo());
            ls.push_back(l);
        }
        std::vector<SurveyPoint> ps;
        for (int i = 0; i < points; ++i) {
            SurveyPoint p;
            p.position = Position(i == 0 || Int(0, 4) != 0);
            p.colorIndex = static_cast<std::int16_t>(Int(0, 6));
            p.description = Word(false);
            for (auto& item : p.items) item = Word(false);
            ps.push_back(p);
        }
        std::vector<SurveyText> ts;
        for (int i = 0; i < texts; ++i) {
            SurveyText t;
            t.position = Position(i == 0 || Int(0, 4) != 0);
            t.colorIndex = static_cast<std::int16_t>(Int(0, 6));
            t.text = Word(true);
            ts.push_back(t);
        }
        d.lines.Assign(ls);
        d.points.Assign(ps);
        d.texts.Assign(ts);
        return d;
    }

private:
    std::mt19937 rng_;
};

template <typename Record>
std::vector<Record> PlacedOnly(const RecordList<Record>& list) {
    std::vector<Record> out;
    for (const auto& r : list.Raw())
        if (isPlaced(r)) out.push_back(r);
    return out;
}

}  // namespace tundrix::testing
