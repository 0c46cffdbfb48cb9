// tundrix-tool where: everything the program knows about one position.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <variant>

#include "base/number_text.h"
#include "coords/mesh_square.h"
#include "coords/plane.h"

#include "files/json_text.h"
#include "geo/coordinates.h"
#include "geo/sheet_area.h"
#include "geo/terrain.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool where POSITION\n"
    "       tundrix-tool where LONGITUDE LATITUDE\n"
    "       tundrix-tool where --zone 11|12|13 X Y\n"
    "       tundrix-tool where MESHCODE\n\n"
    "POSITION is a position text as the data files hold it, e.g.\n"
    "  北緯43度3分5.2秒東経141°20′0″   or the compact form 430305.2,1412000.0\n"
    "LONGITUDE and LATITUDE are integers in tenths of an arc-second.\n"
    "X and Y are plane rectangular coordinates in metres (X north, Y east) of\n"
    "zone XI, XII or XIII (JGD2011, EPSG:6679 to 6681); the position is rounded\n"
    "to 0.1\" as the files hold it, and \"exact\" gives it unrounded.\n"
    "MESHCODE is a mesh code of 4, 6, 8, 9 or 10 digits; the position is its\n"
    "south-west corner, and \"square\" its edges in decimal degrees.\n"
    "Prints one JSON object: the position in every form, its mesh codes and\n"
    "normalised offsets, the terrain sheet whose area holds it, its plane X/Y\n"
    "in the three zones (unrounded, from PROJ) and the zone that the automatic\n"
    "choice takes there (the nearest central meridian).\n";

