#pragma once
// The main window: menu bar and tool bar. It runs start-up, keeps the tool
// windows beside it, and ends the program in order.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <array>

#include "app/app_state.h"
#include "app/navigation.h"
#include "view/ui/image_button.h"

namespace tundrix {

class Platform;
class EditorLink;
class frmArrow;
class frmCmd;
class frmMap;
class frmTitle;

class frmSystem : public QMainWindow {
    Q_OBJECT
public:
    frmSystem(AppState& state, Platform& platform);
    ~frmSystem() override;

    // Title, state, sheet selection, loading, first drawing, window
    // placement. False when the selection was cancelled (nothing is shown).
    bool StartUp();
    // Closes the tool windows, the help window and the main window.
    void ShutDown();
    void ShowToolWindows(bool visible);
    // The full redraw of the map; tool windows that the map now covers move
    // beside it again.
    void RedrawMap();
    void SetMapSize(MapSize size);
    // "地形ﾃﾞｰﾀ再選択(&R)": the selection again; on confirm the new sheets and
    // a new data set in Area mode, on cancel nothing changes.
    void ReselectTerrain();
    // Does to the windows what a command's outcome asks for.
    void ApplyOutcome(const Outcome& o);

    frmTitle* title = nullptr;
    frmMap* map = nullptr;
    frmCmd* cmd = nullptr;
    frmArrow* arrow = nullptr;
    EditorLink* editor = nullptr;

    // Tool bar, left to right.
    ImageButton* ImgAllLoad = nullptr;
    ImageButton* ImgOverWrite = nullptr;
    ImageButton* ImgPrint = nullptr;
    ImageButton* ImgArea = nullptr;
    ImageButton* ImgLine = nullptr;
    ImageButton* ImgPoint = nullptr;
    ImageButton* ImgText = nullptr;
    ImageButton* ImgSmall = nullptr;
    ImageButton* ImgMidle = nullptr;
    ImageButton* ImgLarge = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuNewFile = nullptr;
    QAction* mnuReselect = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuOverWrite = nullptr;
    QAction* mnuSaveAs = nullptr;
    QMenu* mnuSingleFile = nullptr;
    QAction* mnuOpenArea = nullptr;
    QAction* mnuOpenLine = nullptr;
    QAction* mnuOpenPoint = nullptr;
    QAction* mnuOpenText = nullptr;
    QAction* mnuSaveArea = nullptr;
    QAction* mnuSaveLine = nullptr;
    QAction* mnuSavePoint = nullptr;
    QAction* mnuSaveText = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuMode = nullptr;
    std::array<QAction*, 4> mnuModeItems{};  // mnuModeArea, mnuModeLine, mnuModePoint, mnuModeText
    QMenu* mnuView = nullptr;
    QAction* mnuRefresh = nullptr;
    QMenu* mnuWindows = nullptr;
    QAction* mnuShowArrow = nullptr;
    QAction* mnuShowData = nullptr;
    QMenu* mnuMapSize = nullptr;
    std::array<QAction*, 3> mnuSizeItems{};  // small, middle, large
    QMenu* mnuFunction = nullptr;
    QAction* mnuMakeLine = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpSearch = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void BuildMenus();
    void BuildToolBar();
    // Shows the selection until sheets load or the user cancels.
    bool SelectAndLoadSheets();
    void MarkMode(EditMode mode);
    // A mode menu item or picture: the mode switches and the marks follow.
    void ChooseMode(EditMode mode);
    void MarkSize(MapSize size);
    void PlaceWindowsAtStart();
    void PlaceAgainOnceFramed();
    // After the map window changed size: covered tool windows beside it again,
    // every window on the screen.
    void FollowTheMap();
    void ShowArrowWindow();
    // What a map size needs of this screen.
    ScreenRoom MapScreenRoom() const;

    AppState& state_;
    Platform& platform_;
    bool shuttingDown_ = false;
    bool wasMinimized_ = false;
    QSize mapFrameSize_;  // the map window's whole size when the windows were last placed
};

}  // namespace tundrix
