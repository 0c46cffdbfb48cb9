#include "ui/shell/frmSystem.h"

#include <QTimer>
#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>

#include "ui/contour/frmMakeLine.h"
#include "app/recovery_run.h"
#include "ui/files/file_dialog.h"
#include "ui/start/frmStart.h"
#include "ui/print/print_window.h"
#include "ui/shell/frmTitle.h"
#include "ui/shell/help_window.h"
#include "ui/common/platform.h"
#include "ui/entry/editor_link.h"
#include "ui/entry/frmCmd.h"
#include "ui/entry/frmData.h"
#include "ui/map/frmArrow.h"
#include "ui/map/frmMap.h"
#include "ui/map/icons.h"
#include "ui/map/map_gestures.h"
#include "ui/gnss/gnss_windows.h"
#include "app/startup.h"
#include "app/grid_coordinates.h"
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

void frmSystem::BuildMenus() {
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    auto menu = [this](QMenu* parent, const char* name, const char* text) {
        QMenu* m = parent ? parent->addMenu(QString::fromUtf8(text)) : menuBar()->addMenu(QString::fromUtf8(text));
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };

    mnuFile = menu(nullptr, "mnuFile", "ﾌｧｲﾙ(&F)");
    mnuFile->setSeparatorsCollapsible(false);
    mnuFile->addSeparator();
    mnuNewFile = item(mnuFile, "mnuNewFile", "新規作成(&N)");
    mnuNewFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuReselect = item(mnuFile, "mnuReselect", "地形ﾃﾞｰﾀ再選択(&R)");
    connect(mnuReselect, &QAction::triggered, this, &frmSystem::ReselectTerrain);
    mnuFile->addSeparator();
    mnuOpen = item(mnuFile, "mnuOpen", "開く(&O)...");
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuOpenRecovery = item(mnuFile, "mnuOpenRecovery", "復元データを開く(&U)...");
    mnuOverWrite = item(mnuFile, "mnuOverWrite", "上書き保存(&S)");
    mnuOverWrite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAs = item(mnuFile, "mnuSaveAs", "名前を付けて保存(&A)...");
    mnuExport = item(mnuFile, "mnuExport", "ｴｸｽﾎﾟｰﾄ(&E)...");
    connect(mnuExport, &QAction::triggered, this, &frmSystem::OpenExportDialog);
    mnuImport = item(mnuFile, "mnuImport", "ｲﾝﾎﾟｰﾄ(&I)...");
    connect(mnuImport, &QAction::triggered, this, &frmSystem::OpenImportDialog);
    mnuFile->addSeparator();
    mnuSingleFile = menu(mnuFile, "mnuSingleFile", "個別ﾌｧｲﾙの操作(&F)");
    mnuOpenArea = item(mnuSingleFile, "mnuOpenArea", "ｴﾘｱﾌｧｲﾙを開く(&O)...");
    mnuOpenLine = item(mnuSingleFile, "mnuOpenLine", "ﾗｲﾝﾌｧｲﾙを開く(&P)...");
    mnuOpenPoint = item(mnuSingleFile, "mnuOpenPoint", "ﾎﾟｲﾝﾄﾌｧｲﾙを開く(&E)...");
    mnuOpenText = item(mnuSingleFile, "mnuOpenText", "ﾃｷｽﾄﾌｧｲﾙを開く(&T)...");
    mnuSingleFile->addSeparator();
    mnuSaveArea = item(mnuSingleFile, "mnuSaveArea", "ｴﾘｱﾌｧｲﾙの保存(&S)...");
    mnuSaveLine = item(mnuSingleFile, "mnuSaveLine", "ﾗｲﾝﾌｧｲﾙの保存(&A)...");
    mnuSavePoint = item(mnuSingleFile, "mnuSavePoint", "ﾎﾟｲﾝﾄﾌｧｲﾙの保存(&V)...");
    mnuSaveText = item(mnuSingleFile, "mnuSaveText", "ﾃｷｽﾄﾌｧｲﾙの保存(&X)...");
    mnuFile->addSeparator();
    mnuPrint = item(mnuFile, "mnuPrint", "印刷(&P)...");
    mnuPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFile->addSeparator();
    // The last projects opened or saved, filled as the menu opens.
    mnuRecent = menu(mnuFile, "mnuRecent", "最近使ったファイル(&J)");
    connect(mnuRecent, &QMenu::aboutToShow, this, &frmSystem::FillRecentMenu);
    FillRecentMenu();
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "mnuExit", "終了(&X)");
    connect(mnuExit, &QAction::triggered, this, [this] {
        if (!MayDropData()) return;
        dropAllowed_ = true;  // asked once: closing does not ask again
        if (map) {
            map->AllowClose();
            map->close();
        }
        close();
    });

    mnuEdit = menu(nullptr, "mnuEdit", "編集(&D)");
    mnuUndo = item(mnuEdit, "mnuUndo", "元に戻す");
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = item(mnuEdit, "mnuRedo", "やり直し");
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // From every window of the program; a text box with the focus keeps the
    // keys for its own typing (it takes them before a shortcut does).
    for (QAction* a : {mnuUndo, mnuRedo}) a->setShortcutContext(Qt::ApplicationShortcut);
    connect(mnuUndo, &QAction::triggered, this, [this] { ApplyOutcome(Undo(state_)); });
    connect(mnuRedo, &QAction::triggered, this, [this] { ApplyOutcome(Redo(state_)); });
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmSystem::RefreshEditMenu);
    RefreshEditMenu();

    mnuMode = menu(nullptr, "mnuMode", "ﾓｰﾄﾞ(&M)");
    const std::array<const char*, 4> modeNames = {"mnuModeArea", "mnuModeLine", "mnuModePoint", "mnuModeText"};
    const std::array<const char*, 4> modeTexts = {"&1 範囲選択", "&2 ﾗｲﾝ設置", "&3 ﾎﾟｲﾝﾄ設置", "&4 ﾃｷｽﾄ設置"};
    for (std::size_t i = 0; i < 4; ++i) {
        QAction* a = item(mnuMode, modeNames[i], modeTexts[i]);
        a->setCheckable(true);
        const auto mode = static_cast<EditMode>(i);
        connect(a, &QAction::triggered, this, [this, mode] { ChooseMode(mode); });
        mnuModeItems[i] = a;
    }

    mnuView = menu(nullptr, "mnuView", "表示(&V)");
    mnuRefresh = item(mnuView, "mnuRefresh", "最新の情報に更新(&R)");
    connect(mnuRefresh, &QAction::triggered, this, [this] { ApplyOutcome(Refresh(state_)); });
    mnuView->addSeparator();
    mnuWindows = menu(mnuView, "mnuWindows", "ｳｨﾝﾄﾞｳ表示(&V)");
    mnuShowArrow = item(mnuWindows, "mnuShowArrow", "表示範囲変更ｳｨﾝﾄﾞｳ(&A)");
    connect(mnuShowArrow, &QAction::triggered, this, &frmSystem::ShowArrowWindow);
    mnuShowData = item(mnuWindows, "mnuShowData", "ﾎﾟｲﾝﾄﾃﾞｰﾀ一覧ｳｨﾝﾄﾞｳ(&P)");
    mnuMapSize = menu(mnuView, "mnuMapSize", "ﾏｯﾌﾟｳｨﾝﾄﾞｳのｻｲｽﾞ変更(&S)");
    const std::array<const char*, 3> sizeNames = {"mnuSizeSmall", "mnuSizeMiddle", "mnuSizeLarge"};
    const std::array<const char*, 3> sizeTexts = {"小(&S)", "中(&M)", "大(&L)"};
    for (std::size_t i = 0; i < 3; ++i) {
        QAction* a = item(mnuMapSize, sizeNames[i], sizeTexts[i]);
        a->setCheckable(true);
        const auto size = static_cast<MapSize>(i);
        connect(a, &QAction::triggered, this, [this, size] { SetMapSize(size); });
        mnuSizeItems[i] = a;
    }

    BuildGridMenus();

    mnuFunction = menu(nullptr, "mnuFunction", "機能(&E)");
    mnuMakeLine = item(mnuFunction, "mnuMakeLine", "等値ﾗｲﾝ作成(&E)");
    gnss = new GnssWindows(state_, platform_, *this);
    gnss->AddMenuItems(mnuFunction);

    mnuHelp = menu(nullptr, "mnuHelp", "ﾍﾙﾌﾟ(&H)");
    mnuHelpContents = item(mnuHelp, "mnuHelpContents", "目次(&C)");
    mnuHelpContents->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelpSearch = item(mnuHelp, "mnuHelpSearch", "ｷｰﾜｰﾄﾞで検索(&S)...");
    mnuHelp->addSeparator();
    mnuAbout = item(mnuHelp, "mnuAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)...");
    connect(mnuAbout, &QAction::triggered, this, [this] { title->ShowAsVersionBox(); });
}

