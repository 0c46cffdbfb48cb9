/*
 * Hosts the map picture. PicBack owns the drawing surface, paints it unscaled at its top-left, and
 * reports the pointer in surface-scale units. frmMap is a fixed-size tool window that always
 * matches the picture's size. ApplySize sets the picture from the chosen map size. RedrawMap plans
 * a frame from the shared AppState, keeps the picture height, takes the width from the plan, and
 * draws the terrain into the surface before queuing a repaint.
 */
#include "view/ui/frmMap.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/app_state.h"
#include "app/redraw.h"
#include "base/ui/platform.h"
#include "view/ui/map_gestures.h"

namespace tundrix {

PicBack::PicBack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picBack"));
    // Tracking makes move events, and so pointerMoved, arrive even when no button is held.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // The surface image drawn at (0, 0) has the widget's own fixed size and covers it, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicBack::SetPictureSize(QSize pixels) {
    // The surface is resized only when the size differs, so a repeat call with the same size
    // leaves its contents alone; the widget size and repaint follow either way.
    if (pixels != surface_.PixelSize()) surface_.Resize(pixels);
    setFixedSize(pixels);
    update();
}

void PicBack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface_.Image());
}

void PicBack::mouseMoveEvent(QMouseEvent* e) {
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
    gestures = new MapGestures(picBack);
    ApplySize(state_.mapSize);
}

void frmMap::ApplySize(MapSize size) {
    const MapSizeLayout& mapLayout = MapSizeOf(size);
    picBack->SetPictureSize(QSize(mapLayout.pictureWidth, mapLayout.pictureHeight));
    picBack->move(0, 0);
    setFixedSize(mapLayout.pictureWidth, mapLayout.pictureHeight);
    // The window width in twips from the layout is stored in the shared state for other code to
    // read.
    state_.mapWindowWidthTwips = mapLayout.windowWidthTwips;
}

void frmMap::RedrawMap() {
    platform_.SetBusy(true);
    // The plan gets the current picture height and supplies the caption and width; the height
    // stays as it is and only the width follows the plan.
    const MapFrame frame = PlanRedraw(state_, picBack->height());
    setWindowTitle(QString::fromStdString(frame.caption));
    picBack->SetPictureSize(QSize(frame.width.pictureWidth, picBack->height()));
    picBack->move(0, 0);
    setFixedSize(frame.width.pictureWidth, picBack->height());
    DrawMap(state_, picBack->Surface());
    platform_.SetBusy(false);
    picBack->update();
    // The after-redraw hook is optional and runs only once the surface is drawn and the repaint
    // queued.
    if (onAfterRedraw) onAfterRedraw();
}

void frmMap::closeEvent(QCloseEvent* e) {
    if (closeAllowed_) {
        e->accept();
        return;
    }
    // The map closes with the program only. A window manager that gives the
    // window a close box anyway (openbox does) gets a refusal, not silence.
    platform_.Beep();
    e->ignore();
}

}  // namespace tundrix
