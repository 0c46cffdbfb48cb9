// The file commands of the main window with a scripted file dialog.

#include "app/file_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "app/editor_fixture.h"
#include "app/recovery.h"
#include "files/file_commands.h"
#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;

// Answers each dialog with the next scripted path ("" is Cancel) and keeps
// what it was asked.
class ScriptedDialog : public FileCommandHost {
public:
    // Paths handed out in order, one per dialog; an empty string means Cancel, and an empty queue
    // also cancels because ChooseFile then returns an empty string.
    std::deque<std::string> answers;
    // Every request in the order it was made, so tests can check how many dialogs were shown,
    // their titles and the file name each one offered.
    std::vector<FileDialogRequest> asked;
    // Counts only SetBusy(true) calls, so a single save is expected to raise it to one.
    int busy = 0;

    std::string ChooseFile(const FileDialogRequest& request) override {
        asked.push_back(request);
        if (answers.empty()) return {};
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    void SetBusy(bool on) override { busy += on ? 1 : 0; }
    // The save question: the next scripted answer, いいえ when none is left.
    std::deque<SaveAnswer> saveAnswers;
    int questions = 0;
    // Fails the test if the question text differs, counts each call, and answers No once
    // saveAnswers runs out, so a test that scripts nothing lets the command go on.
    SaveAnswer AskToSave(const std::string& question) override {
        EXPECT_EQ(question, "変更を保存しますか？");
        ++questions;
        if (saveAnswers.empty()) return SaveAnswer::No;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
};

// Places the point by grid x and y under the one fixed code used throughout, and puts item1 into
// the first item.
SurveyPoint Point(int x, int y, const std::string& description, const std::string& item1) {
    SurveyPoint p;
    p.position = PositionFromGrid("644142", x, y);
    p.description = description;
    p.items[0] = item1;
    return p;
}

class FileMenu : public testing::EditorTest {
protected:
    // The data is never marked as saved here, so unless a test calls MarkSaved, commands that
    // would drop data may ask AskToSave first, which answers No when nothing is scripted.
    void SetUp() override {
        EditorTest::SetUp();
        // Two placed points and a blank one, a line, a text, a renamed item.
        SurveyData& d = state.survey;
        // Index 1 and 2 are placed points, and the third entry is blank, which tests later edit or
        // compare against.
        d.points.Assign({Point(1000, 2000, "湿地", "12.5"), Point(3000, 4000, "", "8"), SurveyPoint{}});
        SurveyLine line;
        line.start = PositionFromGrid("644142", 100, 100);
        line.end = PositionFromGrid("644142", 900, 900);
        d.lines.Assign({line, SurveyLine{}});
        SurveyText text;
        text.position = PositionFromGrid("644142", 5000, 5000);
        text.text = "林道入口";
        d.texts.Assign({text, SurveyText{}});
        d.itemLabels[0] = "水深";
        // Loads the cursor's current point into its edit copy, so the cursor agrees with the data
        // that SameData compares.
        LoadCurrentPoint(d, state.session.cursor);
    }

    // Passes the scripted dialog as host and the fixture's recovery, so both the save question and
    // the keeping of recovery files take part in every run.
    FileCommandOutcome Run(FileCommand c, const std::string& caption = kNewDataCaption) {
        return RunFileCommand(state, c, caption, dialog, &recovery);
    }
    // Every file a test writes goes under dir, which keeps it apart from recovery files.
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

    testing::TempDir dir;
    // Recovery files live in their own folder, so dir stays empty when nothing is saved, as the
    // cancel test checks.
    testing::TempDir recoveryDir;
    // Members initialise in declaration order, so recoveryDir must be declared before recovery,
    // whose constructor reads its path.
    Recovery recovery{recoveryDir.Path()};
    ScriptedDialog dialog;
};

// The data and the place in it.
struct Work {
    SurveyData data;
    RecordCursor cursor;
};
Work Snapshot(const AppState& state) { return {state.survey, state.session.cursor}; }

// Compares the three raw collections, the item labels, labelMask and the cursor's current and edit
// point; the view and project path are checked by the tests themselves.
bool SameData(const AppState& state, const Work& w) {
    const SurveyData& a = state.survey;
    const SurveyData& b = w.data;
    return a.lines.Raw() == b.lines.Raw() && a.points.Raw() == b.points.Raw() && a.texts.Raw() == b.texts.Raw() &&
           a.itemLabels == b.itemLabels && state.session.cursor.currentPoint == w.cursor.currentPoint &&
           state.session.cursor.editPoint == w.cursor.editPoint && a.labelMask == b.labelMask;
}

// Each row gives the dialog one command must build; the expected flags value is one fixed number
// for open dialogs and another for save dialogs, and the "ab" passed in comes back as the offered
// file name.
TEST(FileDialogs, EachCommandAsksWithItsOwnSettings) {
    using K = FileDialogRequest::Kind;
    struct Row {
        FileCommand command;
        K kind;
        const char* title;
        const char* extension;
        const char* filter;
        int index;
    };
    const Row rows[] = {
        {FileCommand::Open, K::Open, "TDXﾌｧｲﾙを開く", "tdx", "TDXﾌｧｲﾙ (*.tdx)|*.tdx", 0},
        {FileCommand::SaveAs, K::Save, "名前を付けて保存", "tdx", "TDXﾌｧｲﾙ (*.tdx)|*.tdx", 0},
        {FileCommand::OpenArea, K::Open, "ｴﾘｱﾌｧｲﾙを開く", "map", "ｴﾘｱﾌｧｲﾙ (*.map)|*.map", 0},
        {FileCommand::OpenLine, K::Open, "ﾗｲﾝﾌｧｲﾙを開く", "ldt", "ﾗｲﾝﾌｧｲﾙ (*.ldt)|*.ldt", 1},
        {FileCommand::OpenPoint, K::Open, "ﾎﾟｲﾝﾄﾌｧｲﾙを開く", "pdt", "ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)|*.pdt|CSV形式 (*.csv)|*.csv", 1},
        {FileCommand::OpenText, K::Open, "ﾃｷｽﾄﾌｧｲﾙを開く", "tdt", "ﾃｷｽﾄﾌｧｲﾙ (*.tdt)|*.tdt", 1},
        {FileCommand::SaveArea, K::Save, "ｴﾘｱﾌｧｲﾙの保存", "map", "ｴﾘｱﾌｧｲﾙ (*.map)|*.map", 0},
        {FileCommand::SaveLine, K::Save, "ﾗｲﾝﾌｧｲﾙの保存", "ldt", "ﾗｲﾝﾌｧｲﾙ (*.ldt)|*.ldt", 1},
        {FileCommand::SavePoint, K::Save, "ﾎﾟｲﾝﾄﾌｧｲﾙの保存", "pdt", "ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)|*.pdt| CSV形式(*.csv)|*.csv", 1},
        {FileCommand::SaveText, K::Save, "ﾃｷｽﾄﾌｧｲﾙの保存", "tdt", "ﾃｷｽﾄﾌｧｲﾙ (*.tdt)|*.tdt", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        const auto request = DialogFor(r.command, "ab");
        ASSERT_TRUE(request);
        EXPECT_EQ(*request, (FileDialogRequest{r.kind, r.title, r.extension, r.filter, r.index,
                                               r.kind == K::Open ? 6148 : 8198, "ab"}));
    }
    // New has no dialog, so DialogFor returns an empty result.
    EXPECT_FALSE(DialogFor(FileCommand::New, "ab"));
    // Split at each '|' into name and pattern pairs, keeping the leading space of the second name
    // as written in the filter.
    EXPECT_EQ(SplitFilter("ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)|*.pdt| CSV形式(*.csv)|*.csv"),
              (std::vector<FilterEntry>{{"ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)", "*.pdt"}, {" CSV形式(*.csv)", "*.csv"}}));
}

// MarkSaved makes the current data count as saved, so no save question comes first and each
// command shows exactly its own dialog, ten in all.
TEST_F(FileMenu, CancelInAnyDialogChangesNothingNotEvenTheCaption) {
    state.projectPath = Path("kept.tdx");
    recovery.MarkSaved(state.survey);  // nothing to ask about first
    const Work before = Snapshot(state);
    const ViewRange view = state.view;
    for (FileCommand c : {FileCommand::Open, FileCommand::SaveAs, FileCommand::OpenArea, FileCommand::OpenLine,
                          FileCommand::OpenPoint, FileCommand::OpenText, FileCommand::SaveArea, FileCommand::SaveLine,
                          FileCommand::SavePoint, FileCommand::SaveText}) {
        SCOPED_TRACE(static_cast<int>(c));
        const FileCommandOutcome out = Run(c, "ab");
        EXPECT_FALSE(out.outcome.caption);
        EXPECT_FALSE(out.outcome.beep || out.outcome.redraw || out.outcome.modeChanged || out.labelsChanged);
        EXPECT_TRUE(out.message.empty());
    }
    EXPECT_EQ(dialog.asked.size(), 10u);
    EXPECT_TRUE(SameData(state, before));
    EXPECT_EQ(state.view.lowerLeftCode, view.lowerLeftCode);
    EXPECT_EQ(state.projectPath, Path("kept.tdx"));
    // With every dialog cancelled, no file was written and no recovery file was kept.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    EXPECT_TRUE(recovery.Files().empty());
}

// With no project path, Save shows the SaveAs dialog offering kNewDataCaption as the name, and the
// chosen path becomes the project path.
TEST_F(FileMenu, SaveWithNoProjectPathIsSaveAsThenWritesThereWithoutAsking) {
    dialog.answers = {Path("ab.tdx")};
    FileCommandOutcome out = Run(FileCommand::Save);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0], *DialogFor(FileCommand::SaveAs, kNewDataCaption));  // "新規データ" offered
    EXPECT_EQ(state.projectPath, Path("ab.tdx"));
    EXPECT_EQ(out.outcome.caption, "ab");
    EXPECT_FALSE(out.outcome.beep);
    // One save sets the busy state on once.
    EXPECT_EQ(dialog.busy, 1);

    // Changed, then saved again: no dialog, the same file.
    state.survey.points.At(2).description = "沢";
    // The project path is now set, so this Save writes straight to ab.tdx and asks nothing more.
    out = Run(FileCommand::Save, "ab");
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(out.outcome.caption, "ab");
    // Reading the file back proves the second save wrote both the edited description and the
    // renamed first item label.
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(Path("ab.tdx"), read, view).Ok());
    EXPECT_EQ(read.points.At(2).description, "沢");
    EXPECT_EQ(read.itemLabels[0], "水深");
}

