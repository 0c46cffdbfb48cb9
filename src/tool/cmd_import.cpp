// tundrix-tool import: records of other programs' files into a project file.

#include <iostream>

#include "exchange/exchange.h"
#include "files/file_commands.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

// Collects the files and options, then reads each file through ReadExchangeFile into one list of
// records, in command-line order. It fits the whole list at once into a fresh SurveyData with
// FitRecords and saves the result as a project file, with a display range from ViewAround. A read
// failure stops before fitting. A failed fit lists the records that do not fit and writes nothing,
// while --take-what-fits lets the fitting records through and lists the rest. On success the
// counts of added points, lines and texts are printed.
const char* kUsage =
    "usage: tundrix-tool import FILE... -o OUT.tdx [--zone 11|12|13] [--columns A,B[,NAME]]\n"
    "                           [--take-what-fits] [--survey NAME]\n\n"
    "Reads the points, lines and texts of the files into a new project file:\n"
    "  gpx          waypoints as points (name as description; elevation and time into\n"
    "               the items 標高 and 時刻), tracks and routes as lines;\n"
    "  kml, kmz, geojson, gpkg, shp  points and lines (a feature whose kind is text,\n"
    "               or of a layer named ...texts, as a text);\n"
    "  csv          one point per row, its place from the columns longitude and\n"
    "               latitude (lon/lat, 経度/緯度), or X and Y with --zone, or those\n"
    "               --columns names (header names or numbers from 1); the other\n"
    "               columns go into the items under their names;\n"
    "  sima         A01 records as points (needs --zone): name as description, the\n"
    "               number and Z into the items 点番号 and 標高;\n"
    "  PG:...       the team database, the rows of the survey --survey NAME.\n"
    "Places are rounded to the data's tenths of an arc-second. Other fields go into\n"
    "the item of the same label, else into a free item that takes the field's name.\n"
    "Polygons and other shapes are counted and skipped. A line of more than 1559\n"
    "relay points is thinned to that many, keeping its shape (the places farthest\n"
    "from the thinned line are kept first), and said so.\n"
    "Beyond the data's limits (32,767 lines, points or texts; text that CP932\n"
    "cannot hold; a place off the map) nothing is imported and the records that\n"
    "do not fit are listed (exit status 1); --take-what-fits imports the records\n"
    "that fit, in order, and lists the others.\n";

int RunImport(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string out;
    bool takeWhatFits = false;
    ImportOptions options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--" every argument is a file, even one starting with a dash.
        if (optionsEnd) {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--take-what-fits") {
            takeWhatFits = true;
        } else if (a == "-o" || a == "--zone" || a == "--columns" || a == "--survey") {
            if (i + 1 >= args.size()) {
                PrintError("import", a + " needs a value");
                return kExitUsage;
            }
            const std::string& v = args[++i];
            if (a == "-o") {
                out = v;
            } else if (a == "--zone") {
                const auto zone = ParseWholeNumber(v);
                if (!zone || !IsPlaneZone(*zone)) {
                    PrintError("import", "--zone is 11, 12 or 13");
                    return kExitUsage;
                }
                options.zone = *zone;
            } else if (a == "--columns") {
                options.columns = v;
            } else {
                options.survey = v;
            }
        } else if (LooksLikeOption(a)) {
            PrintError("import", "unknown option " + a + " (see --help)");
            return kExitUsage;
        } else {
            files.push_back(a);
        }
    }
    // Both at least one input and -o are required before any file is read.
    if (files.empty() || out.empty()) {
        PrintError("import", "expected files and -o OUT.tdx (see --help)");
        return kExitUsage;
    }
    std::vector<ImportedRecord> records;
    for (const auto& f : files) {
        // This is a prefix test: "PG:dbname=x" is a database, "dir/PG:x" is not.
        const bool database = f.rfind("PG:", 0) == 0;
        // Messages use this fixed wording in place of the connection string.
        const std::string shown = database ? std::string("the team database") : f;
        // The survey option applies to all inputs, so a database input without it fails before any
        // file is read.
        if (database && options.survey.empty()) {
            PrintError("import", "the team database needs --survey NAME");
            return kExitUsage;
        }
        ReadRecords r = ReadExchangeFile(f, options);
        for (const auto& note : r.result.notes) std::cerr << "import: note: " << note << "\n";
        if (!r.result.Ok()) {
            // For a database, the reason is prefixed with the fixed wording rather than the
            // connection string.
            PrintError("import", database ? shown + ": " + r.result.Reason() : r.result.Reason());
            return kExitFailed;
        }
        // Records are moved into the common list, keeping their order across files, which
        // --take-what-fits follows.
        for (auto& rec : r.records) records.push_back(std::move(rec));
    }
    SurveyData data;
    // The survey is initialised before fitting, so FitRecords starts from an empty project.
    InitialiseSurvey(data);
    // All records are fitted together, so limits such as the object counts apply to the total of
    // all files.
    const FitResult fit = FitRecords(data, records, takeWhatFits);
    for (const auto& note : fit.notes) std::cerr << "import: note: " << note << "\n";
    if (!fit.Ok()) {
        PrintError("import", fit.Reason());
        for (const auto& l : fit.leftOut) std::cerr << "  does not fit: " << l << "\n";
        return kExitFailed;
    }
    // When the fit succeeds, records left out are still listed one by one.
    for (const auto& l : fit.leftOut) std::cerr << "import: left out: " << l << "\n";
    // The display range saved with the project is derived from the fitted data.
    const ViewRange view = ViewAround(data);
    const FileResult saved = SaveProjectFile(out, data, view);
    if (!saved.Ok()) {
        PrintError("import", out + ": " + saved.Reason());
        return kExitFailed;
    }
    std::cout << "imported " << fit.pointsAdded << " points, " << fit.linesAdded << " lines, " << fit.textsAdded
              << " texts\n";
    return kExitOk;
}

// Registers the command by name with its summary, usage text and handler when the program starts.
const RegisterCommand kImport{{"import", "import GPX, KML, Shapefile, GeoPackage, CSV, SIMA into a project file",
                               kUsage, RunImport}};

}  // namespace
}  // namespace tundrix::tool
