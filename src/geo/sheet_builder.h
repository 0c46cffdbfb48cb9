#pragma once
// Builds the 15 terrain sheet files from shoreline and river polylines given
// as multisegment text (the output of `gmt coast -M`: ">" header lines, then
// one "longitude latitude" pair per line in decimal degrees).
//
// Every polyline is cut at the second-level mesh borders (7'30" x 5'). The
// cutting works on grid points in whole normalised units, so a cut point lies
// exactly on the border and the two pieces of a cut line hold the same
// geographic point (X = 10000 in the western mesh, X = 0 in the eastern one).
// The output depends only on the input: the same text gives the same bytes.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geo/terrain.h"

namespace tundrix {

// A point in normalised units continued across all meshes:
// x = C * 10000 + X and y = R * 10000 + Y, where C and R are the global
// column and row indices of the mesh and X, Y the normalised offsets in it.
struct GridPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// The nearest grid point of a position in decimal degrees (ties to even).
GridPoint GridPointOfDegrees(double longitude, double latitude);

// Layers and kinds of the generated terrain. The renderer draws layer 1 kind 0
// and layer 2 of any kind but 9, so all three show.
inline constexpr std::int16_t kCoastLayer = 1;
inline constexpr std::int32_t kCoastKind = 0;
inline constexpr std::int16_t kWaterLayer = 2;
inline constexpr std::int32_t kLakeShoreKind = 1;
inline constexpr std::int32_t kRiverKind = 2;

struct SourceLine {
    std::int16_t layer = kCoastLayer;  // 1-based
    std::int32_t kind = kCoastKind;
    std::vector<GridPoint> points;
};

enum class SourceRole {
    Shorelines,  // segment headers carry "Level n": 1 sea shore, 2 lake, 3 island in a lake, 4 pond
    Rivers,      // every segment is a river, whatever its level
};

struct SourceProblem {
    int line = 0;  // 1-based line number of the fault in the text
    std::string what;
};

// Parses multisegment text and appends one SourceLine per segment of two or
// more distinct grid points. Returns false with the line number of the first
// fault (a data line that is not two numbers, a shoreline segment without a
// known level) and appends nothing then.
bool ParseMultisegment(std::string_view text, SourceRole role, std::vector<SourceLine>& out,
                       SourceProblem& problem);

// One piece of a polyline inside one second-level mesh, in grid points.
struct MeshPiece {
    std::int32_t column = 0;  // global mesh indices C and R
    std::int32_t row = 0;
    std::vector<GridPoint> points;  // at least two, no two neighbours equal
};

// Cuts a polyline at the mesh borders. Cut points lie exactly on a border;
// the coordinate along the border is rounded to the nearest unit (ties to
// even) in exact integer arithmetic. A vertex that lies on a border where the
// line passes into another mesh is a cut point too. Pieces that shrink to a
// single point (a line grazing a mesh corner) are left out. A closed polyline
// whose first and last pieces share a mesh gets those two joined into one
// piece, so a ring that does not leave its mesh is one closed line.
// Coordinates up to about 10^9 units keep the integer products in range; the
// whole mesh system is far smaller.
std::vector<MeshPiece> ClipAtMeshBorders(std::span<const GridPoint> points);

struct BuiltLine {
    std::int32_t kind = 0;
    std::int32_t startNode = 0;  // 1-based into the layer's nodes
    std::int32_t endNode = 0;
    std::vector<NormXY> vertices;  // the points between start and end
};

struct BuiltLayer {
    std::vector<NormXY> nodes;  // line ends; lines meeting at a point share its node
    std::vector<BuiltLine> lines;
};

struct BuiltMesh {
    std::string code;  // six digits
    std::vector<BuiltLayer> layers;  // as many as the highest layer that holds a line
};

struct SheetBuild {
    // sheets[i] holds the records of sheet i + 1, sorted by mesh code.
    std::array<std::vector<BuiltMesh>, kSheetCount> sheets;
    std::int64_t piecesKept = 0;
    std::int64_t piecesOutside = 0;  // pieces in first-level squares of no sheet
    std::map<std::string, std::int64_t> squaresOutside;  // those squares ("6140") and their pieces
};

// Clips every line and files each piece under the sheet that holds its
// first-level square. Lines keep their input order within a layer.
SheetBuild BuildSheets(std::span<const SourceLine> lines);

// The bytes of one sheet file holding these records in this order.
std::vector<std::uint8_t> EncodeSheet(std::span<const BuiltMesh> meshes);

}  // namespace tundrix
