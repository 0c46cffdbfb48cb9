#pragma once
// The sheet selection: the user marks the terrain sheets to load on a small
// picture of Hokkaido. The choice is left in the selection flags.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "geo/terrain.h"

namespace tundrix {

class Platform;

class frmStart : public QDialog {
    Q_OBJECT
public:
    frmStart(std::array<bool, kSheetCount>& selection, Platform& platform, QWidget* parent = nullptr);

    // Clears the flags, shows the dialog modally; true when confirmed.
    bool ShowSheetSelection();
    // The same, with the sheets of `offered` marked when the window opens
    // (the choice of the last run), so that 範囲決定 takes them at once.
    bool ShowSheetSelection(const std::array<bool, kSheetCount>& offered);

    std::int16_t SelectedCount() const { return selectedCount_; }
    bool Changed() const { return changed_; }

    QLabel* Label1;
    QPushButton* Command1;  // "範囲決定"
    QPushButton* Command2;  // "キャンセル"
    std::array<QWidget*, kSheetCount> maru{};

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Open();
    std::array<bool, kSheetCount>& selection_;
    Platform& platform_;
    QPixmap picture_;
    std::int16_t selectedCount_ = 0;
    bool changed_ = false;
    bool confirmed_ = false;
};

}  // namespace tundrix
