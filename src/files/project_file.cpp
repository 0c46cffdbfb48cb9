#include "files/project_file.h"

#include "base/number_text.h"
#include "files/area_file.h"
#include "files/line_file.h"
#include "files/point_file.h"
#include "files/text_section.h"

#include <algorithm>
#include <cstdlib>

namespace tundrix {

namespace {

template <typename Record>
int PlacedCount(const RecordList<Record>& list) {
    return static_cast<int>(std::count_if(list.Raw().begin(), list.Raw().end(),
                                          [](const Record& r) { return isPlaced(r); }));
}

// The leading number of a text, as far as it reads (blanks, sign, digits, one
// decimal point); 0 when it starts with no number.
double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    bool point = false;
    bool digits = false;
    while (j < text.size()) {
        const char c = text[j];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++j;
    }
    if (!digits) return 0;
    return DecimalTextValue(text.substr(i, j - i));
}

}  // namespace

bool writeProjectHeader(TextLineWriter& out, const SurveyData& data) {
    return out.WriteLine(std::string(kProjectHeaderStart) + std::to_string(PlacedCount(data.lines)) + ',' +
                         std::to_string(PlacedCount(data.points)) + ',' + std::to_string(PlacedCount(data.texts)));
}

ProjectHeader readProjectHeader(TextLineReader& in, ReadFault* fault) {
    ProjectHeader h;
    std::string line;
    if (!ReadSectionLine(in, line, fault)) return h;
    const auto f = splitFields(line, 4);
    if (f.count < 4) {
        NoteFault(fault, in.LineNumber(), "project header has fewer than 4 fields");
        return h;
    }
    const auto ver = f[1].find("Ver");
    if (ver != std::string::npos) h.version = LeadingNumber(std::string_view(f[1]).substr(ver + 3));
    if (!TakeInt16(in, f[2], h.lineCount, "line count", fault) ||
        !TakeInt16(in, f[3], h.pointCount, "point count", fault) ||
        !TakeInt16(in, f[4], h.textCount, "text count", fault))
        return h;
    h.ok = true;
    return h;
}

bool readProjectFile(TextLineReader& in, SurveyData& data, SavedRange& view, ReadFault* fault) {
    const std::uint32_t labelMask = data.labelMask;
    ResetCollections(data);
    data.labelMask = labelMask;  // only "新規作成" resets the label check boxes
    const ProjectHeader h = readProjectHeader(in, fault);
    // A short-layout point section would read to the end of the file and take
    // the texts for points, so a project always holds the full layout.
    return h.ok && readAreaSection(in, view, fault) && readLineSection(in, data, h.lineCount, fault) &&
           readPointSection(in, data, "tdx", h.pointCount, fault) && readTextSection(in, data, h.textCount, fault);
}

bool writeProjectFile(TextLineWriter& out, const SurveyData& data, const SavedRange& view) {
    return writeProjectHeader(out, data) && writeAreaSection(out, view) && writeLineSection(out, data) &&
           writePointSection(out, data, "tdx") && writeTextSection(out, data);
}

}  // namespace tundrix
