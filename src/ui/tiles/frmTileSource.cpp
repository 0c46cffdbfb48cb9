/*
 * A small dialog that edits one location, either a tile URL template or an MBTiles file, starting
 * from the location given. 参照 can fill the field from a file dialog. OK and Cancel simply accept
 * or reject the dialog. The caller reads Location afterwards, and checking whether the location is
 * empty or usable is left to the caller.
 */
#include "ui/tiles/frmTileSource.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tundrix {

frmTileSource::frmTileSource(const QString& location, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTileSource"));
    setAccessibleDescription(QStringLiteral("frmTileSource"));
    setWindowTitle(QStringLiteral("背景地図 - その他"));
    auto* grid = new QGridLayout(this);
    auto* lblSource = new QLabel(QStringLiteral("タイルの URL ({z}/{x}/{y} を含む) または MBTiles ファイル(&U):"), this);
    // The field starts with the given location, so reopening the dialog shows the last one used.
    txtSource = new QLineEdit(location, this);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    txtSource->setAccessibleName(QStringLiteral("タイルの URL または MBTiles ファイル"));
    txtSource->setAccessibleDescription(QStringLiteral("txtSource"));
    txtSource->setPlaceholderText(QStringLiteral("https://example.org/tiles/{z}/{x}/{y}.png"));
    txtSource->setMinimumWidth(420);
    lblSource->setBuddy(txtSource);
    cmdBrowse = new QPushButton(QStringLiteral("参照(&B)..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setAccessibleName(QStringLiteral("参照"));
    cmdBrowse->setAccessibleDescription(QStringLiteral("cmdBrowse"));
    auto* lblNote = new QLabel(
        QStringLiteral("サーバーの利用規約に従ってください。取得したタイルはキャッシュに保存され、オフラインでも表示されます。"), this);
    lblNote->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(QStringLiteral("OK"));
    cmdOK->setAccessibleDescription(QStringLiteral("cmdOK"));
    // As the default button, OK is pressed by Enter in the text field.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(QStringLiteral("キャンセル"));
    cmdCancel->setAccessibleDescription(QStringLiteral("cmdCancel"));
    grid->addWidget(lblSource, 0, 0, 1, 2);
    grid->addWidget(txtSource, 1, 0);
    grid->addWidget(cmdBrowse, 1, 1);
    grid->addWidget(lblNote, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("MBTiles ファイルを開く"), QString(),
                                                          QStringLiteral("MBTiles (*.mbtiles);;すべてのファイル (*)"));
        // A cancelled file dialog returns an empty name, which leaves the field as it was.
        if (!file.isEmpty()) txtSource->setText(file);
    });
}

// The surrounding whitespace is trimmed, so a field holding only spaces reads as empty.
QString frmTileSource::Location() const { return txtSource->text().trimmed(); }

}  // namespace tundrix
