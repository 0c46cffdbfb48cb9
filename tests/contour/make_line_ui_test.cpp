// The contour dialog in the running program: its controls, where it opens,
// a run and an output from its buttons compared with tundrix-tool contour on
// the same file, and how it follows the data entry window.

#include <QAccessible>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

#include "ui/contour/frmMakeLine.h"
#include "files/data_file.h"
#include "files/file_commands.h"
#include "ui/start/frmStart.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/frmTitle.h"
#include "support/program_start.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// Converts twip measurements to pixels by dividing each by 15, so Twips(180, 120, 1935, 195) gives
// QRect(12, 8, 129, 13); the integer division drops any remainder.
QRect Twips(int left, int top, int width, int height) { return {left / 15, top / 15, width / 15, height / 15}; }

// A hill of 36 points over the mesh 644142 and a few east of it, outside the
// view: item 1 the height, item 2 a name.
SurveyData HillPoints() {
    // Heights peak at 100 at grid (5200, 5600) and fall by the squared distance over 300000, so
    // the level 30 lies where that squared distance is 21,000,000, a ring of radius about 4583
    // around the top.
    SurveyData d;
    InitialiseSurvey(d);
    d.itemLabels[0] = "標高";
    d.itemLabels[1] = "地点名";
    std::vector<SurveyPoint> points;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Odd rows skip columns 6 and 7, giving the 36 points of columns 0–5 plus 6 more from
            // columns 6–7 of rows 0, 2 and 4, 42 in all.
            if (c >= 6 && r % 2) continue;
            // The modulo terms shift each point by under 300 in x and under 250 in y, so the grid
            // is uneven; columns 0–5 reach at most x = 9499, while column 6 starts at 10900, past
            // the 10000 span checked in SetUp.
            const int x = 700 + c * 1700 + (r * 37 + c * 53) % 300;
            const int y = 600 + r * 1750 + (r * 71 + c * 29) % 250;
            const double height = 100.0 - ((x - 5200.0) * (x - 5200.0) + (y - 5600.0) * (y - 5600.0)) / 300000.0;
            SurveyPoint p;
            p.position = PositionFromGrid("644142", x, y);
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", height);
            p.items[0] = text;
            // Names follow insertion order, so the fifth point pushed is "P5", which the follow
            // test expects after picking grid column 4.
            p.items[1] = "P" + std::to_string(points.size() + 1);
            points.push_back(p);
        }
    }
    d.points.Assign(points);
    return d;
}

// Starts the program on one sheet holding the single mesh 644142: the view
// is that mesh.
class ContourWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        ASSERT_TRUE(folder.isValid());
        state.programFolder = folder.path().toStdString();
        testing::WriteSapporoSheet(state.programFolder);
        platform.scripts = testing::StartOnSapporo();
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
        // The hill's coordinates assume a view 10000 wide, so a start with another span stops
        // every test here.
        ASSERT_EQ(state.view.span, 10000);
        dialog = main->makeLine;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        // The shutdown test calls ShutDown and resets main itself, so this guard keeps it from
        // running a second time.
        if (main) main->ShutDown();
    }
    // The hill as a point file in the program's folder, and in the program.
    std::filesystem::path LoadHill() {
        // Saving and reopening the file makes the program hold exactly what the file holds, which
        // the tool later reads from the same path.
        const std::filesystem::path file = state.programFolder / "hill.pdt";
        EXPECT_TRUE(SavePointFile(file, HillPoints()).Ok());
        EXPECT_TRUE(OpenPointFile(file, state.survey).Ok());
        ResetContourUse(state.survey, state.session.cursor);
        main->RedrawMap();
        return file;
    }
    void ClickCell(int row, int column) {
        // Scrolling first brings the cell into the viewport; without it a far column such as 20
        // would have a visual rectangle outside the view and the click would miss.
        const QModelIndex at = dialog->grdspt->model()->index(row, column);
        dialog->grdspt->scrollTo(at);
        QTest::mouseClick(dialog->grdspt->viewport(), Qt::LeftButton, Qt::NoModifier,
                          dialog->grdspt->visualRect(at).center());
    }
    // Chooses list entry `position` with the keyboard, as a person would.
    void ChooseItem(int position) {
        // Starting from no choice (index -1), the first Down selects entry 0, so position + 1
        // presses reach entry `position`; a combo that already has a choice would overshoot.
        dialog->cmbListName->setFocus();
        for (int i = 0; i <= position; ++i) QTest::keyClick(dialog->cmbListName, Qt::Key_Down);
    }
    QStringList LogLines() const {
        QStringList lines = dialog->lblresult->text().split(QLatin1Char('\n'));
        // The log label starts as blank lines, so dropping empty strings makes a fresh log an
        // empty list and a filled one just its text lines.
        lines.removeAll(QString());
        return lines;
    }

    QTemporaryDir folder;
    AppState state;
    ScriptedPlatform platform;
    std::unique_ptr<frmSystem> main;
    frmMakeLine* dialog = nullptr;
};

