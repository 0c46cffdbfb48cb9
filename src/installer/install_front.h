#pragma once
// The installer front end: runs the setup program of the installation medium
// with the front end's own arguments, then finds the installed main program in
// the system's list of installed software and, when the setup program has just
// written that installation's log, opens its read-me file in Notepad.

#include <string>
#include <string_view>

#include "installer/installer_platform.h"

namespace tundrix::installer {

inline constexpr const char* kSetupProgram = "Setup132.exe";
inline constexpr const char* kNotepad = "NOTEPAD.EXE";
inline constexpr const char* kLogName = "St4unst.log";
inline constexpr const char* kReadmeName = "Readme.txt";
inline constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The program's title: the caption when the setup program cannot be started.
inline constexpr const char* kProgramTitle = "Instara";
// The caption of the errors after the search.
inline constexpr const char* kErrorCaption = "Instara";
inline constexpr int kWindowNormal = 1;
inline constexpr int kExclamation = 48;
// Registry reads go into a buffer of this many blanks, of which one less is
// offered to the registry.
inline constexpr std::size_t kReadBufferSize = 260;

class InstInfo {
public:
    std::string AppTitle;    // the display name of the installation to look for
    std::string AppExeName;  // the main program's file name without ".exe"
    std::string UnInst;      // the uninstall command of the installation found
    std::string Inst;        // registry read buffer; the log path after a successful search
};

// What follows the program name on a command line: a quoted name ends at its
// closing quote, a bare one at the first blank or tab; the blanks and tabs
// after it are dropped, the rest is kept as it is.
std::string ArgumentsOf(std::string_view commandLine);

// The path up to and including its last "\" or ":"; empty when it has neither.
std::string FolderOf(std::string_view path);
// The folder and the name with one "\" between them (none added when the
// folder already ends with one).
std::string JoinPath(std::string_view folder, std::string_view name);

// Starts the command line and waits until it ends. A program that cannot be
// started is reported in a message box captioned with the program's title.
// The result tells whether the program ran to its end; callers may ignore it.
bool RunAndWait(InstallerPlatform& platform, const std::string& commandLine, int windowStyle);

// Looks through the uninstall list, first in the 64-bit registry view, then
// in the 32-bit one, for an entry whose display name is exactly info.AppTitle
// and whose uninstall command names, in double quotes, a log file lying beside
// info.AppExeName + ".exe". Entries that cannot be read or do not qualify are
// passed over. Returns the main program's full path, or empty text.
std::string FindInstalledProgram(InstallerPlatform& platform, InstInfo& info);

// The whole program, given the arguments it was started with.
void RunInstaller(InstallerPlatform& platform, std::string_view arguments);

}  // namespace tundrix::installer