TEST_F(FileMenu, TheCaptionIsTheChosenFilesBaseNameAndOnlyProjectCommandsSetTheProjectPath) {
    struct Row {
        FileCommand command;
        const char* name;
        const char* caption;
        bool projectPath;
    };
    // Names of five characters or fewer stay whole.
    const Row rows[] = {
        {FileCommand::SaveAs, "ab.tdx", "ab", true},
        {FileCommand::SaveAs, "a.tdx", "a.tdx", true},
        {FileCommand::SavePoint, "pts.csv", "pts", false},
        {FileCommand::SaveLine, "測線.ldt", "測線", false},
        {FileCommand::SaveLine, "測.ldt", "測.ldt", false},
        {FileCommand::SaveArea, "area1.map", "area1", false},
        {FileCommand::OpenPoint, "pts.csv", "pts", false},
        {FileCommand::OpenArea, "area1.map", "area1", false},
        {FileCommand::Open, "ab.tdx", "ab", true},
    };
    // Rows run in order on one state: the open rows read the files the save rows wrote earlier,
    // and the project path set by a SaveAs row stays for the rows after it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string before = state.projectPath;
        dialog.answers = {Path(r.name)};
        // The caption passed in is "x", so each caption checked is the one the command chose from
        // the file name.
        const FileCommandOutcome out = Run(r.command, "x");
        EXPECT_EQ(out.outcome.caption, r.caption);
        EXPECT_TRUE(out.message.empty()) << out.message;
        EXPECT_EQ(state.projectPath, r.projectPath ? Path(r.name) : before);
    }
}

