#include "app/app_state.h"

namespace tundrix {

void InitialiseAppState(AppState& state, const std::filesystem::path& programFolder) {
    InitialiseSurvey(state.survey);
    state.session = EditSession{};
    state.mapSize = MapSize::Middle;
    state.remembered = {};
    state.projectPath.clear();
    state.programFolder = programFolder;
}

ToolWindowPlaces PlaceToolWindows(int screenWidth, int mainHeight, int mapWidth, int cmdWidth, int cmdHeight) {
    ToolWindowPlaces p;
    p.cmd.top = mainHeight;
    if (mapWidth + cmdWidth > screenWidth) {
        p.cmd.left = 0;
        p.arrow = {0, mainHeight};
    } else {
        p.cmd.left = mapWidth;
        p.arrow = {mapWidth, mainHeight + cmdHeight};
    }
    return p;
}

}  // namespace tundrix
