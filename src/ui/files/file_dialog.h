#pragma once
// The common file dialog of the file commands: Qt's own file dialog with the
// settings a command asks for (title, filter and filter index, default
// extension, the caption as the file name), run through the Platform so that
// window tests can script it. Saving over a file that exists is asked first
// in the program's words.

#include <QFileDialog>
#include <QString>
#include <functional>
#include <memory>

#include "app/file_menu.h"

namespace tundrix {

class Platform;

// The dialog as a command's settings make it, opening in `folder` (the
// current folder when empty).
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, const QString& folder,
                                            QWidget* parent);

class QtFileDialogs : public FileCommandHost {
public:
    QtFileDialogs(Platform& platform, QWidget* parent);
    std::string ChooseFile(const FileDialogRequest& request) override;
    void SetBusy(bool busy) override;
    // "変更を保存しますか？" in a message box with はい, いいえ and キャンセル
    // (Escape and the close box are キャンセル).
    SaveAnswer AskToSave(const std::string& question) override;
    // Where a dialog opens (else where the last file was chosen), and the
    // folder of each file chosen.
    std::function<QString()> startFolder;
    std::function<void(const QString&)> folderChosen;

private:
    Platform& platform_;
    QWidget* parent_;
    QString folder_;  // where the last file was chosen, for the next dialog
};

}  // namespace tundrix
