/*
 * PicBack is the map picture: it keeps a PainterSurface that the drawing code fills, copies that
 * image to the screen on each paint, and paints the session's temporary markers over it without
 * changing the image. It turns pointer moves into the surface's scale units. frmMap owns PicBack
 * and the MapGestures filter and sizes both from the map-size table. It runs either the full
 * redraw (PlanRedraw for caption and width, then DrawMap into the surface) or RepaintMap into the
 * same surface; both then call update so that the next paintEvent shows the new image. The window
 * refuses to close until AllowClose has been called.
 */
#include "ui/map/frmMap.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/app_state.h"
#include "app/redraw.h"
#include "ui/common/platform.h"
#include "ui/map/map_gestures.h"

namespace tundrix {

PicBack::PicBack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picBack"));
    setAccessibleName(QStringLiteral("地図"));
    setAccessibleDescription(QStringLiteral("picBack"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // paintEvent covers the widget with the image, so Qt is told it need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicBack::SetPictureSize(QSize pixels) {
    // The surface is resized only when the pixel size actually differs; the fixed size and the
    // repaint request follow either way.
    if (pixels != surface_.PixelSize()) surface_.Resize(pixels);
    setFixedSize(pixels);
    update();
}

void PicBack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface_.Image());
    // Markers are painted on each paint rather than into the surface, so hiding one needs only an
    // update, not a redraw of the map.
    if (markers_) PaintMarkers(p);
}

void PicBack::PaintMarkers(QPainter& p) {
    const MapMarkers& m = *markers_;
    // Turns a point in the surface's scale units into a pixel position on the widget.
    const auto px = [this](SurfacePoint s) { return surface_.ScaleToPixel(s.x, s.y); };
    p.setBrush(Qt::NoBrush);
    if (m.shpAreaBox.visible) {
        const AreaBoxShape& b = m.shpAreaBox;
        p.setPen(QPen(ToQColor(kAreaBoxColor), 1, b.solid ? Qt::SolidLine : Qt::DotLine));
        // normalized() swaps the corners when the side is negative, so the rectangle still has a
        // positive width and height.
        p.drawRect(QRectF(px({b.left, b.top}), px({b.left + b.side, b.top + b.side})).normalized());
    }
    if (m.linLine.visible) {
        p.setPen(QPen(ToQColor(m.linLine.color), 1));
        p.drawLine(px(m.linLine.from), px(m.linLine.to));
    }
    if (m.shpPoint.visible) {
        // The point shape has a fixed size in twips, turned into pixels and centred on the point,
        // so it does not grow or shrink with the map scale.
        const QSizeF size(kPointShapeWidthTwips / double(kTwipsPerPixel), kPointShapeHeightTwips / double(kTwipsPerPixel));
        const QPointF c = px(m.shpPoint.centre);
        p.setPen(QPen(ToQColor(m.shpPoint.color), 1));
        p.setBrush(ToQColor(m.shpPoint.color));
        p.drawRect(QRectF(c - QPointF(size.width() / 2, size.height() / 2), size));
        // The brush is reset so that the shapes drawn after this one stay unfilled.
        p.setBrush(Qt::NoBrush);
    }
    if (m.shpText.visible) {
        const QSizeF size(kTextShapeWidthTwips / double(kTwipsPerPixel), kTextShapeHeightTwips / double(kTwipsPerPixel));
        p.setPen(QPen(ToQColor(m.shpText.color), 1));
        p.drawRect(QRectF(px(m.shpText.topLeft), size));
    }
    if (m.lintext.visible) {
        // The underline's ends come from the text's width and height as the surface measures them,
        // so the line matches the text drawn there.
        const MarkerStroke s =
            UnderlineStroke(m.lintext, surface_.TextWidth(m.lintext.text), surface_.TextHeight(m.lintext.text));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(px(s.from), px(s.to));
    }
    if (m.jump.visible) {
        // A jump's place: the square it named, or a ring with a cross at the place.
        p.setPen(QPen(ToQColor(kJumpMarkColor), 2));
        // The cross form uses only the (left, top) corner; right and bottom matter only for the
        // square.
        const QPointF a = px({m.jump.left, m.jump.top}), b = px({m.jump.right, m.jump.bottom});
        if (m.jump.square) {
            p.drawRect(QRectF(a, b).normalized());
        } else {
            p.drawEllipse(a, 8, 8);
            p.drawLine(a - QPointF(12, 0), a + QPointF(12, 0));
            p.drawLine(a - QPointF(0, 12), a + QPointF(0, 12));
        }
    }
    // The current-record crosses invert what lies under them, so they show
    // on black terrain lines as on the white ground.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // With XOR, white inverts every pixel under the line: black becomes white and white becomes
    // black.
    p.setPen(QPen(Qt::white, 1));
    for (const MarkerStroke& s : m.pCursol) {
        if (s.visible) p.drawLine(px(s.from), px(s.to));
    }
    // Restores normal drawing so that later painting on this painter is not inverted.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PicBack::mouseMoveEvent(QMouseEvent* e) {
    // Positions are sent in scale units so that listeners need not know the picture's pixel size.
    const QPointF s = surface_.PixelToScale(e->position());
    emit pointerMoved(s.x(), s.y());
}

void PicBack::mouseReleaseEvent(QMouseEvent* e) { emit pointerReleased(e->button()); }

frmMap::frmMap(AppState& state, Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("frmMap"));
    setAccessibleDescription(QStringLiteral("frmMap"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    picBack = new PicBack(this);
    picBack->SetMarkers(&state_.session.markers);
    picBack->move(0, 0);
    // MapGestures is parented to picBack, so the filter is deleted along with the picture.
    gestures = new MapGestures(picBack);
    // The first size comes from the state's chosen map size, before any redraw.
    ApplySize(state_.mapSize);
}

void frmMap::ApplySize(MapSize size) {
    const MapSizeLayout& mapLayout = MapSizeOf(size);
    picBack->SetPictureSize(QSize(mapLayout.pictureWidth, mapLayout.pictureHeight));
    picBack->move(0, 0);
    setFixedSize(mapLayout.pictureWidth, mapLayout.pictureHeight);
    // Records the window width in twips in the shared state for other code to read.
    state_.mapWindowWidthTwips = mapLayout.windowWidthTwips;
}

void frmMap::RedrawMap() {
    platform_.SetBusy(true);
    // The plan keeps the picture's current height and supplies the width and the caption.
    const MapFrame frame = PlanRedraw(state_, picBack->height());
    setWindowTitle(QString::fromStdString(frame.caption));
    // The picture is sized before DrawMap, so the map is drawn at the new width.
    picBack->SetPictureSize(QSize(frame.width.pictureWidth, picBack->height()));
    picBack->move(0, 0);
    setFixedSize(frame.width.pictureWidth, picBack->height());
    DrawMap(state_, picBack->Surface());
    // The busy pointer ends before update, which only schedules the paint that shows the new
    // image.
    platform_.SetBusy(false);
    picBack->update();
    if (onAfterRedraw) onAfterRedraw();
}

void frmMap::RepaintBackground() {
    // No PlanRedraw here, so the caption and the sizes stay as they are, and the markers are left
    // untouched.
    RepaintMap(state_, picBack->Surface());
    picBack->update();
}

void frmMap::closeEvent(QCloseEvent* e) {
    // Only an AllowClose call lets the window close.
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