TEST_F(FileMenu, OpeningAFileFollowsWithItsModeAndTheRefreshes) {
    // Writes one file of each kind from the fixture's data, so the open rows below read the same
    // data back.
    const std::pair<FileCommand, const char*> saves[] = {{FileCommand::SavePoint, "p.pdt"},
                                                         {FileCommand::SaveLine, "l.ldt"},
                                                         {FileCommand::SaveText, "t.tdt"},
                                                         {FileCommand::SaveArea, "a.map"},
                                                         {FileCommand::SaveAs, "p.tdx"}};
    for (const auto& [command, name] : saves) {
        dialog.answers = {Path(name)};
        ASSERT_TRUE(Run(command).message.empty()) << name;
    }
    // With the point list open, opening point or project data is expected to ask for the list to
    // refresh.
    state.session.pointListOpen = true;
    struct Row {
        FileCommand command;
        const char* file;
        EditMode from;
        std::optional<EditMode> switchesTo;  // nothing: the mode stays and shows its record
        bool pointsRefreshed;
    };
    const Row rows[] = {
        {FileCommand::OpenPoint, "p.pdt", EditMode::Area, EditMode::Point, true},
        {FileCommand::OpenPoint, "p.pdt", EditMode::Point, std::nullopt, true},
        {FileCommand::OpenLine, "l.ldt", EditMode::Point, EditMode::Line, false},
        {FileCommand::OpenText, "t.tdt", EditMode::Text, std::nullopt, false},
        {FileCommand::OpenArea, "a.map", EditMode::Line, EditMode::Area, false},
        {FileCommand::OpenArea, "a.map", EditMode::Area, std::nullopt, false},
        {FileCommand::Open, "p.tdx", EditMode::Line, std::nullopt, true},
    };
    // Opening a file from another mode switches to that file's mode; opening from the same mode,
    // or opening a project, reports no mode change and keeps the mode.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file + std::string(" from mode ") + std::to_string(static_cast<int>(r.from)));
        // With no save answers scripted, any save question is answered No, so each open goes on.
        SetMode(state, r.from);
        dialog.answers = {Path(r.file)};
        const FileCommandOutcome out = Run(r.command);
        const Outcome& o = out.outcome;
        EXPECT_FALSE(o.beep);
        EXPECT_TRUE(o.redraw);
        EXPECT_EQ(o.modeChanged, r.switchesTo);
        EXPECT_EQ(state.session.editMode, r.switchesTo.value_or(r.from));
        // The current record of the mode is shown either way.
        EXPECT_TRUE(o.entry.startRow && o.entry.page);
        EXPECT_EQ(o.refreshPointList, r.pointsRefreshed);
        // Item labels are reported changed exactly when the points are refreshed, that is, for
        // point and project files.
        EXPECT_EQ(out.labelsChanged, r.pointsRefreshed);
    }
    // The reopened files hold the fixture's data, so the first point's description is unchanged.
    EXPECT_EQ(state.survey.points.At(1).description, "湿地");
}

