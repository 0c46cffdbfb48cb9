// The main window's menus and tool bar: building them, and the mode and
// size marks they show.

#include "ui/shell/frmSystem.h"

#include <algorithm>
#include <QKeySequence>
#include <QMenuBar>

#include "app/grid_coordinates.h"
#include "app/recovery_run.h"
#include "ui/common/platform.h"
#include "ui/entry/editor_link.h"
#include "ui/entry/frmCmd.h"
#include "ui/files/file_dialog.h"
#include "ui/gnss/gnss_windows.h"
#include "ui/map/frmMap.h"
#include "ui/map/icons.h"
#include "ui/shell/frmTitle.h"
#include "ui/shell/grid_dialogs.h"
#include "ui/shell/help_window.h"
#include "ui/shell/program_settings.h"
#include "ui/tiles/background_map.h"

namespace tundrix {

// Builds the menu bar in the order File, Edit, Mode, View (with the grid items and background map
// menu that BuildGridMenus appends), Function and Help. Each action is kept in a member so the
// mark and refresh methods can check or enable it later. The About item uses title only when it is
// triggered, so title must exist by then. The recent and edit menus are filled once here and
// refreshed again each time they open.
void frmSystem::BuildMenus() {
    // Adds an action with UTF-8 text and gives it the design name as its object name, so it can be
    // found by name.
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    // A null parent puts the menu on the window's menu bar; otherwise it becomes a submenu of
    // parent.
    auto menu = [this](QMenu* parent, const char* name, const char* text) {
        QMenu* m = parent ? parent->addMenu(QString::fromUtf8(text)) : menuBar()->addMenu(QString::fromUtf8(text));
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };

    mnuFile = menu(nullptr, "mnuFile", "ﾌｧｲﾙ(&F)");
    // Qt would hide the leading separator added next if separators collapsed; turning that off
    // keeps it at the top of the File menu.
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
    // Filling the menu now gives it items before it is first opened; aboutToShow fills it again on
    // every opening.
    FillRecentMenu();
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "mnuExit", "終了(&X)");
    // If MayDropData refuses, nothing closes. Otherwise the map window is allowed to close and is
    // closed before the main window, when it exists.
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
    // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // From every window of the program; a text box with the focus keeps the
    // keys for its own typing (it takes them before a shortcut does).
    for (QAction* a : {mnuUndo, mnuRedo}) a->setShortcutContext(Qt::ApplicationShortcut);
    // Undo and Redo work on state_, and ApplyOutcome carries the result to the windows.
    connect(mnuUndo, &QAction::triggered, this, [this] { ApplyOutcome(Undo(state_)); });
    connect(mnuRedo, &QAction::triggered, this, [this] { ApplyOutcome(Redo(state_)); });
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmSystem::RefreshEditMenu);
    RefreshEditMenu();

    mnuMode = menu(nullptr, "mnuMode", "ﾓｰﾄﾞ(&M)");
    // Item i is bound to static_cast<EditMode>(i), and MarkMode compares indexes with the mode's
    // value, so these names, the texts and the tool bar's mode buttons must all follow EditMode's
    // order.
    const std::array<const char*, 4> modeNames = {"mnuModeArea", "mnuModeLine", "mnuModePoint", "mnuModeText"};
    const std::array<const char*, 4> modeTexts = {"&1 範囲選択", "&2 ﾗｲﾝ設置", "&3 ﾎﾟｲﾝﾄ設置", "&4 ﾃｷｽﾄ設置"};
    for (std::size_t i = 0; i < 4; ++i) {
        QAction* a = item(mnuMode, modeNames[i], modeTexts[i]);
        // Checkable so the item shows a mark; which item is checked is set by MarkMode, not by the
        // click itself.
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
    // As with the modes, index i is MapSize i, in the same order as MarkSize and the tool bar's
    // size buttons.
    const std::array<const char*, 3> sizeNames = {"mnuSizeSmall", "mnuSizeMiddle", "mnuSizeLarge"};
    const std::array<const char*, 3> sizeTexts = {"小(&S)", "中(&M)", "大(&L)"};
    for (std::size_t i = 0; i < 3; ++i) {
        QAction* a = item(mnuMapSize, sizeNames[i], sizeTexts[i]);
        a->setCheckable(true);
        const auto size = static_cast<MapSize>(i);
        connect(a, &QAction::triggered, this, [this, size] { SetMapSize(size); });
        mnuSizeItems[i] = a;
    }

    // Appends to mnuView, so it must run after the View menu exists and before the Function menu
    // is added.
    BuildGridMenus();

    mnuFunction = menu(nullptr, "mnuFunction", "機能(&E)");
    mnuMakeLine = item(mnuFunction, "mnuMakeLine", "等値ﾗｲﾝ作成(&E)");
    // GnssWindows is built with the shared state, platform and this window, and adds its own items
    // to the Function menu.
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

// Adds the jump and plane input items, the mesh line and plane zone submenus, and the background
// map menu to the end of the View menu. The zone saved in ProgramSettings becomes the fixed zone,
// and both submenus' checks are set from state_. The background map is owned here and reaches the
// map only through the two callbacks set at the end.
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
    // int rather than size_t because SetMeshLines takes an int level: 0 means none, 1 to 3 the
    // mesh level.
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
        // Item 0 gives zone 0, the automatic choice; item i gives kFirstPlaneZone + i - 1, so item
        // 2 gives kFirstPlaneZone + 1.
        const int zone = i == 0 ? 0 : kFirstPlaneZone + i - 1;
        connect(a, &QAction::triggered, this, [this, zone] { SetZone(zone); });
        mnuZoneItems[static_cast<std::size_t>(i)] = a;
    }
    // The zone as last chosen; anything unreadable is the automatic choice.
    state_.zone.fixedZone = ProgramSettings().Zone();
    // The checked item is fixedZone - 10, or item 0 when fixedZone is 0; for example, fixedZone 12
    // checks item 2.
    for (int i = 0; i < 4; ++i)
        mnuZoneItems[static_cast<std::size_t>(i)]->setChecked(i == (state_.zone.fixedZone ? state_.zone.fixedZone - 10 : 0));
    for (int i = 0; i < 4; ++i) mnuMeshItems[static_cast<std::size_t>(i)]->setChecked(i == state_.meshLines);
    // BuildMenu appends the background items after the zone submenu, so they end the View menu.
    background = std::make_unique<BackgroundMap>(state_, platform_, this);
    background->BuildMenu(mnuView);
    background->repaint = [this] {
        // The map may still be null when this runs, so the repaint is skipped until the map
        // exists.
        if (map) map->RepaintBackground();
    };
    background->redraw = [this] { RedrawMap(); };
}

