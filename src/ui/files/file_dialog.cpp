/*
 * Builds and runs the program's file dialogs and save questions on top of Qt's own QFileDialog and
 * QMessageBox, with Japanese labels. MakeFileDialog turns a FileDialogRequest into a configured
 * dialog: it splits the request's filter into Qt name filters, keeps a parallel list of their
 * extensions, and switches the default suffix when the user picks another filter.
 * QtFileDialogs::ChooseFile runs that dialog through the Platform in a loop, remembers the chosen
 * folder for the next dialog, and asks before overwriting when the request carries the overwrite
 * flag. AskToSave maps a three-button message box onto SaveAnswer.
 */
#include "ui/files/file_dialog.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "ui/common/platform.h"

namespace tundrix {

namespace {

// The bit of FileDialogRequest::flags that ChooseFile tests before asking about overwriting.
constexpr int kOverwritePrompt = 0x2;  // OFN_OVERWRITEPROMPT

QString Utf8(const std::string& s) { return QString::fromStdString(s); }

// "*.csv" -> "csv"; nothing for a pattern that names no one extension.
QString ExtensionOf(const QString& pattern) {
    // Examples: "*.csv" gives "csv"; "*.*" and "*.txt;*.log" give nothing, because of the '*' or
    // ';'; a bare "*." gives nothing through the size test.
    const QString p = pattern.trimmed();
    if (!p.startsWith(QStringLiteral("*.")) || p.size() < 3) return {};
    const QString ext = p.mid(2);
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char(';')) ? QString() : ext;
}

// Qt reads a filter's patterns from the parentheses at the end of its label;
// a label without them gets its pattern there.
QString QtFilter(const FilterEntry& entry) {
    const QString label = Utf8(entry.label).trimmed();
    const QString pattern = Utf8(entry.pattern).trimmed();
    // Example: label "CSV (*.csv)" with pattern "*.csv" is kept as is; label "CSV" becomes "CSV
    // (*.csv)".
    if (label.endsWith(QLatin1Char(')')) && label.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))) return label;
    return label + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

// The two texts of the dialog's file list that Qt's Japanese translation
// leaves in English: a folder's type and the modification time, which Qt
// writes in the desktop's language whatever the program speaks.
class JapaneseFileListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
        if (!files) return;
        // Columns of QFileSystemModel: 2 is the type, 3 the modification date. Other columns and
        // other models keep Qt's text.
        if (index.column() == 2 && files->isDir(index)) {
            option->text = QStringLiteral("フォルダ");
        } else if (index.column() == 3) {
            const QDateTime modified = files->lastModified(index);
            // The format is fixed, so only the digits depend on the locale; an invalid time keeps
            // Qt's text.
            if (modified.isValid()) option->text = QLocale().toString(modified, QStringLiteral("yyyy/MM/dd HH:mm"));
        }
    }
};

}  // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, const QString& folder,
                                            QWidget* parent) {
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    auto dialog = std::make_unique<QFileDialog>(parent, Utf8(request.title));
    QFileDialog* d = dialog.get();
    d->setObjectName(QStringLiteral("CommDlg"));
    d->setAccessibleName(Utf8(request.title));
    d->setAccessibleDescription(QStringLiteral("CommDlg"));
    // Qt's own dialog everywhere: the same on every desktop, and reachable
    // by screen readers and the tests.
    d->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own overwrite question is turned off so that ChooseFile can ask its own.
    d->setOption(QFileDialog::DontConfirmOverwrite);  // asked by QtFileDialogs, in Japanese
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setLabelText(QFileDialog::LookIn, QStringLiteral("ﾌｧｲﾙの場所:"));
    d->setLabelText(QFileDialog::FileName, QStringLiteral("ﾌｧｲﾙ名:"));
    d->setLabelText(QFileDialog::FileType, QStringLiteral("ﾌｧｲﾙの種類:"));
    d->setLabelText(QFileDialog::Accept, save ? QStringLiteral("保存") : QStringLiteral("開く"));
    d->setLabelText(QFileDialog::Reject, QStringLiteral("ｷｬﾝｾﾙ"));
    d->setItemDelegate(new JapaneseFileListDelegate(d));
    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setAccessibleName(QStringLiteral("ﾌｧｲﾙ名"));

    QStringList filters;
    QStringList extensions;
    for (const FilterEntry& e : SplitFilter(request.filter)) {
        filters << QtFilter(e);
        extensions << ExtensionOf(Utf8(e.pattern));
    }
    if (!filters.isEmpty()) d->setNameFilters(filters);
    // filterIndex counts from 1, and 0 or less means the first filter. Example: 2 selects
    // filters[1]; an index past the last filter selects nothing, so Qt's default stays.
    const int index = request.filterIndex > 0 ? request.filterIndex - 1 : 0;
    if (index < filters.size()) d->selectNameFilter(filters[index]);
    // A name typed without an extension gets the default one, and after the
    // user picks another filter that filter's extension.
    d->setDefaultSuffix(Utf8(request.defaultExtension));
    // filters and extensions are filled together, so index i of one matches the other. The lambda
    // holds copies of both lists. A filter with no single extension leaves the current suffix as
    // it was.
    QObject::connect(d, &QFileDialog::filterSelected, d, [d, filters, extensions](const QString& chosen) {
        const qsizetype i = filters.indexOf(chosen);
        if (i >= 0 && !extensions[i].isEmpty()) d->setDefaultSuffix(extensions[i]);
    });
    if (!folder.isEmpty()) d->setDirectory(folder);
    d->selectFile(Utf8(request.fileName));
    return dialog;
}

