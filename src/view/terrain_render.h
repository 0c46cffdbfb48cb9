#pragma once
// The base map: terrain lines of every loaded mesh the view touches, the scale
// bar and the north arrow, drawn on the surface the caller gives; and the
// frame of the map window that a redraw sets (caption and fitted width).

#include <array>
#include <cstdint>
#include <string>

#include "view/map_size.h"
#include "view/view_range.h"

namespace tundrix {

class TerrainModel;
class DrawingSurface;

struct ScaleRow {
    std::int32_t metres;
    const char* label;
};
inline constexpr int kScaleRows = 10;
// The scale-bar table, looked up from the top.
const std::array<ScaleRow, kScaleRows>& ScaleTable();
// 0-based row for a view `widthMetres` wide: the first whose distance is not
// more than a third of the width; the last row when none is.
int ScaleRowForWidth(double widthMetres);
// The view's width in metres at its mean latitude.
double ViewWidthMetres(const ViewRange& view);

// "(" lower-left ")-(" upper-right ")": the short corner form at the small
// window size, the long form otherwise.
std::string MapCaption(const ViewRange& view, MapSize size);

struct MapWidth {
    int pictureWidth;       // pixels
    int windowWidthTwips;
};
// The widths that give the map true proportions at the view's mean latitude
// for a picture `pictureHeight` pixels high.
MapWidth ComputeMapWidth(const ViewRange& view, int pictureHeight, double twipsPerPixelX);

// What the map window shows around the drawing after a redraw: its caption
// and the widths that give the map true proportions. The window applies it
// (sizing picBack) before the terrain is drawn on the picture.
struct MapFrame {
    std::string caption;
    MapWidth width;
};
MapFrame ComputeMapFrame(const ViewRange& view, MapSize size, int pictureHeight, double twipsPerPixelX = 15.0);

// Draws the lines of the mesh at canvas.meshIndex that the map shows (layer 1
// kind 0, layer 2 any kind but 9) at the canvas's current offsets.
void DrawTerrainMesh(const TerrainModel& terrain, const MapCanvas& canvas, DrawingSurface& surface);
void DrawScaleBar(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& surface);
void DrawNorthArrow(const MapCanvas& canvas, DrawingSurface& surface);

// What the map shows under the terrain (a background map of web tiles): it
// draws on the map square, scaled side x side, once the picture is cleared
// (or the frame drawn, on paper) and before any terrain line.
class MapBackground {
public:
    virtual ~MapBackground() = default;
    virtual void Draw(const ViewRange& view, const MapCanvas& canvas, DrawingSurface& surface) = 0;
    // The credit its source asks for (UTF-8), empty when none or when it
    // shows nothing; drawn in the lower-right corner of the map square.
    virtual std::string Attribution() const = 0;
};

// Draws the whole base map for the view on `surface`, with the canvas bound
// to the view (BindCanvas). On the map picture it first clears and scales the
// surface to side x side; on the printer it draws the frame of the map square
// instead. Then the background, if any, the terrain, the scale bar, the north
// arrow and the background's credit. The canvas is walked as a local copy, so
// the caller's offsets stay as bound.
void RenderTerrain(const TerrainModel& terrain, const ViewRange& view, const MapCanvas& canvas,
                   DrawingSurface& surface, MapBackground* background = nullptr);
// The credit of a background in the lower-right corner of the map square.
void DrawAttribution(const MapCanvas& canvas, DrawingSurface& surface, const std::string& text);

}  // namespace tundrix
