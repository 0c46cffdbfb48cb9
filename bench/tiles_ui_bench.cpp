// The background map's cost: the full redraw at the large window size with
// every tile of the view cached, against the same redraw without tiles, for
// the full extent of the bundled sheets and for one mesh (central Sapporo,
// where the terrain is light and the tiles weigh the most). Then one pan by
// an arrow step with the tiles around the view cached: the requests it sends
// (none is the target). Tiles are made here, one colour each, into a cache
// of the program's own kind in a temporary folder; the server's address
// is one where nothing answers.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>

#include "interleaved.h"

#include "geo/terrain.h"
#include "gui/tile_layer.h"
#include "gui/painter_surface.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

const std::string kSource = "http://127.0.0.1:9/{z}/{x}/{y}.png";

std::string TilePng(const TileKey& k) {
    QImage image(kTilePixels, kTilePixels, QImage::Format_RGB32);
    image.fill(qRgb(40 + 10 * k.z, (k.x * 67) & 0xff, (k.y * 101) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct Scene {
    std::string name;
    TerrainModel terrain;
    ViewRange view;
    QSize pixels;
};

Scene MakeScene(const char* name, bool oneMesh) {
    Scene s;
    s.name = name;
    std::array<bool, kSheetCount> all;
    all.fill(true);
    s.terrain = LoadTerrainSheets(all, TUNDRIX_TERRAIN_DIR).model;
    if (oneMesh) {
        s.view.lowerLeftCode = s.view.upperRightCode = FixedCode("644142");
        s.view.upperRightX = s.view.upperRightY = 9999;
        s.view.span = 10000;
    } else {
        ComputeFullExtent(s.view, s.terrain);
    }
    UpdateViewDerived(s.view, s.terrain);
    const MapWidth w = ComputeMapWidth(s.view, MapSizeOf(MapSize::Large).pictureHeight, 15.0);
    s.pixels = QSize(w.pictureWidth, MapSizeOf(MapSize::Large).pictureHeight);
    return s;
}

// Every tile of the view's zoom and one tile around, into the cache.
void FillCache(TileStore& cache, const TileLayer& layer, const Scene& s) {
    TileRange r = layer.RangeFor(TileLayer::BoxOf(s.view), s.pixels.width());
    r.x0 -= 1, r.y0 -= 1, r.x1 += 1, r.y1 += 1;
    for (const TileKey& k : TilesOf(r)) cache.Put(kSource, k, TilePng(k), 0, 4'000'000'000LL);
}

void Redraw(const Scene& s, PainterSurface& surface, MapBackground* background) {
    MapCanvas canvas;
    BindCanvas(canvas, s.view);
    RenderTerrain(s.terrain, s.view, canvas, surface, background);
    benchmark::DoNotOptimize(surface.Image().constBits());
}

struct Bench {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tundrix-tiles-bench";
    std::unique_ptr<TileStore> cache;
    std::unique_ptr<TileLayer> layer;
    Bench() {
        std::filesystem::remove_all(folder);
        cache = TileStore::Open(folder / "tiles.sqlite");
        layer = std::make_unique<TileLayer>(cache.get());
        layer->SetSource({TileSourceKind::Url, kSource, "", 0, 18});
    }
    ~Bench() { std::filesystem::remove_all(folder); }
};

void BM_Redraw(benchmark::State& state) {
    static Bench bench;
    static Scene scenes[2] = {MakeScene("full extent", false), MakeScene("one mesh", true)};
    const Scene& s = scenes[state.range(0)];
    FillCache(*bench.cache, *bench.layer, s);
    PainterSurface surface(s.pixels);
    MapBackground* background = state.range(1) ? bench.layer.get() : nullptr;
    for (auto _ : state) Redraw(s, surface, background);
    state.SetLabel(s.name + (background ? ", tiles cached" : ", no tiles"));
}
BENCHMARK(BM_Redraw)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tundrix

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tundrix::InstallFontSubstitutes();
    const bool sideBySide = !tundrix::bench::TakeFlag(argc, argv, "--no-side-by-side");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!sideBySide) return 0;

    using namespace tundrix;
    Bench bench;
    for (bool oneMesh : {false, true}) {
        Scene s = MakeScene(oneMesh ? "one mesh (644142)" : "full extent of the bundled sheets", oneMesh);
        FillCache(*bench.cache, *bench.layer, s);
        PainterSurface surface(s.pixels);
        Redraw(s, surface, bench.layer.get());  // the tiles into memory, as after the first drawing
        char title[200];
        std::snprintf(title, sizeof title, "full redraw, %s, picture %d x %d", s.name.c_str(), s.pixels.width(),
                      s.pixels.height());
        bench::PrintSideBySide(title, {{"with every tile cached", [&] { Redraw(s, surface, bench.layer.get()); }},
                                       {"without tiles", [&] { Redraw(s, surface, nullptr); }}});
        // One arrow step east with the tiles around cached: nothing to ask for.
        const std::int64_t before = bench.layer->RequestsSent();
        if (PanView(s.view, PanDirection::East)) {
            UpdateViewDerived(s.view, s.terrain);
            Redraw(s, surface, bench.layer.get());
        }
        std::printf("  one pan east with the tiles around cached: %lld request(s) sent, %d tile(s) missing\n",
                    static_cast<long long>(bench.layer->RequestsSent() - before), bench.layer->MissingInLastDraw());
    }
    return 0;
}
