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
#include "tool/where_json.h"

namespace tundrix::tool {
namespace {

// The four argument forms listed here are told apart in RunWhere by the first argument and the
// argument count.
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

// An empty string is not all digits, so "" cannot be taken for a mesh code.
bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// exact is set only by the --zone form and square only by the mesh-code form; every form ends in a
// GeoPoint p for PrintWhere.
int RunWhere(const std::vector<std::string>& args) {
    GeoPoint p;
    std::optional<Degrees> exact;
    std::optional<GeoSquare> square;
    // --zone is checked first and needs exactly four arguments: the flag, the zone, X and Y.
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
            // The message names the first of X and Y that did not parse, with its text.
            PrintError("where", std::string(!x ? "X" : "Y") + " is not a number of metres: " + (!x ? args[2] : args[3]));
            return kExitUsage;
        }
        // A projection that is not ready is treated as a failure of the environment (kExitFailed),
        // not of the command line.
        const PlaneProjection projection;
        if (!projection.Ready()) {
            PrintError("where", projection.Problem());
            return kExitFailed;
        }
        exact = projection.ToGeographic(*zone, {*x, *y});
        // A failed conversion and a result with negative latitude or longitude are both rejected
        // as a usage fault.
        if (!exact || exact->latitude < 0 || exact->longitude < 0) {
            PrintError("where", "X and Y give no position in the north-east quadrant");
            return kExitUsage;
        }
        // p is derived from exact with GeoPointOf, while exact itself is kept so that the
        // unrounded value can also be printed.
        p = GeoPointOf(*exact);
    } else if (args.size() == 1 && AllDigits(args[0])) {
        const auto parsed = ParseMeshSquare(args[0]);
        if (const auto* fault = std::get_if<MeshCodeFault>(&parsed)) {
            PrintError("where", MeshCodeFaultText(*fault, false) + ": " + args[0]);
            return kExitUsage;
        }
        square = std::get<GeoSquare>(parsed);
        // A mesh code stands for its square, and the position taken is the square's south-west
        // corner.
        p = square->SouthWest();
    } else if (args.size() == 1) {
        const auto parsed = ParsePositionText(args[0]);
        // A position that parses to longitude 0 and latitude 0 is refused like text that does not
        // parse.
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
        // Both numbers are taken as given, in tenths of an arc-second, with no rounding.
        p = {*lon, *lat};
    } else {
        PrintError("where", "expected a position text, a longitude and latitude, --zone N X Y or a mesh code (see --help)");
        return kExitUsage;
    }
    return PrintWhere("where", p, exact, square, {}, kExitUsage);
}

const RegisterCommand kWhere{{"where", "print a position in every form, its mesh and its sheet", kUsage, RunWhere}};

}  // namespace
}  // namespace tundrix::tool
