#include "ui/entry/frmData.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTimer>

#include "app/app_state.h"
#include "app/point_list.h"
#include "base/rounding.h"
#include "ui/common/platform.h"
#include "ui/entry/point_list_model.h"

namespace tundrix {

namespace {

// The grid keeps a margin of 10 twips round it.
int Margin() { return TwipsToPixels(10); }

}  // namespace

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
    model = new PointListModel(state_.survey, this);
    grdData->setModel(model);
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setTextElideMode(Qt::ElideNone);
    grdData->setWordWrap(false);
    grdData->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grdData->setCornerButtonEnabled(false);

    const int rowHeight = RowHeight();
    QHeaderView* top = grdData->horizontalHeader();
    top->setFont(font());
    top->setTextElideMode(Qt::ElideNone);
    top->setSectionResizeMode(QHeaderView::Interactive);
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

    connect(grdData, &QTableView::clicked, this, [this](const QModelIndex& at) { Clicked(at.column() + 1); });
    // Enter (or a screen reader's activation) on a cell acts as a click.
    connect(grdData, &QTableView::activated, this, [this](const QModelIndex& at) { Clicked(at.column() + 1); });
    connect(top, &QHeaderView::sectionClicked, this, [this](int section) { Clicked(section + 1); });
}

frmData::~frmData() = default;

int frmData::RowHeight() const { return fontMetrics().height() + 6; }

void frmData::Open() {
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    loading_ = true;
    FillPointList();
    const QSize guessed = FrameExtra();
    PlaceOnScreen();
    show();
    // Framed as it was shown (a platform that knows its frames at once).
    if (FrameExtra() != guessed) PlaceOnScreen(frameGeometry().topLeft());
    loading_ = false;
    PointListOpened(state_);
    // A window manager frames the window only once it is shown: fit it again
    // with its frame, so that its close box cannot end up off the screen.
    QTimer::singleShot(300, this, [this] {
        if (isVisible() && !isMinimized()) PlaceOnScreen(frameGeometry().topLeft());
    });
}

QSize frmData::FrameExtra() const {
    const QSize own = frameGeometry().size() - size();
    if (own.width() > 0 || own.height() > 0) return own;
    // Not framed yet: the main window's frame is the best guess.
    if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        return (main->frameGeometry().size() - main->size()).expandedTo(QSize(0, 0));
    return {0, 0};
}

void frmData::PlaceOnScreen(std::optional<QPoint> at) {
    const QRect area = platform_.AvailableArea();
    const QSize frame = FrameExtra();
    // Only as wide as the columns that start within the screen's width; the
    // others are reached with the scroll bar.
    const int fitted = PointListFittedWidth(widths_, PixelsToTwips(area.width()));
    const int gridWidth = TwipsToPixels(fitted) + 2 * grdData->frameWidth();
    const int gridHeight = static_cast<int>(RoundEven(16.5 * RowHeight()));
    if (!at) {
        const auto& remembered = state_.Remembered(ToolWindow::Data);
        at = remembered ? QPoint(TwipsToPixels(remembered->left), TwipsToPixels(remembered->top)) : area.topLeft();
    }
    // Never larger than the free part of the screen, and inside it.
    const ScreenBox box = FitIntoArea({area.left(), area.top(), area.width(), area.height()}, {at->x(), at->y()},
                                      gridWidth + 2 * Margin() + frame.width(),
                                      gridHeight + 2 * Margin() + frame.height());
    const QSize client(box.width - frame.width(), box.height - frame.height());
    if (size() != client) resize(client);
    grdData->setGeometry(Margin(), Margin(), client.width() - 2 * Margin(), client.height() - 2 * Margin());
    // Always moved, even to where it is: the place is the program's, not one
    // the window manager picks.
    move(box.left, box.top);
}

void frmData::FillPointList() {
    model->Refill();
    ApplyWidths();
}

void frmData::FillRowLabels() {
    model->RefillLabels();
    const FontTextMeasure measure(grdData->font());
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
    for (std::size_t c = 1; c < widths_.size(); ++c)
        top->resizeSection(static_cast<int>(c) - 1, TwipsToPixels(widths_[c]));
    top->setUpdatesEnabled(true);
}

void frmData::ApplyOutcome(const Outcome& o) {
    if (!state_.session.pointListOpen) return;
    if (o.refreshPointList) {
        FillPointList();
    } else if (o.refreshListLabels) {
        FillRowLabels();
    }
}

void frmData::Clicked(int column) {
    if (onOutcome) onOutcome(PointListClicked(state_, column));
}

void frmData::closeEvent(QCloseEvent* e) {
    RememberPosition(*this, state_.Remembered(ToolWindow::Data));
    PointListClosed(state_);
    e->accept();
}

void frmData::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (loading_ || isMinimized()) return;
    grdData->setGeometry(Margin(), Margin(), width() - 2 * Margin(), height() - 2 * Margin());
}

}  // namespace tundrix