void frmSystem::BuildGridMenus() {
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    mnuView->addSeparator();
    mnuJump = item(mnuView, "mnuJump", "移動(&G)...");
    mnuJump->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(mnuJump, &QAction::triggered, this, &frmSystem::OpenJump);
    mnuPlaneInput = item(mnuView, "mnuPlaneInput", "座標入力(&I)...");
    connect(mnuPlaneInput, &QAction::triggered, this, &frmSystem::OpenPlaneInput);
    mnuMeshLines = mnuView->addMenu(QStringLiteral("メッシュ線(&M)"));
    mnuMeshLines->setObjectName(QStringLiteral("mnuMeshLines"));
    const std::array<const char*, 4> meshNames = {"mnuMeshNone", "mnuMesh1", "mnuMesh2", "mnuMesh3"};
    const std::array<const char*, 4> meshTexts = {"なし(&N)", "1次(&1)", "2次(&2)", "3次(&3)"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = item(mnuMeshLines, meshNames[static_cast<std::size_t>(i)], meshTexts[static_cast<std::size_t>(i)]);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { SetMeshLines(i); });
        mnuMeshItems[static_cast<std::size_t>(i)] = a;
    }
    mnuZone = mnuView->addMenu(QStringLiteral("平面直角座標系(&Z)"));
    mnuZone->setObjectName(QStringLiteral("mnuZone"));
    const std::array<const char*, 4> zoneNames = {"mnuZoneAuto", "mnuZone11", "mnuZone12", "mnuZone13"};
    const std::array<const char*, 4> zoneTexts = {"自動 (経度で選ぶ)(&A)", "XI系 (EPSG:6679)(&1)", "XII系 (EPSG:6680)(&2)",
                                                  "XIII系 (EPSG:6681)(&3)"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = item(mnuZone, zoneNames[static_cast<std::size_t>(i)], zoneTexts[static_cast<std::size_t>(i)]);
        a->setCheckable(true);
        const int zone = i == 0 ? 0 : kFirstPlaneZone + i - 1;
        connect(a, &QAction::triggered, this, [this, zone] { SetZone(zone); });
        mnuZoneItems[static_cast<std::size_t>(i)] = a;
    }
    // The zone as last chosen; anything unreadable is the automatic choice.
    state_.zone.fixedZone = ProgramSettings().Zone();
    for (int i = 0; i < 4; ++i)
        mnuZoneItems[static_cast<std::size_t>(i)]->setChecked(i == (state_.zone.fixedZone ? state_.zone.fixedZone - 10 : 0));
    for (int i = 0; i < 4; ++i) mnuMeshItems[static_cast<std::size_t>(i)]->setChecked(i == state_.meshLines);
    background = std::make_unique<BackgroundMap>(state_, platform_, this);
    background->BuildMenu(mnuView);
    background->repaint = [this] {
        if (map) map->RepaintBackground();
    };
    background->redraw = [this] { RedrawMap(); };
}

