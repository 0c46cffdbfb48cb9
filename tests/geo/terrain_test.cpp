/*
 * Tests LoadTerrainSheets and ParseSheetBytes against sheet files built byte by byte with
 * SheetRecordBytes in a temporary folder. Selected sheets map to files: sheet 1 is 6239.dat, 2 is
 * 6339.dat and 6 is 6441.dat. Sheets load in ascending order into one TerrainModel whose meshes
 * are numbered from 1. A missing or broken file adds one entry to problems, with its file and byte
 * offset, and contributes no meshes, while the other sheets still load. A layer holds a node table
 * and lines that name nodes by 1-based index, each line with its own vertex list read through
 * VerticesOf.
 */
#include "geo/terrain.h"

#include <gtest/gtest.h>

#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

using testing::SheetRecordBytes;
using testing::TempDir;

// Turns 1-based sheet numbers into the 0-based flag array. A number outside 1..kSheetCount would
// index past the array.
std::array<bool, kSheetCount> Select(std::initializer_list<int> sheets) {
    std::array<bool, kSheetCount> s{};
    for (int i : sheets) s[static_cast<std::size_t>(i - 1)] = true;
    return s;
}

// One mesh with a closed ring (start node = end node) and an open line.
SheetRecordBytes SampleSheet(const std::string& code) {
    // The record announces two layers. The first has three nodes and two lines, and the second has
    // no nodes and no lines. Line takes a kind, a start node and an end node, both 1-based, then
    // the vertices: node 1 is {0,0} and node 3 is {9999,0}.
    SheetRecordBytes b;
    b.Record(code, 2)
        .Layer({{0, 0}, {5000, 5000}, {9999, 0}}, 2)
        .Line(0, 1, 1, {{100, 100}, {200, 100}})
        .Line(0, 2, 3, {})
        .Layer({}, 0);
    return b;
}

TEST(LoadTerrainSheets, ReadsRecordsLayersLinesAndRings) {
    TempDir dir;
    SampleSheet("623900").WriteTo(dir / "6239.dat");
    const auto r = LoadTerrainSheets(Select({1}), dir.Path());
    ASSERT_TRUE(r.problems.empty());
    ASSERT_EQ(r.model.MeshCount(), 1);
    const auto& mesh = r.model.Mesh(1);
    EXPECT_EQ(mesh.code, "623900");
    ASSERT_EQ(mesh.layers.size(), 2u);
    const auto& layer = mesh.layers[0];
    ASSERT_EQ(layer.lines.size(), 2u);
    const auto& ring = layer.lines[0];
    // Both ends come from node 1, so they are equal. VerticesOf returns only the two listed
    // vertices, not the node ends.
    EXPECT_EQ(ring.start, (NormXY{0, 0}));
    EXPECT_EQ(ring.end, ring.start);
    ASSERT_EQ(layer.VerticesOf(ring).size(), 2u);
    EXPECT_EQ(layer.VerticesOf(ring)[1], (NormXY{200, 100}));
    EXPECT_EQ(layer.lines[1].start, (NormXY{5000, 5000}));
    EXPECT_EQ(layer.lines[1].end, (NormXY{9999, 0}));
    EXPECT_TRUE(layer.VerticesOf(layer.lines[1]).empty());
    EXPECT_TRUE(mesh.layers[1].nodes.empty());
}

TEST(LoadTerrainSheets, EmptyFileAndZeroCountsGiveEmptyLists) {
    TempDir dir;
    // An empty file yields no records and no problem. In the other file, Record("633900", 0) gives
    // a mesh without layers. The next record declares one layer, which Layer({}, 0) leaves empty.
    SheetRecordBytes{}.WriteTo(dir / "6239.dat");
    SheetRecordBytes zero;
    zero.Record("633900", 0).Record("633901", 1).Layer({}, 0);
    zero.WriteTo(dir / "6339.dat");
    const auto r = LoadTerrainSheets(Select({1, 2}), dir.Path());
    EXPECT_TRUE(r.problems.empty());
    ASSERT_EQ(r.model.MeshCount(), 2);
    EXPECT_TRUE(r.model.Mesh(1).layers.empty());
    EXPECT_EQ(r.model.Mesh(2).layers.size(), 1u);
}

