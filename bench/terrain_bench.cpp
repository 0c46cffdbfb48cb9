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
// Last, a load as the program meets it, once in a new process (its memory
// not yet used by an earlier load): this program started again to load the
// large set once, to read its bytes once, or to do nothing, in interleaved
// rounds; the CPU time of each child beyond starting is compared.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

// The CPU time of this program started again with `what` and `dir`.
double ChildSeconds(const char* what, const fs::path& dir) {
    const std::string self = fs::read_symlink("/proc/self/exe").string(), folder = dir.string();
    char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>(what), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ) != 0) return 0;
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) != pid) return 0;
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void PrintFirstLoad(const fs::path& dir, int rounds = 15) {
    std::vector<double> load, read, start;
    for (int r = 0; r < rounds; ++r) {
        load.push_back(ChildSeconds("--load-once", dir));
        read.push_back(ChildSeconds("--read-once", dir));
        start.push_back(ChildSeconds("--start-only", dir));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double s = median(start), l = median(load) - s, b = median(read) - s;
    std::printf("\nfirst terrain load in a new process, large sheets (CPU-time medians of %d interleaved rounds, less %.2f ms of starting)\n",
                rounds, s * 1e3);
    std::printf("  %-28s %12.4f ms  %6.2f x reading the bytes once\n", "LoadTerrainSheets once", l * 1e3, b > 0 ? l / b : 0.0);
    std::printf("  %-28s %12.4f ms  %6.2f x reading the bytes once\n", "reading the bytes once", b * 1e3, 1.0);
}

}  // namespace

int main(int argc, char** argv) {
    // The children of PrintFirstLoad.
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0) return LoadAll(argv[2]) > 0 ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--read-once") == 0) return ReadAll(argv[2]) > 0 ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--start-only") == 0) return 0;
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
    PrintFirstLoad(LargeFolder());
    return 0;
}
