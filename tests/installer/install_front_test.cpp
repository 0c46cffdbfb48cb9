// The installer front end against a scripted system: the command lines it
// starts, the search through the uninstall list, and when it shows the read-me.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "installer/install_front.h"

namespace tundrix::installer {
namespace {

// The search opens this exact path to list the products; OpenKey below treats any other path as a
// product's subkey only if it is this path plus a backslash and the subkey's name.
const std::string kList = kUninstallKey;
const std::string kInstallDir = "C:\\Program Files\\Tundrix\\";
// The quoted part of this command is the log's full path, and its folder is kInstallDir, which is
// where the tests expect the search to find tundrix.exe.
const std::string kGoodUninstall = "C:\\WINDOWS\\ST6UNST.EXE -n \"" + kInstallDir + "St4unst.log\"";

struct Entry {
    std::string name;                           // the subkey's name
    std::map<std::string, std::string> values;  // value name -> text
    // False makes OpenKey fail for this subkey while EnumerateKey still lists its name.
    bool openable = true;
};

// Builds an entry that has both values the search reads.
Entry Product(const std::string& name, const std::string& displayName, const std::string& uninstall) {
    return {name, {{"DisplayName", displayName}, {"UninstallString", uninstall}}};
}

// Unlike kGoodUninstall, this command has no path before the program name, so only the quoted log
// path can tell the search where the folder is.
std::string Quoted(const std::string& folder) { return "ST6UNST.EXE -n \"" + folder + "St4unst.log\""; }

// A registry, a file system, a clock and programs, all scripted; it keeps what
// the front end asked of it.
class ScriptedSystem : public InstallerPlatform {
public:
    // Install stamps files with this time. Adding 5 inside a setup action makes the new log
    // strictly newer than the time the front end read before it started setup.
    FileTime clock = 1'000'000;
    // Per registry view, the entries in the order EnumerateKey returns them.
    std::map<RegistryView, std::vector<Entry>> uninstall;
    // Views whose uninstall list itself cannot be opened.
    std::set<RegistryView> listUnopenable;
    std::map<std::string, FileTime> files;  // path -> modification time
    // What a program does when started, by its name (the command line's first
    // word); a name not here cannot be started.
    std::map<std::string, std::function<void()>> programs;
    // When true, WaitForProgram still marks the process as waited but reports failure.
    bool waitFails = false;

    struct Start {
        std::string commandLine;
        int style = 0;
        bool waited = false;
        bool closed = false;
    };
    // A program's index here is the process handle that StartProgram returns.
    std::vector<Start> started;
    struct Message {
        std::string text;
        int style = 0;
        std::string caption;
    };
    std::vector<Message> messages;
    struct Opened {
        RegistryView view;
        std::string path;
        KeyAccess access;
    };
    std::vector<Opened> opened;
    // Keys that are open now. Search checks that this is empty afterwards, which proves that each
    // successful OpenKey was matched by a CloseKey.
    std::map<Handle, Opened> openKeys;

    FileTime Now() override { return clock; }

    // Every request is recorded, failed ones too, so the access check in Search covers them all.
    std::optional<Handle> OpenKey(RegistryView view, const std::string& path, KeyAccess access) override {
        opened.push_back({view, path, access});
        if (path == kList) {
            if (listUnopenable.count(view)) return std::nullopt;
        } else {
            const Entry* e = Find(view, path);
            if (!e || !e->openable) return std::nullopt;
        }
        // Handles count up from 100 and are never reused, so closing a key twice trips CloseKey's
        // check.
        const Handle h = nextHandle_++;
        openKeys[h] = {view, path, access};
        return h;
    }

    // Only valid on the list key. An index past the last entry ends the enumeration, and a name
    // too long for the buffer also returns false.
    bool EnumerateKey(Handle key, std::uint32_t index, std::string& buffer, std::uint32_t length) override {
        const Opened& k = openKeys.at(key);
        EXPECT_EQ(k.path, kList);
        const auto& entries = uninstall[k.view];
        if (index >= entries.size()) return false;
        return Write(entries[index].name, buffer, length);
    }

