/*
 * ImageButton is a plain QWidget that paints its pixmap centred, moves it 1 pixel down and right
 * with a sunken border while sunken, and raises pressed, released and clicked from its own mouse
 * handling. The first button constructed installs an accessibility factory for the whole process.
 * Screen readers then see every ImageButton as a push button: its pressed state follows Sunken,
 * and its press action runs Press. down_ records that a press reached the button, so clicked needs
 * a left-button release over it after such a press.
 */
#include "ui/map/image_button.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace tundrix {
namespace {

// What a screen reader (and a test over the accessibility bus) sees of a
// picture: a push button that can be pressed.
class ImageButtonAccessible : public QAccessibleWidget {
public:
    explicit ImageButtonAccessible(ImageButton* b) : QAccessibleWidget(b, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The pressed state reported to screen readers follows the sunken border, whether that
        // comes from a press or marks the current mode or size.
        s.pressed = static_cast<ImageButton*>(widget())->Sunken();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<ImageButton*>(widget())->Press();
    }
};

QAccessibleInterface* ImageButtonAccessibleFactory(const QString& className, QObject* object) {
    // Matches the class name including its namespace, as Qt reports it; renaming the class or the
    // namespace would leave these buttons with the plain widget interface.
    if (className == QLatin1String("tundrix::ImageButton") && object && object->isWidgetType())
        return new ImageButtonAccessible(static_cast<ImageButton*>(object));
    return nullptr;
}

}  // namespace

ImageButton::ImageButton(const QString& name, const QPixmap& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    // A function-local static runs installFactory once, on the first construction; the comma
    // operator makes the initialiser true.
    static const bool accessible = (QAccessible::installFactory(ImageButtonAccessibleFactory), true);
    (void)accessible;
    setObjectName(name);
}

void ImageButton::SetAccessible(const QString& name, const QString& designName) {
    setAccessibleName(name);
    setAccessibleDescription(designName);
}

void ImageButton::Press() {
    // The three signals come in the order a real left click gives them, but the sunken state and
    // down_ are left untouched.
    emit pressed();
    emit released(Qt::LeftButton);
    emit clicked();
}

void ImageButton::SetSunken(bool sunken) {
    // Returns early so that setting the same state again causes no repaint.
    if (sunken_ == sunken) return;
    sunken_ = sunken;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const int inset = sunken_ ? 1 : 0;
    // Centred by integer halves: a 30-pixel button with a 26-pixel picture puts it at offset 2, or
    // at 3 while sunken.
    p.drawPixmap(QPoint((r.width() - picture_.width()) / 2 + inset, (r.height() - picture_.height()) / 2 + inset),
                 picture_);
    if (sunken_) {
        // A sunken single border: dark on the top and left, light below and right.
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

void ImageButton::mousePressEvent(QMouseEvent* e) {
    down_ = true;
    if (pressFeedback_) SetSunken(true);
    emit pressed();
    e->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasDown = down_;
    down_ = false;
    if (pressFeedback_) SetSunken(false);
    // A release outside the button still clears down_ and the sunken border, but sends no signal.
    if (!rect().contains(e->position().toPoint())) return;
    emit released(e->button());
    // released goes out for any button; clicked only for the left one after a press on the button.
    if (wasDown && e->button() == Qt::LeftButton) emit clicked();
}

}  // namespace tundrix
