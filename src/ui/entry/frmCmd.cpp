// The data entry window at work: the outcomes it applies, the record and
// mode it shows, the focus it moves.

#include "ui/entry/frmCmd.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "app/grid_coordinates.h"
#include "ui/common/platform.h"

namespace tundrix {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Utf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Every command's outcome leaves through onOutcome alone; if it is empty, nothing is applied, not
// even to this window.
void frmCmd::Run(const Outcome& o) {
    if (onOutcome) onOutcome(o);
}

// Judges the edit by comparing the text last taken with the box's text now. When refused, `front`
// counts the characters both share at the start. For example, before "12" and after "1a2" give
// front = 1, so "12" comes back with the cursor at 1.
bool frmCmd::TakeEdit(QLineEdit* box, EntryBox kind) {
    const QString before = taken_.value(box);
    if (!RefusesTyping(state_.session.editMode, kind, before.toStdString(), box->text().toStdString())) return true;
    // The box does not take it: back to what it held, the cursor where the
    // refused characters would have gone.
    int front = 0;
    const QString after = box->text();
    while (front < before.size() && front < after.size() && before[front] == after[front]) ++front;
    {
        // Blocking signals keeps the restoring setText from firing textChanged, so taken_ still
        // holds `before`.
        const QSignalBlocker block(box);
        box->setText(before);
        box->setCursorPosition(front);
    }
    // The refusal goes through Run like any command, so the beep and notice reach every window.
    Run(Refused());
    return false;
}

// Each optional part is applied only when the outcome carries it. The entry fill is always passed
// on because ShowEntry checks its parts one by one. The record's plane X/Y is refreshed last in
// every case.
void frmCmd::ApplyToEntry(const Outcome& o) {
    if (o.modeChanged) ShowModeControls(*o.modeChanged);
    ShowEntry(o.entry);
    if (o.confirmEnabled) cmdDataSet->setEnabled(*o.confirmEnabled);
    if (o.cursorText) ShowCursorText(Utf8(*o.cursorText));
    if (o.cursorPlaneText) lblPlaneCursor->setText(Utf8(*o.cursorPlaneText));
    if (o.showLabels) ShowLabels(state_.survey.itemLabels, state_.survey.labelMask);
    // A refusal says why until the next command does something else.
    if (o.notice) {
        lblNotice->setText(Utf8(*o.notice));
        lblNotice->show();
    } else if (!o.cursorText && lblNotice->isVisible()) {
        lblNotice->hide();
    }
    if (o.focus) MoveFocus(*o.focus);
    ShowRecordPlane();
}

void frmCmd::ShowRecordPlane() {
    const std::string text = CurrentRecordPlaneText(state_);
    // With no plane text the label is emptied, so the bare "記録 " prefix never shows.
    lblPlaneRecord->setText(text.empty() ? QString() : QStringLiteral("記録 ") + Utf8(text));
}

void frmCmd::ShowModeControls(EditMode mode) {
    const ModeControls c = ControlsForMode(mode);
    setWindowTitle(QString::fromUtf8(c.caption));
    setAccessibleName(windowTitle());
    lblPoint[0]->setText(QString::fromUtf8(c.firstRowLabel));
    lblPoint[0]->setAccessibleName(lblPoint[0]->text());
    NameCoordinateBoxes(lblPoint[0]->text());
    // Labels 9–17 and boxes 6–11 make up the second (end) row; the first row is always shown.
    for (int i = 9; i < 18; ++i) lblPoint[static_cast<std::size_t>(i)]->setVisible(c.endRowVisible);
    for (int i = 6; i < 12; ++i) txtPoint[static_cast<std::size_t>(i)]->setVisible(c.endRowVisible);
    for (std::size_t i = 0; i < 10; ++i) {
        for (QLineEdit* box : {txtPLabel[i], txtPData[i]}) {
            // Read-only and enabled move together, so a locked box can neither take the focus nor
            // be typed in.
            box->setReadOnly(!c.itemsEditable);
            box->setEnabled(c.itemsEditable);
        }
    }
    txtPointName->setReadOnly(!c.descriptionEditable);
    txtPointName->setEnabled(c.descriptionEditable);
    // Locking the description also empties it, so no stale text stays on show.
    if (!c.descriptionEditable) txtPointName->clear();
    cmdAllMap->setVisible(c.zoomButtonsVisible);
    cmdZoomUp->setVisible(c.zoomButtonsVisible);
    cmdZoomDown->setVisible(c.zoomButtonsVisible);
    cmdDataNew->setVisible(c.dataButtonsVisible);
    cmdDataDel->setVisible(c.dataButtonsVisible);
    cmdDataIns->setVisible(c.dataButtonsVisible);
    // 入力決定 is visible in every mode; whether it can be pressed comes only from confirmEnabled.
    cmdDataSet->setVisible(true);
}

void frmCmd::SetText(QLineEdit* box, const std::string& text) {
    box->setText(Utf8(text));
    // Cursor at 0 so that a long text shows its beginning.
    box->setCursorPosition(0);
}

void frmCmd::ShowEntry(const EntryFill& fill) {
    // The start row fills boxes 0–5 and the end row fills boxes 6–11; a row that is absent keeps
    // its text.
    for (std::size_t i = 0; i < 6; ++i) {
        if (fill.startRow) SetText(txtPoint[i], (*fill.startRow)[i]);
        if (fill.endRow) SetText(txtPoint[i + 6], (*fill.endRow)[i]);
    }
    if (fill.colorMark) MarkColor(*fill.colorMark);
    if (fill.description) SetText(txtPointName, *fill.description);
    if (fill.page) {
        // settingPage_ makes the valueChanged handler in Wire return early, so a page set from
        // here does not start a page command.
        settingPage_ = true;
        hsbPData->setMaximum(fill.page->maximum);
        hsbPData->setValue(fill.page->value);
        settingPage_ = false;
        lblPage->setText(Utf8(fill.page->label));
    }
    if (fill.items) {
        for (std::size_t i = 0; i < 10; ++i) SetText(txtPData[i], (*fill.items)[i]);
    }
}

void frmCmd::ShowArea(const ViewRange& view) { ApplyToEntry(tundrix::ShowArea(view)); }

void frmCmd::ShowLabels(const ItemLabels& labels, std::uint32_t labelMask) {
    for (std::size_t i = 0; i < 10; ++i) SetText(txtPLabel[i], labels[i]);
    // Bit 0 drives the description box and bits 1–10 drive items 1–10. For example, mask 0b101
    // checks chkLabel[0] and chkLabel[2].
    for (std::size_t bit = 0; bit <= 10; ++bit) chkLabel[bit]->setChecked(((labelMask >> bit) & 1u) != 0);
}

void frmCmd::MarkColor(int index) {
    // Only swatches 0–6 are framed or unframed; an index outside 0–6 leaves all of them unframed.
    for (int i = 0; i < 7; ++i) {
        QFrame* swatch = picPoinColor[static_cast<std::size_t>(i)];
        // A sunken border, light below and right, so that it shows on the black swatch too.
        swatch->setFrameStyle(i == index ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
        swatch->setLineWidth(2);
    }
}


void frmCmd::ShowCursorText(const QString& text) { lblCurPrint->setText(text); }

void frmCmd::MoveFocus(FocusMove move) {
    QWidget* to = nullptr;
    // A negative index wraps to a huge size_t and fails the bounds checks below, so it moves the
    // focus nowhere.
    const auto i = static_cast<std::size_t>(move.index);
    switch (move.target) {
        case FocusTarget::ZoomInButton: to = cmdZoomUp; break;
        case FocusTarget::ConfirmButton: to = cmdDataSet; break;
        case FocusTarget::CoordinateBox: to = i < txtPoint.size() ? txtPoint[i] : nullptr; break;
        case FocusTarget::ItemLabelBox: to = i < txtPLabel.size() ? txtPLabel[i] : nullptr; break;
        case FocusTarget::ItemValueBox: to = i < txtPData.size() ? txtPData[i] : nullptr; break;
    }
    if (!to) return;
    to->setFocus(Qt::OtherFocusReason);
    // Selecting a text box's contents lets the next keystroke replace them.
    if (auto* box = qobject_cast<QLineEdit*>(to)) box->selectAll();
}

EntryTexts frmCmd::Texts() const {
    EntryTexts t;
    // Boxes 0–11 in order, then the description, then the ten item values.
    for (std::size_t i = 0; i < 12; ++i) t.coordinates[i] = txtPoint[i]->text().toStdString();
    t.description = txtPointName->text().toStdString();
    for (std::size_t i = 0; i < 10; ++i) t.items[i] = txtPData[i]->text().toStdString();
    return t;
}

void frmCmd::closeEvent(QCloseEvent* e) {
    // Closing is ignored until AllowClose is called. The position is remembered only when a close
    // is accepted.
    if (!closeAllowed_) {
        e->ignore();
        return;
    }
    RememberPosition(*this, state_.Remembered(ToolWindow::Cmd));
    e->accept();
}

}  // namespace tundrix
