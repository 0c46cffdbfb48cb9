#pragma once
// The map window and its picture picBack: a persistent image that the terrain
// and overlays are drawn into, the temporary markers painted over it, and a
// cross pointer that reports its moves and button releases.

#include <QWidget>
#include <functional>
#include <string>

#include "app/markers.h"
#include "gui/painter_surface.h"
#include "view/map_size.h"

namespace tundrix {

struct AppState;
class MapGestures;
class Platform;

class PicBack : public QWidget {
    Q_OBJECT
public:
    explicit PicBack(QWidget* parent);
    PainterSurface& Surface() { return surface_; }
    // Sets the picture's size; the drawing is cleared.
    void SetPictureSize(QSize pixels);
    // The markers painted over the picture (none when not set).
    void SetMarkers(const MapMarkers* markers) { markers_ = markers; }

signals:
    // The pointer moved over the picture, or anywhere while a button is held
    // down on it; position in the surface's scale units.
    void pointerMoved(double sx, double sy);
    // A button held down on the picture was released (anywhere).
    void pointerReleased(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void PaintMarkers(QPainter& p);

    PainterSurface surface_;
    const MapMarkers* markers_ = nullptr;
};

class frmMap : public QWidget {
    Q_OBJECT
public:
    frmMap(AppState& state, Platform& platform, QWidget* parent = nullptr);

    PicBack* picBack;
    // The wheel and the middle-button drag over picBack.
    MapGestures* gestures;
    // Runs at the end of every RedrawMap (the data entry window disables "入力決定").
    std::function<void()> onAfterRedraw;
    // Sets picBack and the window to a map size's table values.
    void ApplySize(MapSize size);
    // Lets the next close through (the window has no control box of its own).
    void AllowClose() { closeAllowed_ = true; }

    // The full redraw: the frame of the view (caption, fitted width), then
    // the map drawn on picBack, under the busy pointer.
    void RedrawMap();
    // The same picture drawn again as it stands (the background's tiles came
    // in): the area square, the pointer and the data entry window stay.
    void RepaintBackground();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    AppState& state_;
    Platform& platform_;
    bool closeAllowed_ = false;
};

}  // namespace tundrix