// A file that replaces nothing (a header cut short) leaves the current record
// where it was, with what is being typed into it; one that replaces the
// collection (also with the one blank record of a file that fails after its
// header) starts at its first.
TEST_F(FileMenu, OpeningAFileThatReplacesNothingKeepsTheRecordBeingEdited) {
    dialog.answers = {Path("l.ldt")};
    ASSERT_TRUE(Run(FileCommand::SaveLine).message.empty());
    // Writes the bytes exactly as given, in binary, so the CRLF line ends reach the file
    // unchanged.
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    };
    std::stringstream saved;
    saved << std::ifstream(Path("l.ldt"), std::ios::binary).rdbuf();
    // find locates the first CRLF and +2 keeps it, so header.ldt holds only the first line of the
    // saved line file.
    write("header.ldt", saved.str().substr(0, saved.str().find("\r\n") + 2));
    write("short.ldt", "a,b\r\n");
    write("short.pdt", "a\r\n");
    struct Row {
        FileCommand command;
        const char* file;
        EditMode kind;
        bool startsOver;
    };
    const Row rows[] = {
        {FileCommand::OpenLine, "header.ldt", EditMode::Line, true},
        {FileCommand::OpenLine, "short.ldt", EditMode::Line, false},
        {FileCommand::OpenPoint, "short.pdt", EditMode::Point, false},
        {FileCommand::OpenLine, "l.ldt", EditMode::Line, true},
    };
    const SurveyData start = state.survey;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        // Each row starts again from the fixture's data, because a file that replaces the lines or
        // points would change it for the next row.
        state.survey = start;
        SetMode(state, r.kind);
        RecordCursor& cur = state.session.cursor;
        // Record 2 is made current and loaded into the edit copy, and only then is its description
        // replaced, so a kept record shows the typed text while a replaced one shows it gone.
        CurrentIndex(cur, r.kind) = 2;
        LoadCurrent(state.survey, cur, r.kind);
        // Both edit copies get the text, so one check serves line rows and point rows alike.
        cur.editLine.description = cur.editPoint.description = "入力中";
        dialog.answers = {Path(r.file)};
        Run(r.command);
        // A replacing file starts again at record 1, while a file that replaces nothing leaves
        // record 2 current.
        EXPECT_EQ(CurrentIndex(cur, r.kind), r.startsOver ? 1 : 2);
        const std::string& typed = r.kind == EditMode::Line ? cur.editLine.description : cur.editPoint.description;
        EXPECT_EQ(typed == "入力中", !r.startsOver);
    }
}

