// The main window's file menu, its open and save pictures, the point list's
// menu item and the recovery files, in the running windows.

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "app/recovery.h"
#include "files/file_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/start/frmStart.h"
#include "ui/shell/frmRecover.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/frmTitle.h"
#include "shell/program_fixture.h"
#include "support/program_start.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/entry/frmCmd.h"
#include "ui/entry/frmData.h"
#include "ui/entry/point_list_model.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPlatform;
using Script = std::function<int(QDialog&)>;

// The file dialog answers `path`, after checking its title when one is given.
Script Choose(const QString& path, const char* title = nullptr) {
    return [path, title](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        if (title) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(title));
        }
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    };
}
int Cancel(QDialog&) { return QDialog::Rejected; }
Script Answer(const char* name, QMessageBox::StandardButton button) {
    return [name, button](QDialog& d) {
        EXPECT_EQ(d.objectName(), QString::fromUtf8(name));
        return int(button);
    };
}

// The program started on one sheet holding the single mesh 644142.
class Files : public testing::ProgramFixture {
protected:
    // Starts the program; `atStart` answers the dialogs after the sheet
    // selection (none expected by default).
    void Start(std::vector<Script> atStart = {}) {
        platform.scripts = testing::StartOnSapporo();
        for (auto& s : atStart) platform.scripts.push_back(s);
        platform.scripts.push_back([](QDialog& d) {
            ADD_FAILURE() << "a dialog not expected: " << d.objectName().toStdString();
            return 0;
        });
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
        ASSERT_EQ(platform.scripts.size(), 1u) << "dialogs expected at start were not shown";
        platform.scripts.clear();
        cmd = main->cmd;
    }
    // A point placed by a click on the map and confirmed in Point mode.
    void PlacePoint(int x, int y, const QString& description) {
        main->mnuModeItems[2]->trigger();
        PicBack* pic = main->map->picBack;
        const QPoint at = pic->Surface().ScaleToPixel(x, 10000 - y).toPoint();
        QTest::mouseMove(pic, at);
        QTest::mouseClick(pic, Qt::LeftButton, Qt::NoModifier, at);
        cmd->txtPointName->setText(description);
        QTest::mouseClick(cmd->cmdDataSet, Qt::LeftButton);
    }
    QString Path(const char* name) const { return work.filePath(QString::fromUtf8(name)); }

    frmCmd* cmd = nullptr;
};

TEST_F(Files, ThePointListFollowsTheEditingFromTheMenu) {
    Start();
    main->mnuShowData->trigger();
    frmData* list = main->data;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->model->columnCount(), 1);

    // A label renamed in the data entry window renames its row at once.
    main->mnuModeItems[2]->trigger();
    QTest::keyClicks(cmd->txtPLabel[2], QStringLiteral("b"));
    EXPECT_EQ(list->model->headerData(5, Qt::Vertical).toString(), QStringLiteral("項目3b"));

    // A point confirmed at the end: its column, and one more for the new blank point.
    PlacePoint(4000, 6000, QStringLiteral("湿地"));
    ASSERT_EQ(list->model->columnCount(), 2);
    EXPECT_EQ(list->model->index(2, 0).data().toString(), QStringLiteral("湿地"));
    EXPECT_EQ(list->model->index(2, 1).data().toString(), QString());

    // A click on point 1 shows it in the data entry window (Point mode).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QRect cell = list->grdData->visualRect(list->model->index(0, 0));
    QTest::mouseClick(list->grdData->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(cmd->lblPage->text(), QStringLiteral("1/2"));
    EXPECT_EQ(cmd->txtPointName->text(), QStringLiteral("湿地"));

    // The menu item again: the same window, still open.
    main->mnuShowData->trigger();
    EXPECT_EQ(main->data, list);
    EXPECT_TRUE(list->isVisible());

    // It hides and comes back with the main window while it is open, not once closed.
    main->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());
    main->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(list->isVisible());
    list->close();
    main->showMinimized();
    QApplication::processEvents();
    main->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(list->isVisible());

    main->mnuShowData->trigger();
    platform.scripts = {Answer("saveQuestion", QMessageBox::No)};
    main->mnuExit->trigger();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(state.Remembered(ToolWindow::Data));
    main.reset();
}

