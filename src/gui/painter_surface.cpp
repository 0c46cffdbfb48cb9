#include "gui/painter_surface.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cstring>

// GCC's and Clang's vector types: the coordinates of points side by side in
// one register, each through its own operations.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
#define TUNDRIX_POINT_VECTORS 1
#else
#define TUNDRIX_POINT_VECTORS 0
#endif

namespace tundrix {

#if TUNDRIX_POINT_VECTORS
namespace {

// Device pixels of `n` points of the user scale: for each coordinate its
// subtraction, product and quotient as ScaleToPixel does them, two points at
// a time. Where the machine has wider registers, a second version uses them;
// the results are the same to the bit.
#if defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
void MapToDevice(const SurfacePoint* in, std::size_t n, QPointF* out, double left, double top, double w, double h,
                 double width, double height) {
    using D4 = double __attribute__((vector_size(32)));
    static_assert(sizeof(QPointF) == 2 * sizeof(double) && sizeof(SurfacePoint) == 2 * sizeof(double));
    const D4 origin = {left, top, left, top}, device = {w, h, w, h}, scale = {width, height, width, height};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        D4 v;
        std::memcpy(&v, in + i, sizeof v);
        v = (v - origin) * device / scale;
        std::memcpy(static_cast<void*>(out + i), &v, sizeof v);
    }
    if (i < n) {
        D4 v = {in[i].x, in[i].y, in[i].x, in[i].y};
        v = (v - origin) * device / scale;
        std::memcpy(static_cast<void*>(out + i), &v, sizeof(QPointF));
    }
}

}  // namespace
#endif

