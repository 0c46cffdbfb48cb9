/*
 * Builds the command tool window at fixed twip geometry and switches its controls among the four
 * edit modes. The constructor creates every control once with starting texts: hidden record
 * buttons, two coordinate rows of labels and entry boxes, colour swatches, the description and ten
 * item rows, and the page scroll bar. ShowModeControls shows, hides and unlocks the parts a mode
 * needs. ShowArea fills both rows from the view range, and MarkColor frames the chosen swatch.
 * closeEvent keeps the window open until closing is allowed and then stores its position in the
 * shared state.
 */
#include "survey/ui/frmCmd.h"

#include <QCloseEvent>

#include "app/app_state.h"
#include "base/ui/platform.h"
#include "view/gui/painter_surface.h"

namespace tundrix {
namespace {

// Geometry is given in twips and converted here, so every layout number below stays in twips.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// The family name is read as UTF-8 so the Japanese font names keep their characters.
QFont WindowFont(const char* family, double points) {
    QFont f(QString::fromUtf8(family));
    f.setPointSizeF(points);
    return f;
}

// Parallel tables: entry i of kRowLabels, kRowLabelX and kRowLabelWidth is label i of a coordinate
// row, left to right.
constexpr std::array<const char*, 9> kRowLabels = {"始点", "北緯", "度", "分", "秒", "東経", "度", "分", "秒"};
constexpr std::array<int, 9> kRowLabelX = {60, 480, 1140, 1620, 2280, 2460, 3240, 3720, 4380};
constexpr std::array<int, 9> kRowLabelWidth = {375, 345, 180, 180, 180, 345, 180, 180, 195};
// The six boxes of a row hold latitude degrees, minutes and seconds, then longitude degrees,
// minutes and seconds; kBoxLength caps their characters, four for seconds as in "00.0".
constexpr std::array<int, 6> kBoxX = {840, 1320, 1800, 2820, 3420, 3900};
constexpr std::array<int, 6> kBoxWidth = {315, 315, 495, 435, 315, 495};
constexpr std::array<int, 6> kBoxLength = {2, 2, 4, 3, 2, 4};
constexpr std::array<const char*, 6> kBoxText = {"00", "00", "00.0", "144", "00", "00.0"};
constexpr std::array<const char*, 4> kModeCaptions = {"範囲指定モード", "ライン設置モード", "ﾎﾟｲﾝﾄ設置モード",
                                                      "ﾃｷｽﾄ設置モード"};

}  // namespace

frmCmd::frmCmd(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    setObjectName(QStringLiteral("frmCmd"));
    // The window starts with the Area mode's caption.
    setWindowTitle(QString::fromUtf8(kModeCaptions[0]));
    setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    setFont(WindowFont("ＭＳ Ｐゴシック", 9));

    auto button = [this](const char* name, const char* text, int left) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        // Every button has the same size and top; buttons sharing a left edge take turns by mode,
        // such as cmdDataNew and cmdZoomUp at 120.
        Place(b, left, 120, 1035, 435);
        return b;
    };
    cmdDataNew = button("cmdDataNew", "データ追加", 120);
    cmdDataDel = button("cmdDataDel", "データ削除", 1260);
    cmdDataIns = button("cmdDataIns", "データ挿入", 2400);
    cmdDataSet = button("cmdDataSet", "入力決定", 3540);
    // cmdDataPrint lies under cmdDataSet and stays hidden; ShowModeControls does not touch it.
    cmdDataPrint = button("cmdDataPrint", "データ表示", 3540);
    cmdZoomUp = button("cmdZoomUp", "拡大", 120);
    cmdZoomDown = button("cmdZoomDown", "縮小", 1260);
    cmdAllMap = button("cmdAllMap", "全体表示", 2400);
    cmdDataNew->hide();
    cmdDataDel->hide();
    cmdDataIns->hide();
    cmdDataPrint->hide();
    // The set button starts disabled, and ShowModeControls changes only its visibility.
    cmdDataSet->setEnabled(false);

    lblCursol1 = new QLabel(QStringLiteral("指点"), this);
    lblCursol1->setObjectName(QStringLiteral("lblCursol1"));
    Place(lblCursol1, 60, 720, 375, 255);

    lblCurPrint = new QLabel(QStringLiteral("北緯00°00′00.0″東経144°00′00.0″"), this);
    lblCurPrint->setObjectName(QStringLiteral("lblCurPrint"));
    lblCurPrint->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblCurPrint->setFont(WindowFont("ＭＳ ゴシック", 9.75));
    Place(lblCurPrint, 540, 660, 4035, 315);