    // Looks the entry up again from the view and path recorded for the handle. A missing value and
    // a value that does not fit both return false.
    bool ReadValue(Handle key, const std::string& name, std::string& buffer, std::uint32_t length) override {
        const Opened& k = openKeys.at(key);
        const Entry* e = Find(k.view, k.path);
        const auto v = e->values.find(name);
        return v != e->values.end() && Write(v->second, buffer, length);
    }

    // erase returns how many handles it removed; 1 means the handle was open.
    void CloseKey(Handle key) override { EXPECT_EQ(openKeys.erase(key), 1u) << "closed twice or never opened"; }

    Started StartProgram(const std::string& commandLine, int windowStyle) override {
        // The program name is the text before the first blank, or the whole line if it has none;
        // for example "NOTEPAD.EXE C:\Program Files\Tundrix\Readme.txt" looks up "NOTEPAD.EXE".
        const auto program = programs.find(commandLine.substr(0, commandLine.find(' ')));
        // The error text is what the front end is expected to show in its message.
        if (program == programs.end()) return {std::nullopt, "The system cannot find the file specified."};
        // Only programs that started are recorded, and the action runs before StartProgram
        // returns, so a setup's files already exist when the front end waits.
        started.push_back({commandLine, windowStyle});
        if (program->second) program->second();
        return {started.size() - 1, {}};
    }
    bool WaitForProgram(Handle process) override {
        started.at(process).waited = true;
        return !waitFails;
    }
    void CloseProgram(Handle process) override {
        // Each process may be closed only once.
        EXPECT_FALSE(started.at(process).closed);
        started.at(process).closed = true;
    }

    bool FileExists(const std::string& path) override { return files.count(path) > 0; }
    Modified FileModified(const std::string& path) override {
        const auto f = files.find(path);
        // This error text is the message the tests expect the front end to show when the log is
        // missing.
        if (f == files.end()) return {std::nullopt, "ファイルが見つかりません。"};
        return {f->second, {}};
    }

    void ShowMessage(const std::string& text, int style, const std::string& caption) override {
        messages.push_back({text, style, caption});
    }

    // Files of an installation in `folder`, written now.
    void Install(const std::string& folder, bool withProgram = true) {
        // All three files get the current clock as their modification time.
        files[folder + "St4unst.log"] = clock;
        files[folder + "Readme.txt"] = clock;
        if (withProgram) files[folder + "tundrix.exe"] = clock;
    }

private:
    Handle nextHandle_ = 100;

    const Entry* Find(RegistryView view, const std::string& path) {
        // With position 0, rfind is a prefix test: the path must begin with the list key and a
        // backslash.
        if (path.rfind(kList + "\\", 0) != 0) return nullptr;
        const std::string name = path.substr(kList.size() + 1);
        for (const Entry& e : uninstall[view])
            if (e.name == name) return &e;
        return nullptr;
    }
    // As the registry's ANSI functions do: the text and a NUL, if both fit.
    static bool Write(const std::string& text, std::string& buffer, std::uint32_t length) {
        // The buffer must really hold the number of bytes the caller claims.
        EXPECT_GE(buffer.size(), length);
        // The text and its NUL must fit: "Tundrascope" is 11 characters, so it needs a length of
        // at least 12.
        if (text.size() + 1 > length) return false;
        // Copies the NUL as well and leaves the rest of the buffer untouched.
        buffer.replace(0, text.size() + 1, text.c_str(), text.size() + 1);
        return true;
    }
};

TEST(InstallerArguments, TakesWhatFollowsTheProgramName) {
    const struct {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"instara.exe", ""},
        {"instara.exe ", ""},
        {"instara.exe /s x", "/s x"},
        {"\"C:\\Medium Dir\\instara.exe\" /s  \"C:\\a b\" ", "/s  \"C:\\a b\" "},
        {"\"C:\\x\\instara.exe\"/q", "/q"},
        {"C:\\x\\instara.exe\t \t-a", "-a"},
        {"\"C:\\x\\instara.exe", ""},
        {"", ""},
    };
    // The program name ends at its closing quote, or at a blank or tab if it is not quoted. The
    // blanks and tabs after it are skipped and the rest is kept as it is, trailing blank included.
    // An unclosed quote leaves no arguments.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(ArgumentsOf(c.commandLine), c.arguments);
    }
}

