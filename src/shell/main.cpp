// Tundrix: the desktop application.

#include <QApplication>

#include "shell/app_start_ui.h"
#include "shell/app_state.h"
#include "shell/platform_ui.h"
#include "view/painter_surface_gui.h"

// Closing the last window does not end the event loop, so the program ends only through an
// explicit quit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    tundrix::InstallFontSubstitutes();
    tundrix::Platform platform;
    tundrix::AppState state;
    // The state records the executable's folder before start-up runs.
    state.programFolder = QCoreApplication::applicationDirPath().toStdString();
    return tundrix::RunApplication(app, state, platform);
}
