/*
 * A modal dialog for choosing terrain sheets by clicking them on a picture: each click toggles a
 * red marker and writes the caller's selection flags at once, and moving the pointer shows the
 * name of the sheet beneath it in Label1. Each ShowSheetSelection first calls Open to clear the
 * flags, markers and counters, and can then pre-mark offered sheets before running modally. The
 * two buttons only set confirmed_ and hide the dialog, and the caller reads that result. Because
 * the flags change as the user clicks, they keep those clicks even when the dialog is cancelled.
 */
#include "ui/start/frmStart.h"

#include <QMouseEvent>
#include <QPainter>

#include "geo/sheet_area.h"
#include "ui/common/platform.h"

// The pictures are compiled into the static window library, whose resource
// initialiser the linker would drop unless something refers to it.
static void LoadWindowResources() { Q_INIT_RESOURCE(tundrix); }

namespace tundrix {
namespace {

// A red ring of width 2 in a 21 x 21 box that lets the mouse through to the picture.
class SheetMarker : public QWidget {
public:
    explicit SheetMarker(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawEllipse(QRectF(1, 1, 19, 19));
    }
};

}  // namespace

frmStart::frmStart(std::array<bool, kSheetCount>& selection, Platform& platform, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      selection_(selection),
      platform_(platform) {
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("範囲選択"));
    setFixedSize(TwipsToPixels(4500), TwipsToPixels(3675));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Without tracking, move events come only while a button is held, and hovering would show no
    // sheet name.
    setMouseTracking(true);
    // The resource must be registered before the picture's resource path can be read; otherwise
    // the pixmap stays null.
    LoadWindowResources();
    picture_ = QPixmap(QStringLiteral(":/sheet_picture.png"));

    for (int k = 0; k < kSheetCount; ++k) {
        const MarkerPlace& m = SheetMarkerPlaces()[static_cast<std::size_t>(k)];
        auto* marker = new SheetMarker(this);
        marker->setObjectName(QStringLiteral("maru%1").arg(k));
        // A marker starts hidden; its visibility is the record of whether its sheet is chosen.
        marker->setGeometry(m.left, m.top, 21, 21);
        marker->hide();
        maru[static_cast<std::size_t>(k)] = marker;
    }

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(184, 8, 108, 26);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAutoFillBackground(true);
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(12);
    f.setBold(true);
    Label1->setFont(f);
    // Clicks and moves over the label pass through to the dialog, so a sheet under the label can
    // still be hit.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Command1 = new QPushButton(QStringLiteral("範囲決定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(212, 180, 82, 26);
    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(212, 212, 82, 26);
    // With auto-default off, Enter does not press whichever button has the focus.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, [this] {
        // Confirming counts only if something changed: a click, or at least one offered sheet.
        confirmed_ = changed_;
        hide();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        confirmed_ = false;
        hide();
    });
}

void frmStart::Open() {
    selection_.fill(false);
    for (QWidget* m : maru) m->hide();
    // The counters and flags are reset on every opening, so the dialog can be shown again after it
    // was hidden.
    changed_ = false;
    confirmed_ = false;
    Label1->clear();
    move(CentredUpperThird(platform_.ScreenSize(), frameGeometry().size()));
    selectedCount_ = 0;
    Command1->setEnabled(false);
}

bool frmStart::ShowSheetSelection() {
    Open();
    platform_.RunModal(*this);
    return confirmed_;
}

bool frmStart::ShowSheetSelection(const std::array<bool, kSheetCount>& offered) {
    Open();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (!offered[i]) continue;
        maru[i]->show();
        selection_[i] = true;
        ++selectedCount_;
    }
    // With sheets offered, 範囲決定 is enabled and counts as a change at once. For example, if two
    // sheets are offered, the count is 2 and the button confirms without a click.
    changed_ = selectedCount_ > 0;
    Command1->setEnabled(selectedCount_ > 0);
    platform_.RunModal(*this);
    return confirmed_;
}

void frmStart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void frmStart::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    const int sheet = HitTestSheet(at.x(), at.y());
    // HitTestSheet returns 0 when no sheet is there, and otherwise a 1-based sheet number, so the
    // name comes from entry sheet-1.
    Label1->setText(sheet > 0 ? QString::fromUtf8(SheetTable()[static_cast<std::size_t>(sheet - 1)].name)
                              : QString());
}

// Off the picture no sheet is under the pointer.
void frmStart::leaveEvent(QEvent*) { Label1->clear(); }

void frmStart::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPointF at = e->position();
    const int sheet = HitTestSheet(at.x(), at.y());
    if (sheet == 0) return;
    QWidget* marker = maru[static_cast<std::size_t>(sheet - 1)];
    // The new state is the opposite of the marker's current one. isVisibleTo reads the marker's
    // own flag relative to this dialog.
    const bool marked = !marker->isVisibleTo(this);
    marker->setVisible(marked);
    // For example, with two sheets marked, clicking an unmarked one gives 3, and clicking a marked
    // one gives 1. At 0, 範囲決定 is disabled.
    selectedCount_ = static_cast<std::int16_t>(selectedCount_ + (marked ? 1 : -1));
    Command1->setEnabled(selectedCount_ > 0);
    selection_[static_cast<std::size_t>(sheet - 1)] = marked;
    changed_ = true;
}

}  // namespace tundrix
