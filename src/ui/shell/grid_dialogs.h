#pragma once
// The two small dialogs of grid coordinates: 移動 (go to a mesh code, a
// position or an X/Y) and 座標入力 (an X/Y into the current record's
// position boxes). Each asks its `take` callback on OK: an empty answer
// closes the dialog, any other text is the reason it stays open, shown in
// one line under the boxes.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "coords/jump.h"

namespace tundrix {

class frmJump : public QDialog {
    Q_OBJECT
public:
    // `zone` the zone shown first (11..13).
    frmJump(int zone, QWidget* parent = nullptr);

    // What the surveyor chose; its answer as above.
    std::function<std::string(JumpKind kind, const std::string& text, int zone)> take;

    QComboBox* cmbJumpKind;
    QLineEdit* txtJump;
    QComboBox* cmbJumpZone;
    QLabel* lblJumpHint;
    QLabel* lblJumpError;
    QPushButton* cmdJumpOK;
    QPushButton* cmdJumpCancel;

private:
    void KindChanged();
    void Confirm();
};

class frmPlaneInput : public QDialog {
    Q_OBJECT
public:
    // `twoRows`: the record has an end point too (a line, the area square).
    frmPlaneInput(int zone, bool twoRows, QWidget* parent = nullptr);

    std::function<std::string(int zone, const std::string& x, const std::string& y, bool endRow)> take;

    QComboBox* cmbPlaneZone;
    QLineEdit* txtPlaneX;
    QLineEdit* txtPlaneY;
    QComboBox* cmbPlaneRow;
    QLabel* lblPlaneNote;
    QLabel* lblPlaneError;
    QPushButton* cmdPlaneOK;
    QPushButton* cmdPlaneCancel;

private:
    void Confirm();
};

}  // namespace tundrix
