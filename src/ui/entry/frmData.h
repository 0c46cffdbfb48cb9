#pragma once
// The point list "ポイントデータ一覧": every point side by side in the grid
// grdData, one column per point, one row per field. A click on a point's
// column makes it the current point. It stays in step with the data through
// ApplyOutcome while it is open.

#include <QTableView>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/outcome.h"

namespace tundrix {

struct AppState;
class Platform;
class PointListModel;

class frmData : public QWidget {
    Q_OBJECT
public:
    frmData(AppState& state, Platform& platform, QWidget* parent = nullptr);
    ~frmData() override;

    // "ﾎﾟｲﾝﾄﾃﾞｰﾀ一覧ｳｨﾝﾄﾞｳ(&P)": the focus when it is shown; otherwise it is
    // filled, fitted to the screen's width, placed (at its remembered place,
    // else the top-left corner of the screen's free area), kept inside that
    // area, and shown, and the list is open.
    void Open();
    // The whole grid anew from the data.
    void FillPointList();
    // The label column anew.
    void FillRowLabels();
    // The list's part of an outcome, while it is open: the whole grid or its labels.
    void ApplyOutcome(const Outcome& o);

    // Where a click's outcome goes (the data entry window and the map need it).
    std::function<void(const Outcome&)> onOutcome;

    QTableView* grdData = nullptr;
    PointListModel* model = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Clicked(int column);
    // Sized and placed inside the free part of the screen: at `at`, else at
    // the remembered place, else the free part's top-left corner.
    void PlaceOnScreen(std::optional<QPoint> at = std::nullopt);
    // The frame round the window (title bar and borders), pixels.
    QSize FrameExtra() const;
    int RowHeight() const;
    // The label column's and each point column's width, from the data.
    void ApplyWidths();

    AppState& state_;
    Platform& platform_;
    bool loading_ = false;
    std::vector<int> widths_;  // twips, the label column first, as last filled
};

}  // namespace tundrix
