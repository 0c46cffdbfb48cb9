#pragma once
// The main window: menu bar and tool bar. It runs start-up, keeps the tool
// windows beside it, and ends the program in order.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/file_menu.h"
#include "app/navigation.h"
#include "ui/map/image_button.h"

namespace tundrix {

class Platform;
class EditorLink;
class frmArrow;
class HelpWindow;
enum class HelpView;
class frmCmd;
class frmMakeLine;
class frmData;
class frmMap;
class frmTitle;
class GnssWindows;
class QtFileDialogs;
class RecoveryRun;
class BackgroundMap;

class frmSystem : public QMainWindow {
    Q_OBJECT
public:
    frmSystem(AppState& state, Platform& platform);
    ~frmSystem() override;

    // Title, state, sheet selection, loading, first drawing, window
    // placement; then `file` (a project file named on the command line) is
    // opened as 開く would, and the recovery offer of an unclean last run
    // follows. False when the selection was cancelled (nothing is shown).
    bool StartUp(const std::optional<std::string>& file = std::nullopt);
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

    // "等値ﾗｲﾝ作成(&E)": the contour dialog, loaded afresh unless it is open.
    void OpenContourDialog();
    // "目次(&C)" (F1) and "ｷｰﾜｰﾄﾞで検索(&S)...": the help window in that view.
    void ShowHelp(HelpView view);

    frmTitle* title = nullptr;
    frmMap* map = nullptr;
    frmCmd* cmd = nullptr;
    frmArrow* arrow = nullptr;
    EditorLink* editor = nullptr;
    frmMakeLine* makeLine = nullptr;  // made at start-up, shown on demand
    HelpWindow* help = nullptr;       // made at the first help command
    // 表示 → 背景地図 and the tiles under the terrain.
    std::unique_ptr<BackgroundMap> background;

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
    QAction* mnuOpenRecovery = nullptr;  // the recovery files, newest first
    QAction* mnuExport = nullptr;  // ｴｸｽﾎﾟｰﾄ: other programs' formats (frmSystem_exchange.cpp)
    QAction* mnuImport = nullptr;  // ｲﾝﾎﾟｰﾄ: added to the data as one undo step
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
    QMenu* mnuRecent = nullptr;
    // The recent projects as items of mnuRecent ("1 survey.tdx"), the full path as tip.
    void FillRecentMenu();
    // A recent project chosen: opened (after the question while changes are
    // unsaved); one that is gone is said and leaves the list.
    void OpenRecent(const std::string& path);
    QAction* mnuExit = nullptr;
    // 編集: undo and redo of the survey data.
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    // The two items name what they would undo and redo, greyed when nothing.
    void RefreshEditMenu();
    QMenu* mnuMode = nullptr;
    std::array<QAction*, 4> mnuModeItems{};  // mnuModeArea, mnuModeLine, mnuModePoint, mnuModeText
    QMenu* mnuView = nullptr;
    QAction* mnuRefresh = nullptr;
    QMenu* mnuWindows = nullptr;
    QAction* mnuShowArrow = nullptr;
    QAction* mnuShowData = nullptr;
    QMenu* mnuMapSize = nullptr;
    std::array<QAction*, 3> mnuSizeItems{};  // small, middle, large
    // Grid coordinates (表示): the jump, the mesh lines, the zone of the plane
    // X/Y and the typed X/Y.
    QAction* mnuJump = nullptr;
    QMenu* mnuMeshLines = nullptr;
    std::array<QAction*, 4> mnuMeshItems{};  // none, first, second, third level
    QMenu* mnuZone = nullptr;
    std::array<QAction*, 4> mnuZoneItems{};  // automatic, XI, XII, XIII
    QAction* mnuPlaneInput = nullptr;
    // "移動..." (Ctrl+G) and "座標入力...": their dialogs, modal.
    void OpenJump();
    void OpenPlaneInput();
    // The mesh lines drawn (0 none, 1..3 a level); the map is drawn again.
    void SetMeshLines(int level);
    // The zone setting (0 automatic, 11..13), kept across starts.
    void SetZone(int zone);
    QMenu* mnuFunction = nullptr;
    QAction* mnuMakeLine = nullptr;
    // The GNSS receiver: its items at the end of 機能, its marker and windows.
    GnssWindows* gnss = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpSearch = nullptr;
    QAction* mnuAbout = nullptr;

    // The point list, the file commands and the recovery files
    // (frmSystem_files.cpp).
    frmData* data = nullptr;
    // "ﾎﾟｲﾝﾄﾃﾞｰﾀ一覧ｳｨﾝﾄﾞｳ(&P)": the focus when it is shown, else it opens.
    void ShowDataWindow();
    // A file command with Qt's file dialog; a failure is also said in a message box.
    void RunFileCommand(FileCommand command);
    // 開く with `path` chosen, as a file named at start-up is opened.
    void OpenProjectAt(const std::string& path);
    // A project file handed over by a second start: the main window comes to
    // the front (normal again if minimised) and the file opens as 開く would,
    // at once, or once start-up is through and no dialog or menu is open.
    // Only the newest file waits.
    void OpenHandedFile(const std::string& path);
    // A second start without a file: the program comes to the front (normal
    // again if minimised), and an open dialog above it.
    void ComeToFront();
    // Before the data set is dropped (終了, closing, 地形ﾃﾞｰﾀ再選択): the question
    // "変更を保存しますか？" while changes are unsaved. False: the command stops.
    bool MayDropData();
    // The desktop session ends: the data set goes to a recovery file, which
    // the next start offers, and nothing is asked.
    void SessionEnds();
    // "復元データを開く(&U)...": the list of recovery files; the chosen one opens
    // (after the question, while changes are unsaved).
    void OpenRecoveryList();
    void OpenExportDialog();
    void OpenImportDialog();
    // The handed file still waiting, if any.
    const std::optional<std::string>& WaitingFile() const { return waitingFile_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void BuildMenus();
    void BuildGridMenus();
    void BuildToolBar();
    // The contour dialog's and the help's menu items.
    void ConnectContourAndHelp();
    // Shows the selection until sheets load or the user cancels.
    bool SelectAndLoadSheets();
    // The sheets the last run chose, offered at the first selection.
    std::optional<std::array<bool, kSheetCount>> offeredSheets_;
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

    // The file side of construction, start-up and shutdown (frmSystem_files.cpp).
    void WireFileCommands();
    void StartFileWork(const std::optional<std::string>& file);
    // Opens the waiting handed file when nothing stands in the way, else
    // looks again shortly.
    void OpenWaitingFile();
    void BringToFront();
    void EndFileWork();
    void OfferRecovery(const std::filesystem::path& file);
    // The periodic keep of the data set in a recovery file.
    void KeepRecovery();
    void ApplyFileOutcome(const FileCommandOutcome& r);
    // A command is about to discard the data set / has put a new one in place.
    void BeforeDiscard();
    void DataSetIsNew();

    std::unique_ptr<RecoveryRun> recovery_;
    std::unique_ptr<QtFileDialogs> fileDialogs_;
    QTimer* recoveryTimer_ = nullptr;
    std::optional<std::string> waitingFile_;
    QTimer* waitingTimer_ = nullptr;

    AppState& state_;
    Platform& platform_;
    bool shuttingDown_ = false;
    bool dropAllowed_ = false;  // the question was answered for the command under way
    bool wasMinimized_ = false;
    bool placeOnRestore_ = false;  // the start-up placing came while minimised
    QSize mapFrameSize_;  // the map window's whole size when the windows were last placed
};

}  // namespace tundrix
