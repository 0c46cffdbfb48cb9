/*
 * A non-modal tool window for contour lines, showing the session's contour dialog state: the item
 * list, an evaluation grid read live through EvaluationGridModel, and a log. Each user action goes
 * to a free function (ChooseContourItem, PickContourCell, RunContourCommand, OutputContourCommand)
 * that changes the state. The window then redraws the parts concerned and passes the Outcome to
 * onOutcome. OpenContourDialog and CloseContourDialog bracket each showing, and
 * state_.session.contourDialogOpen tells whether the window is already up.
 */
#include "ui/contour/frmMakeLine.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <array>
#include <vector>

#include "app/app_state.h"
#include "base/rounding.h"
#include "ui/common/platform.h"

namespace tundrix {
namespace {

void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void Name(QWidget* w, const QString& spoken, const char* design) {
    // The design name serves as both object name and accessible description, while the visible
    // label is what is spoken.
    w->setObjectName(QString::fromUtf8(design));
    w->setAccessibleName(spoken);
    w->setAccessibleDescription(QString::fromUtf8(design));
}

QFont WindowFont(const char* family, double points) {
    QFont f(QString::fromUtf8(family));
    f.setPointSizeF(points);
    return f;
}

QString Utf8(const std::string& s) { return QString::fromStdString(s); }

constexpr int kRowHeightTwips = 240;
constexpr int kEmptyColumnTwips = 960;

}  // namespace

// ------------------------------------------------------------ the grid

QVariant EvaluationGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Cells are read from the grid on each call; the model keeps no copy, so it must be told when
    // the grid changes.
    if (role == Qt::DisplayRole) return Utf8(grid_.Cell(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

void EvaluationGridModel::Refill() {
    // An empty reset makes the views ask again for every cell after the grid was refilled
    // elsewhere.
    beginResetModel();
    endResetModel();
}

void EvaluationGridModel::MarkChanged(int column) {
    // Only row 2 is signalled, the row that Pick redraws after a pick in it.
    const QModelIndex mark = index(2, column);
    emit dataChanged(mark, mark, {Qt::DisplayRole});
}

void EvaluationGridView::keyPressEvent(QKeyEvent* e) {
    // Space on the current cell picks it as a click would; other keys keep the table's own
    // handling.
    if (e->key() == Qt::Key_Space && currentIndex().isValid()) {
        emit picked(currentIndex());
        return;
    }
    QTableView::keyPressEvent(e);
}

// ------------------------------------------------------------ the window

frmMakeLine::frmMakeLine(AppState& state, Platform& platform, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      platform_(platform),
      dialog_(state.session.contour) {
    setObjectName(QStringLiteral("frmMakeLine"));
    setWindowTitle(QStringLiteral("等値線作成"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("frmMakeLine"));
    setModal(false);
    setSizeGripEnabled(false);
    setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    setFont(WindowFont("ＭＳ Ｐゴシック", 9));
    // Build must come first, since the Show methods fill the widgets it creates.
    Build();
    ShowItemList();
    ShowGrid();
    ShowLogAndButtons();
}

void frmMakeLine::Build() {
    auto label = [this](QLabel*& l, const char* design, const char* text, int left, int top, int width, int height) {
        l = new QLabel(QString::fromUtf8(text), this);
        Name(l, l->text(), design);
        Place(l, left, top, width, height);
    };
    label(lblListName, "lblListName", "選択項目", 180, 120, 1935, 195);
    cmbListName = new QComboBox(this);
    Name(cmbListName, QStringLiteral("選択項目"), "cmbListName");
    cmbListName->setEditable(false);
    Place(cmbListName, 180, 420, 1935, 300);
    lblListName->setBuddy(cmbListName);
    connect(cmbListName, &QComboBox::activated, this, [this](int index) {
        // activated fires only for the user's choice, not for setCurrentIndex in ShowItemList, so
        // filling the list never chooses an item.
        ChooseContourItem(state_, dialog_, index);
        if (dialog_.chosenItem >= 0) ShowGrid();
    });

    label(lblListValue, "lblListValue", "設定値", 2460, 120, 1935, 195);
    txtListValue = new QLineEdit(this);
    Name(txtListValue, QStringLiteral("設定値"), "txtListValue");
    Place(txtListValue, 2460, 420, 1935, 270);
    lblListValue->setBuddy(txtListValue);

    label(lblspt, "lblspt", "評価ﾎﾟｲﾝﾄ指定", 180, 780, 1635, 195);
    model_ = new EvaluationGridModel(dialog_.grid, this);
    grdspt = new EvaluationGridView(this);
    Name(grdspt, QStringLiteral("評価ﾎﾟｲﾝﾄ指定"), "grdspt");
    grdspt->setModel(model_);
    grdspt->setFont(WindowFont("ＭＳ ゴシック", 9));
    grdspt->horizontalHeader()->hide();
    grdspt->verticalHeader()->hide();
    // Rows keep one fixed height; column widths are set by ShowGrid.
    grdspt->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdspt->verticalHeader()->setDefaultSectionSize(TwipsToPixels(kRowHeightTwips));
    grdspt->horizontalHeader()->setMinimumSectionSize(1);
    grdspt->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is only for picking: no editing, no eliding, and Tab moves to the next control
    // rather than between cells.
    grdspt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdspt->setTextElideMode(Qt::ElideNone);
    grdspt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdspt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdspt->setTabKeyNavigation(false);
    Place(grdspt, 180, 1080, 4215, 975);
    lblspt->setBuddy(grdspt);
    // Mouse clicks and the space key both end in Pick.
    connect(grdspt, &QTableView::clicked, this, &frmMakeLine::Pick);
    connect(grdspt, &EvaluationGridView::picked, this, &frmMakeLine::Pick);

    lblresult = new QLabel(this);
    Name(lblresult, QStringLiteral("実行結果"), "lblresult");
    lblresult->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblresult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblresult->setTextFormat(Qt::PlainText);
    lblresult->setAutoFillBackground(true);
    QPalette white = lblresult->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    lblresult->setPalette(white);
    Place(lblresult, 180, 2160, 4215, 1155);

    auto button = [this](QPushButton*& b, const char* design, const char* text, int left) {
        b = new QPushButton(QString::fromUtf8(text), this);
        Name(b, b->text(), design);
        Place(b, left, 3420, 1155, 315);
    };
    button(cmdOk, "cmdOk", "実行", 720);
    button(cmdCan, "cmdCan", "終了", 1980);
    button(cmdMake, "cmdMake", "ライン出力", 3240);
    // Only the run button is default, so Enter runs the command and never outputs lines or closes
    // the window.
    cmdOk->setDefault(true);
    cmdCan->setAutoDefault(false);
    cmdMake->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &frmMakeLine::RunCommand);
    // The close button goes through close(), so closeEvent records the position and closes the
    // dialog state.
    connect(cmdCan, &QPushButton::clicked, this, &frmMakeLine::close);
    connect(cmdMake, &QPushButton::clicked, this, &frmMakeLine::OutputCommand);
}

void frmMakeLine::ShowItemList() {
    cmbListName->clear();
    for (const std::string& label : dialog_.itemList) cmbListName->addItem(Utf8(label));
    // A chosenItem of -1 leaves the combo box with no current entry.
    cmbListName->setCurrentIndex(dialog_.chosenItem);
}

void frmMakeLine::ShowGrid() {
    model_->Refill();
    QHeaderView* columns = grdspt->horizontalHeader();
    const EvaluationGrid& grid = dialog_.grid;
    if (grid.Empty()) {
        // For an empty grid, only the first column is sized.
        columns->resizeSection(0, TwipsToPixels(kEmptyColumnTwips));
    } else {
        // 1.1 times the wider of header and value, as measured in the grid's
        // font; the cell's own text margins come on top, so that the text
        // shows whole. Figures are of one width in the windows' fonts, so a
        // header is measured once for each length of its number, and each
        // distinct value once: a list of thousands of points fills at once.
        const QFontMetrics metrics(grdspt->font());
        // Leaves room for the focus frame on both sides, plus one pixel on each side.
        const int margins = 2 * (grdspt->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdspt) + 1);
        QHash<QString, int> valueWidths;
        std::array<int, 8> headerWidths{};
        const int count = grid.ColumnCount();
        std::vector<int> widths(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) {
            const std::size_t digits = std::to_string(c + 1).size();
            // Header widths are indexed by the number of digits in the column number, capped at 7,
            // so columns 10 to 99 share headerWidths[2].
            int& header = headerWidths[std::min(digits, headerWidths.size() - 1)];
            if (header == 0) header = metrics.horizontalAdvance(Utf8(grid.Cell(0, c)));
            const QString value = Utf8(grid.Cell(1, c));
            auto known = valueWidths.find(value);
            if (known == valueWidths.end()) known = valueWidths.insert(value, metrics.horizontalAdvance(value));
            // For example, a widest text of 1000 twips gives 1100 twips; this becomes pixels, and
            // the margins are added.
            const auto twips = RoundEven(1.1 * PixelsToTwips(std::max(header, *known)));
            widths[static_cast<std::size_t>(c)] = TwipsToPixels(static_cast<int>(twips)) + margins;
        }
        // Section by section with the header's updates and signals held back;
        // the view lays itself out once afterwards.
        {
            const QSignalBlocker quiet(columns);
            columns->setUpdatesEnabled(false);
            for (int c = 0; c < count; ++c) columns->resizeSection(c, widths[static_cast<std::size_t>(c)]);
            columns->setUpdatesEnabled(true);
        }
        // One layout pass for all the widths instead of one per section.
        grdspt->doItemsLayout();
        grdspt->viewport()->update();
    }
    // Each showing puts the current cell back on the first cell.
    grdspt->setCurrentIndex(model_->index(0, 0));
}

void frmMakeLine::ShowLogAndButtons() {
    const QString shown = Utf8(dialog_.log.Text());
    lblresult->setText(shown);
    // Read as what it shows; while it shows nothing, by what it is.
    const QString spoken = shown.trimmed();
    lblresult->setAccessibleName(spoken.isEmpty() ? QStringLiteral("実行結果") : spoken);
    // The output button follows CanOutput; closeEvent also turns it off.
    cmdMake->setEnabled(dialog_.CanOutput());
}

void frmMakeLine::Report(const Outcome& o) {
    // When onOutcome is unset, the outcome is dropped.
    if (onOutcome) onOutcome(o);
}

void frmMakeLine::Open() {
    // Open (also while hidden with a minimised main window): only brought up.
    const bool loaded = state_.session.contourDialogOpen;
    // The flag is read before the call, so OpenContourDialog is told whether the window was
    // already open.
    OpenContourDialog(state_, dialog_, loaded);
    if (loaded) {
        // Already open: the window is un-minimised and brought forward, without being refilled or
        // moved.
        if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
        return;
    }
    ShowItemList();
    ShowGrid();
    ShowLogAndButtons();
    if (const auto& at = state_.Remembered(ToolWindow::MakeLine)) {
        MoveToRemembered(*this, at);
    } else {
        // Centred on the screen, in whole twips as the layout counts them.
        const QSize screen = platform_.ScreenSize();
        // For example, a screen 19200 twips wide and a window of 4800 give a left edge of 7200;
        // the whole twips become pixels only at the end.
        const int left = (PixelsToTwips(screen.width()) - kWidthTwips) / 2;
        const int top = (PixelsToTwips(screen.height()) - kHeightTwips) / 2;
        move(TwipsToPixels(left), TwipsToPixels(top));
    }
    show();
    raise();
    activateWindow();
}

void frmMakeLine::ShowDialogAnew() {
    // Does nothing while the window is closed; the next Open fills it anyway.
    if (!state_.session.contourDialogOpen) return;
    ShowItemList();
    ShowGrid();
}

void frmMakeLine::Pick(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int column = index.column();
    const Outcome o = PickContourCell(state_, dialog_, row, column);
    // A pick in row 2 redraws that cell; a pick in any other row moves the current cell to the top
    // of its column.
    if (row == 2) {
        model_->MarkChanged(column);
    } else {
        grdspt->setCurrentIndex(model_->index(0, column));
    }
    Report(o);
}

void frmMakeLine::RunCommand() {
    // The busy pointer covers only the run and is cleared before the log is redrawn.
    platform_.SetBusy(true);
    const Outcome o = RunContourCommand(state_, dialog_, txtListValue->text().toStdString());
    platform_.SetBusy(false);
    ShowLogAndButtons();
    Report(o);
}

void frmMakeLine::OutputCommand() {
    // Checked again here, so the slot does nothing while the state does not allow output.
    if (!dialog_.CanOutput()) return;
    const Outcome o = OutputContourCommand(state_, dialog_);
    ShowLogAndButtons();
    Report(o);
}

// Escape comes through reject. Routing it through close() makes closeEvent run, which QDialog's
// own reject does not do.
void frmMakeLine::reject() { close(); }

void frmMakeLine::closeEvent(QCloseEvent* e) {
    // A hidden window's place is not recorded, so any earlier remembered place stays.
    if (isVisible()) RememberPosition(*this, state_.Remembered(ToolWindow::MakeLine));
    CloseContourDialog(state_, dialog_);
    // Turned off at once, so nothing can be output after closing until the next Open redraws the
    // buttons.
    cmdMake->setEnabled(false);
    e->accept();
}

}  // namespace tundrix
