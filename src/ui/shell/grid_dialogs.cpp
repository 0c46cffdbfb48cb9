/*
 * Builds the two coordinate dialogs of the View menu: one to move to a place, one to type a plane
 * position. Each dialog gathers its fields and, on confirm, passes them to its take callback. An
 * empty returned string accepts the dialog, and a non-empty one is shown in the dark red error
 * line while the dialog stays open. With no callback set, confirm simply accepts. Editing a text
 * field clears the error line. The zone boxes list the plane zones with their EPSG codes and carry
 * the zone number as item data.
 */
#include "ui/shell/grid_dialogs.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tundrix {
namespace {

// Sets the object name and the accessible description to the design name, and the accessible name
// to the spoken text.
void Name(QWidget* w, const char* spoken, const char* design) {
    w->setObjectName(QString::fromUtf8(design));
    w->setAccessibleName(QString::fromUtf8(spoken));
    w->setAccessibleDescription(QString::fromUtf8(design));
}

// Item data is the zone number, which the dialogs read back with currentData. The start index
// clamps the zone, so 0 (the automatic choice) or any value below the range selects the first
// zone, and any value above it selects the last.
QComboBox* ZoneBox(int zone, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (int z = kFirstPlaneZone; z <= kLastPlaneZone; ++z)
        box->addItem(QString::fromStdString(PlaneZoneName(z) + "系 (EPSG:" + std::to_string(PlaneZoneEpsg(z)) + ")"), z);
    box->setCurrentIndex(std::clamp(zone, kFirstPlaneZone, kLastPlaneZone) - kFirstPlaneZone);
    return box;
}

// Starts empty; word wrap lets a long refusal message run over several lines instead of widening
// the dialog.
QLabel* ErrorLine(QWidget* parent) {
    auto* l = new QLabel(parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::darkRed);
    l->setPalette(pal);
    l->setWordWrap(true);
    return l;
}

}  // namespace

