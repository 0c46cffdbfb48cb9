#pragma once
// The print command as the main window runs it ("印刷(&P)...", Ctrl+P and the
// tool bar's print picture): no dialog, the busy pointer while the page is
// drawn, and the message box "プリンタ設定" when the printer fails.

#include <QFont>
#include <QWidget>

namespace tundrix {

struct AppState;
class Platform;
class QtPrinter;

// Prints the current view on the default print queue. True when the page
// went to the printer; otherwise the reason was shown and the program goes
// on as before.
bool PrintOnDefaultQueue(AppState& state, Platform& platform, QWidget* parent, const QFont& pictureFont);
// The same on the printer given.
bool PrintOnPrinter(QtPrinter& printer, AppState& state, Platform& platform, QWidget* parent,
                    const QFont& pictureFont);

}  // namespace tundrix
