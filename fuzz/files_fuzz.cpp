// The data files: what the program reads, it must save (the save reads the
// file back itself) and read again as the same records.
//
// Fields are never quoted, so a comma inside a field other than the last of
// its line shifts the fields on reading; such records are written as they are
// and are not expected to come back the same.

#include <algorithm>
#include <string_view>

#include "files/area_file.h"
#include "files/file_commands.h"
#include "files/line_file.h"
#include "files/point_file.h"
#include "files/project_file.h"
#include "files/text_section.h"
#include "fuzz_checks.h"

namespace tundrix::fuzz {

namespace {

TextLineReader ReaderOf(Bytes data) {
    return TextLineReader::FromBytes(std::string(reinterpret_cast<const char*>(data.data()), data.size()));
}

template <typename Record>
std::vector<Record> Placed(const RecordList<Record>& list) {
    std::vector<Record> out;
    for (const auto& r : list.Raw())
        if (isPlaced(r)) out.push_back(r);
    return out;
}

bool HasComma(std::string_view s) { return s.find(',') != std::string_view::npos; }

bool LinesShift(const SurveyData& d) {
    return std::any_of(d.lines.Raw().begin(), d.lines.Raw().end(),
                       [](const SurveyLine& l) { return isPlaced(l) && HasComma(l.description); });
}

// In the full layout item 10 and label 10 are last and take the rest of the
// line; in the short layout every field is followed by another. A short
// layout whose first label reads as a position is taken for a record.
bool PointsShift(const SurveyData& d, bool shortLayout) {
    const std::size_t safe = shortLayout ? 0 : 1;  // the last fields that may hold commas
    for (std::size_t i = 0; i + safe < d.itemLabels.size(); ++i)
        if (HasComma(d.itemLabels[i])) return true;
    if (shortLayout) {
        const auto first = ParsePositionText(d.itemLabels[0]);
        if (!first || (first->longitude != 0 && first->latitude != 0)) return true;
    }
    for (const auto& p : d.points.Raw()) {
        if (!isPlaced(p)) continue;
        if (HasComma(p.description)) return true;
        for (std::size_t i = 0; i + safe < p.items.size(); ++i)
            if (HasComma(p.items[i])) return true;
    }
    return false;
}

bool SameView(const SavedRange& a, const SavedRange& b) {
    return a.lowerLeftCode == b.lowerLeftCode && a.upperRightCode == b.upperRightCode && a.lowerLeftX == b.lowerLeftX &&
           a.lowerLeftY == b.lowerLeftY && a.upperRightX == b.upperRightX && a.upperRightY == b.upperRightY &&
           a.span == b.span;
}

bool AnyPlaced(const SurveyData& d) {
    return !Placed(d.lines).empty() || !Placed(d.points).empty() || !Placed(d.texts).empty();
}

// Saving what was read: a refusal is a fault only when nothing explains it
// (no shifting comma, something to save).
std::string FormedOrWhy(const FormedFile& f, bool explained) {
    if (f.Ok() || explained) return {};
    return "a file that reads cannot be saved again: " + f.Reason();
}

// A file formed again: its bytes, none when it could not be formed.
std::string BytesOf(const FormedFile& f) { return f.Ok() ? f.Value() : std::string(); }

SurveyData Blank() {
    SurveyData d;
    InitialiseSurvey(d);
    return d;
}

}  // namespace

std::string CheckAreaFile(Bytes data) {
    auto in = ReaderOf(data);
    SavedRange view;
    ReadFault fault;
    if (!readAreaFile(in, view, &fault) || !AreaRangeTaken(fault)) return {};
    const FormedFile f = FormAreaFile(view);
    if (!f.Ok()) return "a range that was read cannot be saved: " + f.Reason();
    auto again = TextLineReader::FromBytes(f.Value());
    SavedRange back;
    if (!readAreaFile(again, back) || !SameView(view, back)) return "a saved range reads back otherwise";
    return {};
}

std::string CheckLineFile(Bytes data) {
    auto in = ReaderOf(data);
    SurveyData d = Blank();
    if (!readLineSection(in, d, -1)) return {};
    const bool shifts = LinesShift(d);
    const FormedFile f = FormLineFile(d);
    if (!f.Ok()) return FormedOrWhy(f, shifts || Placed(d.lines).empty());
    auto again = TextLineReader::FromBytes(f.Value());
    SurveyData back = Blank();
    if (!readLineSection(again, back, -1)) return "a saved line file does not read back";
    if (!shifts && Placed(back.lines) != Placed(d.lines)) return "saved lines read back otherwise";
    if (BytesOf(FormLineFile(back)) != f.Value()) return "saving again gives other bytes";
    return {};
}

namespace {

std::string CheckPointLayout(Bytes data, bool shortLayout) {
    const char* extension = shortLayout ? "csv" : "pdt";
    auto in = ReaderOf(data);
    SurveyData d = Blank();
    if (!readPointSection(in, d, extension, -1)) return {};
    const bool shifts = PointsShift(d, shortLayout);
    const std::string name = std::string("p.") + extension;
    const FormedFile f = FormPointFile(name, d);
    if (!f.Ok()) return FormedOrWhy(f, shifts || Placed(d.points).empty());
    auto again = TextLineReader::FromBytes(f.Value());
    SurveyData back = Blank();
    if (!readPointSection(again, back, extension, -1)) return "a saved point file does not read back";
    if (shifts) return {};
    if (Placed(back.points) != Placed(d.points)) return "saved points read back otherwise";
    if (back.itemLabels != d.itemLabels) return "saved item labels read back otherwise";
    if (BytesOf(FormPointFile(name, back)) != f.Value()) return "saving again gives other bytes";
    return {};
}

}  // namespace

std::string CheckPointFile(Bytes data) {
    std::string fault = CheckPointLayout(data, false);
    if (fault.empty()) fault = CheckPointLayout(data, true);
    return fault;
}

std::string CheckTextFile(Bytes data) {
    auto in = ReaderOf(data);
    SurveyData d = Blank();
    if (!readTextSection(in, d, -1)) return {};
    const FormedFile f = FormTextFile(d);
    if (!f.Ok()) return FormedOrWhy(f, Placed(d.texts).empty());
    auto again = TextLineReader::FromBytes(f.Value());
    SurveyData back = Blank();
    if (!readTextSection(again, back, -1)) return "a saved text file does not read back";
    if (Placed(back.texts) != Placed(d.texts)) return "saved texts read back otherwise";
    if (BytesOf(FormTextFile(back)) != f.Value()) return "saving again gives other bytes";
    return {};
}

std::string CheckProjectFile(Bytes data) {
    auto in = ReaderOf(data);
    SurveyData d = Blank();
    SavedRange view;
    if (!readProjectFile(in, d, view)) return {};
    // An area section without its magic leaves the range the program had:
    // any range it can show.
    if (view.span <= 0) {
        view.lowerLeftCode = "644142";
        view.upperRightCode = "644153";
        view.span = 12000;
    }
    const bool shifts = LinesShift(d) || PointsShift(d, false);
    const FormedFile f = FormProjectFile(d, view);
    if (!f.Ok()) return FormedOrWhy(f, shifts || !AnyPlaced(d));
    auto again = TextLineReader::FromBytes(f.Value());
    SurveyData back = Blank();
    SavedRange backView;
    if (!readProjectFile(again, back, backView)) return "a saved project does not read back";
    if (!SameView(view, backView)) return "a saved project's range reads back otherwise";
    if (shifts) return {};
    if (Placed(back.lines) != Placed(d.lines) || Placed(back.points) != Placed(d.points) ||
        Placed(back.texts) != Placed(d.texts) || back.itemLabels != d.itemLabels)
        return "a saved project reads back otherwise";
    if (BytesOf(FormProjectFile(back, backView)) != f.Value()) return "saving again gives other bytes";
    return {};
}

}  // namespace tundrix::fuzz
