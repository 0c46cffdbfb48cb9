#pragma once
// Builds small terrain sheet files for tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tundrix::testing {

struct TestLine {
    std::int32_t kind = 0;
    std::vector<std::pair<std::int16_t, std::int16_t>> points;  // start, intermediate..., end
};

struct TestMesh {
    std::string code;                         // six digits
    std::vector<std::vector<TestLine>> layers;  // layer 1 first
};

// The bytes of a sheet file holding these records.
std::string SheetBytes(const std::vector<TestMesh>& meshes);
// A mesh with one layer-1 line of kind 0 along its south edge.
TestMesh EdgeMesh(const std::string& code);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tundrix::testing
