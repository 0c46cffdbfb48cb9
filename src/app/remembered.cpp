/*
 * Plain rules over remembered values: the start folder of a file dialog, the recent-project list
 * kept newest first and capped at kRecentFiles, and the sheet selection written and read as a
 * comma list of one-based sheet numbers. The filesystem checks use error codes, so a check that
 * fails counts as no.
 */
#include "app/remembered.h"

#include <algorithm>
#include <system_error>

namespace tundrix {
namespace {

bool IsFolder(const std::filesystem::path& p) {
    std::error_code ec;
    // An error from is_directory, such as a missing or unreadable path, yields false, so such a
    // folder is never used.
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // Any error makes the two folders count as different, whatever same holds.
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

}  // namespace

std::filesystem::path DialogStartFolder(const std::string& projectPath, const std::string& lastFolder,
                                        const std::filesystem::path& documents,
                                        const std::filesystem::path& programFolder) {
    const auto usable = [&](const std::filesystem::path& p) { return IsFolder(p) && !SameFolder(p, programFolder); };
    if (!projectPath.empty()) {
        const std::filesystem::path folder = std::filesystem::path(projectPath).parent_path();
        if (usable(folder)) return folder;
    }
    if (usable(lastFolder)) return lastFolder;
    return documents;
}

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& path) {
    // Removing first keeps the path once: adding "b" to [a, b, c] gives [b, a, c].
    list = WithoutRecentFile(std::move(list), path);
    list.insert(list.begin(), path);
    if (list.size() > kRecentFiles) list.resize(kRecentFiles);
    return list;
}

std::vector<std::string> WithoutRecentFile(std::vector<std::string> list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    return list;
}

std::vector<std::string> CleanRecentFiles(const std::vector<std::string>& kept) {
    std::vector<std::string> out;
    for (const std::string& p : kept) {
        if (p.empty() || !std::filesystem::path(p).is_absolute()) continue;
        if (std::find(out.begin(), out.end(), p) != out.end()) continue;
        out.push_back(p);
        if (out.size() == kRecentFiles) break;
    }
    return out;
}

std::string SheetSelectionText(const std::array<bool, kSheetCount>& selection) {
    std::string text;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (!selection[i]) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(i + 1);
    }
    return text;
}

std::optional<std::array<bool, kSheetCount>> ParseSheetSelectionText(const std::string& text) {
    std::array<bool, kSheetCount> selection{};
    bool any = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find gives npos past the last comma; min turns it into the text's end, so the last item
        // is read and start then passes size, ending the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        // An empty text, a trailing comma or ",," yields an empty item and rejects the whole text;
        // two digits at most keep stoi in range.
        if (item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int n = std::stoi(item);
        if (n < 1 || n > kSheetCount) return std::nullopt;
        // For "1,6,12" entries 0, 5 and 11 are set; a repeated number sets the same entry again.
        selection[static_cast<std::size_t>(n - 1)] = true;
        any = true;
        start = comma + 1;
    }
    if (!any) return std::nullopt;
    return selection;
}

}  // namespace tundrix
