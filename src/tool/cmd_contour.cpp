// tundrix-tool contour: "実行" and "ライン出力" of the contour dialog on a point
// or project file, printing the result log and, on request, the whole result.

#include <array>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/contour_dialog.h"
#include "app/contour_points.h"
#include "contour/contour_engine.h"
#include "files/data_file.h"
#include "files/file_commands.h"
#include "files/json_text.h"
#include "geo/terrain.h"
#include "tool/tool_command.h"
#include "view/view_range.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool contour FILE --item N --value V [--unused 3,7,...]\n"
    "                            [--area FILE.map | --sheets DIR] [-o OUT.ldt] [--json]\n\n"
    "Runs the contour dialog's \"実行\" and \"ライン出力\" on the points of FILE (a point\n"
    "file .pdt or .csv, or a project file .tdx) for item N (1 to 10) at set value V,\n"
    "and prints the result log, one message a line.\n"
    "  --unused LIST  point record numbers to leave out (marked \"×\"), comma-separated\n"
    "  --area FILE    derive the mesh codes of the created lines against this area\n"
    "                 file's range; without it, against the full extent of the terrain\n"
    "                 sheets in the program folder (or in DIR given by --sheets)\n"
    "  -o OUT.ldt     write the created lines to a line file\n"
    "  --json         print one JSON object instead of the log: log (messages),\n"
    "                 network (edges as evaluation point numbers, from 1, in network\n"
    "                 order), lines (start, relay, end, description), crossings\n"
    "                 (place, edge, atPoint) and segments (from, to, vertex: crossing\n"
    "                 and point numbers from 1). Places are [longitude, latitude] in\n"
    "                 tenths of an arc-second.\n"
    "Exit status 1 when the run produces no result (its log says why).\n";

// Holds the parsed command line; item 0 means --item was not given, since valid items start at 1.
struct Options {
    std::string file;
    int item = 0;
    std::string value;
    // Tracked separately because an empty value string is still a given value.
    bool valueGiven = false;
    std::vector<int> unused;
    std::string area;
    std::string sheets;
    std::string out;
    bool json = false;
};

// Returns nothing after printing the reason; options and the one file may come in any order.
std::optional<Options> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after a as its value and moves i past it, so the value is never
        // parsed as an option or file.
        const auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                PrintError("contour", a + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--item") {
            const auto v = next();
            if (!v) return std::nullopt;
            const auto n = ParseWholeNumber(*v);
            // The number must parse whole and lie in 1..kItemCount; it is kept 1-based and made
            // 0-based where the run is called.
            if (!n || *n < 1 || *n > kItemCount) {
                PrintError("contour", "--item takes a number from 1 to 10");
                return std::nullopt;
            }
            o.item = *n;
        } else if (a == "--value") {
            const auto v = next();
            if (!v) return std::nullopt;
            o.value = *v;
            o.valueGiven = true;
        } else if (a == "--unused") {
            const auto v = next();
            if (!v) return std::nullopt;
            // An empty list is refused as well as a malformed one.
            if (!ParseNumberList(*v, o.unused) || o.unused.empty()) {
                PrintError("contour", "--unused takes point numbers separated by commas");
                return std::nullopt;
            }
        } else if (a == "--area" || a == "--sheets" || a == "-o") {
            const auto v = next();
            if (!v) return std::nullopt;
            (a == "--area" ? o.area : a == "--sheets" ? o.sheets : o.out) = *v;
        } else if (a == "--json") {
            o.json = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            PrintError("contour", "unknown option " + a + " (see --help)");
            return std::nullopt;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            PrintError("contour", "only one input file is taken");
            return std::nullopt;
        }
    }
    // File, item and value are all required; the rest are optional.
    if (o.file.empty() || o.item == 0 || !o.valueGiven) {
        PrintError("contour", "expected FILE --item N --value V (see --help)");
        return std::nullopt;
    }
    return o;
}

// The range the created lines' mesh codes are derived against.
bool ChooseView(const Options& o, ViewRange& view) {
    // --area wins over --sheets, and the area file must have the area kind before it is read.
    if (!o.area.empty()) {
        if (DataFileKindOf(o.area) != DataFileKind::Area) {
            PrintError("contour", o.area + ": --area takes an area file (.map)");
            return false;
        }
        if (!ReadAreaOption("contour", o.area, view)) return false;
        UpdateViewDerived(view, TerrainModel{});
        return true;
    }
    // Without --sheets the sheets are looked for in the program folder, and every sheet is asked
    // for.
    const std::filesystem::path folder = o.sheets.empty() ? ProgramFolder() : std::filesystem::path(o.sheets);
    std::array<bool, kSheetCount> all;
    all.fill(true);
    const TerrainLoadResult loaded = LoadTerrainSheets(all, folder);
    // Both no sheet loaded and a failed extent end the command with the same message.
    if (loaded.model.Empty() || !ComputeFullExtent(view, loaded.model)) {
        PrintError("contour", "no terrain sheets in " + folder.string() +
                                  " to take the full extent from; give --area FILE.map or --sheets DIR");
        return false;
    }
    UpdateViewDerived(view, loaded.model);
    return true;
}

