#include "installer/install_front.h"

#include <cstdint>

namespace tundrix::installer {
namespace {

constexpr const char* kAppTitle = "Tundrascope";
constexpr const char* kAppExeName = "tundrix";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Registry functions write a NUL after the text; what follows it is left over.
std::string UpToNul(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

bool ReadIntoBuffer(InstallerPlatform& platform, InstallerPlatform::Handle key, const char* name, std::string& buffer) {
    buffer.assign(kReadBufferSize, ' ');
    return platform.ReadValue(key, name, buffer, kReadBufferSize - 1);
}

// The main program's path when the opened uninstall entry is the one looked
// for, else empty text.
std::string ExamineEntry(InstallerPlatform& platform, InstallerPlatform::Handle key, InstInfo& info) {
    if (!ReadIntoBuffer(platform, key, "DisplayName", info.Inst)) return {};
    if (UpToNul(info.Inst) != info.AppTitle) return {};  // exact: case counts
    if (!ReadIntoBuffer(platform, key, "UninstallString", info.Inst)) return {};
    info.UnInst = UpToNul(info.Inst);

    // The command names the log file in double quotes: take what follows the
    // first quote and drop the closing one.
    const auto quote = info.UnInst.find('"');
    if (quote == std::string::npos) return {};
    info.Inst = info.UnInst.substr(quote + 1);
    // A lone quote at the end names no file; looking for the program at the
    // root of the current drive instead would find a stranger's.
    if (info.Inst.empty()) return {};
    info.Inst.pop_back();

    std::string program = JoinPath(FolderOf(info.Inst), info.AppExeName) + ".exe";
    if (!platform.FileExists(program)) return {};
    return program;
}

std::string SearchView(InstallerPlatform& platform, RegistryView view, InstInfo& info) {
    const auto list = platform.OpenKey(view, kUninstallKey, KeyAccess::EnumerateSubKeys);
    if (!list) return {};
    std::string found;
    for (std::uint32_t index = 0;; ++index) {
        info.Inst.assign(kReadBufferSize, ' ');
        if (!platform.EnumerateKey(*list, index, info.Inst, kReadBufferSize - 1)) break;
        const std::string subkey = UpToNul(info.Inst);
        // Read access only: asking for more fails for users without
        // administrator rights, and the search would find nothing.
        const auto entry = platform.OpenKey(view, std::string(kUninstallKey) + "\\" + subkey, KeyAccess::Read);
        if (!entry) continue;
        found = ExamineEntry(platform, *entry, info);
        platform.CloseKey(*entry);
        if (!found.empty()) break;
    }
    platform.CloseKey(*list);
    return found;
}

}  // namespace

std::string ArgumentsOf(std::string_view commandLine) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const auto close = commandLine.find('"', 1);
        i = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
    }
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    return std::string(commandLine.substr(i));
}

std::string FolderOf(std::string_view path) {
    const auto last = path.find_last_of("\\:");
    if (last == std::string_view::npos) return {};
    return std::string(path.substr(0, last + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (joined.empty() || joined.back() != '\\') joined += '\\';
    joined += name;
    return joined;
}

bool RunAndWait(InstallerPlatform& platform, const std::string& commandLine, int windowStyle) {
    const auto started = platform.StartProgram(commandLine, windowStyle);
    if (!started.process) {
        platform.ShowMessage(started.error, kExclamation, kProgramTitle);
        return false;
    }
    const bool ended = platform.WaitForProgram(*started.process);
    platform.CloseProgram(*started.process);
    return ended;
}

std::string FindInstalledProgram(InstallerPlatform& platform, InstInfo& info) {
    // Without asking, this 64-bit program would see only the 64-bit view,
    // while a 32-bit setup program writes its entry into the 32-bit one.
    for (const RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
        std::string found = SearchView(platform, view, info);
        if (!found.empty()) return found;
    }
    return {};
}

void RunInstaller(InstallerPlatform& platform, std::string_view arguments) {
    // Taken before the setup program runs: a log written after it is the
    // sign of a fresh installation.
    const FileTime start = platform.Now();

    // Whether the setup ran or not, the search below tells what is installed.
    RunAndWait(platform, std::string(kSetupProgram) + " " + std::string(arguments), kWindowNormal);

    InstInfo info;
    info.AppTitle = kAppTitle;
    info.AppExeName = kAppExeName;
    const std::string program = FindInstalledProgram(platform, info);
    if (program.empty()) return;

    const std::string folder = FolderOf(program);
    const auto log = platform.FileModified(JoinPath(folder, kLogName));
    if (!log.time) {
        platform.ShowMessage(log.error, kExclamation, kErrorCaption);
        return;
    }
    if (!(start < *log.time)) return;  // installed before: this setup changed nothing

    const auto notepad = platform.StartProgram(std::string(kNotepad) + " " + JoinPath(folder, kReadmeName), kWindowNormal);
    if (!notepad.process) {
        platform.ShowMessage(notepad.error, kExclamation, kErrorCaption);
        return;
    }
    platform.CloseProgram(*notepad.process);
}

}  // namespace tundrix::installer