// Text mode, the open dialogs and a label mask of 5 are set first so that New has each of them to
// reset.
TEST_F(FileMenu, NewStartsABlankDataSetInAreaModeWithDefaultLabels) {
    state.projectPath = Path("p.tdx");
    SetMode(state, EditMode::Text);
    state.session.pointListOpen = true;
    state.session.contourDialogOpen = true;
    state.survey.labelMask = 5;
    const FileCommandOutcome out = Run(FileCommand::New, "p");
    // New opens no dialog.
    EXPECT_TRUE(dialog.asked.empty());
    const SurveyData& d = state.survey;
    // New leaves one blank point and one blank line, with a mask of 1 and a single contour flag
    // set to true.
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.lineCount(), 1);
    EXPECT_FALSE(isPlaced(state.session.cursor.editPoint));
    EXPECT_EQ(d.itemLabels, DefaultItemLabels());
    EXPECT_EQ(d.labelMask, 1u);
    EXPECT_EQ(state.session.cursor.contourUse, std::vector<bool>{true});
    EXPECT_TRUE(state.projectPath.empty());
    EXPECT_EQ(out.outcome.caption, "新規データ");
    EXPECT_EQ(out.outcome.modeChanged, EditMode::Area);
    EXPECT_TRUE(out.outcome.redraw && out.outcome.refreshPointList && out.outcome.contourDialogChanged);
    EXPECT_TRUE(out.labelsChanged);
}