std::string Real(double v, const char* format = "%.6f") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int RunWhere(const std::vector<std::string>& args) {
    GeoPoint p;
    std::optional<Degrees> exact;
    std::optional<GeoSquare> square;
    if (!args.empty() && args[0] == "--zone") {
        if (args.size() != 4) {
            PrintError("where", "--zone takes a zone and X and Y in metres (see --help)");
            return kExitUsage;
        }
        const auto zone = ParseWholeNumber(args[1]);
        if (!zone || !IsPlaneZone(*zone)) {
            PrintError("where", "the zone must be 11, 12 or 13 (Hokkaido's zones XI to XIII)");
            return kExitUsage;
        }
        const auto x = ParseDecimal(args[2]);
        const auto y = ParseDecimal(args[3]);
        if (!x || !y) {
            PrintError("where", std::string(!x ? "X" : "Y") + " is not a number of metres: " + (!x ? args[2] : args[3]));
            return kExitUsage;
        }
        const PlaneProjection projection;
        if (!projection.Ready()) {
            PrintError("where", projection.Problem());
            return kExitFailed;
        }
        exact = projection.ToGeographic(*zone, {*x, *y});
        if (!exact || exact->latitude < 0 || exact->longitude < 0) {
            PrintError("where", "X and Y give no position in the north-east quadrant");
            return kExitUsage;
        }
        p = GeoPointOf(*exact);
    } else if (args.size() == 1 && AllDigits(args[0])) {
        const auto parsed = ParseMeshSquare(args[0]);
        if (const auto* fault = std::get_if<MeshCodeFault>(&parsed)) {
            PrintError("where", MeshCodeFaultText(*fault, false) + ": " + args[0]);
            return kExitUsage;
        }
        square = std::get<GeoSquare>(parsed);
        p = square->SouthWest();
    } else if (args.size() == 1) {
        const auto parsed = ParsePositionText(args[0]);
        if (!parsed || (parsed->longitude == 0 && parsed->latitude == 0)) {
            PrintError("where", "not a position: " + args[0]);
            return kExitUsage;
        }
        p = *parsed;
    } else if (args.size() == 2) {
        const auto lon = ParseWholeNumber(args[0]);
        const auto lat = ParseWholeNumber(args[1]);
        if (!lon || !lat) {
            PrintError("where", "longitude and latitude must be integers in tenths of an arc-second");
            return kExitUsage;
        }
        if (*lon < 0 || *lat < 0) {
            PrintError("where", "only east longitude and north latitude are served");
            return kExitUsage;
        }
        p = {*lon, *lat};
    } else {
        PrintError("where", "expected a position text, a longitude and latitude, --zone N X Y or a mesh code (see --help)");
        return kExitUsage;
    }
    const auto mesh = GeoToMesh(p);
    if (!mesh) {
        // Say which of the two lies outside the mesh system: the latitude
        // must give a two-digit first code pair (0 to 66°40′ north).
        const bool latitudeOutside = p.latitude < 0 || p.latitude >= 100 * 24000;
        PrintError("where", latitudeOutside ? "latitude outside 0 to 66°40′ north"
                                            : "longitude outside 100 to 199 degrees east");
        return kExitUsage;
    }
    std::ostringstream out;
    out << "{\n"
        << "  \"longitude\": " << p.longitude << ",\n"
        << "  \"latitude\": " << p.latitude << ",\n"
        << "  \"long\": " << JsonString(FormatPositionLong(p)) << ",\n"
        << "  \"short\": " << JsonString(FormatPositionShort(p)) << ",\n"
        << "  \"firstLevelMesh\": " << JsonString(mesh->code.substr(0, 4)) << ",\n"
        << "  \"secondLevelMesh\": " << JsonString(mesh->code) << ",\n"
        << "  \"thirdLevelMesh\": " << JsonString(ThirdLevelMeshCode(p).value_or("")) << ",\n"
        << "  \"normX\": " << mesh->x << ",\n"
        << "  \"normY\": " << mesh->y << ",\n";
    const PlaneProjection projection;
    if (!projection.Ready()) {
        PrintError("where", projection.Problem());
        return kExitFailed;
    }
    // The plane coordinates of the position as held (rounded to 0.1"), or of
    // the exact place when X/Y were given.
    const Degrees at = exact ? *exact : DegreesOf(p);
    out << "  \"plane\": [";
    for (int zone = kFirstPlaneZone; zone <= kLastPlaneZone; ++zone) {
        const auto xy = projection.ToPlane(zone, at);
        out << (zone == kFirstPlaneZone ? "" : ", ") << "{\"zone\": " << zone << ", \"epsg\": " << PlaneZoneEpsg(zone)
            << ", \"x\": " << (xy ? Real(xy->x) : "null") << ", \"y\": " << (xy ? Real(xy->y) : "null") << "}";
    }
    out << "],\n"
        << "  \"zone\": " << NearestPlaneZone(at.longitude) << ",\n";
    if (exact) {
        out << "  \"exact\": {\"longitude\": " << Real(exact->longitude, "%.10f")
            << ", \"latitude\": " << Real(exact->latitude, "%.10f") << "},\n";
    }
    if (square) {
        out << "  \"square\": {\"west\": " << Real(square->west / 36000.0, "%.10f")
            << ", \"south\": " << Real(square->south / 36000.0, "%.10f")
            << ", \"east\": " << Real(square->east / 36000.0, "%.10f")
            << ", \"north\": " << Real(square->north / 36000.0, "%.10f") << "},\n";
    }
    const int sheet = SheetOfCode(mesh->code);
    if (sheet > 0) {
        const auto& info = SheetTable()[static_cast<std::size_t>(sheet - 1)];
        out << "  \"sheet\": {\"index\": " << sheet << ", \"file\": " << JsonString(info.file)
            << ", \"name\": " << JsonString(info.name) << "}\n";
    } else {
        out << "  \"sheet\": null\n";
    }
    out << "}\n";
    std::cout << out.str();
    return kExitOk;
}

const RegisterCommand kWhere{{"where", "print a position in every form, its mesh and its sheet", kUsage, RunWhere}};

}  // namespace
}  // namespace tundrix::tool
