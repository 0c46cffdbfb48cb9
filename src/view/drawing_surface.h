#pragma once
// The drawing surface: the map picture or the printer. Coordinates are in the
// user scale set by SetScale (y grows downwards) and may be real numbers;
// drawing outside the area is clipped.

#include <cstdint>
#include <span>
#include <string>

namespace tundrix {

// Colours as 0x00BBGGRR, the form of the colour table.
using Rgb = std::uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;

// A point in the user scale (surface units).
struct SurfacePoint {
    double x = 0;
    double y = 0;
};

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // The visible area runs from (left, top) to (left + width, top + height).
    virtual void SetScale(double left, double top, double width, double height) = 0;
    // From now on nothing shows outside this area of the user scale (the
    // printed map's frame, narrower than the page): a line is cut at its
    // edge, a text cut through. A line drawn on the edge itself stays whole.
    virtual void ClipTo(double left, double top, double width, double height) = 0;
    // Fills with the background colour (white on the map picture).
    virtual void Clear() = 0;
    virtual Rgb ForeColor() const = 0;
    virtual void SetForeColor(Rgb color) = 0;
    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void SetCurrent(double x, double y) = 0;
    // A line from (x1, y1) to (x2, y2); leaves the current point at its end.
    virtual void Line(double x1, double y1, double x2, double y2, Rgb color) = 0;
    // A line from the current point; leaves the current point at its end.
    virtual void LineTo(double x, double y, Rgb color) = 0;
    // A run of lines: the current point moves to the first point, then a
    // line goes to each following point in turn; leaves the current point at
    // the last. The same as SetCurrent and LineTo, which is what it does
    // unless a surface draws a whole run at once.
    virtual void Polyline(std::span<const SurfacePoint> points, Rgb color) {
        if (points.empty()) return;
        SetCurrent(points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].x, points[i].y, color);
    }
    // A rectangle outline between two corners.
    virtual void Box(double x1, double y1, double x2, double y2, Rgb color) = 0;
    // Prints with the top-left corner at the current point and moves the
    // current point below the text.
    virtual void Print(const std::string& text) = 0;
    virtual double TextWidth(const std::string& text) const = 0;
    virtual double TextHeight(const std::string& text) const = 0;
    virtual bool IsPrinter() const = 0;

    // Convenience: the foreground colour.
    void Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, ForeColor()); }
    void LineTo(double x, double y) { LineTo(x, y, ForeColor()); }
    void Polyline(std::span<const SurfacePoint> points) { Polyline(points, ForeColor()); }
    void Box(double x1, double y1, double x2, double y2) { Box(x1, y1, x2, y2, ForeColor()); }
};

}  // namespace tundrix
