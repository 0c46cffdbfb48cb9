/*
 * Turns TestMesh values into sheet bytes through SheetRecordBytes. In each layer's node table, the
 * start node of each line is followed by its end node, line by line. Line i then names nodes 2i+1
 * and 2i+2.
 */
#include "support/test_sheets.h"

#include "support/sheet_record_bytes.h"

#include <fstream>

namespace tundrix::testing {
std::string SheetBytes(const std::vector<TestMesh>& meshes) {
    SheetRecordBytes b;
    for (const auto& mesh : meshes) {
        b.Record(mesh.code.substr(0, 6), static_cast<std::int16_t>(mesh.layers.size()));
        for (const auto& layer : mesh.layers) {
            // Every line gets its own two nodes.
            std::vector<std::pair<int, int>> nodes;
            for (const auto& line : layer) {
                nodes.emplace_back(line.points.front().first, line.points.front().second);
                nodes.emplace_back(line.points.back().first, line.points.back().second);
            }
            b.Layer(nodes, static_cast<std::int32_t>(layer.size()));
            for (std::size_t i = 0; i < layer.size(); ++i) {
                const auto& pts = layer[i].points;
                std::vector<std::pair<int, int>> inner;
                // The inner vertices are every point but the first and the last; a line of one or
                // two points gets none.
                for (std::size_t k = 1; k + 1 < pts.size(); ++k) inner.emplace_back(pts[k].first, pts[k].second);
                b.Line(layer[i].kind, static_cast<std::int32_t>(2 * i + 1), static_cast<std::int32_t>(2 * i + 2), inner);
            }
        }
    }
    // The builder's bytes are copied into a string, one char per byte.
    return {b.Bytes().begin(), b.Bytes().end()};
}

TestMesh EdgeMesh(const std::string& code) {
    return {code, {{TestLine{0, {{0, 0}, {5000, 0}, {9999, 0}}}}}};
}

// The stream is opened with std::ios::binary only, which for an output stream still empties any
// existing file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tundrix::testing