// Clamps the level to 0..3, so 5 becomes 3 and -1 becomes 0. It then checks only the matching item
// and redraws the map with the new lines.
void frmSystem::SetMeshLines(int level) {
    state_.meshLines = std::clamp(level, 0, 3);
    for (int i = 0; i < 4; ++i) mnuMeshItems[static_cast<std::size_t>(i)]->setChecked(i == state_.meshLines);
    RedrawMap();
}

// Any value that is not a plane zone becomes 0, the automatic choice. The value is saved, so the
// next BuildGridMenus restores it. The data entry window, if it exists yet, shows its plane
// position again under the new zone.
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
    // Mean of the view's lower-left and upper-right longitudes, divided by 36000.0 before it is
    // passed to ZoneAt.
    const double centre = (state.view.lowerLeftLongitude + state.view.upperRightLongitude) / 2.0 / 36000.0;
    return state.zone.ZoneAt(centre);
}

}  // namespace

// Does nothing without a map. The take callback returns a non-empty message to keep the dialog
// open and show it, or an empty string to close it. A parse refusal beeps. A target that JumpTo
// refuses returns its message, or a default text when that message is empty, since an empty string
// would close the dialog.
void frmSystem::OpenJump() {
    if (!map) return;
    frmJump dialog(ZoneOfView(state_), this);
    dialog.take = [this](JumpKind kind, const std::string& text, int zone) -> std::string {
        const auto parsed = ParseJump(kind, text, zone, PlaneProjectionOf(state_));
        if (const auto* why = std::get_if<JumpRefusal>(&parsed)) {
            platform_.Beep();
            return *why;
        }
        // Busy is cleared right after JumpTo, before any return path, so it never stays on.
        platform_.SetBusy(true);
        const JumpOutcome r = JumpTo(state_, std::get<JumpTarget>(parsed));
        platform_.SetBusy(false);
        if (r.outcome.beep) return r.message.empty() ? std::string("そこへは移動できません") : r.message;
        // The outcome is applied before any message box, so the map has already moved when the
        // message shows.
        ApplyOutcome(r.outcome);
        if (!r.message.empty())
            platform_.ShowMessage(QStringLiteral("移動"), QString::fromStdString(r.message), this);
        return {};
    };
    platform_.RunModal(dialog);
}