// Places are whole tenths of an arc-second printed as [longitude, latitude], e.g. [4536000,
// 1296000].
std::string Place(std::int32_t lon, std::int32_t lat) {
    return "[" + std::to_string(lon) + ", " + std::to_string(lat) + "]";
}

// Writes the JSON by hand in a fixed layout; strings go through JsonString and numbers are printed
// as they are.
std::string JsonOf(const std::vector<std::string>& log, const ContourResult& run, const std::vector<SurveyLine>& lines) {
    std::ostringstream o;
    o << "{\n  \"log\": [";
    for (std::size_t i = 0; i < log.size(); ++i) o << (i ? ", " : "") << JsonString(log[i]);
    o << "],\n  \"network\": [";
    // Each edge is a pair of evaluation point numbers, in the network's order.
    for (std::size_t i = 0; i < run.network.size(); ++i)
        o << (i ? ", " : "") << "[" << run.network[i].first << ", " << run.network[i].second << "]";
    o << "],\n  \"lines\": [";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        o << (i ? "," : "") << "\n    {\"start\": " << Place(l.start.longitude, l.start.latitude) << ", \"relay\": [";
        for (std::size_t k = 0; k < l.relayPoints.size(); ++k)
            o << (k ? ", " : "") << Place(l.relayPoints[k].longitude, l.relayPoints[k].latitude);
        o << "], \"end\": " << Place(l.end.longitude, l.end.latitude) << ", \"description\": " << JsonString(l.description)
          << ", \"startMesh\": " << JsonString(l.start.meshCode) << ", \"endMesh\": " << JsonString(l.end.meshCode) << "}";
    }
    // An empty array closes on the same line ("lines": []), and a filled one on a new indented
    // line after its last object.
    o << (lines.empty() ? "" : "\n  ") << "],\n  \"crossings\": [";
    for (std::size_t i = 0; i < run.crossings.size(); ++i) {
        const auto& x = run.crossings[i];
        o << (i ? "," : "") << "\n    {\"place\": " << Place(x.longitude, x.latitude) << ", \"edge\": [" << x.pointA << ", "
          << x.pointB << "], \"atPoint\": " << (x.atPoint ? "true" : "false") << "}";
    }
    o << (run.crossings.empty() ? "" : "\n  ") << "],\n  \"segments\": [";
    for (std::size_t i = 0; i < run.segments.size(); ++i) {
        const auto& s = run.segments[i];
        o << (i ? ", " : "") << "{\"from\": " << s.from << ", \"to\": " << s.to << ", \"vertex\": " << s.vertex << "}";
    }
    o << "]\n}\n";
    return o.str();
}

// The file's points as the run takes them, with the survey the created lines
// go into. A point file is read point by point straight into the evaluation
// points (its survey keeps only the labels); a project file is opened whole.
struct ContourInput {
    SurveyData data;
    // Chooses which of points and use feeds the run.
    bool pointFile = false;
    // The number of points in the file, against which the --unused numbers are checked after the
    // read.
    int pointCount = 0;
    std::vector<EvalPoint> points;  // point file only
    std::vector<bool> use;          // project file only
};

