// tundrix-tool where: everything the program knows about one position.

#include <iostream>
#include <sstream>

#include "files/json_text.h"
#include "geo/coordinates.h"
#include "geo/sheet_area.h"
#include "geo/terrain.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool where POSITION\n"
    "       tundrix-tool where LONGITUDE LATITUDE\n\n"
    "POSITION is a position text as the data files hold it, e.g.\n"
    "  北緯43度3分5.2秒東経141°20′0″   or the compact form 430305.2,1412000.0\n"
    "LONGITUDE and LATITUDE are integers in tenths of an arc-second.\n"
    "Prints one JSON object: the position in every form, its mesh codes and\n"
    "normalised offsets, and the terrain sheet whose area holds it.\n";

int RunWhere(const std::vector<std::string>& args) {
    GeoPoint p;
    if (args.size() == 1) {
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
        PrintError("where", "expected a position text or a longitude and latitude (see --help)");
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
        << "  \"normX\": " << mesh->x << ",\n"
        << "  \"normY\": " << mesh->y << ",\n";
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
