#pragma once
// The installer front end's platform on Windows: the registry through
// advapi32's ANSI functions, programs through CreateProcessA, files, clock
// and message box through kernel32 and user32.

#include "installer/installer_platform.h"

namespace tundrix::installer {

class Win32Platform final : public InstallerPlatform {
public:
    FileTime Now() override;
    std::optional<Handle> OpenKey(RegistryView view, const std::string& path, KeyAccess access) override;
    bool EnumerateKey(Handle key, std::uint32_t index, std::string& buffer, std::uint32_t length) override;
    bool ReadValue(Handle key, const std::string& name, std::string& buffer, std::uint32_t length) override;
    void CloseKey(Handle key) override;
    Started StartProgram(const std::string& commandLine, int windowStyle) override;
    bool WaitForProgram(Handle process) override;
    void CloseProgram(Handle process) override;
    bool FileExists(const std::string& path) override;
    Modified FileModified(const std::string& path) override;
    void ShowMessage(const std::string& text, int style, const std::string& caption) override;
};

}  // namespace tundrix::installer
