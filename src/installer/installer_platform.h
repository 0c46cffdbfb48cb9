#pragma once
// What the installer front end needs of the system: the registry's list of
// installed software, starting and waiting for programs, two file questions,
// the clock and a message box. The Windows program implements it over the
// Win32 API; tests implement it with a scripted registry and file system.
//
// Texts are bytes in the system's ANSI code page, passed through unchanged.

#include <cstdint>
#include <optional>
#include <string>

namespace tundrix::installer {

// Times in 100-nanosecond ticks since 1601-01-01 UTC, as the file system keeps
// them; the start time and the file's modification time are compared in it.
using FileTime = std::int64_t;

// The two views of the registry on 64-bit Windows: the one 64-bit programs
// see and the one 32-bit programs see.
enum class RegistryView { Bits64, Bits32 };

enum class KeyAccess { EnumerateSubKeys, Read };

class InstallerPlatform {
public:
    using Handle = std::uint64_t;

    virtual ~InstallerPlatform() = default;

    virtual FileTime Now() = 0;

    // Opens `path` under HKEY_LOCAL_MACHINE in `view`; nothing when it cannot.
    virtual std::optional<Handle> OpenKey(RegistryView view, const std::string& path, KeyAccess access) = 0;
    // Writes the name of subkey `index` and a NUL into the first `length`
    // bytes of `buffer` (which holds at least that many). False when there is
    // no such subkey or its name and the NUL do not fit.
    virtual bool EnumerateKey(Handle key, std::uint32_t index, std::string& buffer, std::uint32_t length) = 0;
    // Reads the data of value `name` into the first `length` bytes of `buffer`
    // in the same way. False when the value is missing or does not fit.
    virtual bool ReadValue(Handle key, const std::string& name, std::string& buffer, std::uint32_t length) = 0;
    virtual void CloseKey(Handle key) = 0;

    struct Started {
        std::optional<Handle> process;  // nothing when the program did not start
        std::string error;              // the system's description of why not
    };
    // Starts a command line, found the way the system finds programs, with a
    // window style (1: normal window with focus).
    virtual Started StartProgram(const std::string& commandLine, int windowStyle) = 0;
    // Waits until the program has ended, letting window messages through
    // meanwhile. False when the wait or the question for its exit fails.
    virtual bool WaitForProgram(Handle process) = 0;
    virtual void CloseProgram(Handle process) = 0;

    // True for an existing file (not a folder).
    virtual bool FileExists(const std::string& path) = 0;
    struct Modified {
        std::optional<FileTime> time;
        std::string error;  // the system's description when there is no time
    };
    virtual Modified FileModified(const std::string& path) = 0;

    // Style as the system's message box takes it (48: exclamation icon).
    virtual void ShowMessage(const std::string& text, int style, const std::string& caption) = 0;
};

}  // namespace tundrix::installer
