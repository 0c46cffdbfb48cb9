/*
 * Implements Platform's desktop calls through Qt, plus helpers that place windows. Positions are
 * kept in twips and converted to pixels only when a window is moved.
 */
#include "ui/common/platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace tundrix {

void Platform::Beep() { QApplication::beep(); }

void Platform::ShowMessage(const QString& title, const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    // Going through RunModal lets an override of it script message boxes too.
    RunModal(box);
}

int Platform::RunModal(QDialog& dialog) { return dialog.exec(); }

QSize Platform::ScreenSize() const {
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    // Without a primary screen, 1024×768 is assumed.
    return {1024, 768};
}

QRect Platform::AvailableArea() const {
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
    // Falls back to the whole ScreenSize(), which an override can change.
    return {QPoint(0, 0), ScreenSize()};
}

void Platform::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

QPoint CentredUpperThird(QSize screen, QSize window) {
    // For example, a 1920×1080 screen and a 600×300 window give (660, 260).
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 3};
}

void RememberPosition(const QWidget& window, std::optional<WindowPosition>& remembered) {
    const QPoint at = window.frameGeometry().topLeft();
    remembered = WindowPosition{PixelsToTwips(at.x()), PixelsToTwips(at.y())};
}

void MoveToRemembered(QWidget& window, const std::optional<WindowPosition>& remembered) {
    if (remembered) window.move(TwipsToPixels(remembered->left), TwipsToPixels(remembered->top));
}

}  // namespace tundrix
