#pragma once
// The point list "ポイントデータ一覧": every point side by side in the grid
// grdData, one column per point, one row per field. A click on a point's
// column makes it the current point. It stays in step with the data through
// ApplyOutcome while it is open.

#include <QTableView>
#include <QWidget>
#include <functional>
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
    // else the screen's top-left corner) and shown, and the list is open.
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
    int RowHeight() const;
    // The label column's and each point column's width, from the data.
    void ApplyWidths();

    AppState& state_;
    Platform& platform_;
    bool loading_ = false;
    std::vector<int> widths_;  // twips, the label column first, as last filled
};

}  // namespace tundrix
