// The data entry window's controls: built and placed as the design draws
// them, named for screen readers, and wired to the commands they start.

#include "ui/entry/frmCmd.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/painter_surface.h"

namespace tundrix {
namespace {

// Design coordinates are in twips; each of the four is converted to pixels on its own.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QFont WindowFont(const char* family, double points) {
    QFont f(QString::fromUtf8(family));
    f.setPointSizeF(points);
    return f;
}


// Each coordinate row has nine labels; for the second row, Build replaces the first entry with 終点.
constexpr std::array<const char*, 9> kRowLabels = {"始点", "北緯", "度", "分", "秒", "東経", "度", "分", "秒"};
constexpr std::array<int, 9> kRowLabelX = {60, 480, 1140, 1620, 2280, 2460, 3240, 3720, 4380};
constexpr std::array<int, 9> kRowLabelWidth = {375, 345, 180, 180, 180, 345, 180, 180, 195};
// Six boxes per row, latitude degrees, minutes and seconds, then the same for longitude. Each max
// length equals the length of its default text, for example 4 for "00.0" and 3 for "144".
constexpr std::array<int, 6> kBoxX = {840, 1320, 1800, 2820, 3420, 3900};
constexpr std::array<int, 6> kBoxWidth = {315, 315, 495, 435, 315, 495};
constexpr std::array<int, 6> kBoxLength = {2, 2, 4, 3, 2, 4};
constexpr std::array<const char*, 6> kBoxText = {"00", "00", "00.0", "144", "00", "00.0"};
constexpr std::array<const char*, 6> kBoxParts = {"北緯 度", "北緯 分", "北緯 秒", "東経 度", "東経 分", "東経 秒"};
// Eight names for eight swatches; Build hides the eighth.
constexpr std::array<const char*, 8> kColorNames = {"黒", "赤", "青", "緑", "マゼンタ", "シアン", "黄", "予備"};

// A text box that reports clicks and, for the item boxes, the row keys; it
// selects its whole text when it gets the focus if asked to.
class EntryLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Called on a left-button release, after the base class has handled it.
    std::function<void()> onClick;
    std::function<void(ItemKey)> onRowKey;
    bool selectOnFocus = false;

protected:
    // When the focus comes from a mouse press, that press then moves the cursor and clears this
    // selection, so the flag asks the release to select again.
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (!selectOnFocus) return;
        selectAll();
        // A mouse press places the cursor after this: select again on its release.
        focusedByMouse_ = e->reason() == Qt::MouseFocusReason;
    }
    // The flag is cleared after one use, so later clicks in a focused box place the cursor as
    // usual.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        if (focusedByMouse_) selectAll();
        focusedByMouse_ = false;
        if (e->button() == Qt::LeftButton && onClick) onClick();
    }
    // Only boxes with onRowKey (the item boxes) consume Up, Down and Enter. Every other key, and
    // every key in other boxes, goes to QLineEdit.
    void keyPressEvent(QKeyEvent* e) override {
        if (onRowKey) {
            switch (e->key()) {
                case Qt::Key_Up: onRowKey(ItemKey::Up); return;
                case Qt::Key_Down: onRowKey(ItemKey::Down); return;
                case Qt::Key_Return:
                case Qt::Key_Enter: onRowKey(ItemKey::Enter); return;  // types nothing
                default: break;
            }
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    bool focusedByMouse_ = false;
};

// A colour swatch that reports a click.
class Swatch : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onClick;

protected:
    // The click counts only if the release is still over the swatch; dragging off it cancels the
    // click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
    }
};

}  // namespace

// A tool window whose title bar shows only the caption, as no other title-bar hint is requested.
// It starts with the Area mode's caption.
frmCmd::frmCmd(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    setObjectName(QStringLiteral("frmCmd"));
    setWindowTitle(QString::fromUtf8(ControlsForMode(EditMode::Area).caption));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("frmCmd"));
    setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    setFont(WindowFont("ＭＳ Ｐゴシック", 9));
    // The default must exist before Wire connects controls that call Run. An owner such as
    // EditorLink may replace it later.
    onOutcome = [this](const Outcome& o) { ApplyToEntry(o); };
    Build();
    // Wire needs every control that Build creates, so it runs second.
    Wire();
}

// The accessible name is what a screen reader says; the description holds the design's control
// name.
void frmCmd::Name(QWidget* w, const QString& name, const QString& design) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(design);
}

