/*
 * Sets up the application state and places the tool windows at start-up. PlaneProjectionOf makes
 * the projection at first use and keeps it in state.projection for later calls. InitialiseAppState
 * resets the survey first, then sets up the cursor from it. PlaceToolWindows picks raw places and
 * then passes each one through KeepOnScreen.
 */
#include "app/app_state.h"

#include <algorithm>

namespace tundrix {

const PlaneProjection& PlaneProjectionOf(AppState& state) {
    if (!state.projection) state.projection = std::make_shared<PlaneProjection>();
    return *state.projection;
}

void InitialiseAppState(AppState& state, const std::filesystem::path& programFolder) {
    InitialiseSurvey(state.survey);
    state.history.Clear();
    state.session = EditSession{};
    InitialiseCursor(state.survey, state.session.cursor);
    state.mapSize = MapSize::Middle;
    state.remembered = {};
    state.projectPath.clear();
    state.recoveredFrom.clear();
    state.programFolder = programFolder;
}

WindowPosition KeepOnScreen(WindowPosition at, int width, int height, int screenWidth, int screenHeight) {
    // The upper bound is raised to at least 0, because std::clamp needs its low bound no greater
    // than its high one. For example, a window 1000 wide on a screen 800 wide gets the range 0..0
    // and is pinned to the left edge.
    at.left = std::clamp(at.left, 0, std::max(0, screenWidth - width));
    at.top = std::clamp(at.top, 0, std::max(0, screenHeight - height));
    return at;
}

ToolWindowPlaces PlaceToolWindows(int screenWidth, int screenHeight, int mainHeight, int mapRight, int cmdWidth,
                                  int cmdHeight, int arrowWidth, int arrowHeight) {
    ToolWindowPlaces p;
    // Example: with mapRight 9000, cmdWidth 3000 and a screen 11000 wide, 12000 > 11000, so frmCmd
    // goes to the left edge.
    p.cmd = {mapRight + cmdWidth > screenWidth ? 0 : mapRight, mainHeight};
    p.arrow = {p.cmd.left, mainHeight + cmdHeight};
    if (p.arrow.top + arrowHeight > screenHeight) {
        // No room under frmCmd: beside it, on the side the screen has room for.
        const int right = p.cmd.left + cmdWidth;
        // With no room on the right, frmArrow goes left of frmCmd. That place can be negative, and
        // KeepOnScreen below then moves it to 0.
        p.arrow = {right + arrowWidth <= screenWidth ? right : p.cmd.left - arrowWidth, mainHeight};
    }
    p.cmd = KeepOnScreen(p.cmd, cmdWidth, cmdHeight, screenWidth, screenHeight);
    p.arrow = KeepOnScreen(p.arrow, arrowWidth, arrowHeight, screenWidth, screenHeight);
    return p;
}

}  // namespace tundrix