// A file that is only partly read still replaces the data and updates the display, but beeps and
// leaves the project path empty.
TEST_F(FileMenu, AProjectReadInPartKeepsWhatWasReadAndGetsNoProjectPath) {
    // The header, the area and the line section read; the file ends after
    // the point section's header line.
    ASSERT_TRUE(SaveProjectFile(Path("good.tdx"), state.survey, state.view).Ok());
    std::ifstream in(Path("good.tdx"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t end = 0;
    // Each pass moves end past the next CRLF, so after 1 + 8 + 2 + 1 = 12 passes part.tdx keeps
    // exactly the first twelve lines.
    for (int line = 0; line < 1 + 8 + 2 + 1; ++line) end = bytes.find("\r\n", end) + 2;
    std::ofstream(Path("part.tdx"), std::ios::binary) << bytes.substr(0, end);

    state.projectPath = Path("good.tdx");
    dialog.answers = {Path("part.tdx")};
    const FileCommandOutcome out = Run(FileCommand::Open, "good");
    EXPECT_TRUE(out.outcome.beep);
    // The message names the file and contains "行目", the word used with a line number.
    EXPECT_NE(out.message.find(Path("part.tdx")), std::string::npos) << out.message;
    EXPECT_NE(out.message.find("行目"), std::string::npos) << out.message;
    EXPECT_EQ(out.outcome.caption, "part");
    // 上書き保存 now asks for a name rather than put the part over the file.
    EXPECT_TRUE(state.projectPath.empty());
    // The line read from the part is placed, and the points are reduced to one blank record
    // because only the point section's header was read.
    EXPECT_TRUE(isPlaced(state.survey.lines.At(1)));
    EXPECT_EQ(state.survey.pointCount(), 1);
    EXPECT_FALSE(isPlaced(state.survey.points.At(1)));
    // The display is brought up to date all the same.
    EXPECT_TRUE(out.outcome.redraw);
    EXPECT_TRUE(out.outcome.entry.page);
}

// A file that does not exist beeps and sets no caption, changes neither the data nor the project
// path, and gives the exact message checked below.
TEST_F(FileMenu, AFileThatCannotBeReadChangesNothingAndSaysWhy) {
    state.projectPath = Path("kept.tdx");
    const Work before = Snapshot(state);
    for (FileCommand c : {FileCommand::Open, FileCommand::OpenPoint, FileCommand::OpenArea}) {
        SCOPED_TRACE(static_cast<int>(c));
        // The same missing path is used for every command, including the point and area opens, and
        // each gives the same message.
        dialog.answers = {Path("missing.tdx")};
        const FileCommandOutcome out = Run(c, "kept");
        EXPECT_TRUE(out.outcome.beep);
        EXPECT_FALSE(out.outcome.caption);
        EXPECT_FALSE(out.outcome.redraw);
        // The message names the file in 「」, says it could not be opened, and gives the reason
        // after a line break.
        EXPECT_EQ(out.message, "「" + Path("missing.tdx") + "」を開けませんでした。\nﾌｧｲﾙがありません。");
    }
    EXPECT_TRUE(SameData(state, before));
    EXPECT_EQ(state.projectPath, Path("kept.tdx"));
}

TEST_F(FileMenu, AnAreaFileThatFailsLeavesTheViewAsItWasWithoutABeep) {
    // One field of this area file is not a number, so reading it fails.
    std::ofstream(Path("bad.map"), std::ios::binary) << "GEOBASEDATA\r\n644143\r\n644143\r\n10\r\nx\r\n20\r\n20\r\n100\r\n";
    const ViewRange before = state.view;
    dialog.answers = {Path("bad.map")};
    const FileCommandOutcome out = Run(FileCommand::OpenArea);
    // A failed area file shows a message but neither beeps nor redraws, and the view's lower-left
    // code and x are unchanged.
    EXPECT_FALSE(out.outcome.beep);
    EXPECT_FALSE(out.outcome.redraw);
    EXPECT_FALSE(out.message.empty());
    EXPECT_EQ(state.view.lowerLeftCode, before.lowerLeftCode);
    EXPECT_EQ(state.view.lowerLeftX, before.lowerLeftX);
}

TEST_F(FileMenu, AFailedSaveBeepsAndNamesTheFileAndTheReason) {
    // The folder does not exist, so writing the file there fails.
    const std::string target = (dir.Path() / "no such folder" / "ab.tdx").string();
    dialog.answers = {target};
    const FileCommandOutcome out = Run(FileCommand::SaveAs);
    EXPECT_TRUE(out.outcome.beep);
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(out.message.rfind("「" + target + "」を保存できませんでした。\n", 0), 0u) << out.message;
    // The message is expected to be more than 40 characters longer than the path, which shows a
    // reason follows the fixed opening.
    EXPECT_GT(out.message.size(), target.size() + 40);  // a reason follows
    // The chosen path is still expected to be the project path after the failed save.
    EXPECT_EQ(state.projectPath, target);
}

TEST_F(FileMenu, ARecoveryFileHoldsTheDataBeforeEachDiscardingCommand) {
    // other.tdx is written from an empty SurveyData and serves as the project to open.
    ASSERT_TRUE(SaveProjectFile(Path("other.tdx"), SurveyData{}, state.view).Ok());
    // A point file holds a placed point: its header alone would not read back.
    ASSERT_TRUE(SavePointFile(Path("other.pdt"), state.survey).Ok());
    SurveyData blank;
    InitialiseSurvey(blank);
    const Work placed = Snapshot(state);
    struct Row {
        FileCommand command;
        const char* answer;
    };
    // For each discarding command the placed data is restored and counted as unsaved; the save
    // question then gets No because nothing is scripted, so one recovery file is expected.
    for (const Row& r : {Row{FileCommand::New, nullptr}, Row{FileCommand::Open, "other.tdx"},
                         Row{FileCommand::OpenPoint, "other.pdt"}}) {
        SCOPED_TRACE(static_cast<int>(r.command));
        state.survey = placed.data;
        state.session.cursor = placed.cursor;
        recovery.MarkSaved(blank);  // the points are not saved anywhere
        const std::size_t files = recovery.Files().size();
        if (r.answer) dialog.answers = {Path(r.answer)};
        Run(r.command);
        // The last file listed is read as the one this command just kept.
        const auto kept = recovery.Files();
        ASSERT_EQ(kept.size(), files + 1);
        SurveyData read;
        InitialiseSurvey(read);
        ViewRange view;
        ASSERT_TRUE(OpenProjectFile(kept.back(), read, view).Ok());
        // The recovery file opens as a project and holds the placed points and the renamed first
        // item label.
        EXPECT_EQ(read.points.At(1), placed.data.points.At(1));
        EXPECT_EQ(read.points.At(2), placed.data.points.At(2));
        EXPECT_EQ(read.itemLabels[0], "水深");
    }
    // Saved data is not kept again.
    recovery.MarkSaved(state.survey);
    const std::size_t files = recovery.Files().size();
    Run(FileCommand::New);
    EXPECT_EQ(recovery.Files().size(), files);
}

// Every command that would drop unsaved changes asks first, and each answer
// does what it says: はい saves (under the project's name, else through
// 名前を付けて保存) and goes on, unless that save is cancelled or fails;
// いいえ keeps a recovery file and goes on; キャンセル changes nothing.
TEST_F(FileMenu, ACommandThatWouldDropUnsavedChangesAsksFirst) {
    // Files for the commands to open, each with a point or a line of its own.
    SurveyData other;
    InitialiseSurvey(other);
    other.points.Assign({Point(7000, 7000, "別の点", "1")});
    SurveyLine line;
    line.start = PositionFromGrid("644142", 10, 10);
    line.end = PositionFromGrid("644142", 20, 20);
    other.lines.Assign({line});
    SurveyText text;
    text.position = PositionFromGrid("644142", 30, 30);
    text.text = "別の文字";
    other.texts.Assign({text});
    // Each file holds different data from the fixture, so a command that goes on always changes
    // what SameData compares.
    ASSERT_TRUE(SaveProjectFile(Path("other.tdx"), other, state.view).Ok());
    ASSERT_TRUE(SaveLineFile(Path("other.ldt"), other).Ok());
    ASSERT_TRUE(SavePointFile(Path("other.pdt"), other).Ok());
    ASSERT_TRUE(SaveTextFile(Path("other.tdt"), other).Ok());
    struct Command {
        FileCommand command;
        const char* file;  // what its dialog answers; none for New
    };
    const Command commands[] = {{FileCommand::New, nullptr},
                                {FileCommand::Open, "other.tdx"},
                                {FileCommand::OpenLine, "other.ldt"},
                                {FileCommand::OpenPoint, "other.pdt"},
                                {FileCommand::OpenText, "other.tdt"}};
    // Goes: the command ran; Stops: it was cancelled quietly; Fails: the save failed, with a beep
    // and a message.
    enum class Then { Goes, Stops, Fails };
    struct Answer {
        const char* what;
        SaveAnswer answer;
        const char* projectPath;  // before the command
        const char* saveAsName;   // the 名前を付けて保存 dialog's answer ("" cancels); none: not shown
        Then then;
        bool recoveryFile;        // a recovery file was written
        const char* savedTo;      // the file that holds the data afterwards
    };
    const Answer answers[] = {
        {"はい, a project path", SaveAnswer::Yes, "survey.tdx", nullptr, Then::Goes, false, "survey.tdx"},
        {"はい, named in the dialog", SaveAnswer::Yes, nullptr, "named.tdx", Then::Goes, false, "named.tdx"},
        {"はい, the dialog cancelled", SaveAnswer::Yes, nullptr, "", Then::Stops, false, nullptr},
        {"はい, the save fails", SaveAnswer::Yes, "missing/survey.tdx", nullptr, Then::Fails, false, nullptr},
        {"いいえ", SaveAnswer::No, "survey.tdx", nullptr, Then::Goes, true, nullptr},
        {"キャンセル", SaveAnswer::Cancel, "survey.tdx", nullptr, Then::Stops, false, nullptr},
    };
    SurveyData blank;
    InitialiseSurvey(blank);
    const Work placed = Snapshot(state);
    for (const Command& c : commands) {
        // Every command is tried with every answer, each from the same starting data and with its
        // own scripted dialogs.
        for (const Answer& a : answers) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(c.command) << ", " << a.what);
            state.survey = placed.data;
            state.session.cursor = placed.cursor;
            state.projectPath = a.projectPath ? Path(a.projectPath) : std::string();
            // Marking a blank data set as saved makes the placed points count as unsaved, so the
            // question is always asked.
            recovery.MarkSaved(blank);  // the points are not saved anywhere
            // Removing the targets first means a file found under savedTo must have been written
            // by this run.
            for (const char* f : {"survey.tdx", "named.tdx"}) fs::remove(Path(f));
            const std::size_t recoveryFiles = recovery.Files().size();
            dialog.asked.clear();
            dialog.questions = 0;
            dialog.saveAnswers = {a.answer};
            dialog.answers.clear();
            // The SaveAs answer is queued before the command's own file because that dialog comes
            // first; an empty name is queued as an empty string, which cancels.
            if (a.saveAsName) dialog.answers.push_back(*a.saveAsName ? Path(a.saveAsName) : std::string());
            if (c.file) dialog.answers.push_back(Path(c.file));

            const FileCommandOutcome out = Run(c.command, "調査");
            EXPECT_EQ(dialog.questions, 1);
            // The data changes only when the command goes on; a cancelled or failed save leaves it
            // as it was.
            EXPECT_EQ(!SameData(state, placed), a.then == Then::Goes);
            EXPECT_EQ(recovery.Files().size(), recoveryFiles + (a.recoveryFile ? 1 : 0));
            EXPECT_EQ(out.message.empty(), a.then != Then::Fails);
            EXPECT_EQ(out.outcome.beep, a.then == Then::Fails);
            // The save dialog first when there is no name, the command's own
            // dialog only when the command goes on.
            std::vector<std::string> titles;
            for (const auto& r : dialog.asked) titles.push_back(r.title);
            std::vector<std::string> expected;
            if (a.saveAsName) expected.push_back("名前を付けて保存");
            if (c.file && a.then == Then::Goes) expected.push_back(DialogFor(c.command, "")->title);
            EXPECT_EQ(titles, expected);
            if (a.saveAsName && *a.saveAsName) {
                // The SaveAs dialog offers the caption passed to Run as the file name.
                EXPECT_EQ(dialog.asked[0].fileName, "調査");
            }
            if (a.savedTo) {
                SurveyData read;
                InitialiseSurvey(read);
                ViewRange view;
                // The saved file reads back as a project holding the first placed point.
                ASSERT_TRUE(OpenProjectFile(Path(a.savedTo), read, view).Ok());
                EXPECT_EQ(read.points.At(1), placed.data.points.At(1));
            }
            if (a.then == Then::Stops) {
                EXPECT_FALSE(out.outcome.caption);
            }
        }
    }
}

