#pragma once
// How the window tests start the program: a program folder with one sheet,
// and the answers to the two dialogs every start shows. Header only: the
// support library itself stays free of the windows.

#include <QDialog>
#include <QPoint>
#include <QTest>

#include <filesystem>
#include <functional>
#include <deque>

#include "ui/start/frmStart.h"
#include "ui/shell/frmTitle.h"
#include "support/test_sheets.h"

namespace tundrix::testing {

// Sheet 6441.dat (札幌) holding the single mesh 644142, in `programFolder`.
inline void WriteSapporoSheet(const std::filesystem::path& programFolder) {
    WriteFile(programFolder / "6441.dat", SheetBytes({EdgeMesh("644142")}));
}

// The title window runs its course.
inline int TitleRuns(QDialog& d) { return dynamic_cast<frmTitle&>(d).exec(); }

// The sheet selection: 札幌 marked by a click on its rectangle (unless a
// start before chose it already and the window offers it), then 範囲決定.
inline int ChooseSapporo(QDialog& d) {
    auto& start = dynamic_cast<frmStart&>(d);
    if (!start.Command1->isEnabled()) QTest::mouseClick(&start, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    start.Command1->click();
    return 1;
}

// Both, in the order a start shows them.
inline std::deque<std::function<int(QDialog&)>> StartOnSapporo() { return {TitleRuns, ChooseSapporo}; }

}  // namespace tundrix::testing
