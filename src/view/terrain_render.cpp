#include "view/terrain_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geo/coordinates.h"
#include "base/rounding.h"
#include "geo/terrain.h"
#include "view/drawing_surface.h"

// GCC's and Clang's vector types: the two coordinates of a point in one
// register, the very same operations on each.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
#define TUNDRIX_VERTEX_VECTORS 1
#else
#define TUNDRIX_VERTEX_VECTORS 0
#endif

namespace tundrix {
namespace {

// Pi is taken as 3.1415 throughout the map's trigonometry; widths and the
// scale bar follow from it.
constexpr double kPi = 3.1415;
// East-west extent in metres of one second-level mesh (7.5') on the equator.
constexpr double kMeshWidthMetres = 13914.0;
constexpr double kTenthSecondsPer180 = 6480000.0;

// The view's mean latitude, rounded and held in single precision.
float MeanLatitude(const ViewRange& view) {
    const double sum = static_cast<double>(view.lowerLeftLatitude) + view.upperRightLatitude;
    return static_cast<float>(RoundEven(sum / 2.0));
}

// Surface coordinate of a mesh vertex: the quotient is single precision as the
// offsets are stored, the sum is rounded to whole surface units.
double VertexX(const MapCanvas& c, std::int16_t x) {
    const float q = static_cast<float>(x) / c.divisor;
    return static_cast<double>(RoundEven(static_cast<double>(c.xOffset) + q));
}
double VertexY(const MapCanvas& c, std::int16_t y) {
    const float q = static_cast<float>(y) / c.divisor;
    return static_cast<double>(c.side) - static_cast<double>(RoundEven(static_cast<double>(c.yOffset) + q));
}

#if TUNDRIX_VERTEX_VECTORS
// Two points at a time: their four coordinates side by side.
using S4 = std::int16_t __attribute__((vector_size(8)));
using F4 = float __attribute__((vector_size(16)));
using D4 = double __attribute__((vector_size(32)));
using I4 = std::int64_t __attribute__((vector_size(32)));

// Surface coordinates of `n` points from `in` into `out`: the arithmetic of
// VertexX and VertexY lane by lane. Where the machine has wider registers, a second
// version uses them; the results are the same to the bit.
// GCC only: Clang's sanitizer builds and its resolver of clones do not mix.
#if defined(__x86_64__) && defined(__linux__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void MapVertexRun(const NormXY* in, std::size_t n, SurfacePoint* out, float divisor, double xOffset, double yOffset,
                  double side) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    constexpr std::int64_t kSign = std::numeric_limits<std::int64_t>::min();
    const F4 d = {divisor, divisor, divisor, divisor};
    const I4 sign = {kSign, kSign, kSign, kSign};
    const I4 whole = reinterpret_cast<I4>(D4{kWhole, kWhole, kWhole, kWhole});
    const I4 flipSign = {0, kSign, 0, kSign};
    const D4 offset = {xOffset, yOffset, xOffset, yOffset};
    const D4 flip = {0.0, side, 0.0, side};
    const auto two = [&](S4 raw, SurfacePoint* to, std::size_t points) {
        const F4 q = __builtin_convertvector(raw, F4) / d;
        const D4 v = __builtin_convertvector(q, D4) + offset;
        // 2^52 with the sign of v: added and taken away, it rounds v to a
        // whole number, ties to even.
        const D4 m = reinterpret_cast<D4>((reinterpret_cast<I4>(v) & sign) | whole);
        const D4 k = (v + m) - m;
        // x is k; y is side - k, written side + (-k).
        const D4 xy = flip + reinterpret_cast<D4>(reinterpret_cast<I4>(k) ^ flipSign);
        std::memcpy(static_cast<void*>(to), &xy, points * sizeof(SurfacePoint));
    };
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        S4 raw;
        std::memcpy(&raw, in + i, sizeof raw);
        two(raw, out + i, 2);
    }
    if (i < n) two(S4{in[i].x, in[i].y, in[i].x, in[i].y}, out + i, 1);
}
#endif

