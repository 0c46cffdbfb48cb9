// The full redraw at the full extent of every bundled sheet at the large
// window size, against QPainter drawing the very same vertices as plain
// polylines on an image of the same size.
//
// Sheets come from the bundled terrain folder, or from TUNDRIX_BENCH_SHEETS.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>

#include "geo/terrain.h"
#include "view/gui/painter_surface.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

// Collects the terrain as pixel polylines, mapped as the QPainter surface maps them.
class PolylineCollector : public DrawingSurface {
public:
    PolylineCollector(QSize pixels, int side) : sx_(pixels.width() / double(side)), sy_(pixels.height() / double(side)) {}
    std::vector<QPolygonF> lines;
    std::size_t vertices = 0;

    void SetScale(double, double, double, double) override {}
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

struct Scene {
    TerrainModel terrain;
    ViewRange view;
    QSize pixels;
    std::vector<QPolygonF> polylines;
    std::size_t vertices = 0;
    bool ok = false;
};

Scene& TheScene() {
    static Scene scene = [] {
        Scene s;
        const char* env = std::getenv("TUNDRIX_BENCH_SHEETS");
        const std::string folder = env ? env : TUNDRIX_TERRAIN_DIR;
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
    }();
    return scene;
}

void BM_RedrawMap(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("no terrain sheets found");
        return;
    }
    PainterSurface surface(scene.pixels);
    MapCanvas canvas;
    for (auto _ : state) {
        BindCanvas(canvas, scene.view);
        RenderTerrain(scene.terrain, scene.view, canvas, surface);
        benchmark::DoNotOptimize(surface.Image().constBits());
    }
    state.counters["vertices"] = static_cast<double>(scene.vertices);
}
BENCHMARK(BM_RedrawMap)->Unit(benchmark::kMillisecond);

void BM_PlainPolylines(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ok) {
        state.SkipWithError("no terrain sheets found");
        return;
    }
    QImage image(scene.pixels, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        for (const QPolygonF& line : scene.polylines) p.drawPolyline(line);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["vertices"] = static_cast<double>(scene.vertices);
}
BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond);

double MedianMs(const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace
}  // namespace tundrix

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tundrix::InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    using namespace tundrix;
    Scene& scene = TheScene();
    if (!scene.ok) {
        std::printf("no terrain sheets found: nothing measured\n");
        return 0;
    }
    PainterSurface surface(scene.pixels);
    MapCanvas canvas;
    const double redraw = MedianMs([&] {
        BindCanvas(canvas, scene.view);
        RenderTerrain(scene.terrain, scene.view, canvas, surface);
        (void)surface.Image();
    });
    QImage image(scene.pixels, QImage::Format_RGB32);
    const double plain = MedianMs([&] {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        for (const QPolygonF& line : scene.polylines) p.drawPolyline(line);
    });
    std::printf("\n%d meshes, %zu vertices, picture %d x %d\n", scene.terrain.MeshCount(), scene.vertices,
                scene.pixels.width(), scene.pixels.height());
    std::printf("RedrawMap          %8.2f ms (median of 15)\n", redraw);
    std::printf("plain polylines    %8.2f ms (median of 15)\n", plain);
    std::printf("ratio              %8.2f\n", plain > 0 ? redraw / plain : 0.0);
    return 0;
}