    const QFont boxFont = WindowFont("ＭＳ Ｐゴシック", 9.75);
    // Row 0 is the start point and row 1 the end point; each label sits 60 twips below the top of
    // its row's boxes.
    for (int row = 0; row < 2; ++row) {
        const int labelY = row == 0 ? 1080 : 1380;
        const int boxY = row == 0 ? 1020 : 1320;
        for (int i = 0; i < 9; ++i) {
            // Labels run 0..17 and boxes 0..11 over both rows: label 9 and box 6 begin the end
            // row.
            const int index = row * 9 + i;
            // Only the first label of the end row differs from the start row.
            const char* text = (row == 1 && i == 0) ? "終点" : kRowLabels[static_cast<std::size_t>(i)];
            auto* l = new QLabel(QString::fromUtf8(text), this);
            l->setObjectName(QStringLiteral("lblPoint%1").arg(index));
            Place(l, kRowLabelX[static_cast<std::size_t>(i)], labelY, kRowLabelWidth[static_cast<std::size_t>(i)], 255);
            lblPoint[static_cast<std::size_t>(index)] = l;
        }
        for (int i = 0; i < 6; ++i) {
            const int index = row * 6 + i;
            auto* t = new QLineEdit(QString::fromUtf8(kBoxText[static_cast<std::size_t>(i)]), this);
            t->setObjectName(QStringLiteral("txtPoint%1").arg(index));
            t->setMaxLength(kBoxLength[static_cast<std::size_t>(i)]);
            t->setFont(boxFont);
            t->setTextMargins(0, 0, 0, 0);
            Place(t, kBoxX[static_cast<std::size_t>(i)], boxY, kBoxWidth[static_cast<std::size_t>(i)], 315);
            txtPoint[static_cast<std::size_t>(index)] = t;
        }
    }

