#pragma once
// Changing what the map shows: zoom, pan, the full extent, the map window's
// size, the mode picture's cycle, the mouse wheel and the middle-button drag
// over the map, and the choice of other terrain sheets. Each command works on
// the state and says in its outcome what the windows must do. A refused
// command beeps and changes nothing, with one exception the surveyor expects:
// a refused zoom in still lets a fixed area square go.
//
// Lengths on the map are normalised units (10000 = one second-level mesh);
// surface points are in the map picture's scale (side x side, y downwards);
// window places and sizes are twips, whole frames.

#include <array>
#include <string>

#include "app/app_state.h"
#include "app/outcome.h"

namespace tundrix {

// The end of every view change: the view's derived fields follow, the
// markers (a jump's mark too) go and the map is drawn again; in Area mode
// the entry rows show the new corners.
Outcome ViewChanged(AppState& state);

// "拡大": the fixed area square (areaStep 2), or else the square of half the
// view's side centred in it, becomes the view. Refused when that square's
// side is below 100 units. The markers are cleared either way.
Outcome ZoomIn(AppState& state);
// "縮小": the view grows about its centre to twice its side, at most to the
// full extent. Refused outside Area mode and at the full extent.
Outcome ZoomOut(AppState& state);
// "全体表示": the square of whole meshes over all loaded terrain.
Outcome FullExtent(AppState& state);

// The display-range window's zoom pictures: as ZoomIn, and as ZoomOut but in
// any edit mode; the current record's marker is drawn again afterwards.
Outcome ZoomInPicture(AppState& state);
Outcome ZoomOutPicture(AppState& state);
// An arrow picture: the view moves a tenth of its side (PanView). Refused
// when it would leave the region served. In Area mode the entry rows show the
// new corners.
Outcome Pan(AppState& state, PanDirection direction);
// The mode after `mode` in the mode picture's cycle Area, Line, Point, Text, Area.
EditMode CycleMode(EditMode mode);
// "最新の情報に更新(&R)": the map is drawn again.
Outcome Refresh(AppState& state);

// The mouse wheel over the map: `steps` notches, positive zooming in, each
// one step about the surface point (sx, sy) instead of the view's centre: the
// place under the point stays under it. A step in takes the same half-side
// square as ZoomIn (never a fixed area square) and is refused as it is; a step
// out grows to the same span as ZoomOut, in any mode, and keeps the view within
// the full extent and the view it grew from. Each clears the markers and draws
// the current record's marker again. The first refused step beeps and ends
// the turn.
Outcome WheelZoom(AppState& state, double sx, double sy, int steps);

struct DragPanOutcome {
    Outcome outcome;
    // How much of the drag the whole steps took up (refused steps too), in
    // surface units; the rest waits for the next move.
    double usedX = 0;
    double usedY = 0;
};
// A middle-button drag by (sdx, sdy) surface units: the map follows the
// pointer by whole pan steps, a tenth of the view's side each (dragging
// right shows what lies west). A step that PanView refuses beeps and ends
// the movement along that axis.
DragPanOutcome DragPan(AppState& state, double sdx, double sdy);

// What a map size needs of the screen, twips.
struct ScreenRoom {
    int screenWidth = 0;
    int screenHeight = 0;
    int mainHeight = 0;   // the main window's whole frame, above the map window
    int frameWidth = 0;   // what the map window's frame adds to its picture
    int frameHeight = 0;
};
// Whether the map window at `size`, with its width fitted to the view, fits
// on the screen under the main window.
bool MapSizeFits(const ViewRange& view, MapSize size, const ScreenRoom& room);
// The size menu items and pictures. The current size: nothing happens.
// Refused when the map window would not fit on the screen (MapSizeFits).
// Otherwise the size becomes current, the markers go and the map is drawn
// again; the window applies the size's layout.
Outcome SetMapSize(AppState& state, MapSize size, const ScreenRoom& room);

// A window's whole frame, twips.
struct WindowBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
struct MapFollowPlaces {
    WindowPosition map;
    WindowPosition cmd;
    WindowPosition arrow;
};
// Where the windows go after the map window changed from `oldMap` to `map`:
// the map window stays where it is as far as the screen allows; a tool window
// at its start-up place beside the old map (PlaceToolWindows) goes to its
// place beside the new one, and so does one that the map now covers (after a
// change of size also when the map covered it before); every window stays on
// the screen.
MapFollowPlaces FollowMap(int screenWidth, int screenHeight, int mainHeight, const WindowBox& oldMap,
                          const WindowBox& map, const WindowBox& cmd, const WindowBox& arrow);

struct ReselectOutcome {
    Outcome outcome;
    bool loaded = false;  // false: the state is as it was, the selection is asked again
    std::string report;   // what to tell the user (empty: nothing)
};
// "地形ﾃﾞｰﾀ再選択(&R)" after the selection was confirmed with `chosen`: the
// chosen sheets replace the terrain, the view becomes their full extent, and
// the program starts anew as after "新規作成": one blank record of each kind,
// default item labels, no project file, Area mode with nothing being placed.
// When nothing loads, nothing changes.
ReselectOutcome ReselectTerrain(AppState& state, const std::array<bool, kSheetCount>& chosen);

}  // namespace tundrix
