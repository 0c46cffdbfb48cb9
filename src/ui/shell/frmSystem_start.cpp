// The main window's start: the sheet selection until something loads (also
// when the surveyor chooses the sheets again), the file named at start, and
// the tool windows placed around the map.

#include "ui/shell/frmSystem.h"

#include <QTimer>
#include <algorithm>

#include "app/startup.h"
#include "ui/common/platform.h"
#include "ui/contour/frmMakeLine.h"
#include "ui/entry/editor_link.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmArrow.h"
#include "ui/map/frmMap.h"
#include "ui/map/map_gestures.h"
#include "ui/shell/frmTitle.h"
#include "ui/shell/program_settings.h"
#include "ui/start/frmStart.h"

namespace tundrix {

namespace {

// The sheet selection window frmStart as the loop of ChooseUntilLoaded
// sees it; a selection offered at start-up is offered in the first round only.
class SheetSelectionWindow : public SheetChoiceHost {
public:
    SheetSelectionWindow(Platform& platform, QWidget* owner, std::optional<std::array<bool, kSheetCount>> offered = {})
        : platform_(platform), owner_(owner), offered_(offered) {}
    bool ChooseSheets(std::array<bool, kSheetCount>& chosen) override {
        frmStart selection(chosen, platform_, owner_);
        const bool confirmed = offered_ ? selection.ShowSheetSelection(*offered_) : selection.ShowSheetSelection();
        offered_.reset();  // a second round starts blank as ever
        return confirmed;
    }
    void SetBusy(bool busy) override { platform_.SetBusy(busy); }
    void ShowReport(const std::string& report) override {
        // Before the main window shows, the message stands on its own.
        platform_.ShowMessage(QStringLiteral("Tundrix"), QString::fromStdString(report),
                              owner_->isVisible() ? owner_ : nullptr);
    }

private:
    Platform& platform_;
    QWidget* owner_;
    std::optional<std::array<bool, kSheetCount>> offered_;
};

}  // namespace

bool frmSystem::SelectAndLoadSheets() {
    SheetSelectionWindow window(platform_, this, offeredSheets_);
    offeredSheets_.reset();
    return ChooseUntilLoaded(window, state_.sheetSelection,
                             [this](std::array<bool, kSheetCount>&) { return LoadSelectedSheets(state_); });
}

bool frmSystem::StartUp(const std::optional<std::string>& file) {
    title->ShowAtStartup();
    InitialiseAppState(state_, state_.programFolder);
    // What the last run kept: the sheet selection offered first, the tool
    // windows' places.
    const ProgramSettings kept;
    offeredSheets_ = kept.SheetSelection();
    for (ToolWindow w : {ToolWindow::Cmd, ToolWindow::Arrow, ToolWindow::Data, ToolWindow::MakeLine})
        state_.Remembered(w) = kept.Place(w);
    if (!SelectAndLoadSheets()) {
        close();
        return false;
    }
    ProgramSettings().SetSheetSelection(state_.sheetSelection);
    state_.session.editMode = EditMode::Area;

    move(0, 0);
    show();
    map = new frmMap(state_, platform_, this);
    cmd = new frmCmd(state_, this);
    arrow = new frmArrow(state_, this);
    map->onAfterRedraw = [this] { cmd->cmdDataSet->setEnabled(false); };
    cmd->onPlaneInput = [this] { OpenPlaneInput(); };
    editor = new EditorLink(state_, platform_, *map, *cmd, arrow, [this](EditMode m) { MarkMode(m); }, this);
    editor->redrawMap = [this] { RedrawMap(); };
    editor->afterApply = [this] { RefreshEditMenu(); };
    makeLine = new frmMakeLine(state_, platform_, this);
    makeLine->onOutcome = [this](const Outcome& o) { ApplyOutcome(o); };
    editor->makeLine = makeLine;
    connect(map->gestures, &MapGestures::wheelZoom, this,
            [this](double sx, double sy, int steps) { ApplyOutcome(WheelZoom(state_, sx, sy, steps)); });
    connect(map->gestures, &MapGestures::middleDrag, this, [this](double sdx, double sdy) {
        const DragPanOutcome r = DragPan(state_, sdx, sdy);
        map->gestures->TakeUp(r.usedX, r.usedY);
        ApplyOutcome(r.outcome);
    });
    arrow->onOutcome = [this](const Outcome& o) { ApplyOutcome(o); };
    arrow->onModeRequested = [this](EditMode mode) { ChooseMode(mode); };
    // The data entry window's view buttons run the same commands as frmArrow's pictures.
    connect(cmd->cmdZoomUp, &QPushButton::clicked, this, [this] { ApplyOutcome(ZoomIn(state_)); });
    connect(cmd->cmdZoomDown, &QPushButton::clicked, this, [this] { ApplyOutcome(tundrix::ZoomOut(state_)); });
    connect(cmd->cmdAllMap, &QPushButton::clicked, this, [this] { ApplyOutcome(FullExtent(state_)); });
    map->move(0, frameGeometry().height());
    map->show();
    map->RedrawMap();

    MarkMode(EditMode::Area);
    MarkSize(state_.mapSize);
    cmd->show();
    arrow->show();
    PlaceWindowsAtStart();
    PlaceAgainOnceFramed();

    arrow->ShowMode(EditMode::Area);
    cmd->ShowModeControls(EditMode::Area);
    cmd->ShowArea(state_.view);
    // The map size of the last run, when it fits this screen.
    if (const auto size = kept.MapSizeKept(); size && *size != state_.mapSize &&
                                              MapSizeFits(state_.view, *size, MapScreenRoom()))
        SetMapSize(*size);
    StartFileWork(file);
    return true;
}

void frmSystem::PlaceWindowsAtStart() {
    move(0, 0);
    // Whole window sizes, frames included: the map goes under the main
    // window, the data entry window beside the map and the display-range
    // window under the data entry window.
    const int mainHeight = PixelsToTwips(frameGeometry().height());
    map->move(0, frameGeometry().height());
    mapFrameSize_ = map->frameGeometry().size();
    const int mapWidth = std::max(state_.mapWindowWidthTwips, PixelsToTwips(map->frameGeometry().width()));
    const int cmdWidth = std::max(frmCmd::kWidthTwips, PixelsToTwips(cmd->frameGeometry().width()));
    const int cmdHeight = std::max(frmCmd::kHeightTwips, PixelsToTwips(cmd->frameGeometry().height()));
    const QSize screen = platform_.ScreenSize();
    ToolWindowPlaces places = PlaceToolWindows(
        PixelsToTwips(screen.width()), PixelsToTwips(screen.height()), mainHeight, mapWidth, cmdWidth, cmdHeight,
        PixelsToTwips(arrow->frameGeometry().width()), PixelsToTwips(arrow->frameGeometry().height()));
    // Where the surveyor put them last time, as far as this screen allows.
    const int screenW = PixelsToTwips(screen.width()), screenH = PixelsToTwips(screen.height());
    if (const auto& at = state_.Remembered(ToolWindow::Cmd))
        places.cmd = KeepOnScreen(*at, cmdWidth, cmdHeight, screenW, screenH);
    if (const auto& at = state_.Remembered(ToolWindow::Arrow))
        places.arrow = KeepOnScreen(*at, PixelsToTwips(arrow->frameGeometry().width()),
                                    PixelsToTwips(arrow->frameGeometry().height()), screenW, screenH);
    cmd->move(TwipsToPixels(places.cmd.left), TwipsToPixels(places.cmd.top));
    arrow->move(TwipsToPixels(places.arrow.left), TwipsToPixels(places.arrow.top));
}

void frmSystem::FollowTheMap() {
    if (!map || !map->isVisible()) return;
    const auto box = [](const QRect& r) {
        return WindowBox{PixelsToTwips(r.left()), PixelsToTwips(r.top()), PixelsToTwips(r.width()),
                         PixelsToTwips(r.height())};
    };
    const QRect now = map->frameGeometry();
    const QRect before(now.topLeft(), mapFrameSize_.isValid() ? mapFrameSize_ : now.size());
    mapFrameSize_ = now.size();
    if (before == now) return;
    const QSize screen = platform_.ScreenSize();
    const MapFollowPlaces places =
        FollowMap(PixelsToTwips(screen.width()), PixelsToTwips(screen.height()),
                  PixelsToTwips(frameGeometry().height()), box(before), box(now), box(cmd->frameGeometry()),
                  box(arrow->frameGeometry()));
    const auto place = [](QWidget* w, WindowPosition at) {
        const QPoint to(TwipsToPixels(at.left), TwipsToPixels(at.top));
        if (w->isVisible() && w->frameGeometry().topLeft() != to) w->move(to);
    };
    place(map, places.map);
    place(cmd, places.cmd);
    place(arrow, places.arrow);
}

void frmSystem::PlaceAgainOnceFramed() {
    // A window manager adds its frames (and may move the windows by its own
    // placement rules) only after they are shown, and until then Qt reports
    // frameless sizes: place the windows again once that has settled.
    QTimer::singleShot(300, this, [this] {
        if (!map || !cmd || !arrow || shuttingDown_) return;
        // Moving a minimised window restores it, and the tool windows with it:
        // a user who minimised at once gets the windows placed on the restore.
        if (isMinimized())
            placeOnRestore_ = true;
        else
            PlaceWindowsAtStart();
    });
}

void frmSystem::ReselectTerrain() {
    if (!map) return;
    if (!MayDropData()) return;  // asked once, however often the selection is shown
    SheetSelectionWindow window(platform_, this);
    std::array<bool, kSheetCount> chosen = state_.sheetSelection;
    Outcome shown;
    const bool loaded = ChooseUntilLoaded(window, chosen, [&](std::array<bool, kSheetCount>& choice) {
        BeforeDiscard();
        ReselectOutcome r = tundrix::ReselectTerrain(state_, choice);
        if (!r.loaded) choice = state_.sheetSelection;  // the next round shows the sheets still loaded
        shown = std::move(r.outcome);
        return SheetLoadOutcome{r.loaded, std::move(r.report)};
    });
    if (!loaded) return;  // cancelled: nothing changes
    DataSetIsNew();
    ProgramSettings().SetSheetSelection(state_.sheetSelection);
    // The label check boxes and item names of a new data set.
    for (std::size_t i = 0; i < cmd->chkLabel.size(); ++i)
        cmd->chkLabel[i]->setChecked((state_.survey.labelMask >> i) & 1u);
    for (std::size_t i = 0; i < cmd->txtPLabel.size(); ++i)
        cmd->txtPLabel[i]->setText(QString::fromStdString(state_.survey.itemLabels[i]));
    ApplyOutcome(shown);
}

}  // namespace tundrix
