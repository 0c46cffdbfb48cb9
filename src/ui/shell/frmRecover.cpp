/*
 * Shows a modal list of recovery entries and reports which one the user picked. The constructor
 * keeps its own copy of the entries in entries_ and adds one list row per entry in the same order,
 * so a row index is also an entry index. Chosen relies on that match to turn the current row back
 * into a file path. The 開く button and item activation both accept the dialog, and the caller reads
 * Chosen only after that.
 */
#include "ui/shell/frmRecover.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tundrix {

frmRecover::frmRecover(const std::vector<RecoveryEntry>& entries, const std::filesystem::path& folder,
                       QWidget* parent)
    : QDialog(parent), entries_(entries) {
    setObjectName(QStringLiteral("frmRecover"));
    setWindowTitle(QStringLiteral("復元データを開く"));
    setAccessibleName(QStringLiteral("復元データを開く"));
    setAccessibleDescription(QStringLiteral("frmRecover"));

    // With no entries the label says there is nothing to recover; otherwise it states the
    // newest-first order. Both forms show the folder.
    lblFolder = new QLabel(entries.empty() ? QStringLiteral("復元データはありません。\n場所: %1")
                                                 .arg(QString::fromStdString(folder.string()))
                                           : QStringLiteral("新しい順 (場所: %1)")
                                                 .arg(QString::fromStdString(folder.string())),
                           this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setAccessibleName(lblFolder->text());
    lblFolder->setAccessibleDescription(QStringLiteral("lblFolder"));

    lstRecovery = new QListWidget(this);
    lstRecovery->setObjectName(QStringLiteral("lstRecovery"));
    lstRecovery->setAccessibleName(QStringLiteral("復元データの一覧"));
    lstRecovery->setAccessibleDescription(QStringLiteral("lstRecovery"));
    for (const RecoveryEntry& e : entries_) lstRecovery->addItem(QString::fromStdString(RecoveryEntryText(e)));
    // The list is made 40 pixels wider than its widest entry's text.
    lstRecovery->setMinimumWidth(lstRecovery->sizeHintForColumn(0) + 40);
    // The newest entry is preselected, so 開く works without a click. With no entries no row is
    // current, and Chosen returns nullopt.
    if (!entries_.empty()) lstRecovery->setCurrentRow(0);

    cmdOpen = new QPushButton(QStringLiteral("開く"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setAccessibleName(QStringLiteral("開く"));
    cmdOpen->setAccessibleDescription(QStringLiteral("cmdOpen"));
    cmdOpen->setDefault(true);
    cmdOpen->setEnabled(!entries_.empty());
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(QStringLiteral("キャンセル"));
    cmdCancel->setAccessibleDescription(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFolder);
    layout->addWidget(lstRecovery);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstRecovery, &QListWidget::itemActivated, this, [this] { accept(); });
    // Row is -1 when no item is current, which greys 開く.
    connect(lstRecovery, &QListWidget::currentRowChanged, this, [this](int row) { cmdOpen->setEnabled(row >= 0); });
}

std::optional<std::filesystem::path> frmRecover::Chosen() const {
    const int row = lstRecovery->currentRow();
    // Guards against row -1 and any row past the copied entries.
    if (row < 0 || row >= static_cast<int>(entries_.size())) return std::nullopt;
    return entries_[static_cast<std::size_t>(row)].file;
}

}  // namespace tundrix
