#pragma once
// Ties the editor to the windows: the map picture's pointer moves and button
// releases and the data entry window's commands go to the editor, and every
// outcome goes to the windows it concerns (the beep, the map and its
// markers, the entry window, the mode marks of the main window and the
// display-range window).

#include <QObject>
#include <functional>

#include "app/editor.h"
#include "app/outcome.h"

namespace tundrix {

struct AppState;
class Platform;
class frmArrow;
class frmCmd;
class frmMakeLine;
class frmData;
class frmMap;

class EditorLink : public QObject {
    Q_OBJECT
public:
    // `markMode` marks the mode in the main window's menu and tool bar.
    EditorLink(AppState& state, Platform& platform, frmMap& map, frmCmd& cmd, frmArrow* arrow,
               std::function<void(EditMode)> markMode, QObject* parent = nullptr);

    // Does in the windows what an outcome says.
    void Apply(const Outcome& o);
    // The menu items and pictures of the modes.
    void SetMode(EditMode mode);

    // Runs after every outcome is applied (the main window's 編集 menu follows).
    std::function<void()> afterApply;
    // The full redraw of the map (by default the map window's own).
    std::function<void()> redrawMap;
    // The contour dialog, which follows the points and labels while open.
    frmMakeLine* makeLine = nullptr;
    // The point list, once it has been opened: it refreshes itself while open.
    frmData* pointList = nullptr;

private:
    AppState& state_;
    Platform& platform_;
    frmMap& map_;
    frmCmd& cmd_;
    frmArrow* arrow_;
    std::function<void(EditMode)> markMode_;
};

}  // namespace tundrix
