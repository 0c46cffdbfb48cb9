// instara.exe run under wine against wine's own registry, with test-only
// stand-ins for the setup program and Notepad beside it on the "medium"
// (C:\medium): Setup132.exe records its command line and carries out a plan
// (uninstall entries, installed files), NOTEPAD.EXE records its command line.
// The stand-in Notepad lies beside instara.exe, where the system looks first.
//
// One wine prefix is prepared once (wineboot -i) by `--prepare-prefix DIR`,
// run by CTest as a fixture; each case works in a copy of it, so each starts
// from a clean registry. Where wine cannot start, the cases skip and say why.
// The version resource is read from the file itself and needs no wine.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kSkipped = 77;
const char* const kUninstall = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const kUnavailable = "wine-unavailable.txt";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// ---------------------------------------------------------------- wine

struct Ran {
    int status = -1;  // exit status, or -1 when it did not exit normally
    bool timedOut = false;
    std::string output;
};

// Runs argv with WINEPREFIX set to `prefix`, output kept, killed after the time-out.
Ran RunIn(const fs::path& prefix, const std::vector<std::string>& argv, int timeoutSeconds) {
    char outName[] = "/tmp/instara-wine-out-XXXXXX";
    const int out = mkstemp(outName);
    if (out < 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv("WINEPREFIX", prefix.c_str(), 1);
        dup2(out, 1);
        dup2(out, 2);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out);
    Ran ran;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const pid_t done = pid > 0 ? waitpid(pid, &status, WNOHANG) : -1;
        if (done != 0) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ran.timedOut = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid > 0 && !ran.timedOut && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    ran.output = ReadAll(outName);
    unlink(outName);
    return ran;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string Tail(const std::string& text, std::size_t n = 600) {
    return text.size() <= n ? text : "..." + text.substr(text.size() - n);
}

// Makes a wine prefix in `dir`; empty text when it works, else why not.
std::string PreparePrefix(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    for (const char* tool : {"wine", "wineboot", "wineserver"})
        if (!OnPath(tool)) return std::string(tool) + " is not installed (scripts/install-cross installs wine)";
    const Ran boot = RunIn(dir, {"wineboot", "-i"}, 300);
    // Waiting for the server to end writes the registry to disk before copies are made.
    RunIn(dir, {"wineserver", "-w"}, 60);
    if (boot.timedOut) return "wine cannot start here: wineboot -i did not finish in 300 s";
    if (boot.status != 0 || !fs::exists(dir / "system.reg"))
        return "wine cannot start here: wineboot -i ended with status " + std::to_string(boot.status) + ": " +
               Tail(boot.output);
    return {};
}

struct Prepared {
    fs::path dir;
    std::string unavailable;  // why wine cannot be used; empty when it can
};

// The prepared prefix: the fixture's when CTest made one, else one of this
// process's own, made on first use and removed at exit.
const Prepared& PreparedPrefix() {
    static const Prepared prepared = [] {
        if (const char* given = std::getenv("INSTARA_WINE_PREFIX")) {
            const fs::path dir = given;
            if (fs::exists(dir / kUnavailable)) return Prepared{dir, ReadAll(dir / kUnavailable)};
            if (fs::exists(dir / "system.reg")) return Prepared{dir, {}};
        }
        static struct Own {
            fs::path root = fs::temp_directory_path() / ("instara-wine-" + std::to_string(std::random_device{}()));
            ~Own() {
                RunIn(root / "prefix", {"wineserver", "-k"}, 30);
                std::error_code ec;
                fs::remove_all(root, ec);
            }
        } own;
        return Prepared{own.root / "prefix", PreparePrefix(own.root / "prefix")};
    }();
    return prepared;
}

// A copy of the prepared prefix. The large files (the system's DLLs, never
// written) are shared by hard links; the registry and small files are copied.
void CopyPrefix(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path target = to / it->path().lexically_relative(from);
        if (it->is_symlink()) {
            fs::copy_symlink(it->path(), target);
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            fs::create_directory(target);
        } else {
            std::error_code ec;
            const bool share = it.depth() > 0 && it->file_size() > 64 * 1024;
            if (!share || (fs::create_hard_link(it->path(), target, ec), ec)) fs::copy_file(it->path(), target);
        }
    }
}