TEST(InstallerPaths, SplitAtTheLastBackslashOrColonAndJoinWithOneBackslash) {
    const struct {
        const char* path;
        const char* folder;
    } splits[] = {
        {"C:\\Program Files\\Tundrix\\St4unst.log", "C:\\Program Files\\Tundrix\\"},
        {"C:St4unst.log", "C:"},
        {"D:\\x:y.log", "D:\\x:"},
        {"\\\\server\\share\\St4unst.log", "\\\\server\\share\\"},
        {"C:\\Tundrix\\", "C:\\Tundrix\\"},
        {"St4unst.log", ""},
    };
    // The folder keeps everything up to and including the last backslash or colon, and is empty
    // when there is neither.
    for (const auto& s : splits) {
        SCOPED_TRACE(s.path);
        EXPECT_EQ(FolderOf(s.path), s.folder);
    }
    EXPECT_EQ(JoinPath("C:\\Tundrix\\", "Readme.txt"), "C:\\Tundrix\\Readme.txt");
    EXPECT_EQ(JoinPath("C:\\Tundrix", "Readme.txt"), "C:\\Tundrix\\Readme.txt");
    // A colon does not count as a separator when joining, so "C:" gets a backslash added.
    EXPECT_EQ(JoinPath("C:", "Readme.txt"), "C:\\Readme.txt");
    EXPECT_EQ(JoinPath("", "Readme.txt"), "\\Readme.txt");
}

class InstallerSearch : public ::testing::Test {
protected:
    ScriptedSystem sys;

    // Each call rebuilds InstInfo, so lastInfo shows only what the latest search wrote.
    std::string Search() {
        InstInfo info;
        info.AppTitle = "Tundrascope";
        info.AppExeName = "tundrix";
        std::string found = FindInstalledProgram(sys, info);
        lastInfo = info;
        EXPECT_TRUE(sys.openKeys.empty()) << "every key opened is closed";
        for (const auto& o : sys.opened)
            EXPECT_EQ(o.access, o.path == kList ? KeyAccess::EnumerateSubKeys : KeyAccess::Read) << o.path;
        return found;
    }
    InstInfo lastInfo;
};

TEST_F(InstallerSearch, FirstEntryWithTheTitleAndTheProgramWins) {
    sys.Install("C:\\Other\\");
    sys.Install(kInstallDir);
    sys.Install("C:\\Later\\");
    sys.uninstall[RegistryView::Bits64] = {
        Product("Other", "Other product", Quoted("C:\\Other\\")),
        Product("Tundrascope", "Tundrascope", kGoodUninstall),
        Product("Tundrascope2", "Tundrascope", Quoted("C:\\Later\\")),
    };
    // The third entry also qualifies, but the search stops at the first one that does.
    EXPECT_EQ(Search(), kInstallDir + "tundrix.exe");
    EXPECT_EQ(lastInfo.UnInst, kGoodUninstall);
    // Inst is the text between the quotes and UnInst is the whole command.
    EXPECT_EQ(lastInfo.Inst, kInstallDir + "St4unst.log");
}

