#pragma once
// For window tests: one QApplication for the test program, and a platform
// whose dialogs are scripted and whose beeps and messages are counted.

#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/common/platform.h"
#include "support/sheet_record_bytes.h"
#include "gui/painter_surface.h"

namespace tundrix::testing {

// What a run before kept (places, sizes, the sheets chosen) forgotten, as on
// a machine where the program never ran.
inline void ForgetSettings() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tundrix"), QStringLiteral("tundrix")).clear();
}

inline QApplication& EnsureQtApp() {
    static int argc = 1;
    static char name[] = "tundrix-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The main window keeps recovery files under XDG_STATE_HOME: a folder
        // of the test program's own, never the user's.
        static TempDir state;
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.Path().string()));
        // And its settings (the last folder, the recent files, the map size,
        // the zone) in a folder of its own, new for every test program.
        static TempDir config;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
        auto* a = new QApplication(argc, argv);
        a->setQuitOnLastWindowClosed(false);
        InstallFontSubstitutes();
        return a;
    }();
    return *app;
}

class ScriptedPlatform : public Platform {
public:
    // Scripts run in turn for each modal dialog other than a message box;
    // a script gets the shown dialog and returns its result. With none
    // left the dialog runs for real (exec).
    std::deque<std::function<int(QDialog&)>> scripts;
    QStringList dialogsShown;  // object names, in order
    QStringList messages;
    int beeps = 0;
    QSize screen{1280, 1024};
    QRect available;  // empty: the whole screen
    int titleDelay = 1;
    int busyCount = 0;

    void Beep() override { ++beeps; }
    void ShowMessage(const QString&, const QString& text, QWidget*) override { messages << text; }
    int RunModal(QDialog& dialog) override {
        dialogsShown << dialog.objectName();
        if (scripts.empty()) return dialog.exec();
        auto script = std::move(scripts.front());
        scripts.pop_front();
        dialog.show();
        return script(dialog);
    }
    QSize ScreenSize() const override { return screen; }
    QRect AvailableArea() const override { return available.isEmpty() ? QRect(QPoint(0, 0), screen) : available; }
    int TitleDelayMs() const override { return titleDelay; }
    void SetBusy(bool busy) override { busyCount += busy ? 1 : 0; }
};

}  // namespace tundrix::testing