// ---------------------------------------------------------------- cases

const std::string kInstallDir = "C:\\Program Files\\Tundrix\\";

// Plan steps of a setup program that installs into `folder` and writes its
// entry `subkey` into the registry view `view` ("64" or "32").
std::vector<std::string> Installs(const std::string& folder, const std::string& subkey = "Tundrascope",
                                  const std::string& view = "64") {
    return {
        "key " + view + " " + subkey,
        "value DisplayName Tundrascope",
        "value UninstallString C:\\WINDOWS\\ST6UNST.EXE -n \"" + folder + "St4unst.log\"",
        "file " + folder + "tundrix.exe",
        "file " + folder + "Readme.txt",
        "file " + folder + "St4unst.log",
    };
}

std::string NotepadFor(const std::string& folder) { return "NOTEPAD.EXE " + folder + "Readme.txt"; }

class InstaraUnderWine : public ::testing::Test {
protected:
    fs::path root;    // this case's folder
    fs::path prefix;  // its wine prefix
    fs::path medium;  // C:\medium

    void SetUp() override {
        const Prepared& prepared = PreparedPrefix();
        if (!prepared.unavailable.empty()) GTEST_SKIP() << prepared.unavailable;
        const fs::path cases = prepared.dir.parent_path() / "cases";
        fs::create_directories(cases);
        std::random_device rd;
        do root = cases / std::to_string(rd());
        while (!fs::create_directory(root));
        prefix = root / "prefix";
        CopyPrefix(prepared.dir, prefix);
        medium = prefix / "drive_c" / "medium";
        fs::create_directories(medium);
        fs::copy_file(INSTARA_EXE, medium / "instara.exe");
        fs::copy_file(fs::path(INSTARA_TEST_PROGRAMS) / "Setup132.exe", medium / "Setup132.exe");
        fs::copy_file(fs::path(INSTARA_TEST_PROGRAMS) / "NOTEPAD.EXE", medium / "NOTEPAD.EXE");
    }

