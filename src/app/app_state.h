#pragma once
// The run-time state of the application. main owns the one instance and
// hands it to the windows by reference. It holds the document (what the
// project file keeps: the survey records with their labels and label mask,
// and the display range), the edit session (how the surveyor is working on
// it), and what start-up sets up around them: terrain, canvas, window sizes.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/contour_dialog_state.h"
#include "app/markers.h"
#include "app/undo.h"
#include "coords/plane.h"
#include "base/twips.h"
#include "geo/terrain.h"
#include "survey/survey_data.h"
#include "view/map_size.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix {

enum class ToolWindow { Cmd = 0, Arrow = 1, Data = 2, MakeLine = 3 };

// How the surveyor is working on the document; none of it is saved.
struct EditSession {
    // The current records, their edit buffers and the points contours use.
    RecordCursor cursor;
    EditMode editMode = EditMode::Area;
    std::int16_t areaStep = 0;
    std::int16_t lineStep = 0;
    bool typedPosition = false;
    bool pointListOpen = false;
    bool contourDialogOpen = false;
    // The contour dialog's item list, grid, log and result while it is open.
    ContourDialog contour;
    // The temporary markers over the map picture.
    MapMarkers markers;
};

struct AppState {
    // The document.
    SurveyData survey;
    ViewRange view;
    std::string projectPath;
    // The project file a data set opened from a recovery file was kept from
    // (empty when none is known): 上書き保存 offers it by name.
    std::string recoveredFrom;

    EditSession session;
    // The changes to the document that 元に戻す and やり直し walk.
    UndoHistory history;

    TerrainModel terrain;
    MapCanvas canvas;
    std::array<bool, kSheetCount> sheetSelection{};  // [i] is sheet i + 1
    MapSize mapSize = MapSize::Middle;
    // The map window's width as the last redraw fitted it, in twips.
    int mapWindowWidthTwips = 0;
    // Positions of closed tool windows, for this run only.
    std::array<std::optional<WindowPosition>, 4> remembered{};
    std::filesystem::path programFolder;

    // Grid coordinates: the zone setting (kept across starts by the main
    // window) and the mesh lines drawn over the terrain (0 none, else level 1..3).
    ZoneChoice zone;
    int meshLines = 0;
    // PROJ's conversions, made at the first use (PlaneProjectionOf).
    std::shared_ptr<PlaneProjection> projection;
    // The background map under the terrain (web tiles), owned by the window
    // or the tool that set it; none by default.
    MapBackground* background = nullptr;

    std::optional<WindowPosition>& Remembered(ToolWindow w) { return remembered[static_cast<std::size_t>(w)]; }
};

// Start-up values: survey data as new, a fresh edit session, map size
// middle, no remembered positions, no project file, the given program
// folder. Terrain, view and selection are left to the sheet selection and
// loading.
// The state's plane projection, made when first asked for.
const PlaneProjection& PlaneProjectionOf(AppState& state);

void InitialiseAppState(AppState& state, const std::filesystem::path& programFolder);

// Where start-up puts the tool windows (all values twips).
struct ToolWindowPlaces {
    WindowPosition cmd;
    WindowPosition arrow;
};
// frmCmd sits right of the map window (whose right edge is mapRight) under
// the main window and frmArrow under it; on a screen too narrow for both,
// frmCmd goes to the left edge just under the main window, over the map, and
// frmArrow again under it. Where frmArrow would run off the bottom it stands
// beside frmCmd instead, so that it never covers frmCmd's buttons; no window
// is placed off the screen. Sizes are whole frames.
// The place `at` moved onto the screen as far as a window of that size fits there.
WindowPosition KeepOnScreen(WindowPosition at, int width, int height, int screenWidth, int screenHeight);
ToolWindowPlaces PlaceToolWindows(int screenWidth, int screenHeight, int mainHeight, int mapRight, int cmdWidth,
                                  int cmdHeight, int arrowWidth, int arrowHeight);

}  // namespace tundrix