// Each row puts one entry before a good one; the entry must be passed over
// (its folder holds a complete installation, so taking it would show).
TEST_F(InstallerSearch, PassesOverEntriesThatDoNotQualify) {
    const std::string decoy = "C:\\Decoy\\";
    const struct {
        const char* name;
        Entry entry;
        bool decoyHasProgram;
    } cases[] = {
        {"display name differing only in case", Product("A", "TundraScope", Quoted(decoy)), true},
        {"display name with a trailing blank", Product("A", "Tundrascope ", Quoted(decoy)), true},
        {"no double quote", Product("A", "Tundrascope", decoy + "St4unst.log"), true},
        {"a lone quote at the end", Product("A", "Tundrascope", "ST6UNST.EXE \""), true},
        {"folder without the program", Product("A", "Tundrascope", Quoted(decoy)), false},
        {"no display name", {"A", {{"UninstallString", Quoted(decoy)}}}, true},
        {"no uninstall command", {"A", {{"DisplayName", "Tundrascope"}}}, true},
        {"subkey that cannot be opened", {"A", {{"DisplayName", "Tundrascope"}, {"UninstallString", Quoted(decoy)}}, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh system, because the files and entries of the previous row would
        // otherwise remain.
        sys = ScriptedSystem();
        sys.Install(decoy, c.decoyHasProgram);
        sys.Install(kInstallDir);
        // An entry whose log path has no folder would join to "\tundrix.exe". This file makes such
        // an entry look complete, so it can only be passed over because of its quoting.
        sys.files["\\tundrix.exe"] = sys.clock;  // at the root of the current drive
        sys.uninstall[RegistryView::Bits64] = {c.entry, Product("B", "Tundrascope", kGoodUninstall)};
        EXPECT_EQ(Search(), kInstallDir + "tundrix.exe");
    }
}

TEST_F(InstallerSearch, NothingFoundGivesEmptyText) {
    sys.Install(kInstallDir);
    // The display name is compared with case: "tundrascope" does not match.
    sys.uninstall[RegistryView::Bits64] = {Product("A", "tundrascope", kGoodUninstall)};
    EXPECT_EQ(Search(), "");
    // When neither view's list can be opened, the result is also empty.
    sys.listUnopenable = {RegistryView::Bits64, RegistryView::Bits32};
    EXPECT_EQ(Search(), "");
}

TEST_F(InstallerSearch, LooksInThe32BitViewAfterThe64BitView) {
    sys.Install(kInstallDir);
    sys.Install("C:\\Wow\\");
    sys.uninstall[RegistryView::Bits32] = {Product("Tundrascope", "Tundrascope", Quoted("C:\\Wow\\"))};
    EXPECT_EQ(Search(), "C:\\Wow\\tundrix.exe");

    sys.listUnopenable = {RegistryView::Bits64};
    // The 32-bit view is still searched when the 64-bit list cannot be opened.
    EXPECT_EQ(Search(), "C:\\Wow\\tundrix.exe");

    sys.listUnopenable.clear();
    sys.uninstall[RegistryView::Bits64] = {Product("Z", "Tundrascope", kGoodUninstall)};
    // When both views qualify, the 64-bit entry wins.
    EXPECT_EQ(Search(), kInstallDir + "tundrix.exe");
}

class InstallerRun : public ::testing::Test {
protected:
    ScriptedSystem sys;

    void SetUp() override {
        // Notepad can start and does nothing.
        sys.programs["NOTEPAD.EXE"] = nullptr;
        sys.uninstall[RegistryView::Bits64] = {Product("Tundrascope", "Tundrascope", kGoodUninstall)};
    }
    // The setup program installs, a while after the front end started.
    void SetupInstalls() {
        // Setup writes the installation after the clock has moved past the time the front end
        // started.
        sys.programs["Setup132.exe"] = [this] {
            sys.clock += 5;
            sys.Install(kInstallDir);
        };
    }
    // An earlier installation; this setup run changes nothing.
    void InstalledBefore() {
        // The files are stamped before the clock moves on, so the log is older than the front
        // end's start.
        sys.Install(kInstallDir);
        sys.clock += 5;
        sys.programs["Setup132.exe"] = nullptr;
    }
    std::vector<std::string> CommandLines() const {
        std::vector<std::string> lines;
        for (const auto& s : sys.started) lines.push_back(s.commandLine);
        return lines;
    }
};

TEST_F(InstallerRun, PassesItsArgumentsToSetupAfterOneBlank) {
    for (const std::string args : {"", "/q", "/s  \"C:\\a b\" "}) {
        SCOPED_TRACE(args);
        sys.started.clear();
        InstalledBefore();
        RunInstaller(sys, args);
        // Setup's command line is the name, one blank and the arguments as given, so no arguments
        // leaves a trailing blank.
        ASSERT_EQ(CommandLines(), std::vector<std::string>{"Setup132.exe " + args});
        // Setup is started with window style 1, then waited for and closed.
        EXPECT_EQ(sys.started[0].style, 1);
        EXPECT_TRUE(sys.started[0].waited);
        EXPECT_TRUE(sys.started[0].closed);
    }
}

TEST_F(InstallerRun, FreshInstallOpensTheReadmeWithoutWaiting) {
    SetupInstalls();
    RunInstaller(sys, "");
    ASSERT_EQ(CommandLines(),
              (std::vector<std::string>{"Setup132.exe ", "NOTEPAD.EXE C:\\Program Files\\Tundrix\\Readme.txt"}));
    EXPECT_EQ(sys.started[1].style, 1);
    EXPECT_FALSE(sys.started[1].waited);
    EXPECT_TRUE(sys.started[1].closed);
    EXPECT_TRUE(sys.messages.empty());
}

TEST_F(InstallerRun, LogNotNewerThanTheStartShowsNothing) {
    InstalledBefore();  // a setup run that was cancelled
    RunInstaller(sys, "");
    EXPECT_EQ(CommandLines(), std::vector<std::string>{"Setup132.exe "});

    // Written in the very tick the front end started: not after it.
    sys = ScriptedSystem();
    // Resetting sys cleared Notepad and the registry entry, so they are set up again.
    SetUp();
    // The log is stamped with the unchanged clock, equal to the start time; it has to be strictly
    // newer to count.
    sys.programs["Setup132.exe"] = [this] { sys.Install(kInstallDir); };
    RunInstaller(sys, "");
    EXPECT_EQ(CommandLines(), std::vector<std::string>{"Setup132.exe "});
    EXPECT_TRUE(sys.messages.empty());
}

TEST_F(InstallerRun, NothingInstalledEndsSilently) {
    sys.programs["Setup132.exe"] = nullptr;
    RunInstaller(sys, "");
    EXPECT_EQ(CommandLines(), std::vector<std::string>{"Setup132.exe "});
    EXPECT_TRUE(sys.messages.empty());
}

TEST_F(InstallerRun, MissingLogAfterTheSearchIsReported) {
    SetupInstalls();
    sys.programs["Setup132.exe"] = [this] {
        sys.clock += 5;
        sys.Install(kInstallDir);
        // With the log gone, reading its time fails, and that failure's text becomes the message;
        // Notepad is not started.
        sys.files.erase(kInstallDir + "St4unst.log");
    };
    RunInstaller(sys, "");
    EXPECT_EQ(CommandLines(), std::vector<std::string>{"Setup132.exe "});
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0].text, "ファイルが見つかりません。");
    // 48 is the message style every reported failure in these tests uses.
    EXPECT_EQ(sys.messages[0].style, 48);
    EXPECT_EQ(sys.messages[0].caption, "Instara");
}

