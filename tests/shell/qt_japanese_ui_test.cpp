// Qt's own texts speak Japanese once the program has loaded Qt's
// translations: the file dialog of the file commands, the buttons of a
// question, the menu of a text box.

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

#include "app/file_menu.h"
#include "ui/common/qt_japanese.h"
#include "ui/files/file_dialog.h"
#include "support/qt_test_app.h"

namespace tundrix {
namespace {

// Fixture that loads Qt's Japanese translations once for the whole suite. Each test reads the
// shared result and stops at its ASSERT when loading failed, so a missing translation file shows
// up in the first test rather than as string mismatches everywhere.
class QtInJapanese : public ::testing::Test {
protected:
    // Runs before the suite's first test. The application object must exist before translators can
    // be installed in it, which is why EnsureQtApp comes first.
    static void SetUpTestSuite() {
        QApplication& app = testing::EnsureQtApp();
        loaded = InstallQtJapanese(app);
    }
    // The flag is static so that the value set in SetUpTestSuite is seen by every test object
    // gtest creates; inline lets it be defined inside the class.
    static inline bool loaded = false;
};

TEST_F(QtInJapanese, TheTranslationsAreFoundWhereQtSaysTheyLie) {
    // The failure message names the file and the folder searched, so a failing run shows what is
    // missing.
    EXPECT_TRUE(loaded) << "qtbase_ja.qm in " << QtTranslationsFolder().toStdString()
                        << " (qt6-translations-l10n, scripts/install-deps)";
}

TEST_F(QtInJapanese, TheFileDialogsLabelsButtonsAndColumns) {
    ASSERT_TRUE(loaded);
    // ASSERT_TRUE stops the test when no dialog request comes back for Save As.
    const auto request = DialogFor(FileCommand::SaveAs, kNewDataCaption);
    ASSERT_TRUE(request);
    // The dialog has no parent, and the unique_ptr deletes it at the end of the test.
    std::unique_ptr<QFileDialog> dialog = MakeFileDialog(*request, QDir::tempPath(), nullptr);
    // Every label, button and tip the dialog shows is Japanese: no word of
    // Latin letters once the mnemonics "(&N)" are left out.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    // The text is taken by value, so remove works on a copy; the mnemonic markers are stripped
    // before the check.
    const auto words = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))); };
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(words(l->text()).contains(english)) << l->objectName().toStdString() << ": " << l->text().toStdString();
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(words(b->text()).contains(english)) << b->objectName().toStdString() << ": " << b->text().toStdString();
        // Tooltips are checked as they are, without stripping mnemonics.
        EXPECT_FALSE(b->toolTip().contains(english)) << b->objectName().toStdString() << ": " << b->toolTip().toStdString();
    }
    // Looks up a tool button by its object name. A missing button gives "(none)", which fails the
    // comparison with a readable value instead of dereferencing null.
    const auto tip = [&](const char* name) {
        const auto* b = dialog->findChild<QToolButton*>(QString::fromLatin1(name));
        return b ? b->toolTip() : QStringLiteral("(none)");
    };
    EXPECT_EQ(tip("backButton"), QStringLiteral("戻る"));
    EXPECT_EQ(tip("toParentButton"), QStringLiteral("親ディレクトリ"));
    const auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    QStringList columns;
    // Reads the header text of each column under the view's root index; four headers are expected.
    for (int c = 0; c < details->model()->columnCount(details->rootIndex()); ++c)
        columns << details->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(columns, (QStringList{QStringLiteral("名前"), QStringLiteral("サイズ"), QStringLiteral("タイプ"),
                                    QStringLiteral("更新日")}));
}

TEST_F(QtInJapanese, MessageBoxButtonsAndTheTextBoxMenu) {
    ASSERT_TRUE(loaded);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tundrix"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    // Yes and No keep their mnemonics in the translated text, while Cancel has none.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));

    QLineEdit edit;
    edit.setText(QStringLiteral("測点"));
    // createStandardContextMenu returns a new menu that the caller owns, and the unique_ptr
    // deletes it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text().section(u'\t', 0, 0);
    // None of the menu's untranslated texts may remain.
    for (const char* english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
        EXPECT_FALSE(items.contains(QString::fromLatin1(english))) << english;
    EXPECT_TRUE(items.contains(QStringLiteral("元に戻す(&U)"))) << items.join(u',').toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("貼り付け(&P)"))) << items.join(u',').toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("すべてを選択"))) << items.join(u',').toStdString();
}

}  // namespace
}  // namespace tundrix
