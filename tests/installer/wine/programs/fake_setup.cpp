// Setup132.exe for the tests: records the command line it was given in
// setup_cmdline.txt beside itself (one line a start), then carries out
// setup_plan.txt from beside itself, when there is one, a step a line:
//
//   sleep MS                 wait, so that a front end that did not wait is caught
//   key 64|32 NAME           create the uninstall entry NAME in that registry view
//   value NAME DATA          set a text value of the entry created last
//   file PATH                write a small file, making its folders
//
// A step that fails is noted in setup_errors.txt.

#include <fstream>

#include "beside.h"

namespace {

const char* const kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

void MakeFolders(const std::string& file) {
    for (std::size_t i = file.find('\\', 3); i != std::string::npos; i = file.find('\\', i + 1))
        CreateDirectoryA(file.substr(0, i).c_str(), nullptr);
}

bool WriteSmallFile(const std::string& path) {
    MakeFolders(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs("written by the test setup\r\n", f);
    return std::fclose(f) == 0;
}

// The word before the first blank, and the rest after it.
std::string Cut(std::string& line) {
    const auto blank = line.find(' ');
    std::string word = line.substr(0, blank);
    line = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    return word;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    AppendLine(Beside("setup_cmdline.txt"), GetCommandLineA());
    const std::string errors = Beside("setup_errors.txt");

    std::ifstream plan(Beside("setup_plan.txt"));
    HKEY key = nullptr;
    std::string line;
    while (std::getline(plan, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string step = line;
        const std::string verb = Cut(line);
        bool ok = true;
        if (verb == "sleep") {
            Sleep(static_cast<DWORD>(std::stoul(line)));
        } else if (verb == "key") {
            const REGSAM view = Cut(line) == "32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
            if (key) RegCloseKey(key);
            key = nullptr;
            ok = RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kUninstall + line).c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS | view, nullptr, &key, nullptr) == ERROR_SUCCESS;
        } else if (verb == "value") {
            const std::string name = Cut(line);
            ok = key && RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                                       static_cast<DWORD>(line.size() + 1)) == ERROR_SUCCESS;
        } else if (verb == "file") {
            ok = WriteSmallFile(line);
        } else if (!verb.empty()) {
            ok = false;
        }
        if (!ok) AppendLine(errors, step);
    }
    if (key) RegCloseKey(key);
    return 0;
}
