#pragma once
#include <QApplication>

namespace tundrix {
// Runs the application on an existing QApplication; returns the exit code.
int RunApplication(QApplication& app);
}  // namespace tundrix
