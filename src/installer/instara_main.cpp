// instara.exe: the installer front end on the installation medium.

#include <windows.h>

#include "installer/install_front.h"
#include "installer/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    tundrix::installer::Win32Platform platform;
    tundrix::installer::RunInstaller(platform, tundrix::installer::ArgumentsOf(GetCommandLineA()));
    return 0;
}
