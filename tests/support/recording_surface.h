/*
 * The recorded calls sit in the public ops vector, which tests read or empty directly. Lines,
 * Prints and Count pick operations out of it. The constructor's flag is what IsPrinter answers.
 */
#pragma once
// A drawing surface for tests: keeps every operation and measures text with
// fixed metrics (10 units per character wide, 12 high).

#include <string>
#include <vector>

#include "view/drawing_surface.h"

namespace tundrix::testing {

// One recorded call. For Line and Box the four numbers are the two corners, and for Scale and Clip
// they are left, top, width and height. For Print, x1 and y1 are where the text went and x2 and y2
// stay 0. For Clear all four are 0.
struct DrawOp {
    enum Kind { Scale, Clear, Line, Box, Print, Clip } kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgb color = kBlack;
    std::string text;
};

class RecordingSurface : public DrawingSurface {
public:
    explicit RecordingSurface(bool printer = false) : printer_(printer) {}

    std::vector<DrawOp> ops;

    std::vector<DrawOp> Lines() const;
    std::vector<DrawOp> Prints() const;
    int Count(DrawOp::Kind kind) const;

    void SetScale(double left, double top, double width, double height) override;
    // Kept as an operation (left, top, width, height); nothing is cut.
    void ClipTo(double left, double top, double width, double height) override;
    void Clear() override;
    Rgb ForeColor() const override { return fore_; }
    void SetForeColor(Rgb color) override { fore_ = color; }
    double CurrentX() const override { return cx_; }
    double CurrentY() const override { return cy_; }
    void SetCurrent(double x, double y) override { cx_ = x; cy_ = y; }
    void Line(double x1, double y1, double x2, double y2, Rgb color) override;
    void LineTo(double x, double y, Rgb color) override { Line(cx_, cy_, x, y, color); }
    void Box(double x1, double y1, double x2, double y2, Rgb color) override;
    void Print(const std::string& text) override;
    // Counts bytes, not characters: "ab" is 20 wide, and a character that takes three bytes in
    // UTF-8 is 30.
    double TextWidth(const std::string& text) const override { return 10.0 * static_cast<double>(text.size()); }
    double TextHeight(const std::string&) const override { return 12.0; }
    bool IsPrinter() const override { return printer_; }
    using DrawingSurface::Box;
    using DrawingSurface::Line;
    using DrawingSurface::LineTo;

private:
    bool printer_;
    Rgb fore_ = kBlack;
    // The position starts at (0, 0), and Clear does not move it back there.
    double cx_ = 0, cy_ = 0;
};

}  // namespace tundrix::testing
