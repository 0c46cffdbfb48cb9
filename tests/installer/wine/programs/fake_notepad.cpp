// NOTEPAD.EXE for the tests: records the command line it was given, one line
// a start, in notepad_cmdline.txt beside itself.

#include "beside.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    AppendLine(Beside("notepad_cmdline.txt"), GetCommandLineA());
    return 0;
}
