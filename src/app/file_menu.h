#pragma once
// The file commands of the main window: 新規作成, 開く, 上書き保存, 名前を付けて保存
// and the eight commands of "個別ﾌｧｲﾙの操作(&F)" that open or save one kind of
// file alone. Each asks its host for a path with the dialog settings of its
// command, reads or writes through the file layer (files/file_commands.h)
// and says in its outcome what the windows must do: the caption, the beep,
// the redraw, the mode switch and the show operation, the point list and the
// contour dialog, the label boxes, a message on failure.
//
// The caption of the main window is the default file name of every dialog;
// it shows the base name of the last file chosen, "新規データ" after New.
// Cancel in a dialog changes nothing at all.

#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/outcome.h"
#include "files/file_result.h"

namespace tundrix {

class Recovery;

enum class FileCommand {
    New,        // mnuNewFile "新規作成(&N)"
    Open,       // mnuAllLoad "開く(&O)..."
    Save,       // mnuOverWriteSave "上書き保存(&S)"
    SaveAs,     // mnuNewNameSave "名前を付けて保存(&A)..."
    OpenArea,   // mnuLoadArea
    OpenLine,   // mnuLoadLine
    OpenPoint,  // mnuLoadPData
    OpenText,   // mnuLoadText
    SaveArea,   // mnuSaveArea
    SaveLine,   // mnuSaveLine
    SavePoint,  // mnuSavePData
    SaveText,   // mnuSaveText
};

inline constexpr const char* kNewDataCaption = "新規データ";
// The caption of a data set taken from a recovery file: not saved anywhere yet.
inline constexpr const char* kRecoveredCaption = "復元データ";

// The settings a command puts on the common file dialog.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string defaultExtension;  // without the dot
    // Label and pattern pairs, each followed by "|": "TDXﾌｧｲﾙ (*.tdx)|*.tdx".
    std::string filter;
    int filterIndex = 0;  // 0: not set (the first filter); 1: the first
    // 6148 (the file and its folder must exist, no read-only box) for opening;
    // 8198 (ask before creating, no read-only box, ask before overwriting)
    // for saving.
    int flags = 0;
    std::string fileName;  // offered as the name: the main window's caption
    friend bool operator==(const FileDialogRequest&, const FileDialogRequest&) = default;
};

// The dialog's settings for a command that has one (not New, and Save only
// when it falls back to Save As).
std::optional<FileDialogRequest> DialogFor(FileCommand command, const std::string& caption);

// A label and its patterns, as a filter holds them.
struct FilterEntry {
    std::string label;
    std::string pattern;
    friend bool operator==(const FilterEntry&, const FilterEntry&) = default;
};
std::vector<FilterEntry> SplitFilter(const std::string& filter);

// The question before unsaved changes would be dropped.
inline constexpr const char* kSaveQuestion = "変更を保存しますか？";
// Its three answers: はい (save first), いいえ (go on without saving), キャンセル.
enum class SaveAnswer { Yes, No, Cancel };

// What a file command needs from the windows.
class FileCommandHost {
public:
    virtual ~FileCommandHost() = default;
    // Shows the dialog; the chosen full path, or empty for Cancel (or a
    // dialog that failed).
    virtual std::string ChooseFile(const FileDialogRequest& request) = 0;
    // Asks `question` (kSaveQuestion) with はい, いいえ and キャンセル.
    virtual SaveAnswer AskToSave(const std::string& question) = 0;
    // The busy pointer while a file is written.
    virtual void SetBusy(bool busy) { (void)busy; }
};

struct FileCommandOutcome {
    Outcome outcome;
    // The data entry window shows the item labels and the label check boxes
    // (labelMask) again.
    bool labelsChanged = false;
    // A failure said in words: the file and the reason, in the language of
    // the windows. Empty when the command worked or was cancelled.
    std::string message;
};

// Runs a file command. `caption` is the main window's caption now. When
// `recovery` is given, a command that would drop the data set (New, Open,
// and opening a line, point or text file) first asks whether to save it
// while it has unsaved changes (AskBeforeDropping), the data set is kept in
// a recovery file before it goes, and a project opened or saved counts as
// saved.
FileCommandOutcome RunFileCommand(AppState& state, FileCommand command, const std::string& caption,
                                  FileCommandHost& host, Recovery* recovery = nullptr);

// Before a command drops the data set (the file commands above, 地形ﾃﾞｰﾀ再選択,
// 終了 and closing the main window): while `recovery` says there are
// unsaved changes, the host is asked kSaveQuestion.
// - はい: the project is saved, to its path or, with none, through the
//   名前を付けて保存 dialog; a cancelled dialog or a failed save (its message
//   in the outcome) stops the command.
// - いいえ: a recovery file keeps the data, and the command goes on.
// - キャンセル: nothing changes and the command stops.
// With no unsaved changes (or no recovery to tell) nothing is asked.
struct DropDecision {
    bool goOn = true;
    FileCommandOutcome saved;  // what the save did (caption, message), to be applied either way
};
DropDecision AskBeforeDropping(AppState& state, const std::string& caption, FileCommandHost& host, Recovery* recovery);

// 開く with `path` already chosen: a project file named on the command line
// or handed over by a second start. The same reading, caption, messages and
// recovery keep as the command with its dialog.
FileCommandOutcome OpenProjectPath(AppState& state, const std::string& path, Recovery* recovery = nullptr);

// Opens a recovery file as a project that has no project path, so that
// 上書き保存 asks for a name: the name of the project the data was kept from
// when that is known (recoveredFrom). The caption reads "復元データ", or
// "復元データ (survey.tdx)" naming that project. The data set counts as not
// saved.
FileCommandOutcome OpenRecoveryFile(AppState& state, const std::string& path);
std::string RecoveredCaption(const std::string& project);
// ﾌｧｲﾙ → 復元データを開く... with the recovery file chosen: the question
// first (AskBeforeDropping), then the file opens as above.
FileCommandOutcome OpenRecoveryCommand(AppState& state, const std::string& path, const std::string& caption,
                                       FileCommandHost& host, Recovery* recovery);

// "<file> を開けませんでした。" and the like, with the reason.
std::string OpenFailureText(const std::string& path, const FileResult& result);
std::string SaveFailureText(const std::string& path, const FileResult& result);

}  // namespace tundrix
