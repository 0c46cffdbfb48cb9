/*
 * A tool window holding one picture widget, picBack, which paints its PainterSurface image as it
 * is and reports pointer positions in the surface's scale units. The window's size follows the
 * picture. ApplySize takes a preset layout from MapSizeOf, while SetMapWidth refits only the
 * width. Both record the window width in twips in the shared AppState. Redraw hooks repaint the
 * picture and then call onAfterRedraw when it is set, and closing is refused unless closeAllowed_
 * is set.
 */
#include "view/frmMap.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/app_state.h"
#include "shell/platform_ui.h"

namespace tundrix {

PicBack::PicBack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picBack"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // paintEvent covers the whole widget with the image, so Qt does not need to erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicBack::SetPictureSize(QSize pixels) {
    // Resize clears the image to white, so it is skipped when the size is unchanged and the
    // current drawing is kept.
    if (pixels != surface_.PixelSize()) surface_.Resize(pixels);
    setFixedSize(pixels);
    update();
}

void PicBack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface_.Image());
}

void PicBack::mouseMoveEvent(QMouseEvent* e) {
    // PixelToScale divides by the image size, which Resize keeps at least 1 x 1.
    const QPointF s = surface_.PixelToScale(e->position());
    emit pointerMoved(s.x(), s.y());
}

frmMap::frmMap(AppState& state, Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("frmMap"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    picBack = new PicBack(this);
    picBack->move(0, 0);
    ApplySize(state_.mapSize);
}

void frmMap::ApplySize(MapSize size) {
    const MapSizeLayout& mapLayout = MapSizeOf(size);
    picBack->SetPictureSize(QSize(mapLayout.pictureWidth, mapLayout.pictureHeight));
    picBack->move(0, 0);
    setFixedSize(mapLayout.pictureWidth, mapLayout.pictureHeight);
    state_.mapWindowWidthTwips = mapLayout.windowWidthTwips;
}

MapSize frmMap::Size() const { return state_.mapSize; }

int frmMap::PictureHeight() const { return picBack->height(); }

void frmMap::SetMapWidth(int pictureWidth, int windowWidthTwips) {
    // Only the width changes; the picture keeps the height that ApplySize last set.
    picBack->SetPictureSize(QSize(pictureWidth, picBack->height()));
    picBack->move(0, 0);
    setFixedSize(pictureWidth, picBack->height());
    state_.mapWindowWidthTwips = windowWidthTwips;
}

void frmMap::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void frmMap::SetBusy(bool busy) {
    platform_.SetBusy(busy);
    // The picture is repainted only when the busy state ends.
    if (!busy) picBack->update();
}

void frmMap::AfterRedraw() {
    picBack->update();
    if (onAfterRedraw) onAfterRedraw();
}

void frmMap::closeEvent(QCloseEvent* e) {
    if (closeAllowed_) {
        e->accept();
    } else {
        // An ignored close event leaves the window open.
        e->ignore();
    }
}

}  // namespace tundrix
