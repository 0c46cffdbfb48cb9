// Tundrix: the desktop application.

#include <QApplication>

#include "shell/ui/app_start.h"
#include "app/app_state.h"
#include "base/ui/platform.h"
#include "view/gui/painter_surface.h"

int main(int argc, char** argv) {
    // The last window closing does not quit on its own, so the program ends only by an explicit
    // quit.
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    tundrix::InstallFontSubstitutes();
    tundrix::Platform platform;
    tundrix::AppState state;
    // The program folder is the executable's folder, set before start-up.
    state.programFolder = QCoreApplication::applicationDirPath().toStdString();
    return tundrix::RunApplication(app, state, platform);
}