TEST_F(Files, SaveAsNewAndOpenThroughTheFileDialogAndThePictures) {
    Start();
    PlacePoint(3000, 3000, QStringLiteral("沢"));
    platform.scripts = {[this](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("名前を付けて保存"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("TDXﾌｧｲﾙ (*.tdx)")});
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("tdx"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("新規データ"));
        dialog.selectFile(Path("survey"));  // the default extension is added
        return int(QDialog::Accepted);
    }};
    QTest::mouseClick(main->ImgOverWrite, Qt::LeftButton);  // no project yet: Save As
    EXPECT_TRUE(platform.scripts.empty());
    EXPECT_TRUE(QFileInfo::exists(Path("survey.tdx")));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("survey"));
    EXPECT_EQ(state.projectPath, Path("survey.tdx").toStdString());

    main->mnuNewFile->trigger();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("新規データ"));
    EXPECT_FALSE(isPlaced(state.survey.points.At(1)));
    EXPECT_EQ(state.session.editMode, EditMode::Area);

    platform.scripts = {Choose(Path("survey.tdx"), "TDXﾌｧｲﾙを開く")};
    QTest::mouseClick(main->ImgAllLoad, Qt::LeftButton);
    EXPECT_EQ(state.survey.points.At(1).description, "沢");
    EXPECT_EQ(main->windowTitle(), QStringLiteral("survey"));
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_TRUE(platform.messages.isEmpty());

    // Saved again over the same file, with no dialog.
    state.survey.points.At(1).description = "沢2";
    main->mnuOverWrite->trigger();
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(Path("survey.tdx").toStdString(), read, view).Ok());
    EXPECT_EQ(read.points.At(1).description, "沢2");
}

TEST_F(Files, CancelChangesNothingAndAFailedOpenIsSaidInWords) {
    Start();
    platform.scripts = {Cancel};
    main->mnuOverWrite->trigger();
    EXPECT_EQ(platform.dialogsShown.last(), QStringLiteral("CommDlg"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("新規データ"));
    EXPECT_TRUE(fs::is_empty(work.path().toStdString()));

    platform.scripts = {Choose(Path("missing.tdx"))};
    main->mnuOpen->trigger();
    EXPECT_EQ(platform.beeps, 1);
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(Path("missing.tdx")));
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("開けませんでした")));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("新規データ"));
}

TEST_F(Files, SavingOverAFileAsksFirst) {
    Start();
    PlacePoint(3000, 3000, QStringLiteral("沢"));  // a point file of no point would not read back
    std::ofstream(Path("old.pdt").toStdString()) << "old";
    platform.scripts = {Choose(Path("old.pdt"), "ﾎﾟｲﾝﾄﾌｧｲﾙの保存"), Answer("overwritePrompt", QMessageBox::No), Cancel};
    main->mnuSavePoint->trigger();
    EXPECT_TRUE(platform.scripts.empty());
    std::ifstream in(Path("old.pdt").toStdString());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old");
    EXPECT_EQ(main->windowTitle(), QStringLiteral("新規データ"));

    platform.scripts = {Choose(Path("old.pdt")), Answer("overwritePrompt", QMessageBox::Yes)};
    main->mnuSavePoint->trigger();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("old"));
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST(FileDialog, ThePointFiltersChooseTheExtensionOfANameTypedWithoutOne) {
    testing::EnsureQtApp();
    const auto request = DialogFor(FileCommand::SavePoint, "pts");
    ASSERT_TRUE(request);
    const auto dialog = MakeFileDialog(*request, {}, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)"), QStringLiteral("CSV形式(*.csv)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("ﾎﾟｲﾝﾄﾌｧｲﾙ (*.pdt)"));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("pdt"));
    emit dialog->filterSelected(QStringLiteral("CSV形式(*.csv)"));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(MakeFileDialog(*DialogFor(FileCommand::OpenPoint, "pts"), {}, nullptr)->fileMode(),
              QFileDialog::ExistingFile);
}