TEST_F(ContourWindow, ControlsStandWhereTheLayoutPutsThemAndSayWhatTheyAre) {
    main->mnuMakeLine->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("等値線作成"));
    // 310 × 253 pixels is 4650 × 3795 twips, the size also used to work out the centred position
    // in the next test.
    EXPECT_EQ(dialog->size(), QSize(310, 253));
    EXPECT_TRUE(dialog->windowFlags() & Qt::Tool);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->isModal());
    struct Place {
        QWidget* control;
        QRect at;
        const char* text;
    };
    const Place places[] = {
        {dialog->lblListName, Twips(180, 120, 1935, 195), "選択項目"},
        {dialog->cmbListName, Twips(180, 420, 1935, 300), nullptr},
        {dialog->lblListValue, Twips(2460, 120, 1935, 195), "設定値"},
        {dialog->txtListValue, Twips(2460, 420, 1935, 270), ""},
        {dialog->lblspt, Twips(180, 780, 1635, 195), "評価ﾎﾟｲﾝﾄ指定"},
        {dialog->grdspt, Twips(180, 1080, 4215, 975), nullptr},
        {dialog->lblresult, Twips(180, 2160, 4215, 1155), "\n\n\n\n\n"},
        {dialog->cmdOk, Twips(720, 3420, 1155, 315), "実行"},
        {dialog->cmdCan, Twips(1980, 3420, 1155, 315), "終了"},
        {dialog->cmdMake, Twips(3240, 3420, 1155, 315), "ライン出力"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(p.control->geometry(), p.at);
        // Controls given no text (the list and the grid) are checked for place only.
        if (!p.text) continue;
        QString text;
        // Only the cast matching the control's class succeeds, so `text` is set at most once.
        if (auto* b = qobject_cast<QPushButton*>(p.control)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(p.control)) text = l->text();
        if (auto* e = qobject_cast<QLineEdit*>(p.control)) text = e->text();
        EXPECT_EQ(text, QString::fromUtf8(p.text));
    }
    EXPECT_TRUE(dialog->cmdOk->isDefault());
    EXPECT_TRUE(dialog->cmdOk->isEnabled());
    EXPECT_FALSE(dialog->cmdMake->isEnabled());
    EXPECT_EQ(dialog->cmbListName->currentIndex(), -1);
    ASSERT_EQ(dialog->cmbListName->count(), 10);
    EXPECT_EQ(dialog->cmbListName->itemText(9), QStringLiteral("項目10"));
    EXPECT_FALSE(dialog->cmbListName->isEditable());

    // Every control: a name a person would say and its design name.
    QStringList missing;
    // Only direct children are checked, so widgets inside the grid, such as its viewport, are not.
    // A control is listed when it has no spoken name or its description differs from its object
    // name.
    for (QWidget* w : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        const QString spoken = a ? a->text(QAccessible::Name) : QString();
        if (spoken.isEmpty() || w->accessibleDescription() != w->objectName()) missing << w->objectName();
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dialog->grdspt->accessibleName(), QStringLiteral("評価ﾎﾟｲﾝﾄ指定"));
    EXPECT_EQ(dialog->lblresult->accessibleDescription(), QStringLiteral("lblresult"));
    EXPECT_EQ(dialog->accessibleDescription(), QStringLiteral("frmMakeLine"));
}

