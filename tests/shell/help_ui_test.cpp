// The help: the collection built beside the program holds every page with its
// keywords, and F1 and the two help items open the right view of the help
// window.

#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "ui/shell/frmSystem.h"
#include "ui/shell/help_window.h"
#include "support/qt_test_app.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// Build folder of the program, where the built help collection is expected; HelpCollectionPath
// turns a folder into the collection's path.
const std::filesystem::path kBin = TUNDRIX_BIN_DIR;
// The help project is read as XML straight from the source tree, so the test checks the collection
// against what the project lists, not against a fixed list.
const QString kProject = QStringLiteral(TUNDRIX_TEST_DATA "/../../help/tundrix.qhp");

// Every page lookup and keyword link is compared against this URL, so a page must be named exactly
// as the project's file entry names it, for example "contour.html".
QUrl PageUrl(const QString& file) { return QUrl(QStringLiteral("qthelp://tundrix.help/doc/") + file); }

// The help project's pages and (keyword, page) pairs, as written.
struct HelpProject {
    QStringList pages;
    QList<QPair<QString, QString>> keywords;
};

// Returns an empty project when the file cannot be opened, so the page-count assertion below
// reports the missing project instead of passing on nothing.
HelpProject ReadProject() {
    HelpProject p;
    QFile f(kProject);
    if (!f.open(QIODevice::ReadOnly)) return p;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        // Only start tags matter; text, end tags and the document's own start and end are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("file")) {
            // readElementText reads up to the matching end tag, so the loop continues after this
            // file entry.
            const QString name = xml.readElementText();
            // Only HTML files count as pages; other files listed in the project are left out of
            // the page check.
            if (name.endsWith(QLatin1String(".html"))) p.pages << name;
        } else if (xml.name() == QLatin1String("keyword")) {
            // A keyword with a missing attribute gives an empty string here, which then matches no
            // page.
            p.keywords.append({xml.attributes().value(QLatin1String("name")).toString(),
                               xml.attributes().value(QLatin1String("ref")).toString()});
        }
    }
    return p;
}

// The help models fill after the window opens, so this polls for up to 5000 ms; it is false on
// timeout and for a null model.
bool WaitForRows(QAbstractItemModel* model) {
    return QTest::qWaitFor([model] { return model && model->rowCount() > 0; }, 5000);
}

class Help : public ::testing::Test {
protected:
    void SetUp() override { testing::EnsureQtApp(); }
};

TEST_F(Help, TheCollectionHoldsEveryPageAndEachPageItsKeywords) {
    const HelpProject project = ReadProject();
    // At least 15 pages, which rules out reading an empty or wrong project file.
    ASSERT_GE(project.pages.size(), 15) << "no help project at " << kProject.toStdString();
    HelpWindow help(HelpCollectionPath(kBin));
    ASSERT_TRUE(help.Ready()) << "no help collection in " << kBin;
    QHelpEngine& engine = *help.engine;
    for (const QString& page : project.pages) {
        SCOPED_TRACE(page.toStdString());
        // fileData gives an empty array for a page that is not in the collection, so the title
        // check fails for it.
        const QByteArray html = engine.fileData(PageUrl(page));
        EXPECT_TRUE(html.contains("<title>")) << "the page is not in the collection";
        // Every page needs at least one keyword whose ref is exactly that page name.
        const bool keyed = std::any_of(project.keywords.begin(), project.keywords.end(),
                                       [&](const auto& k) { return k.second == page; });
        EXPECT_TRUE(keyed) << "no keyword leads to this page";
    }
    for (const auto& [word, page] : project.keywords) {
        SCOPED_TRACE(word.toStdString());
        bool found = false;
        // A keyword can lead to several pages; one link to the expected page is enough, and found
        // stays true once set.
        for (const QHelpLink& link : engine.documentsForKeyword(word)) found = found || link.url == PageUrl(page);
        EXPECT_TRUE(found) << "the index does not lead to " << page.toStdString();
    }
    // Where the recovery folder lies is said in the help.
    EXPECT_TRUE(engine.fileData(PageUrl(QStringLiteral("recovery.html")))
                    .contains("~/.local/state/tundrix/recovery"));
}

