#include "app/file_menu.h"

#include <system_error>

#include "app/contour_dialog.h"
#include "app/editor.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "files/file_commands.h"

namespace tundrix {

namespace {

constexpr const char* kProjectFilter = "TDXﾌｧｲﾙ (*.tdx)|*.tdx";
constexpr const char* kAreaFilter = "ｴﾘｱﾌｧｲﾙ (*.map)|*.map";
constexpr const char* kLineFilter = "ﾗｲﾝﾌｧｲﾙ (*.ldt)|*.ldt";
constexpr const char* kTextFilter = "ﾃｷｽﾄﾌｧｲﾙ (*.tdt)|*.tdt";
constexpr const char* kPointOpenFilter = "ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)|*.pdt|CSV形式 (*.csv)|*.csv";
// The save filter is spaced differently from the open one, as it always was.
constexpr const char* kPointSaveFilter = "ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)|*.pdt| CSV形式(*.csv)|*.csv";

constexpr int kOpenFlags = 6148;  // OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY
constexpr int kSaveFlags = 8198;  // OFN_CREATEPROMPT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT

FileDialogRequest Request(FileDialogRequest::Kind kind, const char* title, const char* extension, const char* filter,
                          int filterIndex, const std::string& caption) {
    FileDialogRequest r;
    r.kind = kind;
    r.title = title;
    r.defaultExtension = extension;
    r.filter = filter;
    r.filterIndex = filterIndex;
    r.flags = kind == FileDialogRequest::Kind::Open ? kOpenFlags : kSaveFlags;
    r.fileName = caption;
    return r;
}

// Busy pointer for as long as a file is written.
class Busy {
public:
    explicit Busy(FileCommandHost& host) : host_(host) { host_.SetBusy(true); }
    ~Busy() { host_.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    FileCommandHost& host_;
};

void Failed(FileCommandOutcome& out, std::string message, bool beep = true) {
    out.outcome.beep = out.outcome.beep || beep;
    out.message = std::move(message);
}

// The point list and the contour dialog after the points (or their labels)
// were replaced.
void PointsReplaced(AppState& state, FileCommandOutcome& out) {
    out.outcome.refreshPointList = out.outcome.refreshPointList || state.session.pointListOpen;
    out.outcome |= ContourDialogAfterNewLabels(state);
    out.labelsChanged = true;
}

// The display after a project was read (also in part): markers gone, the
// view's derived fields, the map, the current record of the mode, the lists.
void AfterProjectRead(AppState& state, FileCommandOutcome& out) {
    Outcome& o = out.outcome;
    if (const std::string loaded = LoadSheetsForView(state); !loaded.empty())
        out.message = out.message.empty() ? loaded : out.message + "\n" + loaded;
    o |= ClearMarkers(state);
    UpdateViewDerived(state.view, state.terrain);
    o |= RedrawCommand();
    o |= ShowCurrentRecord(state);
    PointsReplaced(state, out);
}

FileCommandOutcome NewCommand(AppState& state, Recovery* recovery) {
    if (recovery) recovery->KeepBeforeDiscard(state);
    FileCommandOutcome out;
    Outcome& o = out.outcome;
    SurveyData& d = state.survey;
    ResetCollections(d);  // one blank record each, labelMask 1
    ResetCursor(d, state.session.cursor);  // indexes 1, buffers copied
    state.history.Clear();
    d.itemLabels = DefaultItemLabels();
    state.projectPath.clear();
    state.recoveredFrom.clear();
    o.caption = kNewDataCaption;
    o |= ClearMarkers(state);
    o |= RedrawCommand();
    if (state.session.editMode != EditMode::Area) o |= SetMode(state, EditMode::Area);
    PointsReplaced(state, out);
    if (recovery) recovery->MarkSaved(d);
    return out;
}

// Writes the project to the current project path.
FileCommandOutcome WriteProject(AppState& state, FileCommandHost& host, Recovery* recovery) {
    FileCommandOutcome out;
    FileResult r;
    {
        Busy busy(host);
        out.outcome.caption = FileBaseName(state.projectPath);
        r = SaveProjectFile(state.projectPath, state.survey, state.view);
    }
    if (!r.Ok()) {
        Failed(out, SaveFailureText(state.projectPath, r));
        return out;
    }
    state.recoveredFrom.clear();
    if (recovery) recovery->MarkSaved(state.survey);
    return out;
}

FileCommandOutcome OpenProject(AppState& state, const std::string& path, Recovery* recovery) {
    FileCommandOutcome out;
    if (recovery) recovery->KeepBeforeDiscard(state);
    const FileResult r = OpenProjectFile(path, state.survey, state.view);
    if (!r.whole.Ok()) {
        // Not read at all: nothing changed, the caption neither.
        Failed(out, OpenFailureText(path, r));
        return out;
    }
    ResetCursor(state.survey, state.session.cursor);
    out.outcome.caption = FileBaseName(path);
    state.history.Clear();
    // A project read only in part is not the file on the disk: it gets no
    // project path, so that 上書き保存 asks for a name instead of putting the
    // part over the whole.
    state.projectPath = r.Ok() ? path : std::string();
    state.recoveredFrom.clear();
    if (!r.Ok()) Failed(out, OpenFailureText(path, r));
    AfterProjectRead(state, out);
    if (recovery) recovery->MarkSaved(state.survey);
    return out;
}

FileCommandOutcome OpenArea(AppState& state, const std::string& path) {
    FileCommandOutcome out;
    ViewRange before = state.view;
    const FileResult r = OpenAreaFile(path, state.view);
    if (!r.whole.Ok()) {
        Failed(out, OpenFailureText(path, r));
        return out;
    }
    out.outcome.caption = FileBaseName(path);
    if (!r.Ok()) {
        // No beep, as ever for the area file; the range stays as it was
        // (a range taken in part could not be bound to the map).
        state.view = std::move(before);
        Failed(out, OpenFailureText(path, r), false);
        return out;
    }
    Outcome& o = out.outcome;
    o |= ClearMarkers(state);
    UpdateViewDerived(state.view, state.terrain);
    o |= RedrawCommand();
    o |= state.session.editMode != EditMode::Area ? SetMode(state, EditMode::Area) : ShowArea(state);
    return out;
}

// A line, point or text file: read, then the mode of that kind shows its
// current record.
FileCommandOutcome OpenKind(AppState& state, const std::string& path, EditMode kind, Recovery* recovery) {
    FileCommandOutcome out;
    if (recovery) recovery->KeepBeforeDiscard(state);
    FileResult r;
    const auto replacements = [&] {
        const SurveyData& d = state.survey;
        return kind == EditMode::Line    ? d.lines.Replacements()
               : kind == EditMode::Point ? d.points.Replacements()
                                         : d.texts.Replacements();
    };
    const std::uint32_t before = replacements();
    // The collection replaced is one step (with the labels a point file brings).
    EditCapture capture(state, kind, 0, kMaxRecords);
    switch (kind) {
        case EditMode::Line: r = OpenLineFile(path, state.survey); break;
        case EditMode::Point: r = OpenPointFile(path, state.survey); break;
        case EditMode::Text: r = OpenTextFile(path, state.survey); break;
        case EditMode::Area: return out;
    }
    if (!r.whole.Ok()) {
        Failed(out, OpenFailureText(path, r));
        return out;
    }
    // What was read starts at its first record; a file that left the
    // collection as it was (no record in it, a header too short) leaves the
    // current record and its buffer too.
    if (replacements() != before) ResetCursor(state.survey, state.session.cursor, kind);
    out.outcome.caption = FileBaseName(path);
    if (!r.Ok()) Failed(out, OpenFailureText(path, r));
    capture.Commit(kind == EditMode::Line ? "ﾗｲﾝﾌｧｲﾙを開く" : kind == EditMode::Point ? "ﾎﾟｲﾝﾄﾌｧｲﾙを開く" : "ﾃｷｽﾄﾌｧｲﾙを開く");
    Outcome& o = out.outcome;
    o |= ClearMarkers(state);
    o |= RedrawCommand();
    o |= state.session.editMode == kind ? ShowCurrentRecord(state) : SetMode(state, kind);
    if (kind == EditMode::Point) PointsReplaced(state, out);
    return out;
}

FileCommandOutcome SaveKind(AppState& state, const std::string& path, FileCommand command, FileCommandHost& host) {
    FileCommandOutcome out;
    out.outcome.caption = FileBaseName(path);
    FileResult r;
    {
        Busy busy(host);
        switch (command) {
            case FileCommand::SaveArea: r = SaveAreaFile(path, state.view); break;
            case FileCommand::SaveLine: r = SaveLineFile(path, state.survey); break;
            case FileCommand::SavePoint: r = SavePointFile(path, state.survey); break;
            case FileCommand::SaveText: r = SaveTextFile(path, state.survey); break;
            default: return out;
        }
    }
    if (!r.Ok()) Failed(out, SaveFailureText(path, r));
    return out;
}

// The name 上書き保存 offers when there is no project file: the project a
// recovered data set was kept from, else the caption.
std::string OfferedName(const AppState& state, const std::string& caption) {
    return state.recoveredFrom.empty() ? caption : state.recoveredFrom;
}

bool DropsTheDataSet(FileCommand command) {
    switch (command) {
        case FileCommand::New:
        case FileCommand::Open:
        case FileCommand::OpenLine:
        case FileCommand::OpenPoint:
        case FileCommand::OpenText: return true;
        default: return false;
    }
}

// The command itself, once nothing stands in its way.
FileCommandOutcome RunCommand(AppState& state, FileCommand command, const std::string& caption, FileCommandHost& host,
                              Recovery* recovery);

}  // namespace

DropDecision AskBeforeDropping(AppState& state, const std::string& caption, FileCommandHost& host, Recovery* recovery) {
    DropDecision d;
    if (!recovery || !recovery->HasUnsavedChanges(state.survey)) return d;
    switch (host.AskToSave(kSaveQuestion)) {
        case SaveAnswer::Cancel: d.goOn = false; return d;
        case SaveAnswer::No: recovery->KeepBeforeDiscard(state); return d;
        case SaveAnswer::Yes: break;
    }
    if (state.projectPath.empty()) {
        const std::string path = host.ChooseFile(*DialogFor(FileCommand::SaveAs, OfferedName(state, caption)));
        if (path.empty()) {
            d.goOn = false;  // no name: nothing saved, nothing dropped
            return d;
        }
        state.projectPath = path;
    }
    d.saved = WriteProject(state, host, recovery);
    d.goOn = d.saved.message.empty();
    return d;
}

std::optional<FileDialogRequest> DialogFor(FileCommand command, const std::string& caption) {
    using K = FileDialogRequest::Kind;
    switch (command) {
        case FileCommand::New: return std::nullopt;
        case FileCommand::Open: return Request(K::Open, "TDXﾌｧｲﾙを開く", "tdx", kProjectFilter, 0, caption);
        case FileCommand::Save:
        case FileCommand::SaveAs: return Request(K::Save, "名前を付けて保存", "tdx", kProjectFilter, 0, caption);
        case FileCommand::OpenArea: return Request(K::Open, "ｴﾘｱﾌｧｲﾙを開く", "map", kAreaFilter, 0, caption);
        case FileCommand::OpenLine: return Request(K::Open, "ﾗｲﾝﾌｧｲﾙを開く", "ldt", kLineFilter, 1, caption);
        case FileCommand::OpenPoint: return Request(K::Open, "ﾎﾟｲﾝﾄﾌｧｲﾙを開く", "pdt", kPointOpenFilter, 1, caption);
        case FileCommand::OpenText: return Request(K::Open, "ﾃｷｽﾄﾌｧｲﾙを開く", "tdt", kTextFilter, 1, caption);
        case FileCommand::SaveArea: return Request(K::Save, "ｴﾘｱﾌｧｲﾙの保存", "map", kAreaFilter, 0, caption);
        case FileCommand::SaveLine: return Request(K::Save, "ﾗｲﾝﾌｧｲﾙの保存", "ldt", kLineFilter, 1, caption);
        case FileCommand::SavePoint: return Request(K::Save, "ﾎﾟｲﾝﾄﾌｧｲﾙの保存", "pdt", kPointSaveFilter, 1, caption);
        case FileCommand::SaveText: return Request(K::Save, "ﾃｷｽﾄﾌｧｲﾙの保存", "tdt", kTextFilter, 1, caption);
    }
    return std::nullopt;
}

std::vector<FilterEntry> SplitFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
    return entries;
}

FileCommandOutcome RunFileCommand(AppState& state, FileCommand command, const std::string& caption,
                                  FileCommandHost& host, Recovery* recovery) {
    if (!DropsTheDataSet(command)) return RunCommand(state, command, caption, host, recovery);
    DropDecision before = AskBeforeDropping(state, caption, host, recovery);
    if (!before.goOn) return before.saved;
    // The file just saved under a name is the default name of the command's dialog.
    const std::string now = before.saved.outcome.caption ? *before.saved.outcome.caption : caption;
    FileCommandOutcome out = RunCommand(state, command, now, host, recovery);
    // A save that was made stays made even when the command's own dialog was
    // cancelled: its caption shows unless the command set another.
    before.saved.outcome |= out.outcome;
    out.outcome = before.saved.outcome;
    return out;
}

namespace {

FileCommandOutcome RunCommand(AppState& state, FileCommand command, const std::string& caption, FileCommandHost& host,
                              Recovery* recovery) {
    if (command == FileCommand::New) return NewCommand(state, recovery);
    if (command == FileCommand::Save && !state.projectPath.empty()) return WriteProject(state, host, recovery);
    const std::optional<FileDialogRequest> request =
        DialogFor(command, command == FileCommand::Save || command == FileCommand::SaveAs ? OfferedName(state, caption) : caption);
    if (!request) return {};
    const std::string path = host.ChooseFile(*request);
    if (path.empty()) return {};  // Cancel: nothing at all changes
    switch (command) {
        case FileCommand::Open: return OpenProject(state, path, recovery);
        case FileCommand::Save:
        case FileCommand::SaveAs:
            state.projectPath = path;
            return WriteProject(state, host, recovery);
        case FileCommand::OpenArea: return OpenArea(state, path);
        case FileCommand::OpenLine: return OpenKind(state, path, EditMode::Line, recovery);
        case FileCommand::OpenPoint: return OpenKind(state, path, EditMode::Point, recovery);
        case FileCommand::OpenText: return OpenKind(state, path, EditMode::Text, recovery);
        case FileCommand::SaveArea:
        case FileCommand::SaveLine:
        case FileCommand::SavePoint:
        case FileCommand::SaveText: return SaveKind(state, path, command, host);
        case FileCommand::New: break;
    }
    return {};
}

}  // namespace

FileCommandOutcome OpenProjectPath(AppState& state, const std::string& path, Recovery* recovery) {
    return OpenProject(state, path, recovery);
}

FileCommandOutcome OpenRecoveryFile(AppState& state, const std::string& path) {
    FileCommandOutcome out;
    const FileResult r = OpenProjectFile(path, state.survey, state.view);
    if (!r.whole.Ok()) {
        Failed(out, OpenFailureText(path, r));
        return out;
    }
    ResetCursor(state.survey, state.session.cursor);
    state.projectPath.clear();
    state.history.Clear();
    state.recoveredFrom = RecoveredProject(path);
    out.outcome.caption = RecoveredCaption(state.recoveredFrom);
    if (!r.Ok()) Failed(out, OpenFailureText(path, r));
    AfterProjectRead(state, out);
    return out;
}

std::string RecoveredCaption(const std::string& project) {
    if (project.empty()) return kRecoveredCaption;
    return std::string(kRecoveredCaption) + " (" + std::filesystem::path(project).filename().string() + ")";
}

FileCommandOutcome OpenRecoveryCommand(AppState& state, const std::string& path, const std::string& caption,
                                       FileCommandHost& host, Recovery* recovery) {
    DropDecision before = AskBeforeDropping(state, caption, host, recovery);
    if (!before.goOn) return before.saved;
    FileCommandOutcome out = OpenRecoveryFile(state, path);
    before.saved.outcome |= out.outcome;
    out.outcome = before.saved.outcome;
    return out;
}

std::string OpenFailureText(const std::string& path, const FileResult& result) {
    std::string text = "「" + path + "」を";
    if (!result.whole.Ok()) {
        std::error_code ec;
        const std::filesystem::path p(path);
        std::string why;
        if (!std::filesystem::exists(p, ec)) {
            why = "ﾌｧｲﾙがありません";
        } else if (std::filesystem::is_directory(p, ec)) {
            why = "ﾌｫﾙﾀﾞです";
        } else {
            why = "読み取れません (" + result.whole.Reason() + ")";
        }
        return text + "開けませんでした。\n" + why + "。";
    }
    text += "最後まで読み込めませんでした。\n";
    if (result.fault.line > 0) text += std::to_string(result.fault.line) + " 行目: ";
    return text + result.Reason();
}

std::string SaveFailureText(const std::string& path, const FileResult& result) {
    return "「" + path + "」を保存できませんでした。\n" + result.Reason();
}

}  // namespace tundrix
