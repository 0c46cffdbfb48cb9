/*
 * A fixed-size tool window of image buttons: zoom in and out at the top corners, four arrows
 * around the centre, and four mode icons in the centre of which only the current edit mode is
 * visible. Geometry is given in twips and converted to pixels. The window's position is saved in
 * AppState when it closes and restored by Reopen before it is shown again.
 */
#include "view/ui/frmArrow.h"

#include <QCloseEvent>

#include "app/app_state.h"
#include "base/ui/platform.h"
#include "view/ui/icons.h"

namespace tundrix {
namespace {

ImageButton* MakePicture(QWidget* parent, const QString& name, Icon icon, int left, int top, int size) {
    const int px = TwipsToPixels(size);
    // The icon is drawn 4 pixels smaller than the square button.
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
    Imgzoomdown = MakePicture(this, QStringLiteral("Imgzoomdown"), Icon::ZoomOut, 1140, 60, 525);
    struct ArrowPlace { Icon icon; int left, top; };
    const std::array<ArrowPlace, 4> arrows = {{
        {Icon::ArrowNorth, 600, 180}, {Icon::ArrowSouth, 600, 1140},
        {Icon::ArrowWest, 120, 660}, {Icon::ArrowEast, 1080, 660},
    }};
    for (int i = 0; i < 4; ++i) {
        const auto& a = arrows[static_cast<std::size_t>(i)];
        // The buttons are named ImgArw0 to ImgArw3 in north, south, west, east order.
        ImgArw[static_cast<std::size_t>(i)] = MakePicture(this, QStringLiteral("ImgArw%1").arg(i), a.icon, a.left, a.top, 480);
    }
    const std::array<Icon, 4> modes = {Icon::ModeArea, Icon::ModeLine, Icon::ModePoint, Icon::ModeText};
    for (int i = 0; i < 4; ++i) {
        ImgMode[static_cast<std::size_t>(i)] =
            MakePicture(this, QStringLiteral("ImgMode%1").arg(i), modes[static_cast<std::size_t>(i)], 600, 660, 480);
    }
    // The window starts showing the Area icon.
    ShowMode(EditMode::Area);
}

void frmArrow::ShowMode(EditMode mode) {
    // Only the icon whose index equals the mode's underlying value is shown; the rest are hidden.
    for (int i = 0; i < 4; ++i) ImgMode[static_cast<std::size_t>(i)]->setVisible(i == static_cast<int>(mode));
}

void frmArrow::Reopen() {
    MoveToRemembered(*this, state_.Remembered(ToolWindow::Arrow));
    show();
}

void frmArrow::closeEvent(QCloseEvent* e) {
    // The position is saved on every close so that Reopen can put the window back there.
    RememberPosition(*this, state_.Remembered(ToolWindow::Arrow));
    e->accept();
}

}  // namespace tundrix