TEST(LoadTerrainSheets, TheSheetLoadedFirstWinsASharedMesh) {
    TempDir dir;
    SampleSheet("644100").WriteTo(dir / "6441.dat");   // sheet 6
    SheetRecordBytes other;
    // Sheet 1 loads first and adds an empty 644100 and then 623900. Sheet 6's own 644100 is still
    // counted, making three meshes, but FindTerrainMesh returns the first match, mesh 1, whose
    // layers are empty.
    other.Record("644100", 0).Record("623900", 0);
    other.WriteTo(dir / "6239.dat");                    // sheet 1, loaded first
    const auto r = LoadTerrainSheets(Select({1, 6}), dir.Path());
    ASSERT_EQ(r.model.MeshCount(), 3);
    EXPECT_EQ(r.model.FindTerrainMesh("644100"), 1);
    EXPECT_TRUE(r.model.Mesh(1).layers.empty());
    EXPECT_EQ(r.model.FindTerrainMesh("623900"), 2);
    EXPECT_EQ(r.model.FindTerrainMesh("999999"), 0);
    // Codes are compared whole, so "6441" does not match "644100". A result of 0 means not found.
    EXPECT_EQ(r.model.FindTerrainMesh("6441"), 0);  // padded, not a prefix match
}

TEST(LoadTerrainSheets, BrokenFilesAreSkippedWholeAndReported) {
    const auto good = SampleSheet("623900");
    // Each case pairs bytes for sheet 1 with the offset the problem must carry. For example, with
    // a one-node table, a start node of 0 is reported at 24 and an end node of 2 at 28.
    struct Case { const char* name; std::vector<std::uint8_t> bytes; std::optional<std::uint64_t> offset; } cases[] = {
        {"cut inside the record header", good.Truncated(5), 0},
        {"cut inside the node table", good.Truncated(20), 16},
        {"cut inside the line list", good.Truncated(54), 28},
        {"start node 0", SheetRecordBytes{}.Record("623900", 1).Layer({{1, 1}}, 1).Line(0, 0, 1, {}).Bytes(), 24},
        {"end node past the table", SheetRecordBytes{}.Record("623900", 1).Layer({{1, 1}}, 1).Line(0, 1, 2, {}).Bytes(), 28},
        {"absurd line count", SheetRecordBytes{}.Record("623900", 1).Layer({}, 0x7fffffff).Bytes(), 16},
        {"negative vertex count", SheetRecordBytes{}.Record("623900", 1).Layer({{1, 1}}, 1).Line(0, 1, 1, {}).Bytes(), 32},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the file's last byte, the top byte of the vertex count per the comment, so
        // the count reads as negative when taken as a signed 32-bit value.
        if (std::string(c.name) == "negative vertex count") c.bytes[c.bytes.size() - 1] = 0xFF;  // 0xFF000000
        TempDir dir;
        SheetRecordBytes::WriteBytes(dir / "6239.dat", c.bytes);
        // A good sheet 2 is written each time. MeshCount of 1 then shows that nothing of the
        // broken sheet is kept, not even records read before the fault.
        SampleSheet("633900").WriteTo(dir / "6339.dat");
        const auto r = LoadTerrainSheets(Select({1, 2}), dir.Path());
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].file, "6239.dat");
        EXPECT_EQ(r.problems[0].offset, c.offset) << r.problems[0].what;
        ASSERT_EQ(r.model.MeshCount(), 1);  // the other sheet still loads
        EXPECT_EQ(r.model.Mesh(1).code, "633900");
    }
}

TEST(LoadTerrainSheets, AFolderInPlaceOfASheetIsReportedNotACrash) {
    // std::ifstream opens a folder and reports an enormous size: the load
    // once died in bad_alloc.
    TempDir dir;
    // A directory named like the sheet file must become a problem entry while sheet 2 still loads.
    std::filesystem::create_directory(dir / "6239.dat");
    SampleSheet("633900").WriteTo(dir / "6339.dat");
    const auto r = LoadTerrainSheets(Select({1, 2}), dir.Path());
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].what, "not a regular file");
    EXPECT_EQ(r.model.MeshCount(), 1);
}

// 80 MB of zero bytes parse as ten million empty records: the tool called
// such a file a valid sheet while the loader refused it, after building every
// record in memory.
TEST(ParseSheetBytes, NoMoreRecordsThanAModelHolds) {
    // kMaxTerrainMeshes records of 8 zero bytes each parse as empty records and fill the model
    // exactly to its limit. One more 8-byte record is refused at offset full.size(), where that
    // record starts. The model passed in stays empty, so a failed parse keeps none of the records
    // it read.
    const std::vector<std::uint8_t> full(static_cast<std::size_t>(kMaxTerrainMeshes) * 8, 0);
    TerrainModel model;
    SheetProblem problem;
    ASSERT_TRUE(ParseSheetBytes(full, model, problem)) << problem.what;
    EXPECT_EQ(model.MeshCount(), kMaxTerrainMeshes);

    std::vector<std::uint8_t> over = full;
    over.resize(over.size() + 8, 0);
    TerrainModel none;
    EXPECT_FALSE(ParseSheetBytes(over, none, problem));
    EXPECT_EQ(problem.offset, full.size());
    EXPECT_EQ(problem.what, "more than 32767 records");
    EXPECT_TRUE(none.Empty());
}

