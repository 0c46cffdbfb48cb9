/*
 * Holds the command registry and the helpers the commands share: error lines on stderr, failure
 * text for files, the program's folder, and parsing of numbers, number lists, sheet selections and
 * --area files.
 */
#include "tool/tool_command.h"

#include <iostream>
#include <sstream>

#include "base/number_text.h"
#include "files/file_commands.h"
#include "files/area_file.h"

namespace tundrix::tool {

std::vector<Command>& Registry() {
    // A function-local static is built on first use, so RegisterCommand objects in other files can
    // add to it during static initialisation in any order.
    static std::vector<Command> commands;
    return commands;
}

void PrintError(const std::string& command, const std::string& message) {
    std::cerr << "tundrix-tool " << command << ": " << message << "\n";
}

std::string FailureText(const std::string& name, const FileResult& result) {
    // A failure of the whole file has no line to name.
    if (!result.whole.Ok()) return name + ": " + result.whole.Reason();
    return name + ":" + std::to_string(result.fault.line) + ": " + result.Reason();
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running executable; when it cannot be read, the
    // working folder is used.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// A lone "-" is one character long and so is not an option.
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::optional<int> ParseWholeNumber(const std::string& text) {
    const auto n = ParseInt32(text);
    // Any text with a point is refused, whatever ParseInt32 made of it.
    if (!n || text.find('.') != std::string::npos) return std::nullopt;
    return *n;
}

bool ParseNumberList(const std::string& text, std::vector<int>& out) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto n = ParseWholeNumber(item);
        if (!n) return false;
        out.push_back(*n);
    }
    return true;
}

bool ParseSheetSelection(const std::string& text, std::array<bool, kSheetCount>& selection) {
    std::vector<int> indexes;
    if (!ParseNumberList(text, indexes) || indexes.empty()) return false;
    // For example, "1,6,12" clears every sheet and then sets entries 0, 5 and 11.
    selection.fill(false);
    for (const int n : indexes) {
        if (n < 1 || n > kSheetCount) return false;
        selection[static_cast<std::size_t>(n - 1)] = true;
    }
    return true;
}

bool ReadAreaOption(const std::string& command, const std::string& path, ViewRange& view) {
    const FileResult r = OpenAreaFile(path, view);
    if (!r.Ok()) {
        PrintError(command, FailureText(path, r));
        return false;
    }
    // Reading without error is not enough; AreaRangeTaken must also hold for the result.
    if (!AreaRangeTaken(r.fault)) {
        PrintError(command, path + ": not an area file (the first line is not GEOBASEDATA)");
        return false;
    }
    return true;
}

}  // namespace tundrix::tool
