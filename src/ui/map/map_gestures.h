#pragma once
// The mouse wheel and the middle-button drag over the map picture, turned
// into zoom steps and drag distances in the picture's scale units. It only
// watches: every event but the wheel still reaches the picture, so the edit
// modes see the middle button as they always do.

#include <QObject>
#include <QPointF>

namespace tundrix {

class PicBack;

class MapGestures : public QObject {
    Q_OBJECT
public:
    explicit MapGestures(PicBack* picture);

    // Part of the drag was used up: the next middleDrag counts from there.
    void TakeUp(double sdx, double sdy);

signals:
    // Whole wheel notches at the pointer (sx, sy); positive when the wheel
    // turns away from the user.
    void wheelZoom(double sx, double sy, int steps);
    // The pointer moved with the middle button held; the distance from where
    // the drag began, less what was taken up.
    void middleDrag(double sdx, double sdy);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    PicBack* picture_;
    int wheelRest_ = 0;  // eighths of a degree short of a whole notch
    bool dragging_ = false;
    QPointF anchor_;
};

}  // namespace tundrix