// No question comes when the data is marked saved or when a command drops nothing, and none comes
// without a recovery to tell what is saved.
TEST_F(FileMenu, NothingIsAskedWithoutUnsavedChangesNorBeforeCommandsThatDropNothing) {
    recovery.MarkSaved(state.survey);
    Run(FileCommand::New);
    EXPECT_EQ(dialog.questions, 0);
    SurveyData blank;
    InitialiseSurvey(blank);
    recovery.MarkSaved(blank);
    for (FileCommand c : {FileCommand::Save, FileCommand::SaveAs, FileCommand::OpenArea, FileCommand::SaveArea,
                          FileCommand::SaveLine, FileCommand::SavePoint, FileCommand::SaveText})
        Run(c);  // every dialog cancelled
    EXPECT_EQ(dialog.questions, 0);
    // Without a recovery to tell what is saved, nothing is asked either.
    EXPECT_TRUE(AskBeforeDropping(state, kNewDataCaption, dialog, nullptr).goOn);
    EXPECT_EQ(dialog.questions, 0);
}

// Opening a recovery file reads it as a project, gives the caption "復元データ", sets no project path
// and reports the labels as changed.
TEST_F(FileMenu, ARecoveryFileOpensAsAProjectWithNoPath) {
    ASSERT_TRUE(SaveProjectFile(Path("kept.tdx"), state.survey, state.view).Ok());
    state.projectPath = Path("old.tdx");
    InitialiseSurvey(state.survey);
    const FileCommandOutcome out = OpenRecoveryFile(state, Path("kept.tdx"));
    EXPECT_EQ(out.outcome.caption, "復元データ");
    EXPECT_TRUE(state.projectPath.empty());
    EXPECT_EQ(state.survey.points.At(1).description, "湿地");
    EXPECT_TRUE(out.labelsChanged);
    EXPECT_TRUE(out.outcome.redraw);
}