void frmCmd::Build() {
    // All buttons share one row at top 120. Pairs share a place: cmdDataNew/cmdZoomUp at 120,
    // cmdDataDel/cmdZoomDown at 1260, cmdDataIns/cmdAllMap at 2400, and cmdDataSet/cmdDataPrint at
    // 3540. ShowModeControls decides which of each pair shows.
    auto button = [this](QPushButton*& b, const char* name, const char* text, int left) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        // Enter on a focused button presses it (the coordinate boxes hand
        // the focus on to "入力決定").
        b->setAutoDefault(true);
        Name(b, b->text(), b->objectName());
        Place(b, left, 120, 1035, 435);
    };
    button(cmdDataNew, "cmdDataNew", "データ追加", 120);
    button(cmdDataDel, "cmdDataDel", "データ削除", 1260);
    button(cmdDataIns, "cmdDataIns", "データ挿入", 2400);
    button(cmdDataSet, "cmdDataSet", "入力決定", 3540);
    button(cmdDataPrint, "cmdDataPrint", "データ表示", 3540);
    button(cmdZoomUp, "cmdZoomUp", "拡大", 120);
    button(cmdZoomDown, "cmdZoomDown", "縮小", 1260);
    button(cmdAllMap, "cmdAllMap", "全体表示", 2400);
    cmdDataNew->hide();
    cmdDataDel->hide();
    cmdDataIns->hide();
    cmdDataPrint->hide();
    // 入力決定 stays disabled until an outcome's confirmEnabled turns it on.
    cmdDataSet->setEnabled(false);

    lblCursol1 = new QLabel(QStringLiteral("指点"), this);
    lblCursol1->setObjectName(QStringLiteral("lblCursol1"));
    Name(lblCursol1, lblCursol1->text(), QStringLiteral("lblCursol(1)"));
    Place(lblCursol1, 60, 720, 375, 255);

    lblCurPrint = new QLabel(QStringLiteral("北緯00°00′00.0″東経144°00′00.0″"), this);
    lblCurPrint->setObjectName(QStringLiteral("lblCurPrint"));
    // Its name is what it shows (the pointer's place), so a screen reader reads the place.
    lblCurPrint->setAccessibleDescription(QStringLiteral("lblCurPrint"));
    lblCurPrint->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblCurPrint->setFont(WindowFont("ＭＳ ゴシック", 9.75));
    Place(lblCurPrint, 540, 660, 4035, 315);

    const QFont boxFont = WindowFont("ＭＳ Ｐゴシック", 9.75);
    // Row r places labels 9r to 9r+8 and boxes 6r to 6r+5. For example, row 1, part 2 is label 11
    // and box 8.
    for (int row = 0; row < 2; ++row) {
        const int labelY = row == 0 ? 1080 : 1380;
        const int boxY = row == 0 ? 1020 : 1320;
        for (std::size_t i = 0; i < 9; ++i) {
            const int index = row * 9 + static_cast<int>(i);
            const char* text = (row == 1 && i == 0) ? "終点" : kRowLabels[i];
            auto* l = new QLabel(QString::fromUtf8(text), this);
            l->setObjectName(QStringLiteral("lblPoint%1").arg(index));
            Name(l, l->text(), QStringLiteral("lblPoint(%1)").arg(index));
            Place(l, kRowLabelX[i], labelY, kRowLabelWidth[i], 255);
            lblPoint[static_cast<std::size_t>(index)] = l;
        }
        for (std::size_t i = 0; i < 6; ++i) {
            const int index = row * 6 + static_cast<int>(i);
            auto* t = new EntryLineEdit(QString::fromUtf8(kBoxText[i]), this);
            t->setObjectName(QStringLiteral("txtPoint%1").arg(index));
            t->setAccessibleDescription(QStringLiteral("txtPoint(%1)").arg(index));
            t->setMaxLength(kBoxLength[i]);
            t->setFont(boxFont);
            // Zero margins let "00.0" fit in the narrow boxes.
            t->setTextMargins(0, 0, 0, 0);
            Place(t, kBoxX[i], boxY, kBoxWidth[i], 315);
            txtPoint[static_cast<std::size_t>(index)] = t;
        }
    }
    // Names the first row 始点 until ShowModeControls names it after the mode's first-row label.
    NameCoordinateBoxes(QStringLiteral("始点"));

    lblPointColor = new QLabel(QStringLiteral("配置色"), this);
    lblPointColor->setObjectName(QStringLiteral("lblPointColor"));
    Name(lblPointColor, lblPointColor->text(), QStringLiteral("lblPointColor"));
    Place(lblPointColor, 60, 1800, 555, 255);
    // Swatch i sits at left 660 + 420·i; for example, swatch 3 is at 1920. A swatch without a
    // kColorTable entry is painted kBlack.
    for (int i = 0; i < 8; ++i) {
        auto* swatch = new Swatch(this);
        swatch->setObjectName(QStringLiteral("picPoinColor%1").arg(i));
        Name(swatch, QStringLiteral("配置色 ") + QString::fromUtf8(kColorNames[static_cast<std::size_t>(i)]),
             QStringLiteral("picPoinColor(%1)").arg(i));
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, ToQColor(i < kColorCount ? kColorTable[static_cast<std::size_t>(i)] : kBlack));
        pal.setColor(QPalette::WindowText, Qt::black);
        swatch->setPalette(pal);
        swatch->setFrameStyle(QFrame::NoFrame);
        Place(swatch, 660 + 420 * i, 1740, 315, 315);
        if (i == 7) swatch->hide();
        picPoinColor[static_cast<std::size_t>(i)] = swatch;
    }

    const QFont itemFont = WindowFont("ＭＳ ゴシック", 9);
    // Check box 0 belongs to the description, starts checked, and carries bit 0 of the label mask.
    chkLabel[0] = new QCheckBox(this);
    chkLabel[0]->setObjectName(QStringLiteral("chkLabel0"));
    Name(chkLabel[0], QStringLiteral("説明を地図に表示"), QStringLiteral("chkLabel(0)"));
    chkLabel[0]->setChecked(true);
    Place(chkLabel[0], 120, 2160, 195, 195);
    lblPoinName = new QLabel(QStringLiteral("説明"), this);
    lblPoinName->setObjectName(QStringLiteral("lblPoinName"));
    Name(lblPoinName, lblPoinName->text(), QStringLiteral("lblPoinName"));
    lblPoinName->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPoinName->setFont(itemFont);
    Place(lblPoinName, 420, 2160, 1335, 270);
    auto* name = new EntryLineEdit(this);
    name->selectOnFocus = true;
    txtPointName = name;
    txtPointName->setObjectName(QStringLiteral("txtPointName"));
    Name(txtPointName, QStringLiteral("説明"), QStringLiteral("txtPointName"));
    txtPointName->setReadOnly(true);
    txtPointName->setFont(itemFont);
    Place(txtPointName, 1740, 2160, 2835, 270);
    // Item i (1–10) sits at y = 2460 + 240·(i−1), so item 10 is at 4620. Its check box uses index
    // i, while its two text boxes use i−1.
    for (int i = 1; i <= 10; ++i) {
        const int y = 2460 + 240 * (i - 1);
        const auto k = static_cast<std::size_t>(i - 1);
        auto* chk = new QCheckBox(this);
        chk->setObjectName(QStringLiteral("chkLabel%1").arg(i));
        Name(chk, QStringLiteral("項目%1を地図に表示").arg(i), QStringLiteral("chkLabel(%1)").arg(i));
        Place(chk, 120, y, 195, 195);
        chkLabel[static_cast<std::size_t>(i)] = chk;
        auto* label = new EntryLineEdit(QStringLiteral("項目%1").arg(i), this);
        label->selectOnFocus = true;
        label->setObjectName(QStringLiteral("txtPLabel%1").arg(i - 1));
        Name(label, QStringLiteral("項目%1の名前").arg(i), QStringLiteral("txtPLabel(%1)").arg(i - 1));
        // Both item boxes start read-only; ShowModeControls unlocks them in modes whose items can
        // be edited.
        label->setReadOnly(true);
        label->setFont(itemFont);
        Place(label, 420, y, 1335, 270);
        txtPLabel[k] = label;
        auto* value = new EntryLineEdit(this);
        value->selectOnFocus = true;
        value->setObjectName(QStringLiteral("txtPData%1").arg(i - 1));
        Name(value, QStringLiteral("項目%1の値").arg(i), QStringLiteral("txtPData(%1)").arg(i - 1));
        value->setReadOnly(true);
        value->setFont(itemFont);
        Place(value, 1740, y, 2835, 270);
        txtPData[k] = value;
    }

    lblPage = new QLabel(QStringLiteral("1/1"), this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    // Its name is what it shows ("2/5").
    lblPage->setAccessibleDescription(QStringLiteral("lblPage"));
    lblPage->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPage->setAlignment(Qt::AlignCenter);
    Place(lblPage, 420, 4920, 915, 255);
    hsbPData = new QScrollBar(Qt::Horizontal, this);
    hsbPData->setObjectName(QStringLiteral("hsbPData"));
    Name(hsbPData, QStringLiteral("ページ送り"), QStringLiteral("hsbPData"));
    // The range starts at 1..1; ShowEntry sets the real maximum and value from each page fill.
    hsbPData->setRange(1, 1);
    hsbPData->setPageStep(10);
    hsbPData->setValue(1);
    Place(hsbPData, 1440, 4920, 3135, 255);

    // Below the design's controls: the plane X/Y of the pointer and of the
    // current record, and the dialog that takes a typed X/Y.
    lblPlaneCursor = new QLabel(this);
    // These controls lie below the design's own controls, inside the taller kHeightTwips.
    lblPlaneCursor->setObjectName(QStringLiteral("lblPlaneCursor"));
    lblPlaneCursor->setAccessibleName(QStringLiteral("指点の平面直角座標"));
    lblPlaneCursor->setAccessibleDescription(QStringLiteral("lblPlaneCursor"));
    lblPlaneCursor->setFrameStyle(QFrame::Box | QFrame::Plain);
    Place(lblPlaneCursor, 60, 5280, 4515, 255);
    lblPlaneRecord = new QLabel(this);
    lblPlaneRecord->setObjectName(QStringLiteral("lblPlaneRecord"));
    lblPlaneRecord->setAccessibleName(QStringLiteral("記録の平面直角座標"));
    lblPlaneRecord->setAccessibleDescription(QStringLiteral("lblPlaneRecord"));
    Place(lblPlaneRecord, 60, 5580, 3375, 255);
    lblNotice = new QLabel(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setAccessibleName(QStringLiteral("入力の誤り"));
    lblNotice->setAccessibleDescription(QStringLiteral("lblNotice"));
    {
        QPalette pal = lblNotice->palette();
        pal.setColor(QPalette::WindowText, Qt::darkRed);
        pal.setColor(QPalette::Window, palette().color(QPalette::Window));
        lblNotice->setPalette(pal);
        lblNotice->setAutoFillBackground(true);  // over the record's X/Y while it speaks
    }
    // This is the same rectangle as lblPlaneRecord, so the notice, while shown, covers the
    // record's X/Y.
    Place(lblNotice, 60, 5580, 3375, 255);
    lblNotice->hide();
    cmdPlaneInput = new QPushButton(QStringLiteral("座標入力..."), this);
    cmdPlaneInput->setObjectName(QStringLiteral("cmdPlaneInput"));
    cmdPlaneInput->setAccessibleName(QStringLiteral("座標入力"));
    cmdPlaneInput->setAccessibleDescription(QStringLiteral("cmdPlaneInput"));
    Place(cmdPlaneInput, 3495, 5535, 1080, 300);
    lblGnss = new QLabel(this);
    lblGnss->setObjectName(QStringLiteral("lblGnss"));
    lblGnss->setAccessibleName(QStringLiteral("GNSSの状態"));
    lblGnss->setAccessibleDescription(QStringLiteral("lblGnss"));
    Place(lblGnss, 60, 5865, 4515, 255);

    // Seeds taken_ with each box's built text so that the first edit is judged against it. This
    // must run after the last text box is created.
    for (QLineEdit* box : findChildren<QLineEdit*>()) taken_[box] = box->text();
}

// Boxes 0–5 take the given first-row name and boxes 6–11 always take 終点. For example, box 8
// becomes "終点 北緯 秒".
void frmCmd::NameCoordinateBoxes(const QString& firstRow) {
    for (std::size_t i = 0; i < 12; ++i) {
        const QString row = i < 6 ? firstRow : QStringLiteral("終点");
        txtPoint[i]->setAccessibleName(row + QLatin1Char(' ') + QString::fromUtf8(kBoxParts[i % 6]));
    }
}


void frmCmd::Wire() {
    for (int k = 0; k < 12; ++k) {
        // The cast relies on Build having created every txtPoint as an EntryLineEdit.
        auto* box = static_cast<EntryLineEdit*>(txtPoint[static_cast<std::size_t>(k)]);
        box->onClick = [this, box] {
            box->selectAll();
            Run(CoordinateBoxClicked(state_));
        };
        // textEdited fires only for the user's typing, not for setText, so filling the boxes from
        // an outcome starts no command. The editor gets the box index and its new length.
        connect(box, &QLineEdit::textEdited, this, [this, box, k] {
            if (TakeEdit(box, EntryBox::Coordinate)) Run(CoordinateTyped(state_, k, static_cast<int>(box->text().size())));
        });
    }
    connect(txtPointName, &QLineEdit::textEdited, this, [this] {
        if (TakeEdit(txtPointName, EntryBox::Description)) Run(DescriptionChanged(state_));
    });
    for (int i = 0; i < kItemCount; ++i) {
        auto* label = static_cast<EntryLineEdit*>(txtPLabel[static_cast<std::size_t>(i)]);
        auto* value = static_cast<EntryLineEdit*>(txtPData[static_cast<std::size_t>(i)]);
        // Up, Down and Enter move the focus to the row that ItemRowAfterKey gives, in the same
        // column.
        label->onRowKey = [this, i](ItemKey key) { MoveFocus({FocusTarget::ItemLabelBox, ItemRowAfterKey(i, key)}); };
        value->onRowKey = [this, i](ItemKey key) { MoveFocus({FocusTarget::ItemValueBox, ItemRowAfterKey(i, key)}); };
        connect(label, &QLineEdit::textEdited, this, [this, label, i] {
            if (TakeEdit(label, EntryBox::ItemLabel)) Run(ItemLabelChanged(state_, i, label->text().toStdString()));
        });
        connect(value, &QLineEdit::textEdited, this, [this, value] {
            if (TakeEdit(value, EntryBox::ItemValue)) Run(ItemValueChanged(state_));
        });
    }
    // textChanged fires for programmatic fills too, so taken_ follows whatever each box last
    // showed.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        connect(box, &QLineEdit::textChanged, this, [this, box] { taken_[box] = box->text(); });
    }
    // clicked fires only for the user's clicks, so setChecked in ShowLabels does not echo back as
    // a command.
    for (int bit = 0; bit <= kItemCount; ++bit) {
        connect(chkLabel[static_cast<std::size_t>(bit)], &QCheckBox::clicked, this,
                [this, bit](bool checked) { Run(LabelCheckChanged(state_, bit, checked)); });
    }
    for (int i = 0; i < kColorCount; ++i) {
        static_cast<Swatch*>(picPoinColor[static_cast<std::size_t>(i)])->onClick = [this, i] {
            Run(ColorClicked(state_, i));
        };
    }

    // A change made while the slider is held is a drag step; any other change, such as arrow
    // clicks or page steps, is a page change.
    connect(hsbPData, &QScrollBar::valueChanged, this, [this](int value) {
        if (settingPage_) return;
        Run(hsbPData->isSliderDown() ? PageDragged(state_, value) : PageChanged(state_, value));
    });
    // The page at press time lets the release tell whether the drag moved. Pressing at 3 and
    // dragging to 5 sends PageDragged(4), PageDragged(5), then PageChanged(5) on release. A press
    // and release at 3 sends nothing more.
    connect(hsbPData, &QScrollBar::sliderPressed, this, [this] {
        pageAtPress_ = hsbPData->value();
        Run(PageDragStarted(state_));
    });
    connect(hsbPData, &QScrollBar::sliderReleased, this, [this] {
        if (hsbPData->value() != pageAtPress_) Run(PageChanged(state_, hsbPData->value()));
    });

    connect(cmdDataNew, &QPushButton::clicked, this, [this] { Run(AddRecordCommand(state_)); });
    connect(cmdDataIns, &QPushButton::clicked, this, [this] { Run(InsertRecordCommand(state_)); });
    connect(cmdDataDel, &QPushButton::clicked, this, [this] { Run(DeleteRecordCommand(state_)); });
    // The entry boxes are read at the moment of the click.
    connect(cmdDataSet, &QPushButton::clicked, this, [this] { Run(ConfirmCommand(state_, Texts())); });
    connect(cmdDataPrint, &QPushButton::clicked, this, [this] { Run(RedrawCommand()); });
    // Does nothing until the owner sets onPlaneInput.
    connect(cmdPlaneInput, &QPushButton::clicked, this, [this] {
        if (onPlaneInput) onPlaneInput();
    });
}

}  // namespace tundrix
