// Terrain loading and mesh look-up.
//
//   build/bench/terrain_bench            (or build/bin/terrain_bench)
//
// BM_LoadSheets loads the bundled sheets (data/terrain) when they exist,
// else 15 synthetic sheets of similar size; BM_ReadBytes merely reads the
// same files, so the ratio of the two is the cost of parsing.
// BM_FindTerrainMeshGrid looks up every cell of the full-extent grid, as
// every view change does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "geo/terrain.h"
#include "view/view_range.h"

namespace {

namespace fs = std::filesystem;
using namespace tundrix;

void Put16(std::string& b, int v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((std::uint32_t(v) >> (8 * i)) & 0xFF));
}

// 64 meshes per sheet, each with 40 lines of 60 vertices.
fs::path SheetFolder() {
    if (fs::exists(fs::path(TUNDRIX_TERRAIN_DIR) / "6441.dat")) return TUNDRIX_TERRAIN_DIR;
    const fs::path dir = fs::temp_directory_path() / "tundrix-bench-sheets";
    fs::create_directories(dir);
    std::mt19937 rng(7);
    for (const auto& s : SheetTable()) {
        const fs::path p = dir / s.file;
        if (fs::exists(p)) continue;
        std::string b;
        const std::string square = std::string(s.file).substr(0, 4);
        for (int q = 0; q < 8; ++q)
            for (int v = 0; v < 8; ++v) {
                b += square + std::to_string(q) + std::to_string(v);
                Put16(b, 1);
                Put32(b, 80);
                Put32(b, 40);
                for (int n = 0; n < 80; ++n) {
                    Put16(b, static_cast<int>(rng() % 10000));
                    Put16(b, static_cast<int>(rng() % 10000));
                }
                for (int l = 0; l < 40; ++l) {
                    Put32(b, 2);
                    Put32(b, 2 * l + 1);
                    Put32(b, 2 * l + 2);
                    Put32(b, 60);
                    for (int k = 0; k < 60; ++k) {
                        Put16(b, static_cast<int>(rng() % 10000));
                        Put16(b, static_cast<int>(rng() % 10000));
                    }
                }
            }
        std::ofstream(p, std::ios::binary) << b;
    }
    return dir;
}

std::array<bool, kSheetCount> AllSheets() {
    std::array<bool, kSheetCount> s;
    s.fill(true);
    return s;
}

void BM_LoadSheets(benchmark::State& state) {
    const auto dir = SheetFolder();
    std::size_t bytes = 0;
    for (const auto& s : SheetTable()) bytes += fs::file_size(dir / s.file);
    for (auto _ : state) {
        auto r = LoadTerrainSheets(AllSheets(), dir);
        benchmark::DoNotOptimize(r.model.MeshCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LoadSheets)->Unit(benchmark::kMillisecond);

void BM_ReadBytes(benchmark::State& state) {
    const auto dir = SheetFolder();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& s : SheetTable()) {
            std::ifstream in(dir / s.file, std::ios::binary);
            std::string data(fs::file_size(dir / s.file), '\0');
            in.read(data.data(), static_cast<std::streamsize>(data.size()));
            bytes += data.size();
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_FindTerrainMeshGrid(benchmark::State& state) {
    const auto r = LoadTerrainSheets(AllSheets(), SheetFolder());
    ViewRange view;
    ComputeFullExtent(view, r.model);
    for (auto _ : state) {
        UpdateViewDerived(view, r.model);
        benchmark::DoNotOptimize(view.grid.data());
    }
    state.counters["cells"] = static_cast<double>(view.grid.size());
}
BENCHMARK(BM_FindTerrainMeshGrid)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