QtFileDialogs::QtFileDialogs(Platform& platform, QWidget* parent) : platform_(platform), parent_(parent) {}

std::string QtFileDialogs::ChooseFile(const FileDialogRequest& request) {
    FileDialogRequest shown = request;
    for (;;) {
        const std::unique_ptr<QFileDialog> dialog =
            MakeFileDialog(shown, startFolder ? startFolder() : folder_, parent_);
        // Both Cancel and an empty selection come back as an empty string.
        if (platform_.RunModal(*dialog) != QDialog::Accepted) return {};
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty() || files.first().isEmpty()) return {};
        const QFileInfo chosen(files.first());
        // The folder is remembered even if the overwrite question below is then answered no, so
        // the dialog reopens in that folder.
        folder_ = chosen.absolutePath();
        if (folderChosen) folderChosen(folder_);
        const bool save = request.kind == FileDialogRequest::Kind::Save;
        // Only a save that both has the flag and names an existing file is asked; No is the
        // default button.
        if (save && (request.flags & kOverwritePrompt) && chosen.exists()) {
            QMessageBox ask(QMessageBox::Question, Utf8(request.title),
                            QStringLiteral("%1 は既にあります。\n上書きしますか?").arg(chosen.fileName()),
                            QMessageBox::Yes | QMessageBox::No, parent_);
            ask.setObjectName(QStringLiteral("overwritePrompt"));
            ask.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
            ask.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
            ask.setDefaultButton(QMessageBox::No);
            if (platform_.RunModal(ask) != QMessageBox::Yes) {
                shown.fileName = chosen.fileName().toStdString();  // back to the dialog, the name kept
                continue;
            }
        }
        // The result is always an absolute path.
        return chosen.absoluteFilePath().toStdString();
    }
}

void QtFileDialogs::SetBusy(bool busy) { platform_.SetBusy(busy); }

SaveAnswer QtFileDialogs::AskToSave(const std::string& question) {
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Tundrix"), Utf8(question),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    ask.setObjectName(QStringLiteral("saveQuestion"));
    ask.setAccessibleName(Utf8(question));
    ask.setAccessibleDescription(QStringLiteral("saveQuestion"));
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    ask.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Enter means はい. Escape and the close box give Cancel, and so does any result other than Yes
    // or No, through the default case.
    ask.setDefaultButton(QMessageBox::Yes);
    ask.setEscapeButton(QMessageBox::Cancel);
    switch (platform_.RunModal(ask)) {
        case QMessageBox::Yes: return SaveAnswer::Yes;
        case QMessageBox::No: return SaveAnswer::No;
        default: return SaveAnswer::Cancel;
    }
}

}  // namespace tundrix