    void TearDown() override {
        if (root.empty()) return;
        RunIn(prefix, {"wineserver", "-k"}, 30);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // What the stand-in setup program does on its next starts; nothing when empty.
    void Plan(std::vector<std::string> steps) {
        // A setup takes a while: a front end that did not wait would search too early.
        steps.insert(steps.begin(), "sleep 500");
        std::string text;
        for (const auto& s : steps) text += s + "\r\n";
        WriteAll(medium / "setup_plan.txt", text);
    }
    void NoPlan() { fs::remove(medium / "setup_plan.txt"); }

    void RunInstara(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {"wine", "C:\\medium\\instara.exe"};
        argv.insert(argv.end(), args.begin(), args.end());
        const Ran ran = RunIn(prefix, argv, 120);
        // Ends when every program of the prefix has ended, Notepad included.
        const Ran settled = RunIn(prefix, {"wineserver", "-w"}, 60);
        ASSERT_FALSE(ran.timedOut) << "instara.exe did not end: " << Tail(ran.output);
        ASSERT_FALSE(settled.timedOut) << "a program started by instara.exe did not end";
        ASSERT_EQ(ran.status, 0) << Tail(ran.output);
        EXPECT_FALSE(fs::exists(medium / "setup_errors.txt")) << ReadAll(medium / "setup_errors.txt");
    }

    void RegAdd(const std::string& subkey, const std::string& value, const std::string& data) {
        const Ran ran = RunIn(prefix, {"wine", "reg", "add", kUninstall + subkey, "/v", value, "/d", data, "/f"}, 60);
        ASSERT_EQ(ran.status, 0) << Tail(ran.output);
    }

    std::vector<std::string> Recorded(const char* file) const {
        std::vector<std::string> lines;
        std::ifstream in(medium / file, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> SetupRuns() const { return Recorded("setup_cmdline.txt"); }
    std::vector<std::string> NotepadRuns() const { return Recorded("notepad_cmdline.txt"); }

    fs::path Unix(const std::string& windowsPath) const {
        std::string rest = windowsPath.substr(3);
        for (char& c : rest)
            if (c == '\\') c = '/';
        return prefix / "drive_c" / rest;
    }
};

TEST_F(InstaraUnderWine, FreshInstallOpensTheReadmeAndARunThatInstallsNothingDoesNot) {
    Plan(Installs(kInstallDir));
    RunInstara();
    EXPECT_EQ(SetupRuns(), std::vector<std::string>{"Setup132.exe "});
    EXPECT_EQ(NotepadRuns(), std::vector<std::string>{NotepadFor(kInstallDir)});

    NoPlan();  // set-up cancelled: the installation is there, its log is old
    RunInstara();
    EXPECT_EQ(SetupRuns().size(), 2u);
    EXPECT_EQ(NotepadRuns().size(), 1u);
}

TEST_F(InstaraUnderWine, ArgumentsReachTheSetupProgram) {
    RunInstara({"/s", "C:\\a b", "-x"});
    EXPECT_EQ(SetupRuns(), std::vector<std::string>{"Setup132.exe /s \"C:\\a b\" -x"});
    EXPECT_TRUE(NotepadRuns().empty());
}

// Entries listed before the right one, each with a complete, fresh
// installation behind it, so that taking any of them would show.
TEST_F(InstaraUnderWine, EntriesThatDoNotQualifyArePassedOver) {
    auto quoted = [](const std::string& folder) { return "ST6UNST.EXE -n \"" + folder + "St4unst.log\""; };
    const std::string decoys = "C:\\Decoys\\";
    RegAdd("A-Case", "DisplayName", "TundraScope");
    RegAdd("A-Case", "UninstallString", quoted(decoys + "Case\\"));
    RegAdd("B-Other", "DisplayName", "Tundrascope Viewer");
    RegAdd("B-Other", "UninstallString", quoted(decoys + "Other\\"));
    RegAdd("C-NoQuote", "DisplayName", "Tundrascope");
    RegAdd("C-NoQuote", "UninstallString", decoys + "NoQuote\\St4unst.log");
    RegAdd("D-NoProgram", "DisplayName", "Tundrascope");
    RegAdd("D-NoProgram", "UninstallString", quoted(decoys + "NoProgram\\"));
    RegAdd("E-NoName", "UninstallString", quoted(decoys + "NoName\\"));
    RegAdd("F-NoCommand", "DisplayName", "Tundrascope");

    std::vector<std::string> plan;
    for (const char* d : {"Case", "Other", "NoQuote", "NoName", "NoProgram"}) {
        const std::string folder = decoys + d + "\\";
        if (std::string(d) != "NoProgram") plan.push_back("file " + folder + "tundrix.exe");
        plan.push_back("file " + folder + "Readme.txt");
        plan.push_back("file " + folder + "St4unst.log");
    }
    for (const auto& step : Installs(kInstallDir, "Tundrascope")) plan.push_back(step);
    Plan(plan);
    RunInstara();
    EXPECT_EQ(NotepadRuns(), std::vector<std::string>{NotepadFor(kInstallDir)});
}

TEST_F(InstaraUnderWine, FindsEntriesOfThe32BitViewAfterThoseOfThe64BitView) {
    const std::string wow = "C:\\Program Files (x86)\\Tundrix\\";
    Plan(Installs(wow, "Tundrascope", "32"));
    RunInstara();
    EXPECT_EQ(NotepadRuns(), std::vector<std::string>{NotepadFor(wow)});

    // Now both views hold a fresh installation: the 64-bit view is first.
    std::vector<std::string> both = Installs(wow, "Tundrascope", "32");
    for (const auto& step : Installs(kInstallDir, "Tundrascope", "64")) both.push_back(step);
    Plan(both);
    RunInstara();
    EXPECT_EQ(NotepadRuns(), (std::vector<std::string>{NotepadFor(wow), NotepadFor(kInstallDir)}));
}

TEST_F(InstaraUnderWine, MissingSetupProgramIsReportedAndTheSearchGoesOn) {
    fs::remove(medium / "Setup132.exe");
    RegAdd("Tundrascope", "DisplayName", "Tundrascope");
    RegAdd("Tundrascope", "UninstallString", "ST6UNST.EXE -n \"" + kInstallDir + "St4unst.log\"");
    for (const char* name : {"tundrix.exe", "Readme.txt", "St4unst.log"}) WriteAll(Unix(kInstallDir + name), "x");
    // A log dated ahead of the run is the only way it can look fresh here.
    fs::last_write_time(Unix(kInstallDir + "St4unst.log"), fs::file_time_type::clock::now() + std::chrono::hours(1));
    RunInstara();
    EXPECT_EQ(NotepadRuns(), std::vector<std::string>{NotepadFor(kInstallDir)});
}

TEST_F(InstaraUnderWine, MissingLogEndsTheRunWithoutTheReadme) {
    std::vector<std::string> plan = Installs(kInstallDir);
    plan.pop_back();  // no log
    Plan(plan);
    RunInstara();
    EXPECT_EQ(SetupRuns().size(), 1u);
    EXPECT_TRUE(NotepadRuns().empty());
}

// ---------------------------------------------------------------- version resource

// Little-endian reads inside a byte buffer, failing the test past its end.
struct Bytes {
    const std::string& data;
    std::uint32_t U16(std::size_t at) const { return at + 2 <= data.size() ? Get(at, 2) : Fail(at); }
    std::uint32_t U32(std::size_t at) const { return at + 4 <= data.size() ? Get(at, 4) : Fail(at); }
    std::uint32_t Get(std::size_t at, int n) const {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(data[at + i]);
        return v;
    }
    std::uint32_t Fail(std::size_t at) const {
        ADD_FAILURE() << "read past the end at " << at;
        throw std::out_of_range("past the end");
    }
};

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One node of a version resource: key, value (text or bytes) and children.
struct VersionNode {
    std::string key;
    std::string text;
    std::string bytes;
    std::vector<VersionNode> children;

    const VersionNode* Child(const std::string& k) const {
        for (const auto& c : children)
            if (c.key == k) return &c;
        return nullptr;
    }
};

VersionNode ParseVersionNode(const Bytes& b, std::size_t at, std::size_t end) {
    VersionNode node;
    const std::size_t length = b.U16(at);
    const std::size_t valueLength = b.U16(at + 2);
    const bool isText = b.U16(at + 4) == 1;
    const std::size_t nodeEnd = std::min(end, at + length);
    std::size_t p = at + 6;
    std::u16string key;
    for (std::uint32_t c; (c = b.U16(p)) != 0; p += 2) key += static_cast<char16_t>(c);
    node.key = Utf8(key);
    p = (p + 2 + 3) & ~std::size_t{3};
    if (isText) {
        std::u16string text;
        for (std::size_t i = 0; i < valueLength; ++i) {
            const std::uint32_t c = b.U16(p + 2 * i);
            if (c == 0) break;
            text += static_cast<char16_t>(c);
        }
        node.text = Utf8(text);
        p += 2 * valueLength;
    } else {
        node.bytes = b.data.substr(p, valueLength);
        p += valueLength;
    }
    for (p = (p + 3) & ~std::size_t{3}; p + 6 <= nodeEnd; p = (p + 3) & ~std::size_t{3}) {
        const std::size_t childLength = b.U16(p);
        if (childLength == 0) break;
        node.children.push_back(ParseVersionNode(b, p, nodeEnd));
        p += childLength;
    }
    return node;
}

struct VersionResource {
    std::uint32_t language = 0;
    VersionNode root;
};

// The first RT_VERSION resource of a PE32+ file.
std::optional<VersionResource> ReadVersionResource(const std::string& file) {
    const Bytes b{file};
    const std::size_t pe = b.U32(0x3C);
    if (b.U32(pe) != 0x4550) return std::nullopt;  // "PE\0\0"
    const std::size_t sections = b.U16(pe + 6);
    const std::size_t optional = pe + 24;
    if (b.U16(optional) != 0x20B) return std::nullopt;  // PE32+
    const std::uint32_t resourceRva = b.U32(optional + 112 + 2 * 8);
    auto offsetOf = [&](std::uint32_t rva) -> std::size_t {
        for (std::size_t s = 0; s < sections; ++s) {
            const std::size_t h = optional + b.U16(pe + 20) + 40 * s;
            const std::uint32_t va = b.U32(h + 12), size = std::max(b.U32(h + 8), b.U32(h + 16));
            if (rva >= va && rva < va + size) return rva - va + b.U32(h + 20);
        }
        throw std::out_of_range("address outside every section");
    };
    const std::size_t base = offsetOf(resourceRva);
    // Entry `id` of the directory at `dir` (any entry when id is 0), with its id.
    auto entry = [&](std::size_t dir, std::uint32_t id) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
        const std::size_t count = b.U16(dir + 12) + b.U16(dir + 14);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t name = b.U32(dir + 16 + 8 * i), to = b.U32(dir + 20 + 8 * i);
            if (id == 0 || name == id) return std::pair{name, to & 0x7FFFFFFF};
        }
        return std::nullopt;
    };
    const auto type = entry(base, 16);  // RT_VERSION
    if (!type) return std::nullopt;
    const auto name = entry(base + type->second, 0);
    if (!name) return std::nullopt;
    const auto language = entry(base + name->second, 0);
    if (!language) return std::nullopt;
    const std::size_t leaf = base + language->second;
    const std::size_t data = offsetOf(b.U32(leaf));
    const std::size_t size = b.U32(leaf + 4);
    return VersionResource{language->first, ParseVersionNode(b, data, data + size)};
}

TEST(InstaraExe, VersionResourceNamesTheSetupApplicationInJapanese) {
    const std::string file = ReadAll(INSTARA_EXE);
    ASSERT_FALSE(file.empty()) << INSTARA_EXE;
    std::optional<VersionResource> version;
    ASSERT_NO_THROW(version = ReadVersionResource(file));
    ASSERT_TRUE(version) << "no version resource";
    EXPECT_EQ(version->language, 0x0411u);
    const VersionNode& root = version->root;
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    ASSERT_GE(root.bytes.size(), 24u);
    const Bytes fixed{root.bytes};
    EXPECT_EQ(fixed.U32(0), 0xFEEF04BDu);
    EXPECT_EQ(fixed.U32(8), 0x00010000u);  // file version 1.0
    EXPECT_EQ(fixed.U32(16), 0x00010000u);  // product version 1.0

    // As the file's properties find them: the block named by the translation.
    const VersionNode* translation = root.Child("VarFileInfo") ? root.Child("VarFileInfo")->Child("Translation") : nullptr;
    ASSERT_TRUE(translation && translation->bytes.size() >= 4);
    const Bytes t{translation->bytes};
    EXPECT_EQ(t.U16(0), 0x0411u);  // Japanese
    EXPECT_EQ(t.U16(2), 932u);     // Shift-JIS
    char block[9];
    std::snprintf(block, sizeof block, "%04X%04X", t.U16(0), t.U16(2));
    const VersionNode* strings = root.Child("StringFileInfo") ? root.Child("StringFileInfo")->Child(block) : nullptr;
    ASSERT_TRUE(strings) << "no string block " << block;
    for (const char* key : {"FileDescription", "ProductName"}) {
        const VersionNode* s = strings->Child(key);
        ASSERT_TRUE(s) << key;
        EXPECT_EQ(s->text, "ｾｯﾄｱｯﾌﾟｱﾌﾟﾘｹｰｼｮﾝ") << key;
    }
    for (const char* key : {"FileVersion", "ProductVersion"}) {
        const VersionNode* s = strings->Child(key);
        ASSERT_TRUE(s) << key;
        EXPECT_EQ(s->text, "1.00") << key;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // No display: wine's message boxes then return at once instead of waiting
    // for a click. No debugging chatter, and no offer to install Mono or Gecko.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);

    if (argc == 3 && std::strcmp(argv[1], "--prepare-prefix") == 0) {
        const std::string why = PreparePrefix(argv[2]);
        if (why.empty()) return 0;
        WriteAll(fs::path(argv[2]) / kUnavailable, why);
        std::printf("skipped: %s\n", why.c_str());
        return kSkipped;
    }
    if (argc == 3 && std::strcmp(argv[1], "--remove-prefix") == 0) {
        RunIn(argv[2], {"wineserver", "-k"}, 30);
        std::error_code ec;
        fs::remove_all(argv[2], ec);
        fs::remove_all(fs::path(argv[2]).parent_path() / "cases", ec);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
