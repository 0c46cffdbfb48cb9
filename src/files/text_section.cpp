/*
 * Writes and reads the text section: one header line, then one line per placed text with six
 * comma-separated fields (long-form position, mesh code, normalised X, normalised Y, colour index,
 * text). Reading checks only the header's field count, then passes each record through FillText by
 * way of ReadRecordLines. The texts are replaced only when at least one record was read.
 */
#include "files/text_section.h"

#include "files/record_lines.h"

namespace tundrix {

const char* const kTextHeader = "位置,二次メッシュコード,正規化座標X,正規化座標Y,カラーインデックス,説明";

namespace {

constexpr int kTextFields = 6;

// An empty position or number field leaves that member of t unchanged, while the mesh code and the
// text are copied as they stand. Field 6 takes the rest of the line, so a text holding commas
// comes back whole.
bool FillText(TextLineReader& in, const SplitResult& f, SurveyText& t, ReadFault* fault) {
    if (!f[1].empty()) {
        GeoPoint g;
        if (!TakePosition(in, f[1], g, "position", fault)) return false;
        t.position.longitude = g.longitude;
        t.position.latitude = g.latitude;
    }
    t.position.meshCode = f[2];
    if (!f[3].empty() && !TakeInt16(in, f[3], t.position.normX, "normalised X", fault)) return false;
    if (!f[4].empty() && !TakeInt16(in, f[4], t.position.normY, "normalised Y", fault)) return false;
    if (!f[5].empty() && !TakeInt16(in, f[5], t.colorIndex, "colour index", fault)) return false;
    t.text = f[6];
    return true;
}

}  // namespace

bool writeTextSection(TextLineWriter& out, const SurveyData& data) {
    if (!out.WriteLine(kTextHeader)) return false;
    for (const auto& t : data.texts.Raw()) {
        if (!isPlaced(t)) continue;
        std::string s = FormatPositionLong(t.position.Geo());
        s += ',' + t.position.meshCode + ',' + std::to_string(t.position.normX) + ',' +
             std::to_string(t.position.normY) + ',' + std::to_string(t.colorIndex) + ',' + t.text;
        if (!out.WriteLine(s)) return false;
    }
    return true;
}

bool readTextSection(TextLineReader& in, SurveyData& data, int linesToRead, ReadFault* fault) {
    auto fail = [&] {
        data.texts.Assign({});
        return false;
    };
    std::string line;
    if (!ReadSectionLine(in, line, fault)) return fail();
    // A short header returns without calling fail, so the texts stay as they were. Extra fields
    // are allowed.
    if (splitFields(line, kTextFields).count < kTextFields) {
        NoteFault(fault, in.LineNumber(), "text header has fewer than 6 fields");
        return false;
    }
    std::vector<SurveyText> read;
    const auto fill = [&](const std::string& record, SurveyText& t) {
        return FillText(in, splitFields(record, kTextFields), t, fault);
    };
    const bool ok = ReadRecordLines(in, linesToRead, "texts", read, fault, fill);
    if (!ok) return fail();
    if (!read.empty()) {
        data.texts.Assign(std::move(read));
    }
    return true;
}

}  // namespace tundrix
