// tundrix-tool export FORMAT: the placed objects of data files as GeoJSON
// (one FeatureCollection) or any other exchange format.

#include <iostream>
#include <list>
#include <optional>

#include "exchange/exchange.h"
#include "files/data_file.h"
#include "files/file_commands.h"
#include "files/geojson_export.h"
#include "files/safe_save.h"
#include "overlay/smooth_curve.h"
#include "tool/drawing_tool.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

// Parses the format, files, -o and options, then takes one of two paths. GeoJSON is written here
// by GeoJsonWriter: WriteFeatures walks the files in order, streaming point files through
// ScanPointFile and reading the others whole, into a string for standard output or into
// SaveFileStreamed for a file. Every other format is either handed on, with the same arguments, to
// the drawing tool in builds without drawing, or loaded in full and passed to ExportSurveys. On
// every path a file that cannot be read gives the failed status, and area files only draw a note.
const char* kUsage =
    "usage: tundrix-tool export FORMAT FILE... -o OUT [--zone 11|12|13] [--curves]\n"
    "                           [--encoding utf8|cp932] [--survey NAME]\n\n"
    "Writes every placed object of the given line, point, text and project files.\n"
    "FORMAT is one of geojson, kml, kmz, gpx, shp, gpkg, dxf, xlsx, csv, sima, postgis.\n"
    "  points  with source, description, colorIndex and the ten items under their\n"
    "          item labels (an empty label is written as its default, a repeated\n"
    "          one with _N appended);\n"
    "  lines   through start, relay points and end, with source, description,\n"
    "          colorIndex, relayCount;\n"
    "  texts   as points, with source, text, colorIndex.\n"
    "geojson: one FeatureCollection (longitude, latitude), each feature with its kind;\n"
    "  OUT may be - for standard output.\n"
    "kml, kmz, gpkg, xlsx: one folder, table or sheet per kind (points, lines, texts).\n"
    "gpx: points and texts as waypoints (type point or text), lines as tracks; the\n"
    "  other values as extensions.\n"
    "shp: one file set per kind beside OUT (NAME_points.shp, NAME_lines.shp,\n"
    "  NAME_texts.shp, each with .shx, .dbf, .prj and a .cpg saying CP932); field\n"
    "  names are cut to 10 bytes of CP932 at a whole character, and a name that\n"
    "  then repeats an earlier one (case not counting) ends in _2, _3, ...\n"
    "dxf: points, lines and texts (TEXT entities) on the layers points, lines, texts.\n"
    "csv: points and texts, one row each: name, kind, description, colorIndex,\n"
    "  longitude, latitude (or X, Y with --zone), then the items; UTF-8 with a\n"
    "  byte-order mark (--encoding utf8, the default) or CP932 (--encoding cp932).\n"
    "sima: the points as A01 records in plane coordinates (needs --zone); Z from\n"
    "  an item named 標高 holding a number.\n"
    "postgis: OUT is a connection string 'PG:dbname=... host=...'; the tables\n"
    "  tundrix_points, tundrix_lines, tundrix_texts (EPSG:6668) get the rows of the\n"
    "  survey NAME (--survey; else each file's name), replacing that survey's rows.\n"
    "  A password comes from the string, PGPASSWORD or ~/.pgpass, and is never shown.\n"
    "Coordinates are JGD2011 degrees; --zone 11, 12 or 13 writes plane coordinates\n"
    "(metres) in that zone where the format holds them: shp, gpkg, dxf, xlsx, csv, sima.\n"
    "Area files hold no objects and are passed over. Nothing is written when any\n"
    "file cannot be read or the output cannot be written whole (exit status 1);\n"
    "a set of files (shp) is written all or nothing.\n"
    "--curves  export each line along its drawn smooth curve.\n";

// --curves: a line with relay points follows its drawn smooth curve (the
// samples, in tenths of an arc-second); a straight line keeps its two ends.
LineVertexFunction CurveSampler() {
    // The lambda captures nothing and is stored in GeoJsonOptions::lineVertices, which is called
    // once per line.
    return [](const SurveyLine& line) {
        // The ends as the map places them (by mesh), as the straight export does.
        const std::vector<GeoPoint> nodes = LineControlPoints(line);
        // Without relay points the node list is returned as it is, start and end only. Otherwise
        // those nodes are sampled along the curve.
        return line.relayPoints.empty() ? nodes : CurveSamples(std::span<const GeoPoint>(nodes));
    };
}

