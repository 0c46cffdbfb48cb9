#pragma once
// The data entry window: the current record of the current edit mode, the
// pointer read-out, the data commands and (in Area mode) the zoom buttons.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <array>

#include "geo/coordinates.h"
#include "survey/survey_data.h"

namespace tundrix {

struct AppState;
struct ViewRange;

class frmCmd : public QWidget {
    Q_OBJECT
public:
    // The window's outer size in twips.
    static constexpr int kWidthTwips = 4650;
    static constexpr int kHeightTwips = 5250;

    explicit frmCmd(AppState& state, QWidget* parent = nullptr);

    // Caption, row labels, locks and buttons of an edit mode.
    void ShowModeControls(EditMode mode);
    // The view's corners in the two coordinate rows; data fields cleared.
    void ShowArea(const ViewRange& view);
    // Swatch i gets a single-line border, every other visible swatch none.
    void MarkColor(int index);
    // The pointer position in lblCurPrint.
    void ShowCursor(GeoPoint p);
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

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    AppState& state_;
    bool closeAllowed_ = false;
};

}  // namespace tundrix
