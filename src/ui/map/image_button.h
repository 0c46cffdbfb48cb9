#pragma once
// A picture that acts as a button: shows a pixmap, takes a sunken single
// border on demand (while pressed, or to mark the current mode or size), and
// reports presses, releases over itself and clicks.

#include <QPixmap>
#include <QWidget>

namespace tundrix {

class ImageButton : public QWidget {
    Q_OBJECT
public:
    ImageButton(const QString& name, const QPixmap& picture, QWidget* parent);
    void SetSunken(bool sunken);
    bool Sunken() const { return sunken_; }
    // Sunken while a mouse button is down on it.
    void SetPressFeedback(bool on) { pressFeedback_ = on; }
    // The name a person would say and the design name, for screen readers.
    void SetAccessible(const QString& name, const QString& designName);
    // A press and release of the left button over the picture, as a screen
    // reader's "press" gives it.
    void Press();

signals:
    void pressed();
    // A button was released over the picture (any button).
    void released(Qt::MouseButton button);
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    bool sunken_ = false;
    bool pressFeedback_ = false;
    bool down_ = false;
};

}  // namespace tundrix