// The features of every file in order into `w` (none: the files are only
// read), each file's fault printed as it is met; false when any file failed,
// after which nothing more is written. A point file goes through point by
// point, none kept; the other files are read whole.
bool WriteFeatures(const std::vector<std::string>& files, GeoJsonWriter* w, const GeoJsonOptions& options) {
    // Once set, failed stays true. Later callbacks and Survey calls then write nothing, but later
    // files are still read so their faults are printed too.
    bool failed = false;
    for (const auto& name : files) {
        // Each feature's source is the bare file name: "data/a.pdt" gives "a.pdt".
        const std::string source = std::filesystem::path(name).filename().string();
        if (DataFileKindOf(name) == DataFileKind::Point) {
            // As the file is opened, the labels start as the defaults; they
            // are final when the first point comes.
            ItemLabels labels = DefaultItemLabels();
            // The property names are built once, at the first placed point, from the labels as
            // they stand then, and reused for every later point of the file.
            std::optional<std::array<std::string, kItemCount>> names;
            const FileResult r = ScanPointFile(name, labels, [&](const PointView& p) {
                // Points are skipped after a failure, in the read-only pass (w null) and when
                // their position is not placed.
                if (failed || !w || !isPlaced(p.position)) return;
                if (!names) names = ItemPropertyNames(labels);
                w->Point(p.position, p.colorIndex, p.description, p.items, *names, source);
            });
            if (!r.Ok()) {
                PrintError("export", FailureText(name, r));
                failed = true;
            }
            // The point file is done here and is not loaded a second time by LoadDataFile below.
            continue;
        }
        const LoadedDataFile f = LoadDataFile(name);
        if (!f.result.Ok()) {
            PrintError("export", FailureText(name, f.result));
            failed = true;
        } else if (f.kind == DataFileKind::Area) {
            std::cerr << "export: note: " << name << " is an area file and holds no objects\n";
        } else if (w && !failed) {
            // The whole loaded survey goes out at once, with the options that may hold the curve
            // sampler.
            w->Survey({&f.data, source}, options);
        }
    }
    return !failed;
}

// GeoJSON, feature by feature into the save: nothing is written when any
// file fails (the messages as when every file is read first).
int ExportGeoJsonFile(const std::vector<std::string>& files, const std::string& out, const GeoJsonOptions& options) {
    // For standard output the whole document is built in memory first, so a failed read leaves
    // standard output empty.
    if (out == "-") {
        std::string json;
        GeoJsonWriter w(json);
        w.Begin();
        if (!WriteFeatures(files, &w, options)) return kExitFailed;
        w.End();
        std::cout << json;
        return kExitOk;
    }
    bool produced = false, readFailed = false;
    // The callback builds the writer on the sink. Returning a Failure makes saved not Ok.
    const Status saved = SaveFileStreamed(out, [&](const ByteSink& sink) -> Status {
        // produced records whether the save ran the callback at all, which decides the fallback
        // pass below.
        produced = true;
        std::string piece;
        GeoJsonWriter w(piece, &sink);
        w.Begin();
        readFailed = !WriteFeatures(files, &w, options);
        if (readFailed) return Failure{"a file could not be read"};
        w.End();
        return {};
    });
    // No file to write into: the files' faults still come first.
    if (!produced) readFailed = !WriteFeatures(files, nullptr, options);
    // Read faults are checked before the save result. They were already printed, and the save's
    // own reason would only repeat "a file could not be read".
    if (readFailed) return kExitFailed;
    if (!saved.Ok()) {
        PrintError("export", out + ": " + saved.Reason());
        return kExitFailed;
    }
    return kExitOk;
}

