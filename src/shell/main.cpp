// Tundrix: the desktop application.

#include <QApplication>

#include "shell/app_start_ui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return tundrix::RunApplication(app);
}