TEST_F(Files, AnUncleanEndIsOfferedForRecoveryAfterTheSheetSelection) {
    // A run that was killed with a point kept only in a recovery file.
    {
        Recovery killed(DefaultRecoveryFolder());
        AppState before;
        InitialiseAppState(before, {});
        before.view.lowerLeftCode = before.view.upperRightCode = "644142";
        before.view.span = 10000;
        SurveyPoint p;
        p.position = PositionFromGrid("644142", 2000, 2000);
        p.description = "復元する点";
        before.survey.points.Assign({p, SurveyPoint{}});
        ASSERT_TRUE(killed.Keep(before).written);
    }
    Start({Answer("recoveryOffer", QMessageBox::Yes)});
    EXPECT_EQ(state.survey.points.At(1).description, "復元する点");
    EXPECT_EQ(main->windowTitle(), QStringLiteral("復元データ"));
    EXPECT_TRUE(state.projectPath.empty());

    // Saving asks for a name.
    platform.scripts = {Cancel};
    main->mnuOverWrite->trigger();
    EXPECT_EQ(platform.dialogsShown.last(), QStringLiteral("CommDlg"));

    // Ended in order: the next start offers nothing.
    platform.scripts = {Answer("saveQuestion", QMessageBox::No)};
    main->mnuExit->trigger();
    main.reset();
    EXPECT_FALSE(Recovery(DefaultRecoveryFolder()).LastRunLeft().uncleanEnd);
}

TEST_F(Files, TheDataSetIsKeptBeforeTheProgramEndsOrNewTerrainDiscardsIt) {
    Start();
    Recovery look(DefaultRecoveryFolder());
    PlacePoint(3000, 3000, QStringLiteral("残す点"));
    ASSERT_TRUE(isPlaced(state.survey.points.At(1)));
    // The sheet selection confirmed again: a new data set, the old one kept first.
    platform.scripts = {Answer("saveQuestion", QMessageBox::No), testing::ChooseSapporo};
    main->mnuReselect->trigger();
    ASSERT_EQ(look.Files().size(), 1u);
    EXPECT_FALSE(isPlaced(state.survey.points.At(1)));

    PlacePoint(5000, 5000, QStringLiteral("終了前の点"));
    platform.scripts = {Answer("saveQuestion", QMessageBox::No)};
    main->mnuExit->trigger();
    main.reset();
    const auto files = look.Files();
    ASSERT_EQ(files.size(), 2u);
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(files.back(), read, view).Ok());
    EXPECT_EQ(read.points.At(1).description, "終了前の点");
    EXPECT_FALSE(look.LastRunLeft().uncleanEnd);
}

// The question before unsaved work is dropped, as the windows ask it: 終了,
// the close box and 地形ﾃﾞｰﾀ再選択 (the file commands ask through the same rule).
TEST_F(Files, EndingOrNewTerrainAsksWhileChangesAreUnsaved) {
    Start();
    // Nothing placed yet: 再選択 asks nothing and goes straight to the selection.
    platform.scripts = {Cancel};
    main->mnuReselect->trigger();
    EXPECT_EQ(platform.dialogsShown.last(), QStringLiteral("frmStart"));

    PlacePoint(3000, 3000, QStringLiteral("残す点"));
    // The question, its words and its three answers.
    platform.scripts = {[](QDialog& d) {
        auto& box = dynamic_cast<QMessageBox&>(d);
        EXPECT_EQ(box.objectName(), QStringLiteral("saveQuestion"));
        EXPECT_EQ(box.text(), QStringLiteral("変更を保存しますか？"));
        QStringList buttons;
        for (QAbstractButton* b : box.buttons()) buttons << b->text();
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)"),
                                        QStringLiteral("キャンセル")}));
        EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
        EXPECT_FALSE(box.accessibleDescription().isEmpty());
        return int(QMessageBox::Cancel);
    }};
    main->mnuExit->trigger();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->map->isVisible());

    // キャンセル at the close box and before 再選択: the program goes on as it was.
    const int shown = platform.dialogsShown.size();
    platform.scripts = {Answer("saveQuestion", QMessageBox::Cancel)};
    main->close();
    EXPECT_TRUE(main->isVisible());
    platform.scripts = {Answer("saveQuestion", QMessageBox::Cancel)};
    main->mnuReselect->trigger();
    EXPECT_EQ(platform.dialogsShown.size(), shown + 2);  // no selection window
    EXPECT_EQ(state.survey.points.At(1).description, "残す点");

    // はい with no project file: named in the dialog, saved, then the end.
    platform.scripts = {Answer("saveQuestion", QMessageBox::Yes), Choose(Path("終了前.tdx"), "名前を付けて保存")};
    main->mnuExit->trigger();
    EXPECT_FALSE(main->isVisible());
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(Path("終了前.tdx").toStdString(), read, view).Ok());
    EXPECT_EQ(read.points.At(1).description, "残す点");
    main.reset();
    EXPECT_FALSE(Recovery(DefaultRecoveryFolder()).LastRunLeft().uncleanEnd);
}