TEST_F(Help, TheCollectionServesFromAnyFolderItIsCopiedToEvenReadOnly) {
    // As after an installation: the two files beside a program elsewhere.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    for (const char* name : {"Tundrix.qhc", "Tundrix.qch"})
        std::filesystem::copy_file(kBin / name, folder / name);
    // Write permission is taken away, so opening the collection must not need to create anything
    // in that folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        // The window lives only inside this block, so the collection is let go before the folder
        // is made writable again.
        HelpWindow help(HelpCollectionPath(folder));
        EXPECT_TRUE(help.Ready());
        EXPECT_TRUE(help.engine->fileData(PageUrl(QStringLiteral("index.html"))).contains("Tundrix"));
    }
    // Restored so that QTemporaryDir can remove the folder when the test ends.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST_F(Help, F1AndTheTwoItemsOpenTheRightViewAndShutdownClosesIt) {
    AppState state;
    state.programFolder = kBin;
    ScriptedPlatform platform;
    frmSystem w(state, platform);
    w.show();
    // The help window does not exist until the first help command creates it.
    ASSERT_EQ(w.help, nullptr);  // made at the first help command
    // F1 in a tool window of the main window, as the data entry window, too.
    QWidget other(&w, Qt::Tool);
    other.show();
    // F1 goes to this tool window, not to the main window, so the key must be handled for the main
    // window's tool windows too.
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    QTest::keyClick(&other, Qt::Key_F1);
    ASSERT_NE(w.help, nullptr);
    HelpWindow& help = *w.help;
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.tabs->currentWidget(), help.contents);
    // The first opening shows the contents tab at the start page.
    EXPECT_EQ(help.page->source(), PageUrl(QStringLiteral("index.html")));
    EXPECT_TRUE(help.page->toPlainText().contains(QStringLiteral("Tundrix ヘルプ")));
    ASSERT_TRUE(WaitForRows(help.contents->model()));
    // The contents tree leads to the pages.
    const QModelIndex top = help.contents->model()->index(0, 0);
    // The pages hang under the first top-level entry of the contents tree.
    EXPECT_GE(help.contents->model()->rowCount(top), 15);

    // Text left over from earlier; the search command must clear it.
    help.txtKeyword->setText(QStringLiteral("left from before"));
    w.mnuHelpSearch->trigger();
    EXPECT_EQ(help.tabs->currentWidget(), help.indexPage);
    EXPECT_EQ(help.txtKeyword->text(), QString());
    EXPECT_TRUE(help.txtKeyword->hasFocus() || !QApplication::focusWidget());
    ASSERT_TRUE(WaitForRows(help.index->model()));
    QSet<QString> words;
    for (const auto& k : ReadProject().keywords) words.insert(k.first);
    // A QSet counts each keyword name once, because several pairs can share a name while the index
    // lists that name only once.
    EXPECT_EQ(help.index->model()->rowCount(), words.size());  // the whole index, unfiltered

    // A word typed narrows the index; Enter shows the page of the chosen keyword.
    help.txtKeyword->setText(QStringLiteral("等値線作成"));
    ASSERT_GE(help.index->model()->rowCount(), 1);
    // Return opens the selected index entry, so one is chosen first.
    help.index->setCurrentIndex(help.index->model()->index(0, 0));
    QTest::keyClick(help.txtKeyword, Qt::Key_Return);
    EXPECT_EQ(help.page->source(), PageUrl(QStringLiteral("contour.html")));

    w.mnuHelpContents->trigger();
    EXPECT_EQ(help.tabs->currentWidget(), help.contents);
    EXPECT_EQ(help.page->source(), PageUrl(QStringLiteral("contour.html")));  // the page stays
    // No beep means that none of the help commands failed.
    EXPECT_EQ(platform.beeps, 0);

    w.ShutDown();
    EXPECT_FALSE(help.isVisible());
}

// An empty temporary folder as the program folder, so no collection is found there; the window
// still opens and names the missing collection file.
TEST_F(Help, AMissingCollectionBeepsAndSaysSoInTheWindow) {
    QTemporaryDir empty;
    AppState state;
    state.programFolder = empty.path().toStdString();
    ScriptedPlatform platform;
    frmSystem w(state, platform);
    w.mnuHelpContents->trigger();
    ASSERT_NE(w.help, nullptr);
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_TRUE(w.help->isVisible());
    EXPECT_TRUE(w.help->page->toPlainText().contains(QStringLiteral("Tundrix.qhc")));
    w.ShutDown();
}

}  // namespace
}  // namespace tundrix
