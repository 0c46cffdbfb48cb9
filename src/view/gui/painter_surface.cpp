/*
 * Draws on a persistent QImage through a QPainter that is opened lazily and ended whenever the
 * image is read, resized or cleared, so the image is never handed out with a painter active on it.
 * Drawing calls take coordinates in the user scale set by SetScale and map each axis to pixels
 * linearly. Consecutive LineTo calls of one colour collect in path_ and become a single polyline.
 * Every other drawing call, scale change, move of the current point or end of painting flushes
 * that path first, so the drawing order is kept.
 */
#include "view/gui/painter_surface.h"

#include <QFontMetricsF>

namespace tundrix {

QColor ToQColor(Rgb color) {
    // Red is the low byte: 0x00C08040 gives red 0x40, green 0x80 and blue 0xC0.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void InstallFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

QFont MapFont() {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(9.0);
    return f;
}

// Resize fills the new image white, so a fresh surface starts blank.
PainterSurface::PainterSurface(QSize pixels) : font_(MapFont()) { Resize(pixels); }

// Ending the painter here draws any pending path and closes the painter before the image goes
// away.
PainterSurface::~PainterSurface() { EndPainting(); }

void PainterSurface::Resize(QSize pixels) {
    // The painter must not outlive the image it paints on, so it is ended first; a pending path is
    // drawn on the old image and discarded with it.
    EndPainting();
    // expandedTo keeps the image at least 1 x 1, so the scale conversions never divide by a zero
    // pixel size.
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
}

const QImage& PainterSurface::Image() {
    // Ending the painter draws the pending polyline, so the returned image includes every drawing
    // so far.
    EndPainting();
    return image_;
}

void PainterSurface::SetFont(const QFont& font) {
    font_ = font;
    // An open painter takes the new font at once; otherwise Painter sets it when it next opens
    // one.
    if (painter_) painter_->setFont(font_);
}

void PainterSurface::FlushPath() {
    // A single point makes no line, so a one-point path is dropped.
    if (path_.size() >= 2) Painter(pathColor_).drawPolyline(path_);
    path_.clear();
}

void PainterSurface::EndPainting() {
    FlushPath();
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

QPainter& PainterSurface::Painter(Rgb color) {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setFont(font_);
        // Width 0 is Qt's cosmetic one-pixel pen.
        painter_->setPen(QPen(ToQColor(color), 0));
        penColor_ = color;
    } else if (color != penColor_) {
        painter_->setPen(QPen(ToQColor(color), 0));
        penColor_ = color;
    }
    return *painter_;
}

QPointF PainterSurface::ScaleToPixel(double x, double y) const {
    // Example: left 0 and width 10000 on a 500-pixel image map x 2000 to pixel 100.
    return {(x - left_) * image_.width() / width_, (y - top_) * image_.height() / height_};
}

QPointF PainterSurface::PixelToScale(QPointF pixel) const {
    return {left_ + pixel.x() * width_ / image_.width(), top_ + pixel.y() * height_ / image_.height()};
}

void PainterSurface::SetScale(double left, double top, double width, double height) {
    FlushPath();
    left_ = left;
    top_ = top;
    // A zero width or height becomes 1 so the conversions never divide by zero.
    width_ = width != 0 ? width : 1;
    height_ = height != 0 ? height : 1;
}

void PainterSurface::Clear() {
    EndPainting();
    image_.fill(Qt::white);
    // The current point returns to the scale's top-left corner.
    currentX_ = left_;
    currentY_ = top_;
}

void PainterSurface::SetCurrent(double x, double y) {
    FlushPath();
    currentX_ = x;
    currentY_ = y;
}

void PainterSurface::Line(double x1, double y1, double x2, double y2, Rgb color) {
    FlushPath();
    Painter(color).drawLine(QLineF(ScaleToPixel(x1, y1), ScaleToPixel(x2, y2)));
    currentX_ = x2;
    currentY_ = y2;
}

void PainterSurface::LineTo(double x, double y, Rgb color) {
    // A new path starts at the current point when none is open or when the colour changes.
    if (path_.isEmpty() || color != pathColor_) {
        FlushPath();
        pathColor_ = color;
        path_ << ScaleToPixel(currentX_, currentY_);
    }
    path_ << ScaleToPixel(x, y);
    currentX_ = x;
    currentY_ = y;
}

void PainterSurface::Box(double x1, double y1, double x2, double y2, Rgb color) {
    FlushPath();
    QPainter& p = Painter(color);
    const QPointF a = ScaleToPixel(x1, y1);
    const QPointF b = ScaleToPixel(x2, y2);
    // normalized lets the two corners come in any order.
    p.drawRect(QRectF(a, b).normalized());
    currentX_ = x2;
    currentY_ = y2;
}

void PainterSurface::Print(const std::string& text) {
    FlushPath();
    const QString s = QString::fromStdString(text);
    QPainter& p = Painter(foreColor_);
    const QPointF at = ScaleToPixel(currentX_, currentY_);
    const QFontMetricsF fm(font_, &image_);
    // drawText places text by its baseline while the current point is the text's top, so the
    // ascent is added.
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), s);
    // The current point moves down one line, so successive prints stack downwards.
    currentY_ += TextHeight(text);
}

double PainterSurface::TextWidth(const std::string& text) const {
    const QFontMetricsF fm(font_, &image_);
    // Pixel measures become scale units: 50 pixels on a 500-pixel image of width 10000 is 1000
    // units.
    return fm.horizontalAdvance(QString::fromStdString(text)) * width_ / image_.width();
}

double PainterSurface::TextHeight(const std::string& text) const {
    const QFontMetricsF fm(font_, &image_);
    return fm.height() * height_ / image_.height();
}

}  // namespace tundrix