TEST_F(ContourWindow, OpensCentredReopensWhereItWasClosedAndClosesWithTheProgram) {
    platform.screen = QSize(1280, 1024);
    main->mnuMakeLine->trigger();
    EXPECT_TRUE(state.session.contourDialogOpen);
    // Centring works in twips and converts at the end: (19200 − 4650) / 2 = 7275 → 485, and (15360
    // − 3795) / 2 = 5782 → 385 pixels.
    const QPoint centred(((1280 * 15 - 4650) / 2) / 15, ((1024 * 15 - 3795) / 2) / 15);
    EXPECT_EQ(dialog->frameGeometry().topLeft(), centred);

    // The menu item again while it is open only brings it up: the choice stays.
    ChooseItem(0);
    EXPECT_EQ(dialog->cmbListName->currentIndex(), 0);
    // Triggered while open, the menu item keeps the chosen entry rather than reloading the list.
    main->mnuMakeLine->trigger();
    EXPECT_EQ(dialog->cmbListName->currentIndex(), 0);

    dialog->move(40, 60);
    const QPoint moved = dialog->frameGeometry().topLeft();
    // "終了" hides the dialog and clears the open flag; the next opening keeps the moved position
    // but reloads the list, so the choice is gone.
    QTest::mouseClick(dialog->cmdCan, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(state.session.contourDialogOpen);
    main->mnuMakeLine->trigger();
    EXPECT_EQ(dialog->frameGeometry().topLeft(), moved);
    EXPECT_EQ(dialog->cmbListName->currentIndex(), -1);  // loaded afresh

    // Escape closes it too; the main window minimised hides it, restored shows it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(state.session.contourDialogOpen);
    main->mnuMakeLine->trigger();
    // Hiding with the main window leaves contourDialogOpen true, which is what lets it come back
    // on restore.
    main->ShowToolWindows(false);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(state.session.contourDialogOpen);
    main->ShowToolWindows(true);
    EXPECT_TRUE(dialog->isVisible());

    // Shutting down hides the dialog and records its place for the next start; main is reset so
    // TearDown does not shut down again.
    main->ShutDown();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(state.session.contourDialogOpen);
    EXPECT_TRUE(state.Remembered(ToolWindow::MakeLine).has_value());
    main.reset();
}

TEST_F(ContourWindow, ARunFromTheWindowMakesTheLinesTheToolMakesFromTheSameFile) {
    const std::filesystem::path points = LoadHill();
    const std::filesystem::path area = state.programFolder / "view.map";
    // The view is saved as an area file so the tool, given --area, works on the same area as the
    // window.
    ASSERT_TRUE(SaveAreaFile(area, state.view).Ok());
    const int linesBefore = state.survey.lineCount();

    main->mnuMakeLine->trigger();
    ChooseItem(0);
    // The grid has one column per point: row 0 a heading, row 1 the chosen item's value, row 2 a
    // mark; column c is point c + 1, since At is 1-based.
    ASSERT_EQ(dialog->grdspt->model()->columnCount(), state.survey.pointCount());
    EXPECT_EQ(dialog->grdspt->model()->index(1, 0).data().toString(), QString::fromStdString(state.survey.points.At(1).items[0]));
    // Clicking a mark turns it to "×", leaving point 21 out, as --unused 21 does for the tool
    // below.
    ClickCell(2, 20);  // point 21 left out: "×"
    EXPECT_EQ(dialog->grdspt->model()->index(2, 20).data().toString(), QStringLiteral("×"));
    QTest::keyClicks(dialog->txtListValue, QStringLiteral("30"));

    const QImage before = main->map->picBack->Surface().Image().copy();
    QTest::keyClick(dialog->txtListValue, Qt::Key_Return);  // "実行" is the default button
    // The log is joined with "|" in the failure message, so a refused run shows why.
    ASSERT_TRUE(dialog->cmdMake->isEnabled()) << LogLines().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(main->map->picBack->Surface().Image(), before);  // the preview on the map
    // 実行 only previews on the map; lines are added to the survey only by ライン出力.
    EXPECT_EQ(state.survey.lineCount(), linesBefore);  // nothing made yet
    // The log is read out as it shows.
    EXPECT_EQ(dialog->lblresult->accessibleName(), LogLines().join(QLatin1Char('\n')));

    QTest::mouseClick(dialog->cmdMake, Qt::LeftButton);
    EXPECT_FALSE(dialog->cmdMake->isEnabled());
    const QStringList log = LogLines();
    // After output the log holds four lines, the last giving the count of lines made.
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("作成ライン数 ")));
    std::vector<SurveyLine> made;
    for (int i = 1; i <= state.survey.lineCount(); ++i)
        if (isPlaced(state.survey.lines.At(i))) made.push_back(state.survey.lines.At(i));
    ASSERT_GE(made.size(), 2u);  // more than one line: their order counts too
    EXPECT_EQ(log[3], QStringLiteral("作成ライン数 %1").arg(made.size()));

    QProcess tool;
    const std::filesystem::path out = state.programFolder / "tool.ldt";
    // Item 1, value 30, unused point 21 and the area file match the window's choices: entry 0, the
    // typed 30, the × at column 20 and the view.
    tool.start(QStringLiteral(TUNDRIX_BIN_DIR "/tundrix-tool"),
               {QStringLiteral("contour"), QString::fromStdString(points.string()), QStringLiteral("--item"),
                QStringLiteral("1"), QStringLiteral("--value"), QStringLiteral("30"), QStringLiteral("--unused"),
                QStringLiteral("21"), QStringLiteral("--area"), QString::fromStdString(area.string()),
                QStringLiteral("-o"), QString::fromStdString(out.string())});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The tool's standard output, split into non-empty lines, must equal the dialog's log line for
    // line.
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), log);
    const LoadedDataFile written = LoadDataFile(out);
    ASSERT_TRUE(written.result.Ok());
    std::vector<SurveyLine> fromTool;
    for (const SurveyLine& l : written.data.lines.Raw())
        if (isPlaced(l)) fromTool.push_back(l);
    EXPECT_EQ(made, fromTool);
    // The description joins the item label and the set value with a colon.
    EXPECT_EQ(made.front().description, "標高:30");
}

