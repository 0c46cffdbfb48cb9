// The full redraw at the full extent of every sheet at the large window size,
// against QPainter drawing the very same vertices as plain polylines on an
// image of the same size. Two sets of sheets: the bundled ones (or those in
// TUNDRIX_BENCH_SHEETS) and the large generated set (large_sheets.h). After
// the Google Benchmark runs, the program times the two in interleaved rounds
// and prints the CPU-time medians side by side with their ratio.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "interleaved.h"
#include "large_sheets.h"

#include "geo/terrain.h"
#include "gui/painter_surface.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

// Collects the terrain as pixel polylines, mapped as the QPainter surface maps them.
class PolylineCollector : public DrawingSurface {
public:
    // The scale factors turn canvas units into pixels: a picture 1200 pixels wide on a canvas
    // whose side is 10000 gives sx_ = 0.12, so x = 5000 lands at pixel 600.
    PolylineCollector(QSize pixels, int side) : sx_(pixels.width() / double(side)), sy_(pixels.height() / double(side)) {}
    // Each SetCurrent starts a new polyline here, and each LineTo adds its point to the last one.
    std::vector<QPolygonF> lines;
    // This counts every point passed to SetCurrent or LineTo, and is reported as the vertices
    // counter of both benchmarks.
    std::size_t vertices = 0;

    void SetScale(double, double, double, double) override {}
    void ClipTo(double, double, double, double) override {}
    void Clear() override {}
    Rgb ForeColor() const override { return kBlack; }
    void SetForeColor(Rgb) override {}
    double CurrentX() const override { return cx_; }
    double CurrentY() const override { return cy_; }
    void SetCurrent(double x, double y) override {
        cx_ = x;
        cy_ = y;
        lines.emplace_back();
        lines.back() << QPointF(x * sx_, y * sy_);
        ++vertices;
    }
    // A Line call adds nothing to the polylines; only the current point moves to its end.
    void Line(double, double, double x2, double y2, Rgb) override {
        cx_ = x2;
        cy_ = y2;
    }
    void LineTo(double x, double y, Rgb) override {
        if (!lines.empty()) lines.back() << QPointF(x * sx_, y * sy_);
        ++vertices;
        cx_ = x;
        cy_ = y;
    }
    void Box(double, double, double, double, Rgb) override {}
    void Print(const std::string&) override {}
    double TextWidth(const std::string&) const override { return 0; }
    double TextHeight(const std::string&) const override { return 0; }
    bool IsPrinter() const override { return false; }

private:
    double sx_, sy_;
    double cx_ = 0, cy_ = 0;
};

// The data one scene needs for both drawings; ok becomes true only when MakeScene gets through
// loading, the full extent and the render walk.
struct Scene {
    TerrainModel terrain;
    ViewRange view;
    QSize pixels;
    std::vector<QPolygonF> polylines;
    std::size_t vertices = 0;
    bool ok = false;
};

// Loads every sheet in the folder and returns early, with ok false, when the terrain is empty or
// ComputeFullExtent fails. The picture takes the large map size's height, and its width comes from
// ComputeMapWidth for that height.
Scene MakeScene(const std::string& folder) {
    Scene s;
    std::array<bool, kSheetCount> all;
    all.fill(true);
    auto loaded = LoadTerrainSheets(all, folder);
    s.terrain = std::move(loaded.model);
    if (s.terrain.Empty() || !ComputeFullExtent(s.view, s.terrain)) return s;
    UpdateViewDerived(s.view, s.terrain);
    const MapWidth w = ComputeMapWidth(s.view, MapSizeOf(MapSize::Large).pictureHeight, 15.0);
    s.pixels = QSize(w.pictureWidth, MapSizeOf(MapSize::Large).pictureHeight);
    MapCanvas canvas;
    BindCanvas(canvas, s.view);
    PolylineCollector collector(s.pixels, canvas.side);
    // Reuse the render walk; only its terrain lines are kept.
    RenderTerrain(s.terrain, s.view, canvas, collector);
    s.polylines = std::move(collector.lines);
    s.vertices = collector.vertices;
    s.ok = true;
    return s;
}

