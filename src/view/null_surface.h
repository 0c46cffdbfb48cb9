#pragma once
// A surface that takes every drawing and keeps only the current point and the
// fore colour: for running drawing code for its cost or its faults alone
// (benchmarks, fuzzing). Text measures 8 x 12 units a byte, a plain fixed font.

#include "view/drawing_surface.h"

namespace tundrix {

class NullSurface : public DrawingSurface {
public:
    void SetScale(double, double, double, double) override {}
    void ClipTo(double, double, double, double) override {}
    void Clear() override {}
    Rgb ForeColor() const override { return color_; }
    void SetForeColor(Rgb color) override { color_ = color; }
    double CurrentX() const override { return x_; }
    double CurrentY() const override { return y_; }
    void SetCurrent(double x, double y) override { x_ = x, y_ = y; }
    void Line(double, double, double x2, double y2, Rgb) override { x_ = x2, y_ = y2; }
    void LineTo(double x, double y, Rgb) override { x_ = x, y_ = y; }
    void Box(double, double, double, double, Rgb) override {}
    void Print(const std::string&) override {}
    double TextWidth(const std::string& text) const override { return 8.0 * static_cast<double>(text.size()); }
    double TextHeight(const std::string&) const override { return 12.0; }
    bool IsPrinter() const override { return false; }

private:
    Rgb color_ = kBlack;
    double x_ = 0, y_ = 0;
};

}  // namespace tundrix
