#pragma once
// The JSON object that `tundrix-tool where` prints for a position, shared by
// the commands that end in a position (where, gnss).

#include <optional>
#include <string>

#include "coords/mesh_square.h"
#include "coords/plane.h"
#include "geo/coordinates.h"

namespace tundrix::tool {

// A real number in a printf format ("%.6f" unless told).
std::string Real(double v, const char* format = "%.6f");

// Prints the object for `p` on standard output: every form of the position,
// its mesh codes and offsets, its plane X/Y in the three zones (of `exact`
// when given, else of `p`), "exact" and "square" when given, then `extra`
// (whole lines of further fields, each ending in ",\n"), then its sheet.
// A position outside the mesh system is reported as COMMAND's error and
// gives `outsideExit`; PROJ not ready gives kExitFailed.
int PrintWhere(const std::string& command, GeoPoint p, const std::optional<Degrees>& exact,
               const std::optional<GeoSquare>& square, const std::string& extra, int outsideExit);

}  // namespace tundrix::tool
