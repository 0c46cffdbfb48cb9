// Exchange speed against GDAL's own ogr2ogr on the same work: 32,767 points
// to a GeoPackage and to a Shapefile (ogr2ogr from a GeoJSON of the same
// points), and a GPX of 32,767 waypoints read and fitted to the data
// (ogr2ogr GPX to CSV). The aim is within 1.5 times ogr2ogr's time.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exchange/exchange.h"
#include "files/geojson_export.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;

struct Fixture {
    fs::path dir;
    SurveyData data;
    Fixture() {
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
        std::ofstream(dir / "points.geojson") << ExportGeoJson({{&data, "bench"}});
        ExportOptions gpx;
        gpx.format = ExchangeFormat::Gpx;
        ExportSurveys({{&data, "bench"}}, (dir / "points.gpx").string(), gpx);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void Export(benchmark::State& state, ExchangeFormat format, const char* name) {
    Fixture& f = Data();
    ExportOptions options;
    options.format = format;
    for (auto _ : state) {
        const auto r = ExportSurveys({{&f.data, "bench"}}, (f.dir / name).string(), options);
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
}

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

void BM_ImportGpx(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        const ReadRecords r = ReadExchangeFile((f.dir / "points.gpx").string(), {});
        SurveyData d;
        InitialiseSurvey(d);
        const FitResult fit = FitRecords(d, r.records, false);
        if (!fit.ok || fit.pointsAdded != kMaxRecords) state.SkipWithError("the import did not take every waypoint");
    }
}
void BM_Ogr2ogrGpxToCsv(benchmark::State& s) {
    Ogr2ogr(s, "-f CSV ogr.csv points.gpx waypoints -lco GEOMETRY=AS_XY");
}

BENCHMARK(BM_ExportGpkg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogrGpkg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportShp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogrShp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportGpx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ogr2ogrGpxToCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tundrix

BENCHMARK_MAIN();
