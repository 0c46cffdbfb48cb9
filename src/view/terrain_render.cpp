#include "view/terrain_render.h"

#include <cmath>
#include <vector>

#include "geo/coordinates.h"
#include "base/rounding.h"
#include "geo/terrain.h"
#include "view/drawing_surface.h"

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
    // Each line goes to the surface as one run of points.
    std::vector<SurfacePoint> run;
    const auto at = [&](NormXY p) { return SurfacePoint{VertexX(canvas, p.x), VertexY(canvas, p.y)}; };
    for (std::size_t l = 0; l < mesh.layers.size(); ++l) {
        const int layerNumber = static_cast<int>(l) + 1;
        if (layerNumber > 2) break;  // layers 3 and above are never shown
        const TerrainLayer& layer = mesh.layers[l];
        for (const TerrainLine& line : layer.lines) {
            const bool shown = layerNumber == 1 ? line.kind == 0 : line.kind != 9;
            if (!shown) continue;
            const auto vertices = layer.VerticesOf(line);
            run.resize(vertices.size() + 2);
            run.front() = at(line.start);
            for (std::size_t i = 0; i < vertices.size(); ++i) run[i + 1] = at(vertices[i]);
            run.back() = at(line.end);
            s.Polyline(run, color);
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