void frmSystem::SetMeshLines(int level) {
    state_.meshLines = std::clamp(level, 0, 3);
    for (int i = 0; i < 4; ++i) mnuMeshItems[static_cast<std::size_t>(i)]->setChecked(i == state_.meshLines);
    RedrawMap();
}

void frmSystem::SetZone(int zone) {
    state_.zone.fixedZone = IsPlaneZone(zone) ? zone : 0;
    for (int i = 0; i < 4; ++i)
        mnuZoneItems[static_cast<std::size_t>(i)]->setChecked(i == (state_.zone.fixedZone ? state_.zone.fixedZone - 10 : 0));
    ProgramSettings().SetZone(state_.zone.fixedZone);
    if (cmd) cmd->ShowRecordPlane();
}

namespace {

// The zone a dialog offers first: the fixed one, else the one of the view's centre.
int ZoneOfView(const AppState& state) {
    const double centre = (state.view.lowerLeftLongitude + state.view.upperRightLongitude) / 2.0 / 36000.0;
    return state.zone.ZoneAt(centre);
}

}  // namespace

void frmSystem::OpenJump() {
    if (!map) return;
    frmJump dialog(ZoneOfView(state_), this);
    dialog.take = [this](JumpKind kind, const std::string& text, int zone) -> std::string {
        const auto parsed = ParseJump(kind, text, zone, PlaneProjectionOf(state_));
        if (const auto* why = std::get_if<JumpRefusal>(&parsed)) {
            platform_.Beep();
            return *why;
        }
        platform_.SetBusy(true);
        const JumpOutcome r = JumpTo(state_, std::get<JumpTarget>(parsed));
        platform_.SetBusy(false);
        if (r.outcome.beep) return r.message.empty() ? std::string("そこへは移動できません") : r.message;
        ApplyOutcome(r.outcome);
        if (!r.message.empty())
            platform_.ShowMessage(QStringLiteral("移動"), QString::fromStdString(r.message), this);
        return {};
    };
    platform_.RunModal(dialog);
}