// Recovered data remembers the project it was kept from: the caption names
// it, and 上書き保存 offers it by name instead of forgetting it.
TEST_F(FileMenu, RecoveredDataRemembersItsProject) {
    state.projectPath = Path("survey.tdx");
    SurveyData blank;
    InitialiseSurvey(blank);
    recovery.MarkSaved(blank);
    // The kept file is written while the project path is set, so the recovered data can name that
    // project.
    const fs::path kept = recovery.KeepBeforeDiscard(state).file;
    ASSERT_FALSE(kept.empty());
    InitialiseSurvey(state.survey);
    state.projectPath.clear();

    const FileCommandOutcome out = OpenRecoveryFile(state, kept.string());
    // The caption adds the remembered project's file name in parentheses.
    EXPECT_EQ(out.outcome.caption, "復元データ (survey.tdx)");
    EXPECT_TRUE(state.projectPath.empty());
    EXPECT_EQ(state.survey.points.At(1).description, "湿地");

    dialog.answers = {Path("survey.tdx")};
    // Save shows the SaveAs dialog offering the full remembered path instead of writing on its
    // own; once saved, that path becomes the project path and recoveredFrom is cleared.
    Run(FileCommand::Save, *out.outcome.caption);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].title, "名前を付けて保存");
    EXPECT_EQ(dialog.asked[0].fileName, Path("survey.tdx"));
    EXPECT_EQ(state.projectPath, Path("survey.tdx"));
    EXPECT_TRUE(state.recoveredFrom.empty());  // saved: an ordinary project again

    // Chosen from the list with unsaved changes: asked first, キャンセル keeps all.
    state.survey.points.At(1).description = "変えた";
    // The edit makes the data unsaved, so opening from the recovery list asks first, and Cancel
    // leaves both the edit and the project path as they were.
    dialog.saveAnswers = {SaveAnswer::Cancel};
    OpenRecoveryCommand(state, kept.string(), "survey", dialog, &recovery);
    EXPECT_EQ(state.survey.points.At(1).description, "変えた");
    EXPECT_EQ(state.projectPath, Path("survey.tdx"));
}

}  // namespace
}  // namespace tundrix
