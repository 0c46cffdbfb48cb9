#pragma once
// What the program remembers across starts, as rules on plain values: where
// a file dialog starts, the list of recent projects, the sheet selection as
// text. The windows keep the values in the user's settings file; a value
// that does not read is taken as never kept.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "geo/terrain.h"

namespace tundrix {

inline constexpr std::size_t kRecentFiles = 8;

// The folder a file dialog opens in: the current project's folder, else the
// last folder a file was chosen in, else the documents folder; never the
// program folder (an installed one is not even writable), and only folders
// that exist.
std::filesystem::path DialogStartFolder(const std::string& projectPath, const std::string& lastFolder,
                                        const std::filesystem::path& documents,
                                        const std::filesystem::path& programFolder);

// `path` first in the list of recent projects, once, at most kRecentFiles kept.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path);
std::vector<std::string> WithoutRecentFile(std::vector<std::string> list, const std::string& path);
// A kept list, cleaned: absolute paths only, no repeats, at most kRecentFiles.
std::vector<std::string> CleanRecentFiles(const std::vector<std::string>& kept);

// The sheet selection as "1,6,12"; nothing when the text is not such a list
// or selects no sheet.
std::string SheetSelectionText(const std::array<bool, kSheetCount>& selection);
std::optional<std::array<bool, kSheetCount>> ParseSheetSelectionText(const std::string& text);

}  // namespace tundrix
