// tundrix-tool check: reads data files with the program's own readers and
// says what they hold or where the first fault is.

#include <iostream>
#include <sstream>

#include "files/data_file.h"
#include "files/file_commands.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool check [--] FILE...\n\n"
    "Reads each data file by its extension (.map area, .ldt line, .pdt or .csv\n"
    "point, .tdt text, .tdx project) exactly as the program opens it, and prints\n"
    "one line per file: what was read, or FILE:LINE: the first fault. Remarks\n"
    "that do not fail the read (dropped relay points, points without a position)\n"
    "follow on lines of their own. Exit status 1 when any file fails.\n";

// Plural(1, "line", "lines") gives "1 line"; any other n, 0 included, takes the plural.
std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Tallies records with a position against records without one, leaving out the blank record that
// an empty file holds.
struct Counts {
    int placed = 0, unplaced = 0;
    template <typename Record>
    void Add(const Record& r) {
        if (isPlaced(r)) ++placed;
        else if (!(r == Record{})) ++unplaced;  // the blank record stands for "nothing"
    }
    // A streamed point carries its position and its own blank test instead of a whole record.
    void Add(const PointView& p) {
        if (isPlaced(p.position)) ++placed;
        else if (!p.IsBlank()) ++unplaced;
    }
    std::string Text(const char* one, const char* many) const {
        std::string s = Plural(placed, one, many);
        // With 4 placed points and 1 unplaced one this gives "4 points (1 unplaced)"; the bracket
        // appears only when some are unplaced.
        if (unplaced > 0) s += " (" + std::to_string(unplaced) + " unplaced)";
        return s;
    }
};

template <typename Record>
std::string Counted(const RecordList<Record>& list, const char* one, const char* many) {
    Counts c;
    for (const auto& r : list.Raw()) c.Add(r);
    return c.Text(one, many);
}

// Relay points are summed only over placed lines, and the relay part is left off when there are
// none: "2 lines, 5 relay points".
std::string LinesText(const SurveyData& d) {
    int relays = 0;
    for (const auto& l : d.lines.Raw())
        if (isPlaced(l)) relays += l.relayCount();
    std::string s = Counted(d.lines, "line", "lines");
    if (relays > 0) s += ", " + Plural(relays, "relay point", "relay points");
    return s;
}

std::string RangeText(const SavedRange& v) {
    std::ostringstream s;
    s << "range " << v.lowerLeftCode << " " << v.lowerLeftX << "," << v.lowerLeftY << " to " << v.upperRightCode << " "
      << v.upperRightX << "," << v.upperRightY << ", span " << v.span;
    return s.str();
}

std::string LabelsText(const ItemLabels& labels) {
    std::string s = "labels ";
    // Labels are joined by commas with no spaces, in item order.
    for (int i = 0; i < kItemCount; ++i) s += (i ? "," : "") + labels[static_cast<std::size_t>(i)];
    return s;
}

std::string Summary(const LoadedDataFile& f) {
    const std::string kind = std::string(DataFileKindName(f.kind)) + " file: ";
    switch (f.kind) {
        case DataFileKind::Area:
            // An area file whose range was not taken still reads without fault, so it gets its own
            // summary instead of a range.
            return kind + (f.areaTaken ? RangeText(f.view) : "first line is not GEOBASEDATA; the program ignores it");
        case DataFileKind::Line: return kind + LinesText(f.data);
        case DataFileKind::Point: return kind + Counted(f.data.points, "point", "points") + "; " + LabelsText(f.data.itemLabels);
        case DataFileKind::Text: return kind + Counted(f.data.texts, "text", "texts");
        case DataFileKind::Project:
            return kind + RangeText(f.view) + "; " + LinesText(f.data) + "; " +
                   Counted(f.data.points, "point", "points") + "; " + Counted(f.data.texts, "text", "texts");
        // Unknown falls through to the bare kind prefix.
        case DataFileKind::Unknown: break;
    }
    return kind;
}

// What check prints of one file: the result of the read and, when it read,
// what it holds.
struct Checked {
    FileResult result;
    std::string summary;
};

Checked Check(const std::string& name) {
    // Only point files take the streaming path; every other kind is loaded whole below.
    if (DataFileKindOf(name) == DataFileKind::Point) {
        // Point by point, none kept: a file holds up to 32767. As the file
        // is opened, the labels start as the defaults; a file of no record
        // leaves the one blank point, which counts as nothing.
        ItemLabels labels = DefaultItemLabels();
        Counts points;
        Checked c{ScanPointFile(name, labels, [&](const PointView& p) { points.Add(p); }), {}};
        if (c.result.Ok())
            c.summary = std::string(DataFileKindName(DataFileKind::Point)) + " file: " +
                        points.Text("point", "points") + "; " + LabelsText(labels);
        return c;
    }
    LoadedDataFile f = LoadDataFile(name);
    Checked c;
    // The summary is made only for a clean read; a failed file prints FailureText instead.
    if (f.result.Ok()) c.summary = Summary(f);
    c.result = std::move(f.result);
    return c;
}

int RunCheck(const std::vector<std::string>& given) {
    std::vector<std::string> args;
    bool optionsEnd = false;
    for (const auto& a : given) {
        // Only the first -- ends options; after it every argument, even one starting with -, is a
        // file.
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && LooksLikeOption(a)) {
            // An unknown option stops the command before any file is read.
            PrintError("check", "unknown option " + a + " (see --help)");
            return kExitUsage;
        } else {
            args.push_back(a);
        }
    }
    // With no files there is nothing to check, which is a usage error rather than a failure.
    if (args.empty()) {
        PrintError("check", "no file given (see --help)");
        return kExitUsage;
    }
    bool anyFailed = false;
    for (const auto& name : args) {
        const Checked c = Check(name);
        const FileResult& r = c.result;
        if (r.Ok()) {
            std::cout << name << ": " << c.summary << "\n";
        } else {
            std::cout << FailureText(name, r) << "\n";
            anyFailed = true;
            // When r.whole reports a failure the notes are skipped; otherwise they follow the
            // fault line, as for a good file.
            if (!r.whole.Ok()) continue;
        }
        for (const auto& note : r.fault.notes) std::cout << name << ": note: " << note << "\n";
        // notesLeftOut counts remarks that are not in the notes list, and one line reports how
        // many there are.
        if (r.fault.notesLeftOut > 0)
            std::cout << name << ": note: " << r.fault.notesLeftOut << " more remarks left out\n";
    }
    // A failing file does not stop the loop; every file is read and the status reflects any
    // failure.
    return anyFailed ? kExitFailed : kExitOk;
}

// Hands the name, one-line summary, usage and runner to RegisterCommand as a namespace-scope
// object, so it is built at static initialisation.
const RegisterCommand kCheck{{"check", "read data files as the program does; print counts or the first fault", kUsage,
                              RunCheck}};

}  // namespace
}  // namespace tundrix::tool
