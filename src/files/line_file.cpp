/*
 * Writes and reads the line section: a header of names, then for each placed line one record line
 * of positions, grid form, colour index, description and relay count, followed by that line's
 * relay lines. Writing stops at the first line the writer refuses. Reading fills records into a
 * separate vector and hands them to `data.lines` only when the section reads through and holds at
 * least one record. A fault in a record line clears `lines`.
 */
#include "files/line_file.h"

#include <algorithm>

#include "files/record_lines.h"

namespace tundrix {

const char* const kLineHeader =
    "始点位置,終点位置,"
    "始点二次メッシュコード,始点正規化座標X,始点正規化座標Y,"
    "終点二次メッシュコード,終点正規化座標X,終点正規化座標Y,"
    "カラーインデックス,説明,中継ﾎﾟｲﾝﾄ数";

namespace {

// Fields follow the header's order, and the last one is the relay count that tells the reader how
// many relay lines follow.
std::string RecordLine(const SurveyLine& l) {
    std::string s = FormatPositionLong(l.start.Geo());
    s += ',' + FormatPositionLong(l.end.Geo());
    s += ',' + l.start.meshCode + ',' + std::to_string(l.start.normX) + ',' + std::to_string(l.start.normY);
    s += ',' + l.end.meshCode + ',' + std::to_string(l.end.normX) + ',' + std::to_string(l.end.normY);
    s += ',' + std::to_string(l.colorIndex) + ',' + l.description + ',' + std::to_string(l.relayCount());
    return s;
}

// Reads the relay lines of a line whose record gave `count`. Faults here do
// not fail the section: they drop the relay points of this line.
void ReadRelayPoints(TextLineReader& in, SurveyLine& line, int count, ReadFault* fault) {
    // The count comes from a signed 16-bit field, so a negative value can reach this point.
    if (count < 0) {
        NoteRemark(fault, in.LineNumber(), "negative relay point count: read as none");
        line.relayPoints.clear();
        return;
    }
    // The points are sized first, so an empty relay line or an empty pair leaves zeros in place.
    // Eight pairs fit on a line, so a count of 10 gives (10 - 1) / 8 + 1 = 2 relay lines.
    line.relayPoints.assign(static_cast<std::size_t>(count), GeoPoint{});
    const int relayLines = (count - 1) / kRelayPointsPerLine + 1;
    for (int k = 0; k < relayLines; ++k) {
        std::string text;
        const bool atEnd = in.AtEnd();
        // AtEnd is taken before the read, so the remark names the line just past the file's last
        // line.
        if (!in.Ok() || atEnd || !in.ReadLine(text)) {
            NoteRemark(fault, in.LineNumber() + (atEnd ? 1 : 0),
                       atEnd ? "the file ends inside the relay lines: relay points dropped"
                             : in.Error() + ": relay points dropped");
            line.relayPoints.clear();
            return;
        }
        // Reading stops at the empty line, which is kept as this line's relay line. Any relay
        // lines after it are then met as record lines.
        if (text.empty()) {
            NoteRemark(fault, in.LineNumber(), "empty relay line: the remaining relay points stay (0, 0)");
            return;
        }
        // One field more than the pairs need, so that pairs beyond the eighth
        // stay out of the eighth latitude and are ignored.
        const auto f = splitFields(text, 2 * kRelayPointsPerLine + 1);
        // With a count of 10, the second line (k = 1) takes min(8, 10 - 8) = 2 pairs.
        const int pairs = std::min(kRelayPointsPerLine, count - k * kRelayPointsPerLine);
        for (int j = 0; j < pairs; ++j) {
            // Split fields are numbered from 1, so pair j sits in fields 2j+1 and 2j+2.
            const std::string& lon = f[2 * j + 1];
            const std::string& lat = f[2 * j + 2];
            // An empty field ends this line's pairs, and the rest of them stay (0, 0).
            if (lon.empty() || lat.empty()) break;
            const auto x = ParseInt32(lon);
            const auto y = ParseInt32(lat);
            if (!x || !y) {
                NoteRemark(fault, in.LineNumber(), "relay point that is not a number: relay points dropped");
                line.relayPoints.clear();
                return;
            }
            line.relayPoints[static_cast<std::size_t>(k * kRelayPointsPerLine + j)] = {*x, *y};
        }
    }
}

// Fills a blank record from the eleven fields of a record line.
bool FillLine(TextLineReader& in, const SplitResult& f, SurveyLine& l, int& relayCount, ReadFault* fault) {
    GeoPoint g;
    // An empty position field leaves the blank record's position as it was.
    if (!f[1].empty()) {
        if (!TakePosition(in, f[1], g, "start position", fault)) return false;
        l.start.longitude = g.longitude;
        l.start.latitude = g.latitude;
    }
    if (!f[2].empty()) {
        if (!TakePosition(in, f[2], g, "end position", fault)) return false;
        l.end.longitude = g.longitude;
        l.end.latitude = g.latitude;
    }
    l.start.meshCode = f[3];
    l.end.meshCode = f[6];
    struct Number {
        int field;
        std::int16_t* target;
        const char* name;
    };
    // The count is read as 16-bit, so negatives pass through to ReadRelayPoints. An empty field
    // leaves it at 0, which means no relay lines.
    std::int16_t count = 0;
    const Number numbers[] = {{4, &l.start.normX, "start normalised X"}, {5, &l.start.normY, "start normalised Y"},
                              {7, &l.end.normX, "end normalised X"},     {8, &l.end.normY, "end normalised Y"},
                              {9, &l.colorIndex, "colour index"},        {11, &count, "relay point count"}};
    for (const auto& n : numbers) {
        if (!f[n.field].empty() && !TakeInt16(in, f[n.field], *n.target, n.name, fault)) return false;
    }
    l.description = f[10];
    relayCount = count;
    return true;
}

}  // namespace

bool writeLineSection(TextLineWriter& out, const SurveyData& data) {
    if (!out.WriteLine(kLineHeader)) return false;
    for (const auto& l : data.lines.Raw()) {
        if (!isPlaced(l)) continue;
        // The count is a 16-bit field: more relay points would wrap and be
        // lost on reading, so such a line cannot be saved.
        if (l.relayPoints.size() > static_cast<std::size_t>(kMaxRecords))
            return out.Refuse("a line holds " + std::to_string(l.relayPoints.size()) + " relay points, more than " +
                              std::to_string(kMaxRecords));
        if (!out.WriteLine(RecordLine(l))) return false;
        const int n = l.relayCount();
        // For n = 10, k runs over 0 and 1. On the second line `last` = min(16, 10) = 10, so it
        // writes two pairs.
        for (int k = 0; n > 0 && k <= (n - 1) / kRelayPointsPerLine; ++k) {
            std::string s;
            const int last = std::min(kRelayPointsPerLine * k + kRelayPointsPerLine, n);
            for (int i = kRelayPointsPerLine * k; i < last; ++i) {
                if (!s.empty()) s += ',';
                const auto& p = l.relayPoints[static_cast<std::size_t>(i)];
                s += std::to_string(p.longitude) + ',' + std::to_string(p.latitude);
            }
            if (!out.WriteLine(s)) return false;
        }
    }
    return true;
}

bool readLineSection(TextLineReader& in, SurveyData& data, int linesToRead, ReadFault* fault) {
    std::string text;
    auto fail = [&] {
        data.lines.Assign({});
        return false;
    };
    if (!ReadSectionLine(in, text, fault)) return fail();
    // Eleven fields are split, but ten are enough: a header that lacks its last name still reads.
    if (splitFields(text, 11).count < 10) {
        NoteFault(fault, in.LineNumber(), "line header has fewer than 10 fields");
        // This returns without fail(), so the lines the survey held stay untouched.
        return false;
    }
    std::vector<SurveyLine> read;
    const auto fill = [&](const std::string& record, SurveyLine& l) {
        int relayCount = 0;
        if (!FillLine(in, splitFields(record, 11), l, relayCount, fault)) return false;
        // A zero count reads no relay line, so the next line is taken as the next record.
        if (relayCount != 0) ReadRelayPoints(in, l, relayCount, fault);
        return true;
    };
    const bool ok = ReadRecordLines(in, linesToRead, "lines", read, fault, fill);
    if (!ok) return fail();
    // A section with no records leaves the survey's lines as they were.
    if (!read.empty()) {
        data.lines.Assign(std::move(read));
    }
    return true;
}

}  // namespace tundrix
