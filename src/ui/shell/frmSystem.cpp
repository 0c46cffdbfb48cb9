#include "ui/shell/frmSystem.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>

#include "app/recovery_run.h"
#include "ui/files/file_dialog.h"
#include "ui/print/print_window.h"
#include "ui/shell/frmTitle.h"
#include "ui/shell/help_window.h"
#include "ui/common/platform.h"
#include "ui/contour/frmMakeLine.h"
#include "ui/entry/editor_link.h"
#include "ui/entry/frmCmd.h"
#include "ui/entry/frmData.h"
#include "ui/map/frmArrow.h"
#include "ui/map/frmMap.h"
#include "ui/map/icons.h"
#include "app/startup.h"
#include "ui/shell/grid_dialogs.h"
#include "ui/shell/program_settings.h"
#include "ui/tiles/background_map.h"

namespace tundrix {

frmSystem::frmSystem(AppState& state, Platform& platform)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      state_(state),
      platform_(platform) {
    setObjectName(QStringLiteral("frmSystem"));
    setWindowTitle(QStringLiteral("新規データ"));
    setWindowIcon(DrawIcon(Icon::Program, 32));
    BuildMenus();
    BuildToolBar();
    WireFileCommands();
    // Printing: the menu item (Ctrl+P) and the tool bar's picture, on release.
    const auto print = [this] {
        if (!map) return;
        if (background) background->PrepareForPrinting();
        PrintOnDefaultQueue(state_, platform_, this, map->picBack->Surface().Font());
    };
    connect(mnuPrint, &QAction::triggered, this, print);
    connect(ImgPrint, &ImageButton::released, this, print);
    ConnectContourAndHelp();
    MarkMode(EditMode::Area);
    MarkSize(MapSize::Middle);
    title = new frmTitle(platform_, this);
}

// A main window that goes without ShutDown (its owner ends) still ends the
// run's recovery files in order.
frmSystem::~frmSystem() { EndFileWork(); }

void frmSystem::RedrawMap() {
    if (!map) return;
    map->RedrawMap();
    FollowTheMap();
}

ScreenRoom frmSystem::MapScreenRoom() const {
    const QSize screen = platform_.ScreenSize();
    ScreenRoom room;
    room.screenWidth = PixelsToTwips(screen.width());
    room.screenHeight = PixelsToTwips(screen.height());
    room.mainHeight = PixelsToTwips(frameGeometry().height());
    if (map) {
        room.frameWidth = PixelsToTwips(map->frameGeometry().width() - map->width());
        room.frameHeight = PixelsToTwips(map->frameGeometry().height() - map->height());
    }
    return room;
}

void frmSystem::SetMapSize(MapSize size) {
    if (!map) {
        MarkSize(state_.mapSize);
        return;
    }
    const MapSize before = state_.mapSize;
    const Outcome o = tundrix::SetMapSize(state_, size, MapScreenRoom());
    // A menu item checks itself when chosen: the marks follow the size as it now is.
    MarkSize(state_.mapSize);
    if (state_.mapSize != before) {
        map->ApplySize(state_.mapSize);
        ProgramSettings().SetMapSize(state_.mapSize);
    }
    ApplyOutcome(o);
}

void frmSystem::ApplyOutcome(const Outcome& o) {
    if (o.caption) setWindowTitle(QString::fromStdString(*o.caption));
    if (editor) {
        editor->Apply(o);
    } else {
        if (o.beep) platform_.Beep();
        if (o.redraw) RedrawMap();
        else if (o.repaintMap && map) map->RepaintBackground();
    }
    RefreshEditMenu();
}

void frmSystem::RefreshEditMenu() {
    if (!mnuUndo || !mnuRedo) return;
    mnuUndo->setText(QString::fromStdString(UndoMenuText(state_)));
    mnuRedo->setText(QString::fromStdString(RedoMenuText(state_)));
    mnuUndo->setEnabled(state_.history.CanUndo());
    mnuRedo->setEnabled(state_.history.CanRedo());
}

void frmSystem::ShowArrowWindow() {
    if (!arrow) return;
    if (arrow->isVisible()) {
        arrow->raise();
        arrow->activateWindow();
    } else {
        arrow->Reopen();
    }
}

void frmSystem::ShowToolWindows(bool visible) {
    // The map first, so that the tool windows come back above it; the point
    // list only while it is open.
    QWidget* pointList = state_.session.pointListOpen ? static_cast<QWidget*>(data) : nullptr;
    for (QWidget* w :
         {static_cast<QWidget*>(map), static_cast<QWidget*>(cmd), static_cast<QWidget*>(arrow), pointList}) {
        if (!w) continue;
        // A window manager minimises the tool windows together with the main
        // window; shown again in that state they would minimise it once more.
        if (visible) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->setVisible(visible);
    }
    // The contour dialog follows while it is open.
    if (makeLine && state_.session.contourDialogOpen) {
        if (visible) makeLine->setWindowState(makeLine->windowState() & ~Qt::WindowMinimized);
        makeLine->setVisible(visible);
    }
}

void frmSystem::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !map) return;
    if (isMinimized()) {
        wasMinimized_ = true;
        ShowToolWindows(false);
    } else if (wasMinimized_) {
        wasMinimized_ = false;
        ShowToolWindows(true);
        if (placeOnRestore_) {
            placeOnRestore_ = false;
            PlaceAgainOnceFramed();
        }
    }
}

// ------------------------------------------------------------ contour dialog and help

void frmSystem::ConnectContourAndHelp() {
    connect(mnuMakeLine, &QAction::triggered, this, &frmSystem::OpenContourDialog);
    connect(mnuHelpContents, &QAction::triggered, this, [this] { ShowHelp(HelpView::Contents); });
    connect(mnuHelpSearch, &QAction::triggered, this, [this] { ShowHelp(HelpView::Index); });
}

void frmSystem::OpenContourDialog() {
    if (makeLine) makeLine->Open();
}

void frmSystem::ShowHelp(HelpView view) {
    if (!help) help = new HelpWindow(HelpCollectionPath(state_.programFolder), this);
    if (!help->Ready()) platform_.Beep();
    if (view == HelpView::Index) {
        help->ShowIndex();
    } else {
        help->ShowContents();
    }
}

// ------------------------------------------------------------ shutdown

void frmSystem::ShutDown() {
    shuttingDown_ = true;
    EndFileWork();
    if (map) map->AllowClose();
    if (cmd) cmd->AllowClose();
    // Each window stores its position as it closes.
    for (QWidget* w : {static_cast<QWidget*>(map), static_cast<QWidget*>(cmd), static_cast<QWidget*>(arrow),
                       static_cast<QWidget*>(data)}) {
        if (w && w->isVisible()) w->close();
    }
    if (makeLine && state_.session.contourDialogOpen) makeLine->close();
    // The places the windows took as they closed, for the next start.
    if (map) {
        ProgramSettings settings;
        for (ToolWindow w : {ToolWindow::Cmd, ToolWindow::Arrow, ToolWindow::Data, ToolWindow::MakeLine})
            settings.SetPlace(w, state_.Remembered(w));
    }
    if (help) help->close();
    platform_.CloseHelp();
}

void frmSystem::closeEvent(QCloseEvent* e) {
    if (!shuttingDown_ && !dropAllowed_ && !MayDropData()) {
        e->ignore();  // キャンセル, or a save that did not happen: the program goes on
        return;
    }
    if (!shuttingDown_) ShutDown();
    e->accept();
    QApplication::quit();
}

}  // namespace tundrix
