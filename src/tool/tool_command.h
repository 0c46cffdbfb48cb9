#pragma once
// tundrix-tool commands register themselves here; main dispatches on the
// first argument. The helpers below are shared by the commands.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/file_result.h"
#include "geo/terrain.h"
#include "view/view_range.h"

namespace tundrix::tool {

struct Command {
    std::string name;     // "where", "sheets", ...
    std::string summary;  // one line for --help
    std::string usage;    // full usage text
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name
};

std::vector<Command>& Registry();

struct RegisterCommand {
    explicit RegisterCommand(Command c) { Registry().push_back(std::move(c)); }
};

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the work ran and found a fault
inline constexpr int kExitUsage = 2;   // bad arguments or input

// Prints "tundrix-tool NAME: message" on stderr.
void PrintError(const std::string& command, const std::string& message);

// A failed read of the file NAME: "NAME: why" when the file could not be
// read at all, else "NAME:LINE: why".
std::string FailureText(const std::string& name, const FileResult& result);

// The folder of the running program, where the terrain sheets lie beside it.
// Links are followed, so a program started through /usr/bin finds its own
// folder; the working folder when that cannot be told.
std::filesystem::path ProgramFolder();

// Whether an argument is an option ("-x", "--name") rather than a file name;
// "-" alone names standard input or output. After "--" every argument is a
// file name, so a file whose name begins with "-" can still be given.
bool LooksLikeOption(const std::string& arg);

// A whole number as an argument gives it: a 32-bit integer without a decimal
// point.
std::optional<int> ParseWholeNumber(const std::string& text);
// Comma-separated whole numbers ("1,6,12"), appended to `out`. False on an
// item that is not a whole number (an empty one included).
bool ParseNumberList(const std::string& text, std::vector<int>& out);
// --select: sheet indexes 1..15, comma-separated, at least one, into a
// selection of the sheets (the others cleared).
bool ParseSheetSelection(const std::string& text, std::array<bool, kSheetCount>& selection);

// The range of the area file given to --area, read as the program opens an
// area file. False, with the reason printed, when it cannot be read, is
// refused, or its first line is not GEOBASEDATA (the program would keep the
// range it has; a command has none).
bool ReadAreaOption(const std::string& command, const std::string& path, ViewRange& view);

}  // namespace tundrix::tool