void frmSystem::OpenPlaneInput() {
    // Needs the data entry window too, since the typed position goes into its rows.
    if (!map || !cmd) return;
    const EditMode mode = state_.session.editMode;
    frmPlaneInput dialog(ZoneOfView(state_), mode == EditMode::Area || mode == EditMode::Line, this);
    dialog.take = [this](int zone, const std::string& x, const std::string& y, bool endRow) -> std::string {
        // endRow comes from the dialog's row box; it is always false unless the mode is Area or
        // Line.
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

// The tool bar is a plain widget set as the central widget, with a fixed size converted from
// twips. It holds ten picture buttons. The mode buttons call ChooseMode and the size buttons call
// SetMapSize, the same paths the menu items use. Fixing the window to sizeHint at the end locks
// the main window around the menu bar and this bar.
void frmSystem::BuildToolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setFixedSize(TwipsToPixels(6480), TwipsToPixels(615));
    setCentralWidget(bar);
    // Each button sits at its given left edge and 60 twips down, and is 540 by 525 twips, holding
    // a 30-pixel icon. It is given a spoken name and the design name for accessibility.
    auto picture = [bar](const char* name, Icon icon, int left, const char* spoken) {
        auto* b = new ImageButton(QString::fromUtf8(name), DrawIcon(icon, 30), bar);
        b->setGeometry(TwipsToPixels(left), TwipsToPixels(60), TwipsToPixels(540), TwipsToPixels(525));
        b->SetAccessible(QString::fromUtf8(spoken), QString::fromUtf8(name));
        return b;
    };
    // Buttons in a group are 540 twips apart (60, 600, 1140); each new group starts 720 twips
    // after the last button of the one before, as from 1140 to 1860.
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
    // Only the three command buttons get press feedback; the mode and size buttons show their
    // state by staying sunken, set by MarkMode and MarkSize.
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

// Checks the menu item and sinks the picture whose index equals the mode's value, and clears all
// the others. Null entries are skipped.
void frmSystem::MarkMode(EditMode mode) {
    const std::array<ImageButton*, 4> pictures = {ImgArea, ImgLine, ImgPoint, ImgText};
    for (std::size_t i = 0; i < 4; ++i) {
        const bool current = static_cast<int>(i) == static_cast<int>(mode);
        if (mnuModeItems[i]) mnuModeItems[i]->setChecked(current);
        if (pictures[i]) pictures[i]->SetSunken(current);
    }
}

void frmSystem::ChooseMode(EditMode mode) {
    // The editor may be null, and then the mode is left unchanged. The marks then follow
    // state_.session.editMode, so if the mode stays as it was, they return to it.
    if (editor) editor->SetMode(mode);
    // A checkable item unchecks itself when chosen again: the marks stay on the mode.
    MarkMode(state_.session.editMode);
}

// Works as MarkMode does, over the three size items and pictures: only the index equal to the
// size's value is checked and sunken.
void frmSystem::MarkSize(MapSize size) {
    const std::array<ImageButton*, 3> pictures = {ImgSmall, ImgMidle, ImgLarge};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool current = static_cast<int>(i) == static_cast<int>(size);
        if (mnuSizeItems[i]) mnuSizeItems[i]->setChecked(current);
        if (pictures[i]) pictures[i]->SetSunken(current);
    }
}

}  // namespace tundrix
