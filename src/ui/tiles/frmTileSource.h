#pragma once
// 表示 → 背景地図 → その他...: the URL template of a tile server, or an
// MBTiles file chosen with 参照..., and the credit to show with it.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tundrix {

class frmTileSource : public QDialog {
    Q_OBJECT
public:
    frmTileSource(const QString& location, QWidget* parent = nullptr);

    QLineEdit* txtSource;
    QPushButton* cmdBrowse;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    QString Location() const;
};

}  // namespace tundrix
