#include "shell/app_start_ui.h"

#include <QLabel>
#include <QMainWindow>

namespace tundrix {

int RunApplication(QApplication& app) {
    // The full start-up sequence comes with the main window; until then a
    // plain window shows that the program runs.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tundrix"));
    auto* label = new QLabel(QStringLiteral("Tundrix"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 480);
    window.show();
    return app.exec();
}

}  // namespace tundrix
