#pragma once
// The one QPainter drawing surface: over a persistent QImage of its own (the
// map picture picBack and the picture that tundrix-tool renders) or over a
// paint device it is given (the printer). Coordinates map from the user scale
// to device pixels on each axis separately; text is drawn unscaled in the
// surface's font and measured back into scale units.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "view/drawing_surface.h"

namespace tundrix {

class PainterSurface : public DrawingSurface {
public:
    // A picture of its own, white.
    explicit PainterSurface(QSize pixels = QSize(1, 1));
    // Draws on `device`, which must outlive the surface; `printer` is what
    // IsPrinter reports. Painting opens with Begin (or the first drawing) and
    // closes with End.
    PainterSurface(QPaintDevice& device, bool printer);
    ~PainterSurface() override;
    PainterSurface(const PainterSurface&) = delete;
    PainterSurface& operator=(const PainterSurface&) = delete;

    // New pixel size of the own picture; it is cleared to white.
    void Resize(QSize pixels);
    QSize PixelSize() const;
    // The own picture with every drawing so far (ends the open painter);
    // empty on a surface over another device.
    const QImage& Image();
    void SetFont(const QFont& font);
    const QFont& Font() const { return font_; }
    // Line width in device pixels; 0, the default, is the thinnest line the
    // device draws.
    void SetLineWidth(int pixels);

    // Opens painting on the device (a printer starts its document). False
    // when the device refuses; nothing is drawn then.
    bool Begin();
    // Draws what is pending and closes painting (a printer sends its
    // document). False when painting never opened or the device reports a
    // failure.
    bool End();

    // Draws a picture into the rectangle of the user scale from (left, top),
    // width x height, under the clip; the picture is stretched to fill it.
    void DrawImage(double left, double top, double width, double height, const QImage& picture);

    // Scale units of a pixel position, and back.
    QPointF PixelToScale(QPointF pixel) const;
    QPointF ScaleToPixel(double x, double y) const;

    void SetScale(double left, double top, double width, double height) override;
    void ClipTo(double left, double top, double width, double height) override;
    void Clear() override;
    Rgb ForeColor() const override { return foreColor_; }
    void SetForeColor(Rgb color) override { foreColor_ = color; }
    double CurrentX() const override { return currentX_; }
    double CurrentY() const override { return currentY_; }
    void SetCurrent(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2, Rgb color) override;
    void LineTo(double x, double y, Rgb color) override;
    void Polyline(std::span<const SurfacePoint> points, Rgb color) override;
    void Box(double x1, double y1, double x2, double y2, Rgb color) override;
    void Print(const std::string& text) override;
    double TextWidth(const std::string& text) const override;
    double TextHeight(const std::string& text) const override;
    bool IsPrinter() const override { return printer_; }
    using DrawingSurface::Box;
    using DrawingSurface::Line;
    using DrawingSurface::LineTo;
    using DrawingSurface::Polyline;

private:
    // The open painter with its pen in `color`, opened on first use; null
    // when the device refused to open.
    QPainter* Painter(Rgb color);
    void ApplyPen(Rgb color);
    int DeviceWidth() const;
    int DeviceHeight() const;
    // Runs of LineTo are gathered into one polyline and drawn when anything
    // else happens: far fewer painter calls for the terrain.
    void FlushPath();
    void EndPainting();

    QPolygonF path_;
    Rgb pathColor_ = kBlack;

    QImage image_;
    QPaintDevice* device_;  // image_ or the device given
    bool printer_ = false;
    bool refused_ = false;  // the device would not open for painting
    bool blank_ = false;    // the own picture is all white: nothing drawn since it was filled
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    int lineWidth_ = 0;
    Rgb penColor_ = kBlack;
    Rgb foreColor_ = kBlack;
    double left_ = 0, top_ = 0, width_ = 1, height_ = 1;
    double currentX_ = 0, currentY_ = 0;
    // Device pixels outside which nothing shows; none when empty.
    QRectF clip_;
};

// Colour of the 0x00BBGGRR form.
QColor ToQColor(Rgb color);

// Maps the Japanese font names the windows use to the installed IPA fonts.
void InstallFontSubstitutes();
// The font of texts on the map (the scale label).
QFont MapFont();

}  // namespace tundrix
