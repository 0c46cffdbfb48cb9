#pragma once
// The drawing surface over a persistent QImage: the map picture picBack and
// the picture that tundrix-tool renders. Coordinates map from the user scale
// to pixels on each axis separately; text is drawn unscaled in the surface's
// font and measured back into scale units.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "view/drawing_surface.h"

namespace tundrix {

class PainterSurface : public DrawingSurface {
public:
    explicit PainterSurface(QSize pixels = QSize(1, 1));
    ~PainterSurface() override;

    // New pixel size; the picture is cleared to white.
    void Resize(QSize pixels);
    QSize PixelSize() const { return image_.size(); }
    // The picture with every drawing so far (ends the open painter).
    const QImage& Image();
    void SetFont(const QFont& font);

    // Scale units of a pixel position, and back.
    QPointF PixelToScale(QPointF pixel) const;
    QPointF ScaleToPixel(double x, double y) const;

    void SetScale(double left, double top, double width, double height) override;
    void Clear() override;
    Rgb ForeColor() const override { return foreColor_; }
    void SetForeColor(Rgb color) override { foreColor_ = color; }
    double CurrentX() const override { return currentX_; }
    double CurrentY() const override { return currentY_; }
    void SetCurrent(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2, Rgb color) override;
    void LineTo(double x, double y, Rgb color) override;
    void Box(double x1, double y1, double x2, double y2, Rgb color) override;
    void Print(const std::string& text) override;
    double TextWidth(const std::string& text) const override;
    double TextHeight(const std::string& text) const override;
    bool IsPrinter() const override { return false; }
    using DrawingSurface::Box;
    using DrawingSurface::Line;
    using DrawingSurface::LineTo;

private:
    QPainter& Painter(Rgb color);
    // Runs of LineTo are gathered into one polyline and drawn when anything
    // else happens: far fewer painter calls for the terrain.
    void FlushPath();
    void EndPainting();

    QPolygonF path_;
    Rgb pathColor_ = kBlack;

    QImage image_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    Rgb penColor_ = kBlack;
    Rgb foreColor_ = kBlack;
    double left_ = 0, top_ = 0, width_ = 1, height_ = 1;
    double currentX_ = 0, currentY_ = 0;
};

// Colour of the 0x00BBGGRR form.
QColor ToQColor(Rgb color);

// Maps the Japanese font names the windows use to the installed IPA fonts.
void InstallFontSubstitutes();
// The font of texts on the map (the scale label).
QFont MapFont();

}  // namespace tundrix
