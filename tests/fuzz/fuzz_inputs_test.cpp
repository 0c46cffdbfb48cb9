// Every input a fuzzer found a fault with is kept under data/fuzz/<target>/
// and must pass its check for good; so must the data files and sheets the
// fuzzers start from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "fuzz_checks.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;

// Where a target's starting inputs come from, by extension (scripts/fuzz
// gathers the same).
const std::map<std::string, std::vector<std::string>> kSeedExtensions = {
    {"sheet_bytes", {".dat"}}, {"multisegment", {".txt"}}, {"area_file", {".map"}},
    {"line_file", {".ldt"}},   {"point_file", {".pdt", ".csv"}}, {"text_file", {".tdt"}},
    {"project_file", {".tdx"}},
};

std::vector<fs::path> InputsOf(const std::string& target) {
    std::vector<fs::path> inputs;
    const fs::path data = TUNDRIX_TEST_DATA;
    for (const fs::path& dir : {data / "fuzz" / target, data / ".." / ".." / "fuzz" / "seeds" / target})
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir)) inputs.push_back(e.path());
    const auto ext = kSeedExtensions.find(target);
    if (ext != kSeedExtensions.end()) {
        for (const fs::path& root : {data, fs::path(TUNDRIX_TERRAIN_DIR)})
            for (const auto& e : fs::recursive_directory_iterator(root))
                for (const auto& x : ext->second)
                    if (e.is_regular_file() && e.path().extension() == x) inputs.push_back(e.path());
    }
    return inputs;
}

std::vector<std::uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzInputs, KeptAndStartingInputsPassTheirChecks) {
    for (const auto& target : fuzz::FuzzTargets()) {
        SCOPED_TRACE(target.name);
        const auto inputs = InputsOf(target.name);
        if (kSeedExtensions.count(target.name)) {
            EXPECT_FALSE(inputs.empty());
        }
        for (const auto& path : inputs) {
            SCOPED_TRACE(path.string());
            const auto bytes = Read(path);
            EXPECT_EQ(target.check(bytes), "");
        }
    }
}

}  // namespace
}  // namespace tundrix
