// Tundrix: the desktop application.

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_state.h"
#include "app/launch.h"
#include "ui/common/platform.h"
#include "ui/common/qt_japanese.h"
#include "base/version.h"
#include "ui/shell/app_start.h"
#include "gui/painter_surface.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

std::filesystem::path WorkingFolder() {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

}  // namespace

int main(int argc, char** argv) {
    // The version is said before Qt starts: it needs no display.
    if (tundrix::ParseLaunchArguments(Arguments(argc, argv), {}).version) {
        std::printf("tundrix %s\n%s", tundrix::kProgramVersion, tundrix::kLicenceNotice);
        return 0;
    }
    // Read before Qt starts, so that a folder change can make no difference;
    // the file is taken from what Qt leaves of the command line once it has
    // removed its own options (-platform xcb and the like).
    const std::filesystem::path workingFolder = WorkingFolder();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const tundrix::LaunchRequest request = tundrix::ParseLaunchArguments(Arguments(argc, argv), workingFolder);
    tundrix::InstallFontSubstitutes();
    tundrix::InstallQtJapanese(app);
    tundrix::Platform platform;
    tundrix::AppState state;
    state.programFolder = QCoreApplication::applicationDirPath().toStdString();
    return tundrix::RunApplication(app, state, platform, request);
}
