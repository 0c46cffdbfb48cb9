#pragma once
// The main window: menu bar and tool bar. It runs start-up, keeps the tool
// windows beside it, and ends the program in order.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <array>

#include "shell/app_state.h"
#include "view/image_button_ui.h"

namespace tundrix {

class Platform;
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
    // The full redraw of the map.
    void RedrawMap();
    void SetMapSize(MapSize size);

    frmTitle* title = nullptr;
    frmMap* map = nullptr;
    frmCmd* cmd = nullptr;
    frmArrow* arrow = nullptr;

    // Tool bar, left to right.
    ImageButton* ImgAllLoad;
    ImageButton* ImgOverWrite;
    ImageButton* ImgPrint;
    ImageButton* ImgArea;
    ImageButton* ImgLine;
    ImageButton* ImgPoint;
    ImageButton* ImgText;
    ImageButton* ImgSmall;
    ImageButton* ImgMidle;
    ImageButton* ImgLarge;

    QMenu* mnuFile;
    QAction* mnuNewFile;
    QAction* mnuReselect;
    QAction* mnuOpen;
    QAction* mnuOverWrite;
    QAction* mnuSaveAs;
    QMenu* mnuSingleFile;
    QAction* mnuOpenArea;
    QAction* mnuOpenLine;
    QAction* mnuOpenPoint;
    QAction* mnuOpenText;
    QAction* mnuSaveArea;
    QAction* mnuSaveLine;
    QAction* mnuSavePoint;
    QAction* mnuSaveText;
    QAction* mnuPrint;
    QAction* mnuExit;
    QMenu* mnuMode;
    std::array<QAction*, 4> mnuModeItems{};  // mnuModeArea, mnuModeLine, mnuModePoint, mnuModeText
    QMenu* mnuView;
    QAction* mnuRefresh;
    QMenu* mnuWindows;
    QAction* mnuShowArrow;
    QAction* mnuShowData;
    QMenu* mnuMapSize;
    std::array<QAction*, 3> mnuSizeItems{};  // small, middle, large
    QMenu* mnuFunction;
    QAction* mnuMakeLine;
    QMenu* mnuHelp;
    QAction* mnuHelpContents;
    QAction* mnuHelpSearch;
    QAction* mnuAbout;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void BuildMenus();
    void BuildToolBar();
    // Shows the selection until sheets load or the user cancels.
    bool SelectAndLoadSheets();
    void MarkMode(EditMode mode);
    void MarkSize(MapSize size);
    void PlaceWindowsAtStart();
    void ShowArrowWindow();

    AppState& state_;
    Platform& platform_;
    bool shuttingDown_ = false;
    bool wasMinimized_ = false;
};

}  // namespace tundrix
