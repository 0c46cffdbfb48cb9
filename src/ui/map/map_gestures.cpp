/*
 * An event filter on the map picture, parented to it, that turns the wheel into whole zoom steps
 * and the middle-button drag into distances from an anchor, both in scale units. Wheel events are
 * consumed; mouse events are only watched and passed on. TakeUp moves the anchor by what a
 * listener used, so later drags count only the rest.
 */
#include "ui/map/map_gestures.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

constexpr int kNotch = 120;  // eighths of a degree per wheel notch

}  // namespace

MapGestures::MapGestures(PicBack* picture) : QObject(picture), picture_(picture) {
    picture->installEventFilter(this);
}

// Example: with the anchor at (10, 10), a move to (13, 10) emits (3, 0); TakeUp(2, 0) moves the
// anchor to (12, 10), so the next move at (13, 10) emits (1, 0).
void MapGestures::TakeUp(double sdx, double sdy) { anchor_ += QPointF(sdx, sdy); }

bool MapGestures::eventFilter(QObject* watched, QEvent* e) {
    if (watched != picture_) return false;
    switch (e->type()) {
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(e);
            // Fine-grained wheels and touch pads send parts of a notch.
            wheelRest_ += w->angleDelta().y();
            // Division truncates toward zero: a rest of 200 gives 1 step and leaves 80; a rest of
            // -50 gives no step and is kept.
            const int steps = wheelRest_ / kNotch;
            wheelRest_ -= steps * kNotch;
            if (steps != 0) {
                const QPointF s = picture_->Surface().PixelToScale(w->position());
                emit wheelZoom(s.x(), s.y(), steps);
            }
            // The wheel is consumed even when no whole notch has built up yet.
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::MiddleButton) {
                dragging_ = true;
                anchor_ = picture_->Surface().PixelToScale(m->position());
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            // Checking the held buttons as well stops the drag when a middle release arrives
            // outside the picture.
            if (dragging_ && (m->buttons() & Qt::MiddleButton)) {
                const QPointF d = picture_->Surface().PixelToScale(m->position()) - anchor_;
                // A move that ends back on the anchor emits nothing.
                if (!d.isNull()) emit middleDrag(d.x(), d.y());
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) dragging_ = false;
            return false;
        default:
            return false;
    }
}

}  // namespace tundrix
