/*
 * Writes sheet file bytes from mesh specifications, with every number little-endian. Each mesh
 * gets its code and its layer count. Each layer then gets its node and line counts, its node
 * table, and its lines, each naming the two nodes it joins and listing its inner points.
 */
#include "support/sheet_builder.h"

#include <fstream>

namespace tundrix::testing {
namespace {

// Low byte first: 5000 (0x1388) goes out as 0x88, 0x13, and a negative value goes out as its
// two's-complement bits.
void Put16(std::string& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}
void Put32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

std::string SheetBytes(const std::vector<MeshSpec>& meshes) {
    std::string out;
    for (const auto& mesh : meshes) {
        // Only the first six characters are kept; a shorter code writes fewer bytes and shifts
        // everything after it.
        out += mesh.code.substr(0, 6);
        Put16(out, static_cast<std::int16_t>(mesh.layers.size()));
        for (const auto& layer : mesh.layers) {
            // Every line gets its own two nodes.
            Put32(out, static_cast<std::int32_t>(layer.size() * 2));
            Put32(out, static_cast<std::int32_t>(layer.size()));
            for (const auto& line : layer) {
                Put16(out, line.points.front().first);
                Put16(out, line.points.front().second);
                Put16(out, line.points.back().first);
                Put16(out, line.points.back().second);
            }
            for (std::size_t i = 0; i < layer.size(); ++i) {
                const auto& line = layer[i];
                Put32(out, line.kind);
                Put32(out, static_cast<std::int32_t>(2 * i + 1));
                Put32(out, static_cast<std::int32_t>(2 * i + 2));
                const auto inner = static_cast<std::int32_t>(line.points.size()) - 2;
                Put32(out, inner);
                for (std::int32_t k = 1; k <= inner; ++k) {
                    Put16(out, line.points[static_cast<std::size_t>(k)].first);
                    Put16(out, line.points[static_cast<std::size_t>(k)].second);
                }
            }
        }
    }
    return out;
}

// The record for this mesh comes to 44 bytes: 6 of code, 2 of layer count, 8 of counts, 8 for the
// two nodes, 16 of line header and 4 for the single inner point.
MeshSpec EdgeMesh(const std::string& code) {
    return {code, {{LineSpec{0, {{0, 0}, {5000, 0}, {9999, 0}}}}}};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tundrix::testing