// The vertices of one mesh in surface coordinates, a whole run at a time:
// the same arithmetic as VertexX and VertexY, without a branch where every
// value is far below 2^52, the range in which adding and taking away 2^52
// rounds to whole numbers with ties to even. Beyond that (a degenerate
// divisor) each vertex takes the general rounding.
class VertexMap {
public:
    explicit VertexMap(const MapCanvas& c) : canvas_(c) {
        const double reach = 32768.0 / std::fabs(static_cast<double>(c.divisor));
        const double offsets = std::max(std::fabs(double(c.xOffset)), std::fabs(double(c.yOffset)));
        plain_ = reach + offsets < 1125899906842624.0;  // 2^50; false for a NaN divisor
    }

    void One(NormXY p, SurfacePoint& out) const { Run(&p, 1, &out); }

    void Run(const NormXY* in, std::size_t n, SurfacePoint* out) const {
#if TUNDRIX_VERTEX_VECTORS
        if (plain_) {
            MapVertexRun(in, n, out, canvas_.divisor, canvas_.xOffset, canvas_.yOffset, canvas_.side);
            return;
        }
#endif
        for (std::size_t i = 0; i < n; ++i) out[i] = {VertexX(canvas_, in[i].x), VertexY(canvas_, in[i].y)};
    }

private:
    const MapCanvas& canvas_;
    bool plain_ = false;
};

// The run of one line, kept between meshes and redraws.
std::vector<SurfacePoint>& RunBuffer() {
    thread_local std::vector<SurfacePoint> run;
    return run;
}

}  // namespace

const std::array<ScaleRow, kScaleRows>& ScaleTable() {
    static const std::array<ScaleRow, kScaleRows> kTable = {{
        {200000, "200km"}, {100000, "100km"}, {20000, "20km"}, {10000, "10km"}, {2000, "2.0km"},
        {1000, "1.0km"},   {200, "200m"},     {100, "100m"},   {20, "20m"},     {10, "10m"},
    }};
    return kTable;
}

int ScaleRowForWidth(double widthMetres) {
    const auto& table = ScaleTable();
    for (int i = 0; i < kScaleRows; ++i) {
        if (table[static_cast<std::size_t>(i)].metres <= widthMetres / 3.0) return i;
    }
    return kScaleRows - 1;
}

double ViewWidthMetres(const ViewRange& view) {
    const float m = MeanLatitude(view);
    const double metresPerMesh = kMeshWidthMetres * std::cos(static_cast<double>(m) / 180.0 / 36000.0 * kPi);
    return metresPerMesh * static_cast<double>(view.span) / 10000.0;
}

std::string MapCaption(const ViewRange& view, MapSize size) {
    const GeoPoint lowerLeft{view.lowerLeftLongitude, view.lowerLeftLatitude};
    const GeoPoint upperRight{view.upperRightLongitude, view.upperRightLatitude};
    auto corner = [size](GeoPoint p) {
        return size == MapSize::Small ? FormatPositionShort(p) : FormatPositionLong(p);
    };
    return "(" + corner(lowerLeft) + ")-(" + corner(upperRight) + ")";
}

MapWidth ComputeMapWidth(const ViewRange& view, int pictureHeight, double twipsPerPixelX) {
    const float m = MeanLatitude(view);
    const double c = std::cos(static_cast<double>(m) * kPi / kTenthSecondsPer180);
    const double w = static_cast<double>(pictureHeight) * 1.5 * c;
    return {static_cast<int>(RoundEven(w)), static_cast<int>(RoundEven(w * twipsPerPixelX * 1.013))};
}

MapFrame ComputeMapFrame(const ViewRange& view, MapSize size, int pictureHeight, double twipsPerPixelX) {
    return {MapCaption(view, size), ComputeMapWidth(view, pictureHeight, twipsPerPixelX)};
}

void DrawTerrainMesh(const TerrainModel& terrain, const MapCanvas& canvas, DrawingSurface& s) {
    if (canvas.meshIndex < 1 || canvas.meshIndex > terrain.MeshCount()) return;
    const TerrainMesh& mesh = terrain.Mesh(canvas.meshIndex);
    const Rgb color = s.ForeColor();
    const VertexMap map(canvas);
    // Each line goes to the surface as one run of points.
    std::vector<SurfacePoint>& run = RunBuffer();
    for (std::size_t l = 0; l < mesh.layers.size(); ++l) {
        const int layerNumber = static_cast<int>(l) + 1;
        if (layerNumber > 2) break;  // layers 3 and above are never shown
        const TerrainLayer& layer = mesh.layers[l];
        for (const TerrainLine& line : layer.lines) {
            const bool shown = layerNumber == 1 ? line.kind == 0 : line.kind != 9;
            if (!shown) continue;
            const auto vertices = layer.VerticesOf(line);
            if (run.size() < vertices.size() + 2) run.resize(vertices.size() + 2);
            map.One(line.start, run[0]);
            map.Run(vertices.data(), vertices.size(), run.data() + 1);
            map.One(line.end, run[vertices.size() + 1]);
            s.Polyline(std::span<const SurfacePoint>(run.data(), vertices.size() + 2), color);
        }
    }
}

