#pragma once
// What the windows need from the desktop: beep, message box, modal show,
// screen size, the title delay, the busy pointer. The defaults are the real
// ones; a test derives and overrides to count beeps and script dialogs.

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

#include "base/twips.h"

namespace tundrix {


class Platform {
public:
    virtual ~Platform() = default;
    virtual void Beep();
    virtual void ShowMessage(const QString& title, const QString& text, QWidget* parent);
    // Shows the dialog modally and returns its result code.
    virtual int RunModal(QDialog& dialog);
    // The screen's size in pixels.
    virtual QSize ScreenSize() const;
    // What the screen leaves free for windows (without panels and docks),
    // pixels on the desktop.
    virtual QRect AvailableArea() const;
    // How long the title window shows at start-up.
    virtual int TitleDelayMs() const { return 3000; }
    virtual void SetBusy(bool busy);
    // Closes the help viewer's window for the program's help file.
    virtual void CloseHelp() {}
};

// A tool window's place for the rest of the run: kept as it closes and taken
// again when it is shown anew.
void RememberPosition(const QWidget& window, std::optional<WindowPosition>& remembered);
void MoveToRemembered(QWidget& window, const std::optional<WindowPosition>& remembered);

// Top-left corner that centres a window horizontally on the screen with its
// top at one third of the free height.
QPoint CentredUpperThird(QSize screen, QSize window);

}  // namespace tundrix
