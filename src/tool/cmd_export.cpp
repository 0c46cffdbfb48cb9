// tundrix-tool export geojson: the placed objects of data files as one GeoJSON
// FeatureCollection.

#include <iostream>
#include <list>

#include "files/data_file.h"
#include "files/geojson_export.h"
#include "files/safe_save.h"
#include "overlay/smooth_curve.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool export geojson FILE... -o OUT.geojson [--curves]\n\n"
    "Writes every placed object of the given line, point, text and project files\n"
    "as one GeoJSON FeatureCollection (longitude, latitude in decimal degrees):\n"
    "  points  Point, with kind, source, description, colorIndex and the ten items\n"
    "          under their item labels (an empty label is written as its default,\n"
    "          a repeated one with _N appended);\n"
    "  lines   LineString through start, relay points and end, with kind, source,\n"
    "          description, colorIndex, relayCount;\n"
    "  texts   Point, with kind, source, text, colorIndex.\n"
    "Area files hold no objects and are passed over. OUT may be - for standard\n"
    "output. Nothing is written when any file cannot be read (exit status 1).\n"
    "--curves  export each line along its drawn smooth curve.\n";

// --curves: a line with relay points follows its drawn smooth curve (the
// samples, in tenths of an arc-second); a straight line keeps its two ends.
LineVertexFunction CurveSampler() {
    return [](const SurveyLine& line) {
        // The ends as the map places them (by mesh), as the straight export does.
        const std::vector<GeoPoint> nodes = LineControlPoints(line);
        return line.relayPoints.empty() ? nodes : CurveSamples(std::span<const GeoPoint>(nodes));
    };
}

int RunExport(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "geojson") {
        PrintError("export", "the only format is geojson (see --help)");
        return kExitUsage;
    }
    std::vector<std::string> files;
    std::string out;
    bool curves = false;
    bool optionsEnd = false;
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
            out = args[++i];
        } else if (args[i] == "--curves") {
            curves = true;
        } else if (LooksLikeOption(args[i])) {
            PrintError("export", "unknown option " + args[i] + " (see --help)");
            return kExitUsage;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty() || out.empty()) {
        PrintError("export", "expected data files and -o OUT.geojson (see --help)");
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
    std::list<LoadedDataFile> loaded;  // stable addresses for the sources
    std::vector<GeoJsonSource> sources;
    bool failed = false;
    for (const auto& name : files) {
        loaded.push_back(LoadDataFile(name));
        const LoadedDataFile& f = loaded.back();
        if (!f.result.ok) {
            PrintError("export", FailureText(name, f.result));
            failed = true;
        } else if (f.kind == DataFileKind::Area) {
            std::cerr << "export: note: " << name << " is an area file and holds no objects\n";
        } else {
            sources.push_back({&f.data, std::filesystem::path(name).filename().string()});
        }
    }
    if (failed) return kExitFailed;
    const std::string json = ExportGeoJson(sources, options);
    if (out == "-") {
        std::cout << json;
        return kExitOk;
    }
    const std::string error = SaveFileAtomically(out, json);
    if (!error.empty()) {
        PrintError("export", out + ": " + error);
        return kExitFailed;
    }
    return kExitOk;
}

const RegisterCommand kExport{{"export", "export placed objects of data files as GeoJSON", kUsage, RunExport}};

}  // namespace
}  // namespace tundrix::tool
