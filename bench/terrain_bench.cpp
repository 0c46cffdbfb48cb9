// Terrain loading and mesh look-up.
//
//   build/bin/terrain_bench
//
// Two sets of sheets: the bundled ones (data/terrain) and 15 large generated
// sheets of about 10 MB in all (large_sheets.h).
// BM_LoadSheets loads a set; BM_ReadBytes merely reads the same files, so the
// ratio of the two is the cost of parsing. After the Google Benchmark runs,
// the program times loading against reading in interleaved rounds and prints
// the CPU-time medians side by side with their ratio to reading the bytes;
// beside them, reading the files into one kept block shows what merely
// holding all the bytes costs.
// BM_FindTerrainMeshGrid looks up every cell of the full-extent grid, as
// every view change does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "interleaved.h"
#include "large_sheets.h"

#include "geo/terrain.h"
#include "view/view_range.h"

namespace {

namespace fs = std::filesystem;
using namespace tundrix;

fs::path BundledFolder() { return TUNDRIX_TERRAIN_DIR; }
fs::path LargeFolder() { return tundrix::bench::LargeSheetFolder(); }

std::array<bool, kSheetCount> AllSheets() {
    std::array<bool, kSheetCount> s;
    s.fill(true);
    return s;
}

fs::path Folder(const benchmark::State& state) { return state.range(0) == 0 ? BundledFolder() : LargeFolder(); }

std::size_t LoadAll(const fs::path& dir) {
    auto r = LoadTerrainSheets(AllSheets(), dir);
    return static_cast<std::size_t>(r.model.MeshCount());
}

std::size_t ReadAll(const fs::path& dir) {
    std::size_t bytes = 0;
    for (const auto& s : SheetTable()) {
        std::ifstream in(dir / s.file, std::ios::binary);
        std::string data(fs::file_size(dir / s.file), '\0');
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        bytes += data.size();
        benchmark::DoNotOptimize(data.data());
    }
    return bytes;
}

// The same files read one after another into one block that is kept until
// all are read, as a load must keep them: the floor under any load that
// holds the bytes, since that block lies beyond the caches while the
// anchor's one file-sized buffer stays in them.
std::size_t ReadIntoOneBlock(const fs::path& dir) {
    std::size_t total = 0;
    for (const auto& s : SheetTable()) total += fs::file_size(dir / s.file);
    const auto block = std::make_unique_for_overwrite<char[]>(total);
    std::size_t at = 0;
    for (const auto& s : SheetTable()) {
        std::ifstream in(dir / s.file, std::ios::binary);
        const auto size = static_cast<std::streamsize>(fs::file_size(dir / s.file));
        in.read(block.get() + at, size);
        at += static_cast<std::size_t>(size);
    }
    benchmark::DoNotOptimize(block.get());
    return at;
}

std::size_t FolderBytes(const fs::path& dir) {
    std::size_t bytes = 0;
    for (const auto& s : SheetTable()) bytes += fs::file_size(dir / s.file);
    return bytes;
}

// Arg 0: the bundled sheets; 1: the large generated set.
void BM_LoadSheets(benchmark::State& state) {
    const auto dir = Folder(state);
    for (auto _ : state) benchmark::DoNotOptimize(LoadAll(dir));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FolderBytes(dir)));
}
BENCHMARK(BM_LoadSheets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadBytes(benchmark::State& state) {
    const auto dir = Folder(state);
    for (auto _ : state) benchmark::DoNotOptimize(ReadAll(dir));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FolderBytes(dir)));
}
BENCHMARK(BM_ReadBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindTerrainMeshGrid(benchmark::State& state) {
    const auto r = LoadTerrainSheets(AllSheets(), BundledFolder());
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

int main(int argc, char** argv) {
    const bool sideBySide = !tundrix::bench::TakeFlag(argc, argv, "--no-side-by-side");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!sideBySide) return 0;
    for (const auto& [name, dir] : {std::pair{"bundled sheets", BundledFolder()}, std::pair{"large sheets", LargeFolder()}}) {
        char title[160];
        std::snprintf(title, sizeof title, "terrain load, %s, %.2f MB", name, FolderBytes(dir) / 1e6);
        tundrix::bench::PrintSideBySide(title, {{"LoadTerrainSheets", [&] { benchmark::DoNotOptimize(LoadAll(dir)); }},
                                                {"reading into one kept block", [&] { benchmark::DoNotOptimize(ReadIntoOneBlock(dir)); }},
                                                {"reading the bytes", [&] { benchmark::DoNotOptimize(ReadAll(dir)); }}});
    }
    return 0;
}