TEST_F(InstallerRun, SetupThatCannotStartIsReportedAndTheSearchGoesOn) {
    sys.Install(kInstallDir);
    // Nothing runs setup here, so only a log dated ahead of the clock can look fresh.
    sys.files[kInstallDir + "St4unst.log"] = sys.clock + 100;  // a log dated ahead
    RunInstaller(sys, "/q");
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0].text, "The system cannot find the file specified.");
    EXPECT_EQ(sys.messages[0].style, 48);
    EXPECT_EQ(sys.messages[0].caption, kProgramTitle);
    EXPECT_EQ(CommandLines(), std::vector<std::string>{"NOTEPAD.EXE C:\\Program Files\\Tundrix\\Readme.txt"});
}

TEST_F(InstallerRun, FailedWaitIsNotReportedAndTheSearchGoesOn) {
    SetupInstalls();
    sys.waitFails = true;
    RunInstaller(sys, "");
    EXPECT_TRUE(sys.messages.empty());
    // A failed wait is ignored: Notepad still follows setup.
    EXPECT_EQ(CommandLines().size(), 2u);
}

TEST_F(InstallerRun, NotepadThatCannotStartIsReported) {
    SetupInstalls();
    // Without Notepad, the front end reports a failure to start the read-me.
    sys.programs.erase("NOTEPAD.EXE");
    RunInstaller(sys, "");
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0].caption, "Instara");
    EXPECT_EQ(sys.messages[0].style, 48);
}

}  // namespace
}  // namespace tundrix::installer