// The desktop session ends: no question, the data set in a recovery file
// that the next start offers.
TEST_F(Files, TheEndOfTheSessionKeepsTheDataForTheNextStart) {
    Start();
    PlacePoint(3000, 3000, QStringLiteral("ログアウト前の点"));
    main->SessionEnds();
    platform.scripts = {[](QDialog& d) {
        ADD_FAILURE() << "asked: " << d.objectName().toStdString();
        return int(QMessageBox::Cancel);
    }};
    main->close();
    EXPECT_FALSE(main->isVisible());
    main.reset();
    const LastRun last = Recovery(DefaultRecoveryFolder()).LastRunLeft();
    EXPECT_TRUE(last.uncleanEnd);
    ASSERT_TRUE(last.file);
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(*last.file, read, view).Ok());
    EXPECT_EQ(read.points.At(1).description, "ログアウト前の点");
}

// ﾌｧｲﾙ → 復元データを開く...: the recovery files newest first with their
// numbers; the chosen one opens under the name of the project it came from,
// and 上書き保存 offers that project's file.
TEST_F(Files, TheRecoveryListOpensTheChosenFileUnderItsProjectsName) {
    {
        auto now = std::chrono::system_clock::now();
        Recovery earlier(DefaultRecoveryFolder(), [&] { return now; });
        AppState kept;
        InitialiseAppState(kept, {});
        kept.view.lowerLeftCode = kept.view.upperRightCode = "644142";
        kept.view.span = 10000;
        kept.projectPath = Path("old.tdx").toStdString();
        SurveyPoint p;
        p.position = PositionFromGrid("644142", 2000, 2000);
        p.description = "古い点";
        kept.survey.points.Assign({p, SurveyPoint{}});
        ASSERT_TRUE(earlier.KeepBeforeDiscard(kept).written);
        now += std::chrono::seconds(40);
        kept.projectPath.clear();
        p.description = "新しい点";
        kept.survey.points.Assign({p, p, SurveyPoint{}});
        ASSERT_TRUE(earlier.KeepBeforeDiscard(kept).written);
        earlier.ForgetLastRun();  // no offer at the start
    }
    Start();
    platform.scripts = {[](QDialog& d) {
        auto& list = dynamic_cast<frmRecover&>(d);
        EXPECT_EQ(list.accessibleDescription(), QStringLiteral("frmRecover"));
        EXPECT_EQ(list.lstRecovery->count(), 2);
        EXPECT_EQ(list.lstRecovery->currentRow(), 0);
        EXPECT_TRUE(list.lstRecovery->item(0)->text().endsWith(QStringLiteral("ﾗｲﾝ 0  ﾎﾟｲﾝﾄ 2  ﾃｷｽﾄ 0")));
        EXPECT_TRUE(list.lstRecovery->item(1)->text().endsWith(QStringLiteral("ﾎﾟｲﾝﾄ 1  ﾃｷｽﾄ 0  old.tdx")));
        list.lstRecovery->setCurrentRow(1);
        return int(QDialog::Accepted);
    }};
    main->mnuOpenRecovery->trigger();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("復元データ (old.tdx)"));
    EXPECT_EQ(state.survey.points.At(1).description, "古い点");

    QString offered;
    platform.scripts = {[&](QDialog& d) {
        offered = dynamic_cast<QFileDialog&>(d).selectedFiles().value(0);
        return int(QDialog::Rejected);
    }};
    main->mnuOverWrite->trigger();
    EXPECT_EQ(offered, Path("old.tdx"));
}

}  // namespace
}  // namespace tundrix