TEST(LoadTerrainSheets, MissingFileIsReportedAndReloadStartsAfresh) {
    TempDir dir;
    SampleSheet("633900").WriteTo(dir / "6339.dat");
    // Sheet 1 is missing on the first call. The second call, made after the file is written,
    // returns a model without 633900, so each call builds its model from scratch.
    const auto first = LoadTerrainSheets(Select({1, 2}), dir.Path());
    ASSERT_EQ(first.problems.size(), 1u);
    EXPECT_EQ(first.problems[0].file, "6239.dat");
    EXPECT_EQ(first.model.MeshCount(), 1);
    SampleSheet("623900").WriteTo(dir / "6239.dat");
    const auto second = LoadTerrainSheets(Select({1}), dir.Path());
    ASSERT_EQ(second.model.MeshCount(), 1);
    EXPECT_EQ(second.model.Mesh(1).code, "623900");
    EXPECT_EQ(second.model.FindTerrainMesh("633900"), 0);
}

// Meshes view arrays that the model owns: a copy of the model, or a mesh
// appended to another model, must stay whole once the loaded model is gone.
TEST(TerrainModel, CopiesAndAppendedMeshesOutliveTheLoadedModel) {
    TempDir dir;
    SampleSheet("623900").WriteTo(dir / "6239.dat");
    TerrainModel copy;
    TerrainModel appended;
    {
        // r is destroyed at the end of this scope. copy and appended must still read every node,
        // line and vertex after that.
        auto r = LoadTerrainSheets(Select({1}), dir.Path());
        ASSERT_EQ(r.model.MeshCount(), 1);
        copy = r.model;
        appended.Append(r.model.Mesh(1));
    }
    for (const TerrainModel* m : {&copy, &appended}) {
        ASSERT_EQ(m->FindTerrainMesh("623900"), 1);
        const TerrainLayer& layer = m->Mesh(1).layers[0];
        ASSERT_EQ(layer.lines.size(), 2u);
        EXPECT_EQ(layer.lines[1].start, (NormXY{5000, 5000}));
        ASSERT_EQ(layer.VerticesOf(layer.lines[0]).size(), 2u);
        EXPECT_EQ(layer.VerticesOf(layer.lines[0])[1], (NormXY{200, 100}));
        EXPECT_EQ(m->Mesh(1).layers[0].nodes[2], (NormXY{9999, 0}));
    }
}


// Lines are laid in room kept after the files' bytes as far as it goes, then
// in blocks of their own: a sheet of thousands of lines without vertices
// (more than that room holds), and a second one after it, load whole.
TEST(LoadTerrainSheets, LinesBeyondTheKeptRoomLoadWhole) {
    TempDir dir;
    // Builds one layer with two nodes and `lines` lines. The lines alternate between 1→2 and 2→1,
    // have no vertices, and use their index as kind.
    const auto sheet = [](const std::string& code, int lines) {
        SheetRecordBytes b;
        b.Record(code, 1).Layer({{1, 2}, {3, 4}}, lines);
        for (int i = 0; i < lines; ++i) b.Line(i, 1 + i % 2, 2 - i % 2, {});
        return b;
    };
    sheet("623900", 5000).WriteTo(dir / "6239.dat");
    sheet("633900", 3000).WriteTo(dir / "6339.dat");
    const auto r = LoadTerrainSheets(Select({1, 2}), dir.Path());
    ASSERT_TRUE(r.problems.empty());
    ASSERT_EQ(r.model.MeshCount(), 2);
    for (const auto& [mesh, lines] : {std::pair{1, 5000}, std::pair{2, 3000}}) {
        const auto& layer = r.model.Mesh(mesh).layers[0];
        ASSERT_EQ(layer.lines.size(), static_cast<std::size_t>(lines));
        // Each line's kind and ends are checked one by one, so a line laid in the wrong place or
        // overwritten across the change from kept room to separate blocks would show.
        for (int i = 0; i < lines; ++i) {
            const auto& line = layer.lines[static_cast<std::size_t>(i)];
            ASSERT_EQ(line.kind, i) << "line " << i;
            ASSERT_EQ(line.start, i % 2 ? (NormXY{3, 4}) : (NormXY{1, 2})) << "line " << i;
            ASSERT_EQ(line.end, i % 2 ? (NormXY{1, 2}) : (NormXY{3, 4})) << "line " << i;
        }
    }
}

}  // namespace
}  // namespace tundrix
