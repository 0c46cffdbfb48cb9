/*
 * Checks the builder that turns parsed multisegment source text into per-sheet terrain records.
 * Source longitudes and latitudes become grid points, lines are cut at each mesh border, and
 * pieces in one mesh get shared nodes. Every piece goes into the sheet that owns its mesh. Most
 * tests encode each built sheet and parse the bytes back as the loader does, so the encoder and
 * parser are exercised along with the builder.
 */
#include "geo/sheet_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "geo/coordinates.h"
#include "geo/terrain.h"

namespace tundrix {
namespace {

// The records of every sheet file as the loader reads them back, by code.
struct ReadBack {
    // Filled in sheet order, so sheets[s] holds sheet s + 1.
    std::vector<TerrainModel> sheets;  // own what the meshes view
    // Every mesh read back from any sheet, keyed by its six-digit code.
    std::map<std::string, TerrainMesh> meshes;
    // The 1-based sheet number each mesh code was read from.
    std::map<std::string, int> sheetOf;
};

// Encodes each of the kSheetCount built sheets, parses the bytes back and merges their meshes. A
// code that appears in two sheets fails the test, so each mesh must belong to one sheet only. A
// parse failure reports the problem text and byte offset. When out is given it receives the build
// for its counters.
ReadBack BuildAndRead(const std::vector<SourceLine>& lines, SheetBuild* out = nullptr) {
    const SheetBuild build = BuildSheets(lines);
    ReadBack rb;
    for (int s = 0; s < kSheetCount; ++s) {
        const auto bytes = EncodeSheet(build.sheets[static_cast<std::size_t>(s)]);
        TerrainModel& sheet = rb.sheets.emplace_back();
        SheetProblem problem;
        EXPECT_TRUE(ParseSheetBytes(bytes, sheet, problem)) << problem.what << " at " << problem.offset;
        for (const auto& m : sheet.Meshes()) {
            EXPECT_EQ(rb.meshes.count(m.code), 0u) << "mesh " << m.code << " written twice";
            rb.sheetOf[m.code] = s + 1;
            rb.meshes[m.code] = m;
        }
    }
    if (out) *out = build;
    return rb;
}

// A parse failure is reported with its line number, and the test goes on with whatever lines were
// returned.
std::vector<SourceLine> Parse(std::string_view text, SourceRole role) {
    std::vector<SourceLine> lines;
    SourceProblem problem;
    EXPECT_TRUE(ParseMultisegment(text, role, lines, problem)) << "line " << problem.line << ": " << problem.what;
    return lines;
}

// The polyline of a line: start, vertices, end.
std::vector<NormXY> Points(const TerrainLayer& layer, const TerrainLine& line) {
    std::vector<NormXY> pts{line.start};
    for (const auto& v : layer.VerticesOf(line)) pts.push_back(v);
    pts.push_back(line.end);
    return pts;
}

// Both 0 and 10000 are allowed because a piece cut at a border ends exactly on it, in the mesh it
// leaves as well as the one it enters.
void ExpectInsideMesh(const ReadBack& rb) {
    for (const auto& [code, mesh] : rb.meshes)
        for (const auto& layer : mesh.layers)
            for (const auto& line : layer.lines)
                for (const auto& p : Points(layer, line)) {
                    EXPECT_TRUE(p.x >= 0 && p.x <= 10000 && p.y >= 0 && p.y <= 10000)
                        << code << " holds (" << p.x << ", " << p.y << ")";
                }
}

TEST(SheetBuilder, LineCrossingMeshAndFirstLevelBordersIsCutExactlyOnThem) {
    // Northwards from band 62 (sheet 1, 6239) into band 63 (sheet 2, 6339),
    // crossing 41°55' (a mesh border) and 42°00' (a first-level border).
    const auto rb = BuildAndRead(Parse("> Shore Bin # 1, Level 1\n139.52 41.9\n139.57 42.1\n", SourceRole::Shorelines));
    // The line passes two meshes below 42° in band 62 and two above it in band 63, one piece per
    // mesh.
    ASSERT_EQ(rb.meshes.size(), 4u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"623964", 1}, {"623974", 1}, {"633904", 2}, {"633914", 2}};
    for (const auto& [code, sheet] : expected) {
        SCOPED_TRACE(code);
        ASSERT_EQ(rb.meshes.count(code), 1u);
        EXPECT_EQ(rb.sheetOf.at(code), sheet);
        const auto& mesh = rb.meshes.at(code);
        ASSERT_EQ(mesh.layers.size(), 1u);
        ASSERT_EQ(mesh.layers[0].lines.size(), 1u);
        // Level 1 makes a coast line, and a straight segment cut into pieces keeps no inner
        // vertices.
        EXPECT_EQ(mesh.layers[0].lines[0].kind, kCoastKind);
        EXPECT_EQ(mesh.layers[0].lines[0].vertexCount, 0);
    }
    ExpectInsideMesh(rb);
    // Each cut: the southern piece ends on Y = 10000, the northern one starts
    // on Y = 0, with the same X, so both name the same geographic point.
    for (const auto& [south, north] : std::vector<std::pair<std::string, std::string>>{
             {"623964", "623974"}, {"623974", "633904"}, {"633904", "633914"}}) {
        SCOPED_TRACE(south + " -> " + north);
        const auto& a = rb.meshes.at(south).layers[0].lines[0].end;
        const auto& b = rb.meshes.at(north).layers[0].lines[0].start;
        EXPECT_EQ(a.y, 10000);
        EXPECT_EQ(b.y, 0);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(MeshToGeo(south, a.x, a.y), MeshToGeo(north, b.x, b.y));
    }
    // 41°55' is 2/24 of the way: X = 1600 + 4000 / 12 = 1933.3 -> 1933.
    EXPECT_EQ(rb.meshes.at("623964").layers[0].lines[0].end.x, 1933);
}

TEST(SheetBuilder, ClosedLakeRingAroundAMeshCornerGivesOneLinePerMesh) {
    // A lake around the corner 141°30'E 43°00'N, starting inside the south-west
    // mesh; then a small lake inside one mesh.
    const auto rb = BuildAndRead(Parse("> Shore Bin # 2, Level 2\n"
                                       "141.48 42.99\n141.52 42.99\n141.52 43.01\n141.48 43.01\n141.48 42.99\n"
                                       "> Shore Bin # 2, Level 2\n"
                                       "141.1 43.1\n141.11 43.1\n141.11 43.11\n141.1 43.1\n",
                                       SourceRole::Shorelines));
    // Four meshes around the corner, plus mesh 644150 for the small lake.
    ASSERT_EQ(rb.meshes.size(), 5u);
    for (const char* code : {"644133", "644134", "644143", "644144"}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(rb.meshes.count(code), 1u);
        const auto& mesh = rb.meshes.at(code);
        ASSERT_EQ(mesh.layers.size(), 2u);
        // Level 2 puts both rings in the water layer as lake shores, yet the coast layer is still
        // written, empty.
        EXPECT_TRUE(mesh.layers[0].lines.empty());
        ASSERT_EQ(mesh.layers[1].lines.size(), 1u) << "the ring's first and last pieces are one line";
        const auto& line = mesh.layers[1].lines[0];
        EXPECT_EQ(line.kind, kLakeShoreKind);
        EXPECT_EQ(line.vertexCount, 1);  // the ring's corner in this mesh
        // Each piece ends on two mesh borders and gets one node per end.
        EXPECT_EQ(mesh.layers[1].nodes.size(), 2u);
    }
    // South-west mesh: from the north border round the corner to the east border.
    const auto& sw = rb.meshes.at("644133").layers[1].lines[0];
    EXPECT_EQ(sw.start.y, 10000);
    EXPECT_EQ(sw.end.x, 10000);
    ExpectInsideMesh(rb);

    const auto& small = rb.meshes.at("644150").layers[1];
    ASSERT_EQ(small.lines.size(), 1u);
    EXPECT_EQ(small.nodes.size(), 1u);
    // The small ring never leaves its mesh, so it stays one closed line: its start is its end, its
    // two middle points are vertices, and it has a single node.
    EXPECT_EQ(small.lines[0].start, small.lines[0].end);
    EXPECT_EQ(small.lines[0].vertexCount, 2);
}

TEST(SheetBuilder, PointsOnBordersAndCorners) {
    // Grid points: mesh (C, R) spans C * 10000 .. (C + 1) * 10000.
    struct Case {
        const char* name;
        std::vector<GridPoint> line;
        std::vector<std::pair<int, int>> meshes;        // (C, R) of each piece
        std::vector<std::vector<GridPoint>> pieces;     // their points
    };
    // In the westward case x reaches 10000 halfway along, at y 10100, and y reaches 10000 at
    // 0.625, at x 9875, so the pieces run through meshes (1,1), (0,1) and (0,0). In the graze,
    // both crossings round onto the corner, so the two cuts merge and no single-point piece is
    // made for mesh (1,0).
    const std::vector<Case> cases = {
        {"vertex on a border where the line passes: cut there, nothing added",
         {{9000, 500}, {10000, 500}, {11000, 700}},
         {{0, 0}, {1, 0}},
         {{{9000, 500}, {10000, 500}}, {{10000, 500}, {11000, 700}}}},
        {"vertex on a border where the line turns back: one piece",
         {{9000, 500}, {10000, 600}, {9000, 700}},
         {{0, 0}},
         {{{9000, 500}, {10000, 600}, {9000, 700}}}},
        {"segment through a mesh corner: one cut at the corner, no piece beside it",
         {{9200, 8800}, {10800, 11200}},
         {{0, 0}, {1, 1}},
         {{{9200, 8800}, {10000, 10000}}, {{10000, 10000}, {10800, 11200}}}},
        {"crossing at half a unit rounds to even (0.5 -> 0)",
         {{9999, 0}, {10001, 1}},
         {{0, 0}, {1, 0}},
         {{{9999, 0}, {10000, 0}}, {{10000, 0}, {10001, 1}}}},
        {"crossing at half a unit rounds to even (1.5 -> 2)",
         {{9999, 1}, {10001, 2}},
         {{0, 0}, {1, 0}},
         {{{9999, 1}, {10000, 2}}, {{10000, 2}, {10001, 2}}}},
        {"westwards and southwards over negative-side borders",
         {{10500, 10500}, {9500, 9700}},
         {{1, 1}, {0, 1}, {0, 0}},
         {{{10500, 10500}, {10000, 10100}}, {{10000, 10100}, {9875, 10000}}, {{9875, 10000}, {9500, 9700}}}},
        {"graze of a corner that rounds to the corner leaves no one-point piece",
         {{9997, 9996}, {10002, 10002}},
         {{0, 0}, {1, 1}},
         {{{9997, 9996}, {10000, 10000}}, {{10000, 10000}, {10002, 10002}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pieces must come in walking order, each tagged with the column and row of its mesh, and
        // neighbouring pieces share the cut point.
        const auto pieces = ClipAtMeshBorders(c.line);
        ASSERT_EQ(pieces.size(), c.meshes.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].column, c.meshes[i].first) << "piece " << i;
            EXPECT_EQ(pieces[i].row, c.meshes[i].second) << "piece " << i;
            EXPECT_EQ(pieces[i].points, c.pieces[i]) << "piece " << i;
        }
    }
}

TEST(SheetBuilder, RiverLeavingEverySheetKeepsOnlyItsPiecesInSheets) {
    // From square 6240 (sheet 1) south into 6140, which no sheet holds; the
    // second river lies wholly outside.
    SheetBuild build;
    const auto rb = BuildAndRead(Parse("> River Bin # 3, Level 3\n140.5 41.36\n140.5 41.30\n140.51 41.2\n"
                                       "> River Bin # 4, Level 1\n140.5 40.9\n140.6 40.95\n",
                                       SourceRole::Rivers),
                                 &build);
    // Only mesh 624004 is written; pieces in square 6140, which no sheet holds, are counted and
    // then dropped.
    ASSERT_EQ(rb.meshes.size(), 1u);
    const auto& mesh = rb.meshes.at("624004");
    EXPECT_EQ(rb.sheetOf.at("624004"), 1);
    // Rivers go in the second layer, leaving the coast layer empty.
    ASSERT_EQ(mesh.layers.size(), 2u);
    EXPECT_TRUE(mesh.layers[0].lines.empty());
    ASSERT_EQ(mesh.layers[1].lines.size(), 1u);
    EXPECT_EQ(mesh.layers[1].lines[0].kind, kRiverKind);
    // The kept piece is cut on the mesh's south border, where the river leaves for 6140.
    EXPECT_EQ(mesh.layers[1].lines[0].end.y, 0);
    // Every dropped piece, from both rivers, lies in square 6140, so all of them are counted
    // against that one square.
    EXPECT_EQ(build.piecesKept, 1);
    EXPECT_EQ(build.piecesOutside, 4);
    EXPECT_EQ(build.squaresOutside, (std::map<std::string, std::int64_t>{{"6140", 4}}));
}

TEST(SheetBuilder, PiecesMeetingInAMeshShareANode) {
    // A shore cut in two segments (as GMT splits its data by bins), meeting
    // inside one mesh, and a lake shore of the same mesh in layer 2.
    const auto rb = BuildAndRead(Parse("> Level 1\n141.2 43.1\n141.21 43.1\n"
                                       "> Level 1\n141.21 43.1\n141.22 43.105\n141.23 43.1\n"
                                       "> Level 3\n141.22 43.11\n141.23 43.11\n",
                                       SourceRole::Shorelines));
    ASSERT_EQ(rb.meshes.size(), 1u);
    const auto& mesh = rb.meshes.begin()->second;
    ASSERT_EQ(mesh.layers.size(), 2u);
    const auto& coast = mesh.layers[0];
    ASSERT_EQ(coast.lines.size(), 2u);
    // The two Level 1 segments meet at 141.21, 43.1, so their pieces share a node, giving three:
    // the start, the meeting point and the end.
    EXPECT_EQ(coast.nodes.size(), 3u);
    EXPECT_EQ(coast.lines[0].end, coast.lines[1].start);
    EXPECT_EQ(coast.lines[1].vertexCount, 1);
    ASSERT_EQ(mesh.layers[1].lines.size(), 1u);
    // Level 3 also becomes a lake shore in the water layer.
    EXPECT_EQ(mesh.layers[1].lines[0].kind, kLakeShoreKind);
}

TEST(SheetBuilder, SameInputGivesSameBytes) {
    const char* text = "> Level 1\n141.48 42.99\n141.52 42.99\n141.52 43.01\n141.48 43.01\n141.48 42.99\n"
                       "> Level 1\n139.52 41.9\n139.57 42.1\n";
    const auto a = BuildSheets(Parse(text, SourceRole::Shorelines));
    const auto b = BuildSheets(Parse(text, SourceRole::Shorelines));
    // Building twice from the same text must give byte-identical sheets, so the output order
    // depends on the input alone.
    for (std::size_t s = 0; s < a.sheets.size(); ++s) EXPECT_EQ(EncodeSheet(a.sheets[s]), EncodeSheet(b.sheets[s]));
    // Records are in code order.
    const auto& sheet6 = a.sheets[5];
    ASSERT_EQ(sheet6.size(), 4u);
    // Strictly increasing codes also rule out a repeated record.
    for (std::size_t i = 1; i < sheet6.size(); ++i) EXPECT_LT(sheet6[i - 1].code, sheet6[i].code);
}

TEST(SheetBuilder, MultisegmentText) {
    struct Case {
        const char* name;
        const char* text;
        SourceRole role;
        int lines;        // segments read, or -1 for a fault
        int faultLine;
    };
    // Shoreline segments need a Level from 1 to 3 in their header, while rivers accept points with
    // no header. Segments with fewer than two distinct points are dropped without a fault.
    // Longitudes west of 100° lie outside the mesh system. A fault case expects failure, the
    // 1-based line at fault, and an empty result.
    const std::vector<Case> cases = {
        {"CR LF, comments, blanks and extra columns", "# made by gmt\r\n> Bin 1, Level 1\r\n141.1\t43.1\t7\r\n\r\n141.2 43.2\r\n",
         SourceRole::Shorelines, 1, 0},
        {"a one-point segment and an empty one are dropped", "> Level 1\n141.1 43.1\n> Level 2\n> Level 2\n141.1 43.1\n141.2 43.1\n",
         SourceRole::Shorelines, 1, 0},
        {"repeated points collapse", "> Level 1\n141.1 43.1\n141.1 43.1\n", SourceRole::Shorelines, 0, 0},
        {"rivers need no level", "141.1 43.1\n141.2 43.2\n> River\n141.3 43.1\n141.4 43.2\n", SourceRole::Rivers, 2, 0},
        {"shoreline without a level", "> Shore Bin # 1\n141.1 43.1\n", SourceRole::Shorelines, -1, 1},
        {"shoreline points before any header", "141.1 43.1\n141.2 43.1\n", SourceRole::Shorelines, -1, 1},
        {"unknown level", "> Level 1\n141.1 43.1\n> Level 5\n141.1 43.1\n", SourceRole::Shorelines, -1, 3},
        {"not a number", "> Level 1\n141.1 43.1\n141.2 north\n", SourceRole::Shorelines, -1, 3},
        {"one column", "> Level 1\n141.1\n", SourceRole::Shorelines, -1, 2},
        {"outside the mesh system", "> Level 1\n99.5 43.1\n", SourceRole::Shorelines, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SourceLine> out;
        SourceProblem problem;
        const bool ok = ParseMultisegment(c.text, c.role, out, problem);
        if (c.lines < 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(problem.line, c.faultLine) << problem.what;
            EXPECT_TRUE(out.empty());
        } else {
            EXPECT_TRUE(ok) << problem.what;
            EXPECT_EQ(static_cast<int>(out.size()), c.lines);
        }
    }
    std::vector<SourceLine> out;
    SourceProblem problem;
    ASSERT_TRUE(ParseMultisegment("> L, Level 1\n141.1 43.1\n141.2 43.1\n> Level 2\n141.1 43.1\n141.2 43.1\n"
                                  "> Level 3\n141.1 43.1\n141.2 43.1\n",
                                  SourceRole::Shorelines, out, problem));
    ASSERT_EQ(out.size(), 3u);
    // Level 1 maps to the coast layer; Levels 2 and 3 both map to the water layer as lake shores.
    EXPECT_EQ(std::make_pair(out[0].layer, out[0].kind), std::make_pair(kCoastLayer, kCoastKind));
    EXPECT_EQ(std::make_pair(out[1].layer, out[1].kind), std::make_pair(kWaterLayer, kLakeShoreKind));
    EXPECT_EQ(std::make_pair(out[2].layer, out[2].kind), std::make_pair(kWaterLayer, kLakeShoreKind));
    // Grid x is degrees east of 100° times 80000, which is eight meshes of 10000 units. Grid y is
    // degrees of latitude times 120000, which is twelve meshes. So 141.1 gives 41 * 80000 + 8000
    // and 43.1 gives 43 * 120000 + 12000.
    EXPECT_EQ(out[0].points.front(), (GridPoint{41 * 80000 + 8000, 43 * 120000 + 12000}));
}

}  // namespace
}  // namespace tundrix