QColor ToQColor(Rgb color) {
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

PainterSurface::PainterSurface(QSize pixels) : device_(&image_), font_(MapFont()) { Resize(pixels); }

PainterSurface::PainterSurface(QPaintDevice& device, bool printer)
    : device_(&device), printer_(printer), font_(MapFont()) {}

PainterSurface::~PainterSurface() { EndPainting(); }

void PainterSurface::Resize(QSize pixels) {
    if (device_ != &image_) return;
    EndPainting();
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
    blank_ = true;
}

QSize PainterSurface::PixelSize() const { return {DeviceWidth(), DeviceHeight()}; }

// A device that reports no size (a printer without a page) is taken as one
// pixel, so that the scale never divides by zero.
int PainterSurface::DeviceWidth() const { return std::max(1, device_->width()); }
int PainterSurface::DeviceHeight() const { return std::max(1, device_->height()); }

const QImage& PainterSurface::Image() {
    if (device_ == &image_) EndPainting();
    return image_;
}

void PainterSurface::SetFont(const QFont& font) {
    FlushPath();
    font_ = font;
    if (painter_) painter_->setFont(font_);
}

void PainterSurface::SetLineWidth(int pixels) {
    FlushPath();
    lineWidth_ = pixels < 0 ? 0 : pixels;
    if (painter_) ApplyPen(penColor_);
}

void PainterSurface::ApplyPen(Rgb color) {
    // Cosmetic: the width is in device pixels whatever the scale.
    QPen pen(ToQColor(color), lineWidth_);
    pen.setCosmetic(true);
    painter_->setPen(pen);
    penColor_ = color;
}

bool PainterSurface::Begin() { return Painter(penColor_) != nullptr; }

bool PainterSurface::End() {
    FlushPath();
    if (!painter_) return false;
    const bool ended = painter_->end();
    painter_.reset();
    return ended;
}

void PainterSurface::FlushPath() {
    if (path_.size() >= 2) {
        if (QPainter* p = Painter(pathColor_)) p->drawPolyline(path_);
    }
    path_.clear();
}

void PainterSurface::EndPainting() {
    FlushPath();
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

QPainter* PainterSurface::Painter(Rgb color) {
    blank_ = false;  // whoever asks for the painter may draw
    if (!painter_) {
        if (refused_) return nullptr;
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(device_)) {
            refused_ = true;
            return nullptr;
        }
        painter_ = std::move(painter);
        painter_->setFont(font_);
        if (!clip_.isEmpty()) painter_->setClipRect(clip_);
        ApplyPen(color);
    } else if (color != penColor_) {
        ApplyPen(color);
    }
    return painter_.get();
}

void PainterSurface::DrawImage(double left, double top, double width, double height, const QImage& picture) {
    FlushPath();
    QPainter* p = Painter(penColor_);
    if (!p || picture.isNull()) return;
    const QPointF a = ScaleToPixel(left, top);
    const QPointF b = ScaleToPixel(left + width, top + height);
    p->drawImage(QRectF(a, b), picture);
}

QPointF PainterSurface::ScaleToPixel(double x, double y) const {
    return {(x - left_) * DeviceWidth() / width_, (y - top_) * DeviceHeight() / height_};
}

QPointF PainterSurface::PixelToScale(QPointF pixel) const {
    return {left_ + pixel.x() * width_ / DeviceWidth(), top_ + pixel.y() * height_ / DeviceHeight()};
}

void PainterSurface::SetScale(double left, double top, double width, double height) {
    FlushPath();
    left_ = left;
    top_ = top;
    width_ = width != 0 ? width : 1;
    height_ = height != 0 ? height : 1;
}

void PainterSurface::ClipTo(double left, double top, double width, double height) {
    FlushPath();
    // A hundredth of an inch more on every side (at least a device pixel): a
    // line along the edge (the frame) is centred on it and stays whole, even
    // where a viewer widens a hairline to a pixel of its own coarser grid.
    const double mx = std::max(1.0, device_->logicalDpiX() / 100.0);
    const double my = std::max(1.0, device_->logicalDpiY() / 100.0);
    clip_ = QRectF(ScaleToPixel(left, top), ScaleToPixel(left + width, top + height)).normalized().adjusted(-mx, -my, mx, my);
    if (painter_) painter_->setClipRect(clip_);
}

void PainterSurface::Clear() {
    if (device_ == &image_) {
        EndPainting();
        // A picture nobody has drawn on since it was cleared is white already.
        if (!blank_) image_.fill(Qt::white);
        blank_ = true;
    } else if (QPainter* p = Painter(penColor_)) {
        p->fillRect(QRect(0, 0, DeviceWidth(), DeviceHeight()), Qt::white);
    }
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
    if (QPainter* p = Painter(color)) p->drawLine(QLineF(ScaleToPixel(x1, y1), ScaleToPixel(x2, y2)));
    currentX_ = x2;
    currentY_ = y2;
}

void PainterSurface::LineTo(double x, double y, Rgb color) {
    if (path_.isEmpty() || color != pathColor_) {
        FlushPath();
        pathColor_ = color;
        path_ << ScaleToPixel(currentX_, currentY_);
    }
    path_ << ScaleToPixel(x, y);
    currentX_ = x;
    currentY_ = y;
}

void PainterSurface::Polyline(std::span<const SurfacePoint> points, Rgb color) {
    if (points.empty()) return;
    // The same run as SetCurrent and LineTo would gather, mapped with the
    // device size read once; each point goes through the very same
    // arithmetic as ScaleToPixel, so the pixels do not change.
    FlushPath();
    const double w = DeviceWidth(), h = DeviceHeight();
    if (points.size() >= 2) {
        pathColor_ = color;
        path_.resize(static_cast<qsizetype>(points.size()));
        QPointF* out = path_.data();
#if TUNDRIX_POINT_VECTORS
        MapToDevice(points.data(), points.size(), out, left_, top_, w, h, width_, height_);
#else
        for (const SurfacePoint& p : points) *out++ = QPointF((p.x - left_) * w / width_, (p.y - top_) * h / height_);
#endif
    }
    currentX_ = points.back().x;
    currentY_ = points.back().y;
}

void PainterSurface::Box(double x1, double y1, double x2, double y2, Rgb color) {
    FlushPath();
    if (QPainter* p = Painter(color)) p->drawRect(QRectF(ScaleToPixel(x1, y1), ScaleToPixel(x2, y2)).normalized());
    currentX_ = x2;
    currentY_ = y2;
}

void PainterSurface::Print(const std::string& text) {
    FlushPath();
    if (QPainter* p = Painter(foreColor_)) {
        const QPointF at = ScaleToPixel(currentX_, currentY_);
        const QFontMetricsF fm(font_, device_);
        p->drawText(QPointF(at.x(), at.y() + fm.ascent()), QString::fromStdString(text));
    }
    currentY_ += TextHeight(text);
}

double PainterSurface::TextWidth(const std::string& text) const {
    const QFontMetricsF fm(font_, device_);
    return fm.horizontalAdvance(QString::fromStdString(text)) * width_ / DeviceWidth();
}

double PainterSurface::TextHeight(const std::string& text) const {
    const QFontMetricsF fm(font_, device_);
    return fm.height() * height_ / DeviceHeight();
}

}  // namespace tundrix