// False after saying why (the exit status is kExitUsage).
bool ReadInput(const Options& o, ContourInput& in) {
    const DataFileKind kind = DataFileKindOf(o.file);
    if (kind != DataFileKind::Point && kind != DataFileKind::Project) {
        PrintError("contour", o.file + ": expected a point file (.pdt, .csv) or a project file (.tdx)");
        return false;
    }
    FileResult read;
    if (kind == DataFileKind::Point) {
        // use starts as long as the highest wanted number, all true, and then the named points are
        // set false: --unused 3,7 gives seven flags with the third and seventh false.
        std::vector<bool> use;
        for (const int p : o.unused) {
            if (p < 1 || p > kMaxRecords) continue;  // no such point: refused below
            if (use.size() < static_cast<std::size_t>(p)) use.resize(static_cast<std::size_t>(p), true);
            use[static_cast<std::size_t>(p - 1)] = false;
        }
        in.pointFile = true;
        // The gatherer takes the 0-based item index and the use flags, and receives each point as
        // it is scanned.
        EvaluationPointGatherer gather(o.item - 1, std::move(use));
        // The survey is initialised before its labels are handed to the scan, so the scan starts
        // from that survey's labels.
        InitialiseSurvey(in.data);
        read = ScanPointFile(o.file, in.data.itemLabels, [&gather](const PointView& p) { gather.Take(p); });
        in.pointCount = gather.PointCount();
        in.points = gather.TakePoints();
    } else {
        LoadedDataFile loaded = LoadDataFile(o.file);
        read = std::move(loaded.result);
        in.data = std::move(loaded.data);
        in.pointCount = in.data.pointCount();
        // For a project file every point starts in use and named points in range are dropped;
        // numbers out of range are caught below.
        in.use.assign(static_cast<std::size_t>(in.pointCount), true);
        for (const int p : o.unused)
            if (p >= 1 && p <= in.pointCount) in.use[static_cast<std::size_t>(p - 1)] = false;
    }
    // A read failure is reported before any --unused number is judged.
    if (!read.Ok()) {
        PrintError("contour", FailureText(o.file, read));
        return false;
    }
    // Checked only now because the point count is known only after the read: with 5 points,
    // --unused 6 is refused.
    for (const int p : o.unused) {
        if (p < 1 || p > in.pointCount) {
            PrintError("contour", "--unused: there is no point " + std::to_string(p));
            return false;
        }
    }
    return true;
}

int RunContourCommand(const std::vector<std::string>& args) {
    const auto options = ParseOptions(args);
    if (!options) return kExitUsage;
    const Options& o = *options;

    ContourInput input;
    // Reading comes before choosing the view, so a bad input file is reported before any sheet is
    // loaded.
    if (!ReadInput(o, input)) return kExitUsage;
    SurveyData& data = input.data;
    RecordCursor cursor;
    ViewRange view;
    if (!ChooseView(o, view)) return kExitUsage;

    std::vector<std::string> log;
    // Every result message, from the run and from the line count below, is gathered in order for
    // either output form.
    const AppendResultFn append = [&](const std::string& s) { log.push_back(s); };
    // A point file hands over its gathered points, while a project file is run from its survey
    // with the use flags; the item is made 0-based here.
    std::optional<ContourResult> result =
        input.pointFile ? RunContourOnPoints(o.item - 1, o.value, input.pointCount, std::move(input.points), append)
                      : RunContourFromText(o.item - 1, o.value, data, input.use, append);
    const bool ok = result.has_value();
    std::vector<SurveyLine> created;
    // For --json, what it prints of the result as the run left it, before the
    // output merges crossings (the output reads no network).
    ContourResult run;
    // Only the network may be moved; crossings and segments are copied because OutputContourLines
    // still takes the whole result.
    if (o.json && ok) {
        run.network = std::move(result->network);
        run.crossings = result->crossings;
        run.segments = result->segments;
    }
    if (ok) {
        std::vector<bool> placedBefore;
        for (int i = 1; i <= data.lineCount(); ++i) placedBefore.push_back(isPlaced(data.lines.At(i)));
        const std::int32_t count = OutputContourLines(*result, data, cursor, view);
        // Appended after the output, so the count is the last log message in both forms.
        append("作成ライン数 " + std::to_string(count));
        for (int i = 1; i <= data.lineCount(); ++i) {
            const bool wasPlaced = i <= static_cast<int>(placedBefore.size()) && placedBefore[static_cast<std::size_t>(i - 1)];
            if (!wasPlaced && isPlaced(data.lines.At(i))) created.push_back(data.lines.At(i));
        }
    }
    // With --json only the object is printed, not the plain log.
    if (o.json) {
        std::cout << JsonOf(log, run, created);
    } else {
        for (const auto& line : log) std::cout << line << "\n";
    }
    // A run without a result exits failed after printing its log, and -o writes nothing.
    if (!ok) return kExitFailed;
    if (!o.out.empty()) {
        SurveyData lines;
        // The created lines go into a fresh survey on their own, so the line file holds only them.
        InitialiseSurvey(lines);
        lines.lines.Assign(created);
        const FileResult saved = SaveLineFile(o.out, lines);
        if (!saved.Ok()) {
            // A save failure also exits failed, though the log has already been printed.
            PrintError("contour", o.out + ": " + saved.Reason());
            return kExitFailed;
        }
    }
    return kExitOk;
}

const RegisterCommand kContour{{"contour", "contour lines of a point item at a set value (the contour dialog)", kUsage,
                                RunContourCommand}};

}  // namespace
}  // namespace tundrix::tool