void frmSystem::OpenPlaneInput() {
    if (!map || !cmd) return;
    const EditMode mode = state_.session.editMode;
    frmPlaneInput dialog(ZoneOfView(state_), mode == EditMode::Area || mode == EditMode::Line, this);
    dialog.take = [this](int zone, const std::string& x, const std::string& y, bool endRow) -> std::string {
        const PlaneTypedOutcome r = PlanePositionTyped(state_, zone, x, y, endRow);
        if (!r.refusal.empty()) {
            platform_.Beep();
            return r.refusal;
        }
        ApplyOutcome(r.outcome);
        return {};
    };
    platform_.RunModal(dialog);
}

void frmSystem::BuildToolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setFixedSize(TwipsToPixels(6480), TwipsToPixels(615));
    setCentralWidget(bar);
    auto picture = [bar](const char* name, Icon icon, int left, const char* spoken) {
        auto* b = new ImageButton(QString::fromUtf8(name), DrawIcon(icon, 30), bar);
        b->setGeometry(TwipsToPixels(left), TwipsToPixels(60), TwipsToPixels(540), TwipsToPixels(525));
        b->SetAccessible(QString::fromUtf8(spoken), QString::fromUtf8(name));
        return b;
    };
    ImgAllLoad = picture("ImgAllLoad", Icon::Open, 60, "開く");
    ImgOverWrite = picture("ImgOverWrite", Icon::Save, 600, "上書き保存");
    ImgPrint = picture("ImgPrint", Icon::Print, 1140, "印刷");
    ImgArea = picture("ImgArea", Icon::ModeArea, 1860, "範囲選択");
    ImgLine = picture("ImgLine", Icon::ModeLine, 2400, "ﾗｲﾝ設置");
    ImgPoint = picture("ImgPoint", Icon::ModePoint, 2940, "ﾎﾟｲﾝﾄ設置");
    ImgText = picture("ImgText", Icon::ModeText, 3480, "ﾃｷｽﾄ設置");
    ImgSmall = picture("ImgSmall", Icon::SizeSmall, 4200, "ﾏｯﾌﾟ 小");
    ImgMidle = picture("ImgMidle", Icon::SizeMiddle, 4740, "ﾏｯﾌﾟ 中");
    ImgLarge = picture("ImgLarge", Icon::SizeLarge, 5280, "ﾏｯﾌﾟ 大");
    for (ImageButton* b : {ImgAllLoad, ImgOverWrite, ImgPrint}) b->SetPressFeedback(true);
    const std::array<ImageButton*, 4> modes = {ImgArea, ImgLine, ImgPoint, ImgText};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto mode = static_cast<EditMode>(i);
        connect(modes[i], &ImageButton::clicked, this, [this, mode] { ChooseMode(mode); });
    }
    const std::array<ImageButton*, 3> sizes = {ImgSmall, ImgMidle, ImgLarge};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto size = static_cast<MapSize>(i);
        connect(sizes[i], &ImageButton::clicked, this, [this, size] { SetMapSize(size); });
    }
    setFixedSize(sizeHint());
}

void frmSystem::MarkMode(EditMode mode) {
    const std::array<ImageButton*, 4> pictures = {ImgArea, ImgLine, ImgPoint, ImgText};
    for (std::size_t i = 0; i < 4; ++i) {
        const bool current = static_cast<int>(i) == static_cast<int>(mode);
        if (mnuModeItems[i]) mnuModeItems[i]->setChecked(current);
        if (pictures[i]) pictures[i]->SetSunken(current);
    }
}

void frmSystem::ChooseMode(EditMode mode) {
    if (editor) editor->SetMode(mode);
    // A checkable item unchecks itself when chosen again: the marks stay on the mode.
    MarkMode(state_.session.editMode);
}

void frmSystem::MarkSize(MapSize size) {
    const std::array<ImageButton*, 3> pictures = {ImgSmall, ImgMidle, ImgLarge};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool current = static_cast<int>(i) == static_cast<int>(size);
        if (mnuSizeItems[i]) mnuSizeItems[i]->setChecked(current);
        if (pictures[i]) pictures[i]->SetSunken(current);
    }
}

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
