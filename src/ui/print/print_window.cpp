/*
 * Prints the current view with PrintMap onto the printer's surface under the busy pointer, then
 * shows the Status's reason in a message box when printing fails; the return value says whether it
 * succeeded. PrintOnDefaultQueue makes a printer for the default queue and passes it on.
 */
#include "ui/print/print_window.h"

#include <QWidget>

#include "app/print.h"
#include "ui/common/platform.h"
#include "gui/qt_printer.h"

namespace tundrix {

bool PrintOnPrinter(QtPrinter& printer, AppState& state, Platform& platform, QWidget* parent,
                    const QFont& pictureFont) {
    platform.SetBusy(true);
    const Status fault = PrintMap(state, printer, printer.Surface(), pictureFont.family().toStdString());
    // The busy pointer ends before any message appears, so the box is never shown under it.
    platform.SetBusy(false);
    if (!fault.Ok()) {
        platform.ShowMessage(QString::fromUtf8(kPrinterMessageTitle), QString::fromStdString(fault.Reason()), parent);
        return false;
    }
    return true;
}

bool PrintOnDefaultQueue(AppState& state, Platform& platform, QWidget* parent, const QFont& pictureFont) {
    // The printer lives only for this call and is destroyed on return.
    const std::unique_ptr<QtPrinter> printer = QtPrinter::DefaultQueue();
    return PrintOnPrinter(*printer, state, platform, parent, pictureFont);
}

}  // namespace tundrix
