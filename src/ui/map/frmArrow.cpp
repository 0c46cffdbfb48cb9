/*
 * The display-range tool window: MakePicture builds two zoom lenses, four pan arrows and four mode
 * pictures stacked on one spot, of which only one is shown at a time. A zoom or pan click calls
 * the navigation function on the shared AppState and passes the resulting Outcome to onOutcome,
 * when that is set. A release on the mode picture asks onModeRequested for the next mode, then
 * shows the picture of whatever mode the session holds afterwards. Closing stores the window's
 * position in the state's slot for ToolWindow::Arrow, and Reopen moves the window back there
 * before showing it.
 */
#include "ui/map/frmArrow.h"

#include <QCloseEvent>

#include "app/app_state.h"
#include "app/navigation.h"
#include "ui/common/platform.h"
#include "ui/map/icons.h"

namespace tundrix {
namespace {

// Positions and size are given in twips and converted to pixels here; the icon is drawn 4 pixels
// smaller than the square button, so the button's own paint centres it with a 2-pixel margin on
// each side.
ImageButton* MakePicture(QWidget* parent, const QString& name, Icon icon, int left, int top, int size) {
    const int px = TwipsToPixels(size);
    auto* b = new ImageButton(name, DrawIcon(icon, px - 4), parent);
    b->setGeometry(TwipsToPixels(left), TwipsToPixels(top), px, px);
    b->SetPressFeedback(true);
    return b;
}

}  // namespace

frmArrow::frmArrow(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName(QStringLiteral("frmArrow"));
    setWindowTitle(QStringLiteral("表示範囲変更"));
    setFixedSize(TwipsToPixels(1710), TwipsToPixels(1650));

    ImgZoomup = MakePicture(this, QStringLiteral("ImgZoomup"), Icon::ZoomIn, 0, 60, 525);
    ImgZoomup->SetAccessible(QStringLiteral("拡大"), QStringLiteral("ImgZoomup"));
    connect(ImgZoomup, &ImageButton::clicked, this, [this] { Report(ZoomInPicture(state_)); });
    Imgzoomdown = MakePicture(this, QStringLiteral("Imgzoomdown"), Icon::ZoomOut, 1140, 60, 525);
    Imgzoomdown->SetAccessible(QStringLiteral("縮小"), QStringLiteral("Imgzoomdown"));
    connect(Imgzoomdown, &ImageButton::clicked, this, [this] { Report(ZoomOutPicture(state_)); });

    struct ArrowPlace {
        Icon icon;
        int left, top;
        const char* name;
    };
    // Entry i is cast to PanDirection i below, so this order must match PanDirection's order.
    const std::array<ArrowPlace, 4> arrows = {{
        {Icon::ArrowNorth, 600, 180, "北へ移動"},
        {Icon::ArrowSouth, 600, 1140, "南へ移動"},
        {Icon::ArrowWest, 120, 660, "西へ移動"},
        {Icon::ArrowEast, 1080, 660, "東へ移動"},
    }};
    for (int i = 0; i < 4; ++i) {
        const auto& a = arrows[static_cast<std::size_t>(i)];
        // The arrows use a 480-twip square and the lenses a 525-twip one; each object name carries
        // the table index.
        ImageButton* b = MakePicture(this, QStringLiteral("ImgArw%1").arg(i), a.icon, a.left, a.top, 480);
        b->SetAccessible(QString::fromUtf8(a.name), QStringLiteral("ImgArw(%1)").arg(i));
        const auto direction = static_cast<PanDirection>(i);
        connect(b, &ImageButton::clicked, this, [this, direction] { Report(Pan(state_, direction)); });
        ImgArw[static_cast<std::size_t>(i)] = b;
    }
    struct ModePicture {
        Icon icon;
        const char* name;
    };
    // Entry i stands for EditMode i in the cast below and in ShowMode, so this order must match
    // EditMode's order.
    const std::array<ModePicture, 4> modes = {{
        {Icon::ModeArea, "モード切替 (範囲選択)"},
        {Icon::ModeLine, "モード切替 (ﾗｲﾝ設置)"},
        {Icon::ModePoint, "モード切替 (ﾎﾟｲﾝﾄ設置)"},
        {Icon::ModeText, "モード切替 (ﾃｷｽﾄ設置)"},
    }};
    for (int i = 0; i < 4; ++i) {
        const auto& m = modes[static_cast<std::size_t>(i)];
        // All four pictures share the place (600, 660), so the mode picture appears in the same
        // spot whichever mode is current.
        ImageButton* b = MakePicture(this, QStringLiteral("ImgMode%1").arg(i), m.icon, 600, 660, 480);
        b->SetAccessible(QString::fromUtf8(m.name), QStringLiteral("ImgMode(%1)").arg(i));
        // Any button released over the picture steps the mode.
        connect(b, &ImageButton::released, this, [this, i](Qt::MouseButton) { CycleModeCommand(i); });
        ImgMode[static_cast<std::size_t>(i)] = b;
    }
    // Starts with the Area picture showing; the other three are hidden until the mode changes.
    ShowMode(EditMode::Area);
}

void frmArrow::Report(const Outcome& o) {
    // With no handler set, the outcome of a zoom or pan is dropped.
    if (onOutcome) onOutcome(o);
}

void frmArrow::CycleModeCommand(int picture) {
    // The released picture is hidden first; ShowMode then shows the picture of the session's mode,
    // which is the same picture again if the handler is unset or leaves the mode unchanged.
    ImgMode[static_cast<std::size_t>(picture)]->hide();
    // The next mode is worked out from the released picture's own index, not from the session's
    // current mode.
    if (onModeRequested) onModeRequested(CycleMode(static_cast<EditMode>(picture)));
    ShowMode(state_.session.editMode);
}

void frmArrow::ShowMode(EditMode mode) {
    // A mode value outside 0 to 3 leaves every mode picture hidden.
    for (int i = 0; i < 4; ++i) ImgMode[static_cast<std::size_t>(i)]->setVisible(i == static_cast<int>(mode));
}

void frmArrow::Reopen() {
    MoveToRemembered(*this, state_.Remembered(ToolWindow::Arrow));
    show();
}

void frmArrow::closeEvent(QCloseEvent* e) {
    // The close is always accepted once the position is stored, so Reopen can bring the window
    // back to the same place.
    RememberPosition(*this, state_.Remembered(ToolWindow::Arrow));
    e->accept();
}

}  // namespace tundrix
