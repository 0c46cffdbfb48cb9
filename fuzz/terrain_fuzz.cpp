// Terrain sheets: the sheet reader and the map drawn from what it reads, and
// the sheet builder from source text.

#include <string_view>

#include "fuzz_checks.h"
#include "geo/sheet_builder.h"
#include "geo/terrain.h"
#include "view/null_surface.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix::fuzz {

namespace {

// Mesh coordinates run from 0 to 10000 inclusive on both axes, the same bounds CheckPositionText
// applies to mesh offsets.
bool InMesh(NormXY p) { return p.x >= 0 && p.x <= 10000 && p.y >= 0 && p.y <= 10000; }

}  // namespace

std::string CheckSheetBytes(Bytes data) {
    TerrainModel model;
    SheetProblem problem;
    // A failed read must leave the model empty. It may place the fault at most at data.size(),
    // which means the end of the data.
    if (!ParseSheetBytes(data, model, problem)) {
        if (!model.Empty()) return "a failed read appended records";
        if (problem.offset > data.size()) return "a fault placed past the data";
        return {};
    }
    if (model.MeshCount() > kMaxTerrainMeshes) return "more records than a model holds";
    // Nodes and vertices are read where they lie: together they never take
    // more bytes than there are.
    std::uint64_t points = 0;
    // Points are summed in 64 bits, so large counts from many layers cannot wrap before they are
    // compared.
    for (const auto& mesh : model.Meshes())
        for (const auto& layer : mesh.layers) {
            points += layer.nodes.size();
            for (const auto& line : layer.lines) points += static_cast<std::uint64_t>(line.vertexCount);
        }
    // Each node or vertex is taken to need at least 4 bytes. For example, 100 bytes admit at most
    // 25 points, and a model claiming 26 is reported.
    if (points * 4 > data.size()) return "more points than the bytes hold";
    // The map of the whole extent, as the program draws it after loading.
    ViewRange view;
    // Drawing runs only when a full extent is found. It follows the load order: derived view
    // values, then the bound canvas, then rendering. Only crashes are sought here, because the
    // output is never checked.
    if (ComputeFullExtent(view, model)) {
        UpdateViewDerived(view, model);
        MapCanvas canvas;
        BindCanvas(canvas, view);
        NullSurface surface;
        RenderTerrain(model, view, canvas, surface);
    }
    return {};
}

namespace {

std::string CheckBuild(std::string_view text, SourceRole role) {
    std::vector<SourceLine> lines;
    SourceProblem problem;
    // A failed parse must append no lines; an empty result means the input was simply refused.
    if (!ParseMultisegment(text, role, lines, problem)) return lines.empty() ? "" : "a failed parse appended lines";
    const SheetBuild build = BuildSheets(lines);
    SheetProblem sheetProblem;
    for (const auto& meshes : build.sheets) {
        // Each built sheet is encoded and read back through the same sheet reader, so the builder
        // and the reader must agree on the format and the record count.
        const std::vector<std::uint8_t> bytes = EncodeSheet(meshes);
        TerrainModel back;
        if (!ParseSheetBytes(bytes, back, sheetProblem)) return "a built sheet does not read back: " + sheetProblem.what;
        if (back.Meshes().size() != meshes.size()) return "a built sheet reads back with another number of records";
        for (const auto& mesh : back.Meshes())
            for (const auto& layer : mesh.layers)
                for (const auto& line : layer.lines) {
                    // Both ends of each line and every vertex between them must lie inside the
                    // mesh bounds.
                    if (!InMesh(line.start) || !InMesh(line.end)) return "a line end outside its mesh";
                    for (const NormXY v : layer.VerticesOf(line))
                        if (!InMesh(v)) return "a vertex outside its mesh";
                }
    }
    return {};
}

}  // namespace

std::string CheckMultisegment(Bytes data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // The same text is parsed as shorelines and then as rivers. Rivers are tried only when
    // shorelines passed, so the first fault found is the one returned.
    std::string fault = CheckBuild(text, SourceRole::Shorelines);
    if (fault.empty()) fault = CheckBuild(text, SourceRole::Rivers);
    return fault;
}

}  // namespace tundrix::fuzz