int RunExport(const std::vector<std::string>& args) {
    // An empty argument list and an unknown format name both give nullopt and the usage status.
    const auto format = args.empty() ? std::nullopt : ExchangeFormatNamed(args[0]);
    if (!format) {
        PrintError("export", "the first argument is the format: geojson, kml, kmz, gpx, shp, gpkg, dxf, xlsx, csv, "
                             "sima or postgis (see --help)");
        return kExitUsage;
    }
    std::vector<std::string> files;
    std::string out;
    bool curves = false;
    ExportOptions exportOptions;
    exportOptions.format = *format;
    bool optionsEnd = false;
    // Index 0 is the format. After "--" every argument is a file, even one starting with a dash.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (optionsEnd) {
            files.push_back(args[i]);
        } else if (args[i] == "--") {
            optionsEnd = true;
        } else if (args[i] == "-o") {
            if (i + 1 >= args.size()) {
                PrintError("export", "-o needs a file name");
                return kExitUsage;
            }
            // ++i consumes the value, and a later -o replaces an earlier one.
            out = args[++i];
        } else if (args[i] == "--curves") {
            curves = true;
        } else if (args[i] == "--zone" || args[i] == "--encoding" || args[i] == "--survey") {
            if (i + 1 >= args.size()) {
                PrintError("export", args[i] + " needs a value");
                return kExitUsage;
            }
            // After the increment, args[i] is the value and args[i - 1] is the option name that
            // decides which field it sets.
            const std::string& v = args[++i];
            if (args[i - 1] == "--zone") {
                const auto zone = ParseWholeNumber(v);
                if (!zone || !IsPlaneZone(*zone)) {
                    PrintError("export", "--zone is 11, 12 or 13");
                    return kExitUsage;
                }
                exportOptions.zone = *zone;
            } else if (args[i - 1] == "--encoding") {
                if (v != "utf8" && v != "cp932") {
                    PrintError("export", "--encoding is utf8 or cp932");
                    return kExitUsage;
                }
                // Only utf8 and cp932 get this far. utf8 selects UTF-8 with a byte-order mark.
                exportOptions.encoding = v == "cp932" ? TextEncoding::Cp932 : TextEncoding::Utf8Bom;
            } else {
                exportOptions.survey = v;
            }
        } else if (LooksLikeOption(args[i])) {
            PrintError("export", "unknown option " + args[i] + " (see --help)");
            return kExitUsage;
        } else {
            files.push_back(args[i]);
        }
    }
    // Both at least one file and -o are required. Options alone are a usage error.
    if (files.empty() || out.empty()) {
        PrintError("export", "expected data files and -o OUT (see --help)");
        return kExitUsage;
    }
    // A zone of 0 counts as none given, so this only rejects an explicit --zone for a format
    // without plane coordinates.
    if (exportOptions.zone != 0 && !FormatTakesZone(*format)) {
        PrintError("export", std::string(ExchangeFormatName(*format)) + " holds longitude and latitude only (no --zone)");
        return kExitUsage;
    }
    // sima has no degree form, so here the zone is required rather than forbidden.
    if (*format == ExchangeFormat::Sima && exportOptions.zone == 0) {
        PrintError("export", "sima holds plane coordinates: give --zone 11, 12 or 13");
        return kExitUsage;
    }
    GeoJsonOptions options;
    if (curves) {
        options.lineVertices = CurveSampler();
        if (!options.lineVertices) {
            PrintError("export", "--curves is not available in this build");
            return kExitUsage;
        }
    }
    // GeoJSON is handled in this program in every build. Only the other formats reach the branch
    // below.
    if (*format == ExchangeFormat::GeoJson) return ExportGeoJsonFile(files, out, options);
#ifdef TUNDRIX_TOOL_WITHOUT_DRAWING
    // This program loads no GDAL: tundrix-tool-gui writes the other formats.
    std::vector<std::string> line = {"tundrix-tool", "export"};
    // The argument vector is rebuilt as a full command line, program name and "export" first, for
    // the drawing tool.
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into the strings of line, which outlives the call. The vector ends in a
    // null pointer.
    for (auto& a : line) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The drawing tool's exit status becomes this command's status.
    return RunInDrawingTool(argv.data());
#else
    // The connection string may hold a password: messages name the database only.
    const std::string outName = *format == ExchangeFormat::PostGis ? std::string("the team database") : out;
    std::list<LoadedDataFile> loaded;  // stable addresses for the sources
    std::vector<ExportSource> sources;
    bool failed = false;
    // Every file is loaded before anything is exported. A failure does not stop the loop, so each
    // fault is printed.
    for (const auto& name : files) {
        loaded.push_back(LoadDataFile(name));
        const LoadedDataFile& f = loaded.back();
        if (!f.result.Ok()) {
            PrintError("export", FailureText(name, f.result));
            failed = true;
        } else if (f.kind == DataFileKind::Area) {
            std::cerr << "export: note: " << name << " is an area file and holds no objects\n";
        } else {
            sources.push_back({&f.data, std::filesystem::path(name).filename().string()});
        }
    }
    // A single failed read means ExportSurveys is never called, so nothing is written.
    if (failed) return kExitFailed;
    // The flag is handed on as it is. The CurveSampler set in GeoJsonOptions above is used only on
    // the GeoJSON path.
    exportOptions.curves = curves;
    const ExchangeResult r = ExportSurveys(sources, out, exportOptions);
    // Notes are printed whether or not the export succeeded, before any error message.
    for (const auto& note : r.notes) std::cerr << "export: note: " << note << "\n";
    if (!r.Ok()) {
        PrintError("export", outName + ": " + r.Reason());
        return kExitFailed;
    }
    return kExitOk;
#endif
}

// Registers the command by name with its summary, usage text and handler when the program starts.
const RegisterCommand kExport{{"export", "export placed objects of data files (GeoJSON, KML, GPX, Shapefile, ...)", kUsage, RunExport}};

}  // namespace
}  // namespace tundrix::tool
