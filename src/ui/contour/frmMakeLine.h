#pragma once
// The contour-line dialog "等値線作成": a modeless tool window where the
// surveyor chooses an item, types the set value, marks the points that take
// part, runs the search ("実行", whose preview is drawn on the map picture)
// and turns the result into lines ("ライン出力"). Its rules live in
// app/contour_dialog.h; this window shows them.

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "app/contour_dialog.h"
#include "app/outcome.h"

namespace tundrix {

struct AppState;
class Platform;

// The evaluation-point grid's cells, read from the dialog's grid.
class EvaluationGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EvaluationGridModel(const EvaluationGrid& grid, QObject* parent = nullptr)
        : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_.ColumnCount(); }
    QVariant data(const QModelIndex& index, int role) const override;
    // The grid was filled anew / one column's mark changed.
    void Refill();
    void MarkChanged(int column);

private:
    const EvaluationGrid& grid_;
};

// The grid grdspt: a click, or the space bar on the current cell, picks it.
class EvaluationGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
signals:
    void picked(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class frmMakeLine : public QDialog {
    Q_OBJECT
public:
    // The client size in twips.
    static constexpr int kWidthTwips = 4650;
    static constexpr int kHeightTwips = 3795;

    frmMakeLine(AppState& state, Platform& platform, QWidget* parent = nullptr);

    // "等値ﾗｲﾝ作成(&E)": shows the dialog, loaded afresh (centred, or where it
    // was last closed) unless it is up already, which only raises it.
    void Open();
    // The item list and grid as the dialog's state now holds them (after a
    // command brought them up to date). Nothing while the dialog is closed.
    void ShowDialogAnew();

    // What the other windows must do after a pick or "ライン出力" (mode,
    // entry rows, redraw). Without it nothing else is told.
    std::function<void(const Outcome&)> onOutcome;

    const ContourDialog& Dialog() const { return dialog_; }

    QLabel* lblListName;
    QComboBox* cmbListName;
    QLabel* lblListValue;
    QLineEdit* txtListValue;
    QLabel* lblspt;
    EvaluationGridView* grdspt;
    QLabel* lblresult;
    QPushButton* cmdOk;
    QPushButton* cmdCan;
    QPushButton* cmdMake;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Build();
    void ShowItemList();
    void ShowGrid();
    void ShowLogAndButtons();
    void Pick(const QModelIndex& index);
    void RunCommand();
    void OutputCommand();
    void Report(const Outcome& o);

    AppState& state_;
    Platform& platform_;
    ContourDialog& dialog_;  // the edit session's
    EvaluationGridModel* model_;
};

}  // namespace tundrix
