/*
 * Builds the JSON for a position in a string stream and prints it only at the end, so a failure
 * part-way leaves standard output empty. GeoToMesh decides whether there is anything to print.
 * PlaneProjection then gives X/Y per zone, the optional fields follow, then the caller's extra
 * lines, and the sheet closes the object.
 */
#include "tool/where_json.h"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "files/json_text.h"
#include "geo/sheet_area.h"
#include "geo/terrain.h"
#include "tool/tool_command.h"

namespace tundrix::tool {

std::string Real(double v, const char* format) {
    char text[64];
    // snprintf cuts the text at 63 characters and always ends it, so an over-long result is
    // shortened, never overrun.
    std::snprintf(text, sizeof text, format, v);
    return text;
}

int PrintWhere(const std::string& command, GeoPoint p, const std::optional<Degrees>& exact,
               const std::optional<GeoSquare>& square, const std::string& extra, int outsideExit) {
    const auto mesh = GeoToMesh(p);
    if (!mesh) {
        // Say which of the two lies outside the mesh system: the latitude
        // must give a two-digit first code pair (0 to 66°40′ north).
        const bool latitudeOutside = p.latitude < 0 || p.latitude >= 100 * 24000;
        PrintError(command, latitudeOutside ? "latitude outside 0 to 66°40′ north"
                                            : "longitude outside 100 to 199 degrees east");
        return outsideExit;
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
    // Checked before anything is printed, so this failure gives kExitFailed with nothing on
    // standard output.
    if (!projection.Ready()) {
        PrintError(command, projection.Problem());
        return kExitFailed;
    }
    // The plane coordinates of the position as held (rounded to 0.1"), or of
    // the exact place when X/Y were given.
    const Degrees at = exact ? *exact : DegreesOf(p);
    out << "  \"plane\": [";
    for (int zone = kFirstPlaneZone; zone <= kLastPlaneZone; ++zone) {
        const auto xy = projection.ToPlane(zone, at);
        // A zone where ToPlane gives nothing is written with null x and y, so every zone keeps one
        // entry.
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
    // extra is written as given, so each of its lines must end in ",\n"; the sheet field that
    // follows has no comma of its own.
    out << extra;
    const int sheet = SheetOfCode(mesh->code);
    if (sheet > 0) {
        // Sheet numbers start at 1, so entry sheet-1 of SheetTable is used; a number of 0 or less
        // prints null.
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

}  // namespace tundrix::tool
