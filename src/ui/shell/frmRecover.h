#pragma once
// "復元データを開く": the recovery files, newest first, each with the time it
// was written, its numbers of lines, points and texts and the project it
// was kept from; the chosen one is opened by the main window.

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/recovery.h"

namespace tundrix {

class frmRecover : public QDialog {
    Q_OBJECT
public:
    frmRecover(const std::vector<RecoveryEntry>& entries, const std::filesystem::path& folder, QWidget* parent = nullptr);

    // The file of the entry chosen (after 開く), if any.
    std::optional<std::filesystem::path> Chosen() const;

    QLabel* lblFolder = nullptr;
    QListWidget* lstRecovery = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::vector<RecoveryEntry> entries_;
};

}  // namespace tundrix