// 0: the bundled sheets (or TUNDRIX_BENCH_SHEETS); 1: the large generated set.
Scene& TheScene(int which) {
    // Both statics are built on the first call, whichever set is asked for, since control passes
    // both declarations. Each set is therefore loaded and walked once and then shared by the
    // benchmarks and the side-by-side rounds.
    static Scene bundled = [] {
        const char* env = std::getenv("TUNDRIX_BENCH_SHEETS");
        return MakeScene(env ? env : TUNDRIX_TERRAIN_DIR);
    }();
    static Scene large = MakeScene(bench::LargeSheetFolder().string());
    // Any value other than 0 selects the large generated set.
    return which == 0 ? bundled : large;
}

// The canvas is bound to the view again on every call, so each timed redraw includes that step, as
// the program's own redraw would.
void Redraw(Scene& scene, PainterSurface& surface, MapCanvas& canvas) {
    BindCanvas(canvas, scene.view);
    RenderTerrain(scene.terrain, scene.view, canvas, surface);
    benchmark::DoNotOptimize(surface.Image().constBits());
}

// The white fill gives every round the same starting image. A pen of width 0 is Qt's cosmetic
// one-pixel pen, which keeps the plain drawing as light as it can be.
void PlainPolylines(const Scene& scene, QImage& image) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 0));
    for (const QPolygonF& line : scene.polylines) p.drawPolyline(line);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
}

// The surface and canvas are made once, outside the loop, so only Redraw is timed. A scene without
// sheets skips the run rather than timing an empty drawing.
void BM_RedrawMap(benchmark::State& state) {
    Scene& scene = TheScene(static_cast<int>(state.range(0)));
    if (!scene.ok) {
        state.SkipWithError("no terrain sheets found");
        return;
    }
    PainterSurface surface(scene.pixels);
    MapCanvas canvas;
    for (auto _ : state) Redraw(scene, surface, canvas);
    state.counters["vertices"] = static_cast<double>(scene.vertices);
}
BENCHMARK(BM_RedrawMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainPolylines(benchmark::State& state) {
    Scene& scene = TheScene(static_cast<int>(state.range(0)));
    if (!scene.ok) {
        state.SkipWithError("no terrain sheets found");
        return;
    }
    QImage image(scene.pixels, QImage::Format_RGB32);
    for (auto _ : state) PlainPolylines(scene, image);
    state.counters["vertices"] = static_cast<double>(scene.vertices);
}
BENCHMARK(BM_PlainPolylines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tundrix

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tundrix::InstallFontSubstitutes();
    // With --no-side-by-side, the program ends right after the Google Benchmark runs.
    const bool sideBySide = !tundrix::bench::TakeFlag(argc, argv, "--no-side-by-side");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!sideBySide) return 0;

    using namespace tundrix;
    // Index 0 is the bundled sheets, 1 the large set; a scene that failed to load is reported and
    // passed over.
    for (int which = 0; which < 2; ++which) {
        Scene& scene = TheScene(which);
        if (!scene.ok) {
            std::printf("no terrain sheets found: nothing measured\n");
            continue;
        }
        PainterSurface surface(scene.pixels);
        MapCanvas canvas;
        QImage image(scene.pixels, QImage::Format_RGB32);
        // A title longer than the buffer is cut short by snprintf rather than overrunning it.
        char title[200];
        std::snprintf(title, sizeof title, "full redraw, %s: %d meshes, %zu vertices, picture %d x %d",
                      which == 0 ? "bundled sheets" : "large sheets", scene.terrain.MeshCount(), scene.vertices,
                      scene.pixels.width(), scene.pixels.height());
        // Both closures reuse the surface, canvas and image made above, so the interleaved rounds
        // time only the drawing itself.
        bench::PrintSideBySide(title, {{"RedrawMap's terrain", [&] { Redraw(scene, surface, canvas); }},
                                       {"plain QPainter polylines", [&] { PlainPolylines(scene, image); }}});
    }
    return 0;
}
