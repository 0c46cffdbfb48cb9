#pragma once
// The run-time state of the application: the shared records and the rest of
// what start-up sets up. main owns the one instance and hands it to the
// windows by reference.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "geo/terrain.h"
#include "survey/survey_data.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix {

// Left and top of a window, in twips.
struct WindowPosition {
    int left = 0;
    int top = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

enum class ToolWindow { Cmd = 0, Arrow = 1, Data = 2, MakeLine = 3 };

struct AppState {
    TerrainModel terrain;
    ViewRange view;
    MapCanvas canvas;
    SurveyData survey;
    std::array<bool, kSheetCount> sheetSelection{};  // [i] is sheet i + 1
    MapSize mapSize = MapSize::Middle;
    // The map window's width as the last redraw fitted it, in twips.
    int mapWindowWidthTwips = 0;
    // Positions of closed tool windows, for this run only.
    std::array<std::optional<WindowPosition>, 4> remembered{};
    std::string projectPath;
    std::filesystem::path programFolder;

    std::optional<WindowPosition>& Remembered(ToolWindow w) { return remembered[static_cast<std::size_t>(w)]; }
};

// Start-up values: survey data as new, map size middle, no remembered
// positions, no project file, the given program folder. Terrain, view and
// selection are left to the sheet selection and loading.
void InitialiseAppState(AppState& state, const std::filesystem::path& programFolder);

// Where start-up puts the tool windows (all values twips).
struct ToolWindowPlaces {
    WindowPosition cmd;
    WindowPosition arrow;
};
// frmCmd sits right of the map window under the main window and frmArrow
// under it; on a screen too narrow for both, the two go to the left edge
// just under the main window, over the map.
ToolWindowPlaces PlaceToolWindows(int screenWidth, int mainHeight, int mapWidth, int cmdWidth, int cmdHeight);

}  // namespace tundrix
