/*
 * Builds and runs the point list window: a read-only, single-selection table whose model reads
 * `state_.survey`, with one column per point and the field labels as the vertical header. `Open`
 * refills the model, works out the column widths in twips, converts them to pixels, sizes the
 * window to fit, places it and shows it. `loading_` keeps `resizeEvent` from re-laying the grid
 * while that happens. Cell clicks, activations and header clicks all reach `Clicked` with a
 * 1-based column. While the list is open, `ApplyOutcome` keeps it in step, and `closeEvent` stores
 * its position for the next `Open`.
 */
#include "survey/ui/frmData.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QResizeEvent>

#include "app/app_state.h"
#include "app/point_list.h"
#include "base/rounding.h"
#include "base/ui/platform.h"
#include "survey/ui/point_list_model.h"

namespace tundrix {

namespace {

// The grid keeps a margin of 10 twips round it.
int Margin() { return TwipsToPixels(10); }

}  // namespace

// The custom hint with only title and close hints leaves no minimise or maximise buttons on this
// tool window.
frmData::frmData(AppState& state, Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      platform_(platform) {
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral("ポイントデータ一覧"));
    setAccessibleName(QStringLiteral("ポイントデータ一覧"));
    setAccessibleDescription(QStringLiteral("frmData"));
    resize(TwipsToPixels(5385), TwipsToPixels(4080));

    grdData = new QTableView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setAccessibleName(QStringLiteral("ポイントデータの表"));
    grdData->setAccessibleDescription(QStringLiteral("grdData"));
    // The model is parented to this window, so Qt deletes it with the window.
    model = new PointListModel(state_.survey, this);
    grdData->setModel(model);
    // Cells are display only: a click picks a point instead of starting an edit.
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setTextElideMode(Qt::ElideNone);
    grdData->setWordWrap(false);
    grdData->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grdData->setCornerButtonEnabled(false);

    // The same height serves the column header and every row, so the header lines up with the
    // label rows.
    const int rowHeight = RowHeight();
    QHeaderView* top = grdData->horizontalHeader();
    top->setFont(font());
    top->setTextElideMode(Qt::ElideNone);
    top->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of 1 keeps the header from raising small computed widths to its default minimum.
    top->setMinimumSectionSize(1);
    top->setDefaultAlignment(Qt::AlignCenter);
    top->setHighlightSections(false);
    top->setFixedHeight(rowHeight);
    QHeaderView* side = grdData->verticalHeader();
    side->setFont(font());
    side->setTextElideMode(Qt::ElideNone);
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setMinimumSectionSize(1);
    side->setDefaultSectionSize(rowHeight);
    side->setDefaultAlignment(Qt::AlignCenter);
    side->setHighlightSections(false);
    grdData->move(Margin(), Margin());

    // The model's column 0 is `widths_` index 1, because index 0 is the label column. So clicking
    // the third point column (index 2) passes 3.
    connect(grdData, &QTableView::clicked, this, [this](const QModelIndex& at) { Clicked(at.column() + 1); });
    // Enter (or a screen reader's activation) on a cell acts as a click.
    connect(grdData, &QTableView::activated, this, [this](const QModelIndex& at) { Clicked(at.column() + 1); });
    // Clicking a point's header picks the point, just as clicking its cells does.
    connect(top, &QHeaderView::sectionClicked, this, [this](int section) { Clicked(section + 1); });
}

frmData::~frmData() = default;

// Six pixels of padding above the font height: a 16-pixel font gives 22-pixel rows.
int frmData::RowHeight() const { return fontMetrics().height() + 6; }

void frmData::Open() {
    // If the window is already shown, it is only brought to the front, with no refill or resize.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // The window is hidden here, so the resize below is delivered on `show()`. `loading_` stays
    // set until after that, so `resizeEvent` does not override the geometry set here.
    loading_ = true;
    FillPointList();
    // Only as wide as the columns that start within the screen's width; the
    // others are reached with the scroll bar.
    const int fitted = PointListFittedWidth(widths_, PixelsToTwips(platform_.ScreenSize().width()));
    // The frame is added on both sides so the fitted columns are not clipped by it.
    const int gridWidth = TwipsToPixels(fitted) + 2 * grdData->frameWidth();
    // The grid is 16.5 row heights tall: 22-pixel rows give 363 pixels.
    const int gridHeight = static_cast<int>(RoundEven(16.5 * RowHeight()));
    resize(gridWidth + 2 * Margin(), gridHeight + 2 * Margin());
    grdData->setGeometry(Margin(), Margin(), gridWidth, gridHeight);
    // A position is remembered only after an earlier close has stored it.
    const auto& remembered = state_.Remembered(ToolWindow::Data);
    if (remembered) {
        MoveToRemembered(*this, remembered);
    } else {
        move(0, 0);
    }
    show();
    loading_ = false;
    PointListOpened(state_);
}

void frmData::FillPointList() {
    // Widths are measured after the refill because they come from the same survey data.
    model->Refill();
    ApplyWidths();
}

void frmData::FillRowLabels() {
    model->RefillLabels();
    const FontTextMeasure measure(grdData->font());
    // `widths_[0]` is updated so the stored widths match the header. If nothing has been filled
    // yet, only the header width changes.
    const int width = PointListLabelWidth(state_.survey.itemLabels, measure);
    if (!widths_.empty()) widths_[0] = width;
    grdData->verticalHeader()->setFixedWidth(TwipsToPixels(width));
}

void frmData::ApplyWidths() {
    const FontTextMeasure measure(grdData->font());
    widths_ = PointListColumnWidths(state_.survey, measure);
    grdData->verticalHeader()->setFixedWidth(TwipsToPixels(widths_[0]));
    QHeaderView* top = grdData->horizontalHeader();
    // With updates on, each resize finds the section's place on the screen
    // anew, which walks every section before it: thousands of points would
    // take seconds. Off, the header lays the sections out once afterwards.
    top->setUpdatesEnabled(false);
    // `widths_[c]` belongs to header section c-1; index 0 went to the vertical header above.
    for (std::size_t c = 1; c < widths_.size(); ++c)
        top->resizeSection(static_cast<int>(c) - 1, TwipsToPixels(widths_[c]));
    top->setUpdatesEnabled(true);
}

void frmData::ApplyOutcome(const Outcome& o) {
    // While the list is closed, outcomes are ignored; `Open` refills everything anyway.
    if (!state_.session.pointListOpen) return;
    // A full refresh already includes the labels, so it takes precedence over a label-only
    // refresh.
    if (o.refreshPointList) {
        FillPointList();
    } else if (o.refreshListLabels) {
        FillRowLabels();
    }
}

void frmData::Clicked(int column) {
    // If nothing is connected to `onOutcome`, the click's outcome is dropped.
    if (onOutcome) onOutcome(PointListClicked(state_, column));
}

void frmData::closeEvent(QCloseEvent* e) {
    // The position is stored here so the next `Open` can restore it.
    RememberPosition(*this, state_.Remembered(ToolWindow::Data));
    PointListClosed(state_);
    e->accept();
}

void frmData::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Outside loading and minimising, the grid follows the window, keeping the margin on every
    // side.
    if (loading_ || isMinimized()) return;
    grdData->setGeometry(Margin(), Margin(), width() - 2 * Margin(), height() - 2 * Margin());
}

}  // namespace tundrix