frmJump::frmJump(int zone, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmJump"));
    setWindowTitle(QStringLiteral("移動"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("frmJump"));
    // The item index is cast straight to JumpKind in KindChanged and Confirm, so these items must
    // stay in the enum's order: mesh code, position, plane.
    cmbJumpKind = new QComboBox(this);
    cmbJumpKind->addItem(QStringLiteral("メッシュコード"));
    cmbJumpKind->addItem(QStringLiteral("緯度経度"));
    cmbJumpKind->addItem(QStringLiteral("平面直角座標 X Y (m)"));
    Name(cmbJumpKind, "移動先の種類", "cmbJumpKind");
    txtJump = new QLineEdit(this);
    txtJump->setMinimumWidth(320);
    Name(txtJump, "移動先", "txtJump");
    cmbJumpZone = ZoneBox(zone, this);
    Name(cmbJumpZone, "座標系", "cmbJumpZone");
    lblJumpHint = new QLabel(this);
    Name(lblJumpHint, "入力例", "lblJumpHint");
    lblJumpError = ErrorLine(this);
    Name(lblJumpError, "入力の誤り", "lblJumpError");
    cmdJumpOK = new QPushButton(QStringLiteral("移動"), this);
    Name(cmdJumpOK, "移動", "cmdJumpOK");
    cmdJumpOK->setDefault(true);
    cmdJumpCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Name(cmdJumpCancel, "ｷｬﾝｾﾙ", "cmdJumpCancel");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("種類"), cmbJumpKind);
    form->addRow(QStringLiteral("移動先"), txtJump);
    form->addRow(QStringLiteral("座標系"), cmbJumpZone);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdJumpOK);
    buttons->addWidget(cmdJumpCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(lblJumpHint);
    all->addWidget(lblJumpError);
    all->addLayout(buttons);

    // Qt 6 lets the int-argument currentIndexChanged connect to this slot, which takes no
    // arguments and ignores the index.
    connect(cmbJumpKind, &QComboBox::currentIndexChanged, this, &frmJump::KindChanged);
    connect(cmdJumpOK, &QPushButton::clicked, this, &frmJump::Confirm);
    connect(cmdJumpCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only on the user's typing, not on setText, so the error line clears as soon
    // as the user corrects the entry.
    connect(txtJump, &QLineEdit::textEdited, lblJumpError, &QLabel::clear);
    // Called once by hand, because setting up the first item does not emit currentIndexChanged;
    // this fills the hint and the zone box's enabled state.
    KindChanged();
    txtJump->setFocus();
}

void frmJump::KindChanged() {
    const auto kind = static_cast<JumpKind>(cmbJumpKind->currentIndex());
    // The zone matters only for plane coordinates; for the other kinds the box stays visible but
    // greyed out.
    cmbJumpZone->setEnabled(kind == JumpKind::Plane);
    switch (kind) {
        case JumpKind::MeshCode: lblJumpHint->setText(QStringLiteral("例: 6441 / 644142 / 64414277 (9、10 桁も可)")); break;
        case JumpKind::Position:
            lblJumpHint->setText(QStringLiteral("例: 北緯43度3分5.2秒東経141度20分0秒 / 430305.2,1412000.0"));
            break;
        case JumpKind::Plane: lblJumpHint->setText(QStringLiteral("例: -104969.003 -74676.252 (X 北, Y 東, m)")); break;
    }
    // Switching kind also drops any error left over from the previous kind.
    lblJumpError->clear();
}

void frmJump::Confirm() {
    // The zone is always passed, even when the box is disabled; the callback decides whether it is
    // used.
    const std::string why =
        take ? take(static_cast<JumpKind>(cmbJumpKind->currentIndex()), txtJump->text().toStdString(),
                    cmbJumpZone->currentData().toInt())
             : std::string();
    if (why.empty()) {
        accept();
        return;
    }
    lblJumpError->setText(QString::fromStdString(why));
    // Focus goes back to the text so the user can correct it and confirm again.
    txtJump->setFocus();
}

// When twoRows is false the row box stays disabled at index 0, so Confirm always reports the start
// row.
frmPlaneInput::frmPlaneInput(int zone, bool twoRows, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPlaneInput"));
    setWindowTitle(QStringLiteral("座標入力"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("frmPlaneInput"));
    cmbPlaneZone = ZoneBox(zone, this);
    Name(cmbPlaneZone, "座標系", "cmbPlaneZone");
    txtPlaneX = new QLineEdit(this);
    Name(txtPlaneX, "X (北, m)", "txtPlaneX");
    txtPlaneY = new QLineEdit(this);
    Name(txtPlaneY, "Y (東, m)", "txtPlaneY");
    cmbPlaneRow = new QComboBox(this);
    cmbPlaneRow->addItem(QStringLiteral("始点"));
    cmbPlaneRow->addItem(QStringLiteral("終点"));
    // Only the Area and Line modes pass true here (see OpenPlaneInput), offering the choice
    // between the start row and the end row.
    cmbPlaneRow->setEnabled(twoRows);
    Name(cmbPlaneRow, "入れる行", "cmbPlaneRow");
    lblPlaneNote = new QLabel(QStringLiteral("位置はﾌｧｲﾙと同じ 0.1秒 (約3 m) に丸めて入ります。"), this);
    Name(lblPlaneNote, "丸めの注意", "lblPlaneNote");
    lblPlaneError = ErrorLine(this);
    Name(lblPlaneError, "入力の誤り", "lblPlaneError");
    cmdPlaneOK = new QPushButton(QStringLiteral("OK"), this);
    Name(cmdPlaneOK, "OK", "cmdPlaneOK");
    cmdPlaneOK->setDefault(true);
    cmdPlaneCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Name(cmdPlaneCancel, "ｷｬﾝｾﾙ", "cmdPlaneCancel");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("座標系"), cmbPlaneZone);
    form->addRow(QStringLiteral("X (北, m)"), txtPlaneX);
    form->addRow(QStringLiteral("Y (東, m)"), txtPlaneY);
    form->addRow(QStringLiteral("入れる行"), cmbPlaneRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPlaneOK);
    buttons->addWidget(cmdPlaneCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(lblPlaneNote);
    all->addWidget(lblPlaneError);
    all->addLayout(buttons);
    connect(cmdPlaneOK, &QPushButton::clicked, this, &frmPlaneInput::Confirm);
    connect(cmdPlaneCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtPlaneX, &QLineEdit::textEdited, lblPlaneError, &QLabel::clear);
    connect(txtPlaneY, &QLineEdit::textEdited, lblPlaneError, &QLabel::clear);
    txtPlaneX->setFocus();
}

void frmPlaneInput::Confirm() {
    // The end row is the second item, so endRow is true only when index 1 is chosen.
    const std::string why = take ? take(cmbPlaneZone->currentData().toInt(), txtPlaneX->text().toStdString(),
                                        txtPlaneY->text().toStdString(), cmbPlaneRow->currentIndex() == 1)
                                 : std::string();
    if (why.empty()) {
        accept();
        return;
    }
    // On a refusal the message is shown and the dialog stays open with the entered values kept.
    lblPlaneError->setText(QString::fromStdString(why));
}

}  // namespace tundrix
