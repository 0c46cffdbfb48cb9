#pragma once
// The base map: terrain lines of every loaded mesh the view touches, the scale
// bar and the north arrow, drawn on the surface bound in the MapCanvas; and
// the one full redraw, RedrawMap.

#include <array>
#include <cstdint>
#include <string>

#include "view/view_range.h"

namespace tundrix {

class TerrainModel;

// The three sizes of the map window.
enum class MapSize { Small = 0, Middle = 1, Large = 2 };

struct MapSizeLayout {
    int windowWidthTwips;   // the map window, before FitMapWidth refits the width
    int windowHeightTwips;
    int pictureWidth;       // picBack, in pixels
    int pictureHeight;
};
const MapSizeLayout& MapSizeOf(MapSize size);

// What a redraw needs from the window that shows the map. The tool and the
// tests give their own; every hook but Size and PictureHeight may do nothing.
class MapWindowHost {
public:
    virtual ~MapWindowHost() = default;
    virtual MapSize Size() const = 0;
    virtual int PictureHeight() const = 0;           // picBack's height in pixels
    virtual double TwipsPerPixelX() const { return 15.0; }
    // Sets picBack's width (pixels; top and left 0) and the map window's
    // width (twips) as FitMapWidth computed them.
    virtual void SetMapWidth(int pictureWidth, int windowWidthTwips) {}
    virtual void SetCaption(const std::string& caption) {}
    virtual void SetBusy(bool busy) {}
    // The survey overlays (lines, points, texts), drawn after the terrain.
    virtual void DrawOverlays(MapCanvas& canvas) {}
    // Runs at the end of RedrawMap: disables the data entry window's "入力決定".
    virtual void AfterRedraw() {}
};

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

// Sets the map window's caption to the displayed range.
void SetMapCaption(const ViewRange& view, MapWindowHost& host);
// Refits picBack's and the map window's width to the view's latitude.
void FitMapWidth(const ViewRange& view, MapWindowHost& host);

// Draws the lines of the mesh at canvas.meshIndex that the map shows (layer 1
// kind 0, layer 2 any kind but 9) at the canvas's current offsets.
void DrawTerrainMesh(const TerrainModel& terrain, const MapCanvas& canvas);
void DrawScaleBar(const ViewRange& view, MapCanvas& canvas);
void DrawNorthArrow(MapCanvas& canvas);

// Draws the whole base map for the view. On the map picture it first refits
// the width, clears and scales the surface to side x side; on the printer it
// draws the frame of the map square instead. Leaves xOffset/yOffset moved:
// bind the canvas again before the next drawing.
void RenderTerrain(const TerrainModel& terrain, const ViewRange& view, MapCanvas& canvas,
                   MapWindowHost& host);

// The one full redraw: binds the canvas to the view, draws the terrain, then
// the overlays, then lets the host disable "入力決定".
void RedrawMap(const TerrainModel& terrain, const ViewRange& view, MapCanvas& canvas,
               MapWindowHost& host);

}  // namespace tundrix