    lblPointColor = new QLabel(QStringLiteral("配置色"), this);
    lblPointColor->setObjectName(QStringLiteral("lblPointColor"));
    Place(lblPointColor, 60, 1800, 555, 255);
    // Swatches 0..6 take the table colours; the eighth is black and hidden, so only indices 0..6
    // are ever visible.
    for (int i = 0; i < 8; ++i) {
        auto* swatch = new QFrame(this);
        swatch->setObjectName(QStringLiteral("picPoinColor%1").arg(i));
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
    // chkLabel[0] is the description box and starts checked, like labelMask 1; chkLabel[1..10]
    // belong to the items.
    chkLabel[0] = new QCheckBox(this);
    chkLabel[0]->setObjectName(QStringLiteral("chkLabel0"));
    chkLabel[0]->setChecked(true);
    Place(chkLabel[0], 120, 2160, 195, 195);
    lblPoinName = new QLabel(QStringLiteral("説明"), this);
    lblPoinName->setObjectName(QStringLiteral("lblPoinName"));
    lblPoinName->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPoinName->setFont(itemFont);
    Place(lblPoinName, 420, 2160, 1335, 270);
    txtPointName = new QLineEdit(this);
    txtPointName->setObjectName(QStringLiteral("txtPointName"));
    txtPointName->setReadOnly(true);
    txtPointName->setFont(itemFont);
    Place(txtPointName, 1740, 2160, 2835, 270);
    for (int i = 1; i <= 10; ++i) {
        // Item rows step 240 twips: item 1 at 2460, item 10 at 4620.
        const int y = 2460 + 240 * (i - 1);
        auto* chk = new QCheckBox(this);
        chk->setObjectName(QStringLiteral("chkLabel%1").arg(i));
        Place(chk, 120, y, 195, 195);
        chkLabel[static_cast<std::size_t>(i)] = chk;
        auto* label = new QLineEdit(QStringLiteral("項目%1").arg(i), this);
        // Item fields are numbered from 0 and their check boxes from 1: item i uses txtPLabel[i -
        // 1] beside chkLabel[i].
        label->setObjectName(QStringLiteral("txtPLabel%1").arg(i - 1));
        label->setReadOnly(true);
        label->setFont(itemFont);
        Place(label, 420, y, 1335, 270);
        txtPLabel[static_cast<std::size_t>(i - 1)] = label;
        auto* value = new QLineEdit(this);
        value->setObjectName(QStringLiteral("txtPData%1").arg(i - 1));
        value->setReadOnly(true);
        value->setFont(itemFont);
        Place(value, 1740, y, 2835, 270);
        txtPData[static_cast<std::size_t>(i - 1)] = value;
    }

    lblPage = new QLabel(QStringLiteral("1/1"), this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPage->setAlignment(Qt::AlignCenter);
    Place(lblPage, 420, 4920, 915, 255);
    hsbPData = new QScrollBar(Qt::Horizontal, this);
    hsbPData->setObjectName(QStringLiteral("hsbPData"));
    // The scroll bar starts with a single position, matching the "1/1" page label.
    hsbPData->setRange(1, 1);
    hsbPData->setPageStep(10);
    hsbPData->setValue(1);
    Place(hsbPData, 1440, 4920, 3135, 255);
}

void frmCmd::ShowModeControls(EditMode mode) {
    const int m = static_cast<int>(mode);
    const bool area = mode == EditMode::Area;
    // Area and Line have two ends, so both rows show; Point and Text have one position and a first
    // label reading "位置" instead of "始点".
    const bool twoRows = mode == EditMode::Area || mode == EditMode::Line;
    const bool point = mode == EditMode::Point;
    setWindowTitle(QString::fromUtf8(kModeCaptions[static_cast<std::size_t>(m)]));
    lblPoint[0]->setText(twoRows ? QStringLiteral("始点") : QStringLiteral("位置"));
    // These index ranges are the end row built in the constructor.
    for (int i = 9; i < 18; ++i) lblPoint[static_cast<std::size_t>(i)]->setVisible(twoRows);
    for (int i = 6; i < 12; ++i) txtPoint[static_cast<std::size_t>(i)]->setVisible(twoRows);
    for (int i = 0; i < 10; ++i) {
        for (QLineEdit* box : {txtPLabel[static_cast<std::size_t>(i)], txtPData[static_cast<std::size_t>(i)]}) {
            // Item labels and values are editable only in Point mode; in other modes they are also
            // disabled.
            box->setReadOnly(!point);
            box->setEnabled(point);
        }
    }
    txtPointName->setReadOnly(area);
    txtPointName->setEnabled(!area);
    // Area has no description, so leftover text is cleared.
    if (area) txtPointName->clear();
    // The zoom and whole-map buttons and the record buttons share places and are shown
    // alternately.
    cmdAllMap->setVisible(area);
    cmdZoomUp->setVisible(area);
    cmdZoomDown->setVisible(area);
    cmdDataNew->setVisible(!area);
    cmdDataDel->setVisible(!area);
    cmdDataIns->setVisible(!area);
    // The set button shows in every mode; its enabled state is left as it was.
    cmdDataSet->setVisible(true);
}

void frmCmd::ShowArea(const ViewRange& view) {
    // Each split gives six strings in box order: the lower-left corner fills the start row and the
    // upper-right corner the end row.
    const auto start = SplitGeoForEntry({view.lowerLeftLongitude, view.lowerLeftLatitude});
    const auto end = SplitGeoForEntry({view.upperRightLongitude, view.upperRightLatitude});
    for (int i = 0; i < 6; ++i) {
        txtPoint[static_cast<std::size_t>(i)]->setText(QString::fromStdString(start[static_cast<std::size_t>(i)]));
        txtPoint[static_cast<std::size_t>(i + 6)]->setText(QString::fromStdString(end[static_cast<std::size_t>(i)]));
    }
    // Area shows colour 0 and a single empty page.
    MarkColor(0);
    txtPointName->clear();
    hsbPData->setMaximum(1);
    hsbPData->setValue(1);
    lblPage->setText(QStringLiteral("1/1"));
    // Only the item values are cleared; the item labels keep their text.
    for (QLineEdit* box : txtPData) box->clear();
}

void frmCmd::MarkColor(int index) {
    // Only swatches 0..6 are framed; an index outside that range leaves every swatch unframed.
    for (int i = 0; i < 7; ++i) {
        picPoinColor[static_cast<std::size_t>(i)]->setFrameStyle(i == index ? (QFrame::Box | QFrame::Plain)
                                                                            : QFrame::NoFrame);
    }
}

void frmCmd::ShowCursor(GeoPoint p) { lblCurPrint->setText(QString::fromStdString(FormatPositionLong(p))); }

void frmCmd::closeEvent(QCloseEvent* e) {
    // While closing is not allowed the close is refused and nothing is stored.
    if (!closeAllowed_) {
        e->ignore();
        return;
    }
    // The position is stored before the window closes, so a later show in this run can place it
    // there again.
    RememberPosition(*this, state_.Remembered(ToolWindow::Cmd));
    e->accept();
}

}  // namespace tundrix
