#pragma once
// The help window: the program's help collection "Tundrix.qhc" (built from
// the pages in help/ and lying in the program folder beside the program),
// with a contents tree, a keyword index and the page shown.

#include <QLineEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWidget>
#include <filesystem>

class QHelpEngine;
class QHelpContentWidget;
class QHelpIndexWidget;

namespace tundrix {

// The help collection's file name, and where it lies: in the program folder.
inline constexpr const char* kHelpCollectionName = "Tundrix.qhc";
std::filesystem::path HelpCollectionPath(const std::filesystem::path& programFolder);

enum class HelpView { Contents, Index };

// Shows the pages of the collection; links inside a page stay in it.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine& engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine& engine_;
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the collection read-only; Ready() tells whether it holds pages.
    explicit HelpWindow(const std::filesystem::path& collection, QWidget* parent = nullptr);

    bool Ready() const { return ready_; }
    // "目次(&C)" and F1: the contents, at the first page when none is shown yet.
    void ShowContents();
    // "ｷｰﾜｰﾄﾞで検索(&S)...": the index with an empty search word.
    void ShowIndex();
    // Shows one page of the collection (a qthelp:// address).
    void ShowPage(const QUrl& url);

    QHelpEngine* engine;
    QTabWidget* tabs;
    QHelpContentWidget* contents;  // 目次
    QWidget* indexPage;            // キーワード: the search word over the index
    QLineEdit* txtKeyword;
    QHelpIndexWidget* index;
    HelpBrowser* page;

private:
    void ShowWindow();
    bool ready_ = false;
};

}  // namespace tundrix
