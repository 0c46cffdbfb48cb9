/*
 * Implements the installer platform on Windows. Each registry key or process handle travels as the
 * integer Handle type and is cast back to the Win32 pointer on every call. Keys are opened under
 * HKEY_LOCAL_MACHINE, then enumerated or read, and each opened key is released by CloseKey. A
 * program is started, waited for while this thread's window messages keep being dispatched, then
 * released by CloseProgram. A failed process start or file-time query returns the system's own
 * message text.
 */
#include "installer/win32/win32_platform.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace tundrix::installer {
namespace {

// The round trip through uintptr_t lets a pointer sit in the integer handle and come back
// unchanged.
HKEY AsKey(InstallerPlatform::Handle h) { return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(h)); }
HANDLE AsProcess(InstallerPlatform::Handle h) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(h)); }
template <typename T>
InstallerPlatform::Handle AsHandle(T h) {
    return static_cast<InstallerPlatform::Handle>(reinterpret_cast<std::uintptr_t>(h));
}

// FILETIME splits a 64-bit count into two 32-bit halves. For example, high 1 and low 5 give 2^32 +
// 5 = 4294967301.
FileTime Ticks(const FILETIME& t) {
    return static_cast<FileTime>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The system's own description of an error code, in the user's language.
std::string Describe(DWORD code) {
    char* text = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text, which LocalFree then releases. Language
    // 0 lets the system choose the language.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // When there is no system text, a code of 1234 yields "Error 1234".
    std::string description = n && text ? std::string(text, n) : "Error " + std::to_string(code);
    if (text) LocalFree(text);
    // System messages end in CR LF and sometimes a blank, which would otherwise show up in a
    // message box.
    while (!description.empty() && (description.back() == '\r' || description.back() == '\n' || description.back() == ' '))
        description.pop_back();
    return description;
}

}  // namespace

FileTime Win32Platform::Now() {
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return Ticks(t);
}

std::optional<InstallerPlatform::Handle> Win32Platform::OpenKey(RegistryView view, const std::string& path, KeyAccess access) {
    // Enumeration asks only for the right to list subkeys. Every other access asks for KEY_READ.
    REGSAM sam = access == KeyAccess::EnumerateSubKeys ? KEY_ENUMERATE_SUB_KEYS : KEY_READ;
    // The WOW64 flag picks the 32-bit or 64-bit registry view whatever this process's own bitness.
    sam |= view == RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sam, &key) != ERROR_SUCCESS) return std::nullopt;
    return AsHandle(key);
}

bool Win32Platform::EnumerateKey(Handle key, std::uint32_t index, std::string& buffer, std::uint32_t length) {
    // The length is capped at the string's size so the API never writes past it. The name comes
    // back terminated inside the buffer, whose size is left unchanged.
    const DWORD offered = static_cast<DWORD>(std::min<std::size_t>(length, buffer.size()));
    // Past the last subkey, or with too small a buffer, the call fails and this returns false.
    return RegEnumKeyA(AsKey(key), index, buffer.data(), offered) == ERROR_SUCCESS;
}

bool Win32Platform::ReadValue(Handle key, const std::string& name, std::string& buffer, std::uint32_t length) {
    // size is in and out: the byte room offered, capped like EnumerateKey's. The value's type is
    // not asked for.
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(length, buffer.size()));
    return RegQueryValueExA(AsKey(key), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
           ERROR_SUCCESS;
}

void Win32Platform::CloseKey(Handle key) { RegCloseKey(AsKey(key)); }

InstallerPlatform::Started Win32Platform::StartProgram(const std::string& commandLine, int windowStyle) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Without STARTF_USESHOWWINDOW, wShowWindow would be ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowStyle);
    PROCESS_INFORMATION info{};
    // CreateProcessA may write into the command line it is given.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    // With no application name, the first token of the command line names the program. Handles are
    // not inherited, and the new process gets this process's environment and directory.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return {std::nullopt, Describe(GetLastError())};
    // The thread handle is not needed. The process handle goes to the caller, who releases it with
    // CloseProgram.
    CloseHandle(info.hThread);
    return {AsHandle(info.hProcess), {}};
}

bool Win32Platform::WaitForProgram(Handle process) {
    // Sleeps on the process handle and wakes for window messages, rather
    // than asking for the exit code over and over with a processor busy.
    HANDLE h = AsProcess(process);
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_ALLINPUT);
        // WAIT_OBJECT_0 means the process has exited. WAIT_OBJECT_0 + 1 means input arrived for
        // this thread. Any other result, such as a failed wait, returns false.
        if (woken == WAIT_OBJECT_0) break;
        if (woken != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        // Every queued message is drained before waiting again, so this thread's windows go on
        // responding.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    DWORD code = 0;
    // True when the exit code can be read. The code itself is not passed on.
    return GetExitCodeProcess(h, &code) != 0;
}

void Win32Platform::CloseProgram(Handle process) { CloseHandle(AsProcess(process)); }

bool Win32Platform::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // False both for a missing path and for a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

InstallerPlatform::Modified Win32Platform::FileModified(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return {std::nullopt, Describe(GetLastError())};
    return {Ticks(data.ftLastWriteTime), {}};
}

void Win32Platform::ShowMessage(const std::string& text, int style, const std::string& caption) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), static_cast<UINT>(style));
}

}  // namespace tundrix::installer
