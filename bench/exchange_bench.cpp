// Exchange speed against GDAL's own ogr2ogr on the same work: 32,767 points
// to a GeoPackage and to a Shapefile (ogr2ogr from a GeoJSON of the same
// points), and a GPX of 32,767 waypoints read and fitted to the data
// (ogr2ogr GPX to CSV). The aim is within 1.5 times ogr2ogr's time.
//
// Then, as whole processes in interleaved rounds, the export of a point
// file of the same 32,767 points to GeoJSON (tundrix-tool export geojson,
// start-up and reading included) against ogr2ogr turning a CSV of the same
// points and properties into GeoJSON: the CPU time (user + system) and the
// peak memory of each finished child, medians, with the ratio to ogr2ogr
// and the peak against the size of the output (aims: 0.3 and 1.5).
// tundrix-tool is taken from beside this program.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "exchange/exchange.h"
#include "files/file_commands.h"
#include "files/geojson_export.h"
#include "files/json_text.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;

// Builds kMaxRecords points once in a per-process scratch folder and writes them as GeoJSON, a
// point file, a CSV and a GPX, which the benchmarks below read or compare against. The destructor
// removes the folder. Places step 97 in longitude per column and 89 in latitude per row of 181:
// point 200 is column 19, row 1, so it sits at 141 × 36000 + 1843 and 43 × 36000 + 89.
struct Fixture {
    fs::path dir;
    SurveyData data;
    Fixture() {
        // The process id in the folder name keeps two benchmark runs at once from writing over
        // each other's files.
        dir = fs::temp_directory_path() / ("tundrix-exchange-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        InitialiseSurvey(data);
        std::vector<SurveyPoint> points;
        for (int i = 0; i < kMaxRecords; ++i) {
            SurveyPoint p;
            const GeoPoint g{static_cast<std::int32_t>(141.0 * 36000 + (i % 181) * 97),
                             static_cast<std::int32_t>(43.0 * 36000 + (i / 181) * 89)};
            const auto m = GeoToMesh(g);
            p.position.meshCode = m->code;
            p.position.normX = m->x;
            p.position.normY = m->y;
            p.position.longitude = g.longitude;
            p.position.latitude = g.latitude;
            p.description = "点" + std::to_string(i);
            p.items[0] = std::to_string(i % 1000) + ".5";
            points.push_back(std::move(p));
        }
        data.points.Assign(std::move(points));
        // This GeoJSON is the input that ogr2ogr turns into GeoPackage and Shapefile, so both
        // sides start from the same points.
        std::ofstream(dir / "points.geojson") << ExportGeoJson({{&data, "bench"}});
        // The point file is what tundrix-tool reads in the whole-process GeoJSON comparison.
        SavePointFile(dir / "points.pdt", data);
        // The same points and properties as a CSV for ogr2ogr.
        std::ofstream csv(dir / "points.csv", std::ios::binary);
        // The columns follow the GeoJSON's properties: place, the constant kind and source,
        // description, colour index, then one column per item label.
        const auto names = ItemPropertyNames(data.itemLabels);
        csv << "longitude,latitude,kind,source,description,colorIndex";
        for (const auto& n : names) csv << "," << n;
        csv << "\n";
        for (const auto& p : data.points.Raw()) {
            // Places are taken back from the stored mesh code and normalised position, not from g,
            // so the CSV holds the same place the exports write.
            const GeoPoint g = MeshToGeo(p.position.meshCode, p.position.normX, p.position.normY);
            csv << DegreesText(g.longitude) << "," << DegreesText(g.latitude) << ",point,points.pdt,"
                << p.description << "," << p.colorIndex;
            for (const auto& item : p.items) csv << "," << item;
            csv << "\n";
        }
        ExportOptions gpx;
        gpx.format = ExchangeFormat::Gpx;
        // The GPX is read back by BM_ImportGpx and by the ogr2ogr GPX-to-CSV run; its result is
        // not checked here.
        ExportSurveys({{&data, "bench"}}, (dir / "points.gpx").string(), gpx);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A function-local static, so the fixture is built on first use, after main has started the
// launcher, and is removed at exit.
Fixture& Data() {
    static Fixture f;
    return f;
}

// Each iteration writes the same output file again; a failed export stops the benchmark with the
// exporter's reason.
void Export(benchmark::State& state, ExchangeFormat format, const char* name) {
    Fixture& f = Data();
    ExportOptions options;
    options.format = format;
    for (auto _ : state) {
        const auto r = ExportSurveys({{&f.data, "bench"}}, (f.dir / name).string(), options);
        if (!r.Ok()) state.SkipWithError(r.Reason().c_str());
    }
}

// The whole command goes through the shell, so shell and process start-up are in the time;
// -overwrite lets each iteration replace the last output, and any non-zero exit marks the
// benchmark as failed.
void Ogr2ogr(benchmark::State& state, const std::string& args) {
    Fixture& f = Data();
    const std::string command = "cd " + f.dir.string() + " && ogr2ogr -overwrite " + args + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed (gdal-bin installed?)");
}

void BM_ExportGpkg(benchmark::State& s) { Export(s, ExchangeFormat::Gpkg, "out.gpkg"); }
void BM_Ogr2ogrGpkg(benchmark::State& s) { Ogr2ogr(s, "-f GPKG ogr.gpkg points.geojson"); }
void BM_ExportShp(benchmark::State& s) { Export(s, ExchangeFormat::Shp, "out.shp"); }
void BM_Ogr2ogrShp(benchmark::State& s) { Ogr2ogr(s, "-f 'ESRI Shapefile' -lco ENCODING=CP932 ogr.shp points.geojson"); }

// Each iteration reads the GPX and fits it into a fresh survey; fewer than kMaxRecords points
// added counts as failure.
void BM_ImportGpx(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        const ReadRecords r = ReadExchangeFile((f.dir / "points.gpx").string(), {});
        SurveyData d;
        InitialiseSurvey(d);
        const FitResult fit = FitRecords(d, r.records, false);
        if (!fit.Ok() || fit.pointsAdded != kMaxRecords) state.SkipWithError("the import did not take every waypoint");
    }
}
void BM_Ogr2ogrGpxToCsv(benchmark::State& s) {
    Ogr2ogr(s, "-f CSV ogr.csv points.gpx waypoints -lco GEOMETRY=AS_XY");
}

void BM_ExportGeoJson(benchmark::State& s) { Export(s, ExchangeFormat::GeoJson, "out.geojson"); }

// Real time, because ogr2ogr works in child processes whose CPU time this process's own CPU clock
// would not include.
BENCHMARK(BM_ExportGeoJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportGpkg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogrGpkg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportShp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogrShp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportGpx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogrGpxToCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sent as raw bytes from the launcher to this process through a pipe; both sides are the same
// program, so the layout matches. status is the exit code, or -1 if the child did not exit
// normally.
struct ChildRun {
    double cpuSeconds = 0;
    long peakKiB = 0;
    int status = 0;
};

// Runs a program to its end, its output thrown away; the operating
// system's accounting of that one child. A child's peak counts what its
// parent held when it was forked, so the children are started by a small
// launcher forked at the start, before the fixture fills this process.
class Launcher {
public:
    // Two pipes, one each way; the forked launcher keeps the read end of one and the write end of
    // the other, and this process keeps the opposite ends.
    void Start() {
        int toChild[2], toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::exit(1);
        if (::fork() == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            Serve(toChild[0], toParent[1]);
            std::_Exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        in_ = toParent[0];
        out_ = toChild[1];
        // A do-nothing program's peak is the floor that every child's figure includes.
        floorKiB_ = Run({"/bin/true"}).peakKiB;
    }
    long FloorKiB() const { return floorKiB_; }

    // Arguments go as NUL-ended strings with one more NUL closing the request: {"a", "b"} is sent
    // as "a\0b\0\0". A short reply or a non-zero status ends the whole program.
    ChildRun Run(const std::vector<std::string>& args) {
        std::string line;
        for (const auto& a : args) line += a + '\0';
        line += '\0';
        if (::write(out_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(1);
        ChildRun r;
        if (::read(in_, &r, sizeof r) != static_cast<ssize_t>(sizeof r) || r.status != 0) {
            std::fprintf(stderr, "failed: %s\n", args[0].c_str());
            std::exit(1);
        }
        return r;
    }

private:
    // Reads byte by byte until a request ends in two NULs, runs it to its end, and writes back its
    // ChildRun; it returns when the pipe is closed or a write fails.
    static void Serve(int in, int out) {
        std::string buffer;
        char c;
        while (::read(in, &c, 1) == 1) {
            buffer += c;
            if (buffer.size() < 2 || buffer[buffer.size() - 1] != '\0' || buffer[buffer.size() - 2] != '\0') continue;
            std::vector<std::string> args;
            // Stops before the closing NUL, so it adds no empty argument.
            for (std::size_t at = 0; at + 1 < buffer.size();) {
                const std::size_t end = buffer.find('\0', at);
                args.push_back(buffer.substr(at, end - at));
                at = end + 1;
            }
            buffer.clear();
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const pid_t pid = ::fork();
            // The child's output goes to /dev/null; 127 is its exit code if exec fails, which Run
            // reports as a failure.
            if (pid == 0) {
                std::freopen("/dev/null", "w", stdout);
                std::freopen("/dev/null", "w", stderr);
                ::execvp(argv[0], argv.data());
                std::_Exit(127);
            }
            int status = 0;
            rusage usage{};
            ::wait4(pid, &status, 0, &usage);
            const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
            // CPU time is user plus system; ru_maxrss is kilobytes on Linux.
            ChildRun r{seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
                       WIFEXITED(status) ? WEXITSTATUS(status) : -1};
            if (::write(out, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return;
        }
    }
    int in_ = -1, out_ = -1;
    long floorKiB_ = 0;
};

Launcher& Children() {
    static Launcher launcher;
    return launcher;
}

// Takes the upper middle element after sorting a copy: with 9 rounds, index 4. The vector must not
// be empty.
template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Finds tundrix-tool beside this program through /proc/self/exe. One untimed warm-up run of the
// tool comes first, then rounds alternate tool and ogr2ogr, and medians of CPU time and peak are
// printed.
void WholeProcessGeoJson(int rounds) {
    Fixture& f = Data();
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string tool = (self.parent_path() / "tundrix-tool").string();
    const std::string out = (f.dir / "tool.geojson").string();
    const std::vector<std::string> ours = {tool, "export", "geojson", (f.dir / "points.pdt").string(), "-o", out};
    const std::vector<std::string> theirs = {
        "ogr2ogr", "-f", "GeoJSON", (f.dir / "ogr.geojson").string(), (f.dir / "points.csv").string(),
        "-oo", "X_POSSIBLE_NAMES=longitude", "-oo", "Y_POSSIBLE_NAMES=latitude", "-oo", "AUTODETECT_TYPE=NO"};
    // ogr2ogr's output is deleted before each of its runs, so each run creates it afresh.
    std::filesystem::remove(f.dir / "ogr.geojson", ec);
    Children().Run(ours);  // warm-up
    std::vector<double> cpuOurs, cpuTheirs, ratios;
    std::vector<long> peakOurs, peakTheirs;
    for (int r = 0; r < rounds; ++r) {
        const ChildRun a = Children().Run(ours);
        std::filesystem::remove(f.dir / "ogr.geojson", ec);
        const ChildRun b = Children().Run(theirs);
        cpuOurs.push_back(a.cpuSeconds);
        cpuTheirs.push_back(b.cpuSeconds);
        ratios.push_back(a.cpuSeconds / b.cpuSeconds);
        peakOurs.push_back(a.peakKiB);
        peakTheirs.push_back(b.peakKiB);
    }
    // The size of the tool's own output, against which its peak memory is set.
    const double outMiB = double(std::filesystem::file_size(out)) / (1 << 20);
    std::sort(ratios.begin(), ratios.end());
    std::printf("\nGeoJSON export of %d points, whole processes (CPU-time medians of %d interleaved rounds)\n",
                kMaxRecords, rounds);
    // The headline ratio divides the two medians; the range in brackets is the smallest and
    // largest ratio of single rounds.
    std::printf("  tundrix-tool export geojson %9.1f ms  peak %6.1f MiB  %.2f x ogr2ogr (%.2f to %.2f)\n",
                Median(cpuOurs) * 1e3, Median(peakOurs) / 1024.0, Median(cpuOurs) / Median(cpuTheirs),
                ratios.front(), ratios.back());
    std::printf("  ogr2ogr CSV to GeoJSON      %9.1f ms  peak %6.1f MiB\n", Median(cpuTheirs) * 1e3,
                Median(peakTheirs) / 1024.0);
    std::printf("  output %.1f MiB: peak %.2f x the output (no child reads below %.1f MiB here)\n", outMiB,
                Median(peakOurs) / 1024.0 / outMiB, Children().FloorKiB() / 1024.0);
}

// The console's table, and each piece of work beside ogr2ogr doing the same
// after it, as a ratio of their real times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps each run's adjusted real time under its name without the suffix:
    // "BM_ExportGpkg/real_time" becomes "BM_ExportGpkg". Then it prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            const std::string name = r.benchmark_name();
            realTimes_[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();  // without "/real_time"
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A pair is skipped if either side did not run or the ogr2ogr time is zero; ours + 3 drops the
    // "BM_" prefix.
    void PrintRatios() const {
        const std::pair<const char*, const char*> pairs[] = {{"BM_ExportGpkg", "BM_Ogr2ogrGpkg"},
                                                             {"BM_ExportShp", "BM_Ogr2ogrShp"},
                                                             {"BM_ImportGpx", "BM_Ogr2ogrGpxToCsv"}};
        std::printf("\nagainst ogr2ogr (real time; the aim is within 1.5)\n");
        for (const auto& [ours, theirs] : pairs) {
            const auto a = realTimes_.find(ours), b = realTimes_.find(theirs);
            if (a != realTimes_.end() && b != realTimes_.end() && b->second > 0)
                std::printf("  %-16s %.2f x %s\n", ours + 3, a->second / b->second, theirs + 3);
        }
    }

private:
    std::map<std::string, double> realTimes_;
};

}  // namespace
}  // namespace tundrix

int main(int argc, char** argv) {
    // Forked before the fixture is built, so each child's peak does not include the fixture's
    // memory.
    tundrix::Children().Start();  // while this process is still small
    // --whole: only the whole-process GeoJSON comparison.
    bool wholeOnly = false;
    // --whole is removed from argv so benchmark::Initialize never sees it.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--whole") {
            wholeOnly = true;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
    if (!wholeOnly) {
        benchmark::Initialize(&argc, argv);
        tundrix::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        reporter.PrintRatios();
    }
    // The whole-process comparison runs in both modes, over 9 rounds.
    tundrix::WholeProcessGeoJson(9);
    return 0;
}
