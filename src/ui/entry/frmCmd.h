#pragma once
// The data entry window: the current record of the current edit mode, the
// pointer read-out, the data commands and (in Area mode) the zoom buttons.
// Its controls call the editor (app/editor.h); what the editor answers goes
// to onOutcome, and the part of it that concerns this window is applied by
// ApplyToEntry.

#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <functional>

#include "app/editor.h"
#include "app/outcome.h"
#include "geo/coordinates.h"
#include "survey/survey_data.h"

namespace tundrix {

struct AppState;

class frmCmd : public QWidget {
    Q_OBJECT
public:
    // The window's outer size in twips.
    static constexpr int kWidthTwips = 4650;
    static constexpr int kHeightTwips = 6150;  // with the two rows of plane X/Y and the GNSS line below

    explicit frmCmd(AppState& state, QWidget* parent = nullptr);

    // 座標入力 (cmdPlaneInput) asks the main window for its dialog.
    std::function<void()> onPlaneInput;
    // The current record's plane X/Y in lblPlaneRecord, as it now is.
    void ShowRecordPlane();

    // Where the outcomes of this window's commands go (beeps, redraws and
    // markers need the other windows). Without it only this window applies them.
    std::function<void(const Outcome&)> onOutcome;
    // The parts of an outcome that this window shows: a mode's controls, the
    // entry rows, "入力決定", the read-out, the focus.
    void ApplyToEntry(const Outcome& o);

    // Caption, row labels, locks and buttons of an edit mode.
    void ShowModeControls(EditMode mode);
    void ShowEntry(const EntryFill& fill);
    // The view's corners in the two coordinate rows, the other parts cleared (ShowArea).
    void ShowArea(const ViewRange& view);
    // The item labels in their boxes and the label mask in the check boxes.
    void ShowLabels(const ItemLabels& labels, std::uint32_t labelMask);
    // Swatch i gets a single-line border, every other visible swatch none.
    void MarkColor(int index);
    // The pointer position in lblCurPrint.
    // The pointer read-out, shown and spoken.
    void ShowCursorText(const QString& text);
    void MoveFocus(FocusMove move);
    // The texts "入力決定" reads.
    EntryTexts Texts() const;
    void AllowClose() { closeAllowed_ = true; }

    QPushButton* cmdDataNew;
    QPushButton* cmdDataDel;
    QPushButton* cmdDataIns;
    QPushButton* cmdDataSet;
    QPushButton* cmdDataPrint;
    QPushButton* cmdZoomUp;
    QPushButton* cmdZoomDown;
    QPushButton* cmdAllMap;
    QLabel* lblCursol1;
    QLabel* lblCurPrint;
    std::array<QLabel*, 18> lblPoint{};
    std::array<QLineEdit*, 12> txtPoint{};
    QLabel* lblPointColor;
    std::array<QFrame*, 8> picPoinColor{};
    std::array<QCheckBox*, 11> chkLabel{};
    QLabel* lblPoinName;
    QLineEdit* txtPointName;
    std::array<QLineEdit*, 10> txtPLabel{};
    std::array<QLineEdit*, 10> txtPData{};
    QLabel* lblPage;
    QScrollBar* hsbPData;
    // Plane rectangular X/Y of the pointer and of the current record.
    QLabel* lblPlaneCursor;
    QLabel* lblPlaneRecord;
    // Why a typed entry was refused, one short line; cleared by the next command.
    QLabel* lblNotice;
    QPushButton* cmdPlaneInput;
    // The GNSS receiver's state, one line (empty while not connected).
    QLabel* lblGnss = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Build();
    void Wire();
    void Name(QWidget* w, const QString& name, const QString& design);
    void NameCoordinateBoxes(const QString& firstRow);
    void Run(const Outcome& o);
    // A user's edit of `box`: refused (and undone, with a beep) when it adds
    // what the files cannot keep; otherwise true.
    bool TakeEdit(QLineEdit* box, EntryBox kind);
    void SetText(QLineEdit* box, const std::string& text);

    AppState& state_;
    bool closeAllowed_ = false;
    bool settingPage_ = false;
    int pageAtPress_ = 0;
    // Each box's text as last taken, to judge what an edit adds.
    QHash<QLineEdit*, QString> taken_;
};

}  // namespace tundrix