void DrawScaleBar(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& s) {
    const double widthMetres = ViewWidthMetres(view);
    const ScaleRow& row = ScaleTable()[static_cast<std::size_t>(ScaleRowForWidth(widthMetres))];
    const double h = canvas.side;
    const double y = h / 10000.0 * 9500.0;
    const double x0 = h / 10000.0 * 500.0;
    const double x1 = x0 + h / widthMetres * row.metres;
    const double t = h / 10000.0 * 100.0;
    s.Line(x0, y - t, x0, y + t);
    s.Line(x0, y, x1, y);
    s.Line(x1, y - t, x1, y + t);
    s.SetCurrent(x1 - s.TextWidth(row.label) / 2.0, y + t);
    s.Print(row.label);
}

void DrawNorthArrow(const MapCanvas& canvas, DrawingSurface& s) {
    const double h = canvas.side;
    s.Line(0.9448 * h, 0.0355 * h, 0.9448 * h, 0.1688 * h);
    s.Line(0.9212 * h, 0.0977 * h, 0.9448 * h, 0.0355 * h);
    s.Line(0.9212 * h, 0.0977 * h, 0.9685 * h, 0.1066 * h);
}

void DrawAttribution(const MapCanvas& canvas, DrawingSurface& s, const std::string& text) {
    if (text.empty()) return;
    const double side = canvas.side;
    const double margin = side / 10000.0 * 60.0;
    s.SetCurrent(side - margin - s.TextWidth(text), side - margin - s.TextHeight(text));
    s.Print(text);
}

void RenderTerrain(const TerrainModel& terrain, const ViewRange& view, const MapCanvas& bound,
                   DrawingSurface& s, MapBackground* background) {
    MapCanvas canvas = bound;
    const double side = canvas.side;
    if (s.IsPrinter()) {
        // The frame goes over the background's edge.
        if (background) background->Draw(view, canvas, s);
        s.Line(0, 0, side, 0);
        s.Line(0, 0, 0, side);
        s.Line(side, side, side, 0);
        s.Line(side, side, 0, side);
    } else {
        s.Clear();
        s.SetScale(0, 0, side, side);
        if (background) background->Draw(view, canvas, s);
    }

    // Walk the cells row by row from the south, west to east within a row;
    // xo and yo are the view-unit position of the cell's south-west corner.
    const std::int32_t startX = -(view.lowerLeftX % 10000);
    std::int32_t xo = startX;
    std::int32_t yo = -(view.lowerLeftY % 10000);
    int row = 0;
    int column = 1;
    const std::size_t cells = view.grid.size();
    while (view.span > 0) {
        const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(view.gridSide) +
                                 static_cast<std::size_t>(column - 1);
        canvas.meshIndex = cell < cells ? view.grid[cell].terrainIndex : 0;
        if (canvas.meshIndex != 0) DrawTerrainMesh(terrain, canvas, s);
        canvas.xOffset += canvas.cellWidth;
        xo += 10000;
        // The grid bounds the walk too, so a view whose span disagrees with
        // its corner codes (a damaged area file) cannot run on for ever.
        if (xo < view.span && column < view.gridSide) {
            ++column;
            continue;
        }
        canvas.xOffset = canvas.xOffset0;
        canvas.yOffset += canvas.cellHeight;
        yo += 10000;
        if (yo >= view.span || row + 1 >= view.gridSide) break;
        xo = startX;
        ++row;
        column = 1;
    }

    DrawScaleBar(view, canvas, s);
    DrawNorthArrow(canvas, s);
    if (background) DrawAttribution(canvas, s, background->Attribution());
}

}  // namespace tundrix