TEST_F(ContourWindow, TheDialogFollowsTheDataEntryWindowAndItsPicksReachIt) {
    LoadHill();
    const int count = state.survey.pointCount();
    main->mnuMakeLine->trigger();
    ChooseItem(1);
    // Entry 1 chooses item 2, the names; the click marks point 4 "×".
    ClickCell(2, 3);
    EXPECT_EQ(dialog->grdspt->model()->index(2, 3).data().toString(), QStringLiteral("×"));

    // A header pick in Line mode: Point mode, the point in the data entry window.
    main->mnuModeItems[1]->trigger();
    // Row 0 is the heading; picking column 4 in Line mode switches to Point mode and shows point 5
    // in the data entry window.
    ClickCell(0, 4);
    EXPECT_EQ(state.session.editMode, EditMode::Point);
    EXPECT_TRUE(main->mnuModeItems[2]->isChecked());
    EXPECT_TRUE(main->ImgPoint->Sunken());
    EXPECT_EQ(main->cmd->windowTitle(), QStringLiteral("ﾎﾟｲﾝﾄ設置モード"));
    EXPECT_EQ(main->cmd->lblPage->text(), QStringLiteral("5/%1").arg(count));
    EXPECT_EQ(main->cmd->txtPData[1]->text(), QStringLiteral("P5"));
    // The pick leaves the grid's current row on the heading.
    EXPECT_EQ(dialog->grdspt->currentIndex().row(), 0);

    // "データ追加": one more column, every mark "○" again.
    QTest::mouseClick(main->cmd->cmdDataNew, Qt::LeftButton);
    ASSERT_EQ(dialog->grdspt->model()->columnCount(), count + 1);
    for (int c = 0; c <= count; ++c) EXPECT_EQ(dialog->grdspt->model()->index(2, c).data().toString(), QStringLiteral("○"));
    EXPECT_EQ(dialog->grdspt->model()->index(0, count).data().toString(), QStringLiteral("ﾎﾟｲﾝﾄ%1").arg(count + 1));

    // An item label renamed: the list has the new labels, nothing chosen, the grid empty.
    main->cmd->txtPLabel[1]->selectAll();
    QTest::keyClicks(main->cmd->txtPLabel[1], QStringLiteral("No"));
    EXPECT_EQ(dialog->cmbListName->itemText(1), QStringLiteral("No"));
    EXPECT_EQ(dialog->cmbListName->currentIndex(), -1);
    EXPECT_EQ(dialog->grdspt->model()->columnCount(), 1);
    EXPECT_EQ(dialog->grdspt->model()->index(0, 0).data().toString(), QString());
    ClickCell(0, 0);  // an empty grid picks nothing
    // The click on the empty grid leaves the data entry window on the record just added, count + 1
    // of count + 1, and makes no beep.
    EXPECT_EQ(main->cmd->lblPage->text(), QStringLiteral("%1/%1").arg(count + 1));
    EXPECT_EQ(platform.beeps, 0);
}

}  // namespace
}  // namespace tundrix
