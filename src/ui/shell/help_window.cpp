#include "ui/shell/help_window.h"

#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QSplitter>
#include <algorithm>
#include <QVBoxLayout>

namespace tundrix {
namespace {

// The first page of the collection (its namespace and virtual folder are
// those of help/tundrix.qhp).
const QUrl kFirstPage(QStringLiteral("qthelp://tundrix.help/doc/index.html"));

// Gives a widget its design name both as object name and as accessible description, and its spoken
// Japanese name as accessible name, so lookups by object name and screen readers both find it.
void Name(QWidget* w, const QString& spoken, const char* design) {
    w->setObjectName(QString::fromUtf8(design));
    w->setAccessibleName(spoken);
    w->setAccessibleDescription(QString::fromUtf8(design));
}

}  // namespace

std::filesystem::path HelpCollectionPath(const std::filesystem::path& programFolder) {
    return programFolder / kHelpCollectionName;
}

HelpBrowser::HelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
    // External links are not handed to the desktop; the browser itself follows links by setting
    // the new source, which is then fetched through loadResource.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() == QLatin1String("qthelp")) return engine_.fileData(name);
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(const std::filesystem::path& collection, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Tundrix ヘルプ"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("frmHelp"));
    resize(860, 620);

    engine = new QHelpEngine(QString::fromStdString(collection.string()), this);
    // The collection lies in the program folder, which an installation may
    // not let us write: read it as it is.
    engine->setReadOnly(true);
    // Ready only when the file exists, the engine sets up its data and at least one documentation
    // is registered; && stops early, so setupData is not tried on a missing file.
    ready_ = std::filesystem::exists(collection) && engine->setupData() &&
             !engine->registeredDocumentations().isEmpty();

    tabs = new QTabWidget(this);
    Name(tabs, QStringLiteral("目次とキーワード"), "tabHelp");
    contents = engine->contentWidget();
    Name(contents, QStringLiteral("目次"), "treeContents");
    tabs->addTab(contents, QStringLiteral("目次"));

    indexPage = new QWidget(tabs);
    Name(indexPage, QStringLiteral("キーワード"), "pageIndex");
    auto* indexLayout = new QVBoxLayout(indexPage);
    auto* prompt = new QLabel(QStringLiteral("キーワードを入力してください(&W):"), indexPage);
    Name(prompt, prompt->text(), "lblKeyword");
    txtKeyword = new QLineEdit(indexPage);
    Name(txtKeyword, QStringLiteral("キーワード"), "txtKeyword");
    // The &W mnemonic of the label moves the focus to the keyword box.
    prompt->setBuddy(txtKeyword);
    index = engine->indexWidget();
    Name(index, QStringLiteral("キーワード一覧"), "lstIndex");
    indexLayout->addWidget(prompt);
    indexLayout->addWidget(txtKeyword);
    indexLayout->addWidget(index);
    tabs->addTab(indexPage, QStringLiteral("キーワード"));

    page = new HelpBrowser(*engine, this);
    Name(page, QStringLiteral("ヘルプの本文"), "txtPage");

    auto* split = new QSplitter(this);
    split->addWidget(tabs);
    split->addWidget(page);
    split->setStretchFactor(1, 1);
    // Wide enough for the longest contents entry at its depth.
    split->setSizes({320, 540});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);

    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::ShowPage);
    // The tree is filled in the background; its first level opens once it is there.
    connect(engine->contentModel(), &QHelpContentModel::contentsCreated, contents, [this, split] {
        contents->expandToDepth(0);
        // The tree as wide as its longest entry, so that none is cut off.
        contents->resizeColumnToContents(0);
        // Width needed: the column plus both frame edges plus 16 pixels of slack, e.g. a 300-pixel
        // column in a 1-pixel frame needs 318.
        const int need = contents->columnWidth(0) + 2 * contents->frameWidth() + 16;
        const QList<int> sizes = split->sizes();
        // Widens the left pane only when it is too narrow, keeping the total: sizes 320 and 540
        // with need 400 become 400 and 460; the right pane never drops below 200, even if the
        // total then grows.
        if (sizes.size() == 2 && sizes[0] < need) split->setSizes({need, std::max(200, sizes[0] + sizes[1] - need)});
    });
    connect(txtKeyword, &QLineEdit::textChanged, index, [this](const QString& word) { index->filterIndices(word); });
    // Enter in the search word opens the page of the keyword chosen in the list.
    connect(txtKeyword, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { ShowPage(link.url); });
    // When a keyword leads to several documents, the first one is shown without asking which.
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links, const QString&) {
                if (!links.isEmpty()) ShowPage(links.first().url);
            });

    if (!ready_) {
        page->setPlainText(QStringLiteral("ヘルプファイル %1 が見つからないか、読めません。")
                               .arg(QString::fromStdString(collection.string())));
    }
}

void HelpWindow::ShowWindow() {
    // Clears only the minimized flag, keeping a maximized state, before showing, raising and
    // activating.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HelpWindow::ShowPage(const QUrl& url) {
    // An invalid address is ignored and the page shown stays.
    if (!url.isValid()) return;
    page->setSource(url);
}

void HelpWindow::ShowContents() {
    tabs->setCurrentWidget(contents);
    // The first page is loaded only while nothing has been shown, so reopening the contents keeps
    // the page being read.
    if (ready_ && page->source().isEmpty()) ShowPage(kFirstPage);
    ShowWindow();
    contents->setFocus();
}

void HelpWindow::ShowIndex() {
    tabs->setCurrentWidget(indexPage);
    // The search word is emptied and the filter removed, so the index lists every keyword each
    // time it opens.
    txtKeyword->clear();
    index->filterIndices(QString());
    if (ready_ && page->source().isEmpty()) ShowPage(kFirstPage);
    ShowWindow();
    txtKeyword->setFocus();
}

}  // namespace tundrix
