#pragma once
// Files beside the running test program: that is where the tests put their
// instructions and find what the program recorded.

#include <windows.h>

#include <cstdio>
#include <string>

inline std::string Beside(const char* name) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

inline void AppendLine(const std::string& file, const std::string& line) {
    if (FILE* f = std::fopen(file.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}
