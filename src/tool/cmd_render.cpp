// tundrix-tool render: the map picture, drawn headless by the same code as the
// map window, saved as PNG.

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <iostream>

#include "geo/coordinates.h"
#include "geo/terrain.h"
#include "tool/map_options.h"
#include "tool/png_file.h"
#include "tool/tile_option.h"
#include "tool/tool_command.h"
#include "gui/painter_surface.h"
#include "view/mesh_lines.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool render [--sheets DIR] [--select 1,6,...] [--area FILE.map]\n"
    "                           [--size small|middle|large] [--mesh 1|2|3]\n"
    "                           [--tiles URL-OR-FILE.mbtiles [--tile-timeout S]] -o OUT.png\n\n"
    "Loads the terrain sheets from DIR (by default the folder of tundrix-tool,\n"
    "where the program keeps them; all 15 unless --select names sheet\n"
    "indexes 1..15), draws the map picture as the map window would at the given\n"
    "window size (middle by default) and writes it as PNG. The view is the full\n"
    "extent of the loaded sheets, or the display range of an area file.\n"
    "Sheets that cannot be loaded are reported and skipped.\n"
    "--mesh draws the lines of the first, second or third mesh level over the\n"
    "terrain, with their codes where a square holds them, as the map window's\n"
    "表示 → メッシュ線 does.\n"
    TUNDRIX_TILES_USAGE;

int RunRender(const std::vector<std::string>& args) {
    MapOptions o;
    // "0" is the mesh level passed to DrawMeshLines when --mesh is not given; the parsing loop
    // below accepts only "1", "2" or "3" from the command line.
    std::string sizeText = "middle", meshText = "0";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool ok = true;
        if (const MapOptionRead shared = ReadMapOption(args, i, o); shared != MapOptionRead::NotShared) {
            ok = shared == MapOptionRead::Taken;
        } else if (a == "--size") {
            ok = TakeValue(args, i, sizeText);
        } else if (a == "--mesh") {
            // Only the single characters 1 to 3 pass, so meshText[0] - '0' below always yields 0
            // to 3.
            ok = TakeValue(args, i, meshText) && (meshText == "1" || meshText == "2" || meshText == "3");
        } else {
            ok = false;
        }
        if (!ok) {
            PrintError("render", "bad argument " + a + " (see --help)");
            return kExitUsage;
        }
    }
    if (o.out.empty()) {
        PrintError("render", "-o OUT.png is required (see --help)");
        return kExitUsage;
    }
    // ProgramFolder is used here because no QGuiApplication exists yet at this point; print asks
    // Qt for the folder after starting one.
    const std::string sheets = o.sheets.empty() ? ProgramFolder().string() : o.sheets;
    MapSize size;
    // The size is checked after the loop, so a repeated --size counts only in its last value, and
    // a bad word gets its own message.
    if (sizeText == "small") size = MapSize::Small;
    else if (sizeText == "middle") size = MapSize::Middle;
    else if (sizeText == "large") size = MapSize::Large;
    else {
        PrintError("render", "--size must be small, middle or large");
        return kExitUsage;
    }

    const std::optional<TerrainModel> terrain = LoadMapSheets("render", o, sheets);
    if (!terrain) return kExitFailed;

    // Unlike print, render has no project file: the view comes from the area file, or else the
    // full extent of the loaded sheets.
    ViewRange view;
    if (!o.area.empty()) {
        if (!ReadAreaOption("render", o.area, view)) return kExitUsage;
    } else {
        ComputeFullExtent(view, *terrain);
    }
    UpdateViewDerived(view, *terrain);

    // The headless application is started only once the sheets and view are ready, before any
    // surface or font is used.
    const std::unique_ptr<QGuiApplication> app = StartHeadlessDrawing();
    ToolTiles tiles;
    if (!o.tiles.empty() && !tiles.Open("render", o.tiles)) return kExitUsage;

    // The picture follows the width that the latitude gives, as the map window's does.
    const MapSizeLayout& mapLayout = MapSizeOf(size);
    // The height is fixed by the chosen map size and the width follows from the view's latitude,
    // so two views at different latitudes give pictures of different widths.
    const MapFrame frame = ComputeMapFrame(view, size, mapLayout.pictureHeight);
    // The surface is sized exactly to the frame, so the PNG's pixel size is frame width by layout
    // height.
    PainterSurface surface(QSize(frame.width.pictureWidth, mapLayout.pictureHeight));
    MapCanvas canvas;
    BindCanvas(canvas, view);
    // Tiles are fetched for the picture's own width; when no --tiles was given the ToolTiles
    // object is still called here, unopened.
    tiles.Fetch("render", view, frame.width.pictureWidth, o.tileTimeout);
    RenderTerrain(*terrain, view, canvas, surface, tiles.Layer());
    // For example, --mesh 2 gives '2' - '0' = 2; without --mesh this draws level 0.
    DrawMeshLines(view, canvas, surface, meshText[0] - '0');

    const QImage& image = surface.Image();
    if (const Status saved = SavePng(image, o.out); !saved.Ok()) {
        PrintError("render", "cannot write " + o.out + ": " + saved.Reason());
        return kExitFailed;
    }
    std::cout << "wrote " << o.out << " (" << image.width() << " x " << image.height() << " pixels, "
              << terrain->MeshCount() << " meshes): " << frame.caption << "\n";
    return kExitOk;
}

const RegisterCommand kRender{{"render", "draw the map picture of terrain sheets to a PNG", kUsage, RunRender}};

}  // namespace
}  // namespace tundrix::tool
