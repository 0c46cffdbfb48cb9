/*
 * Keeps each drawing call as a DrawOp in ops, in call order, and tracks a current position as a
 * pen would. Line and Box leave the position at their second corner, and LineTo draws on from
 * there. Print writes at the position and then moves it down one text height. The query helpers
 * only read ops.
 */
#include "support/recording_surface.h"

namespace tundrix::testing {

// Copies of the Line operations, in the order drawn; LineTo records through Line, so its lines are
// here too.
std::vector<DrawOp> RecordingSurface::Lines() const {
    std::vector<DrawOp> out;
    for (const auto& op : ops) {
        if (op.kind == DrawOp::Line) out.push_back(op);
    }
    return out;
}

std::vector<DrawOp> RecordingSurface::Prints() const {
    std::vector<DrawOp> out;
    for (const auto& op : ops) {
        if (op.kind == DrawOp::Print) out.push_back(op);
    }
    return out;
}

int RecordingSurface::Count(DrawOp::Kind kind) const {
    int n = 0;
    for (const auto& op : ops) n += op.kind == kind ? 1 : 0;
    return n;
}

void RecordingSurface::SetScale(double left, double top, double width, double height) {
    ops.push_back({DrawOp::Scale, left, top, width, height, fore_, {}});
}

void RecordingSurface::ClipTo(double left, double top, double width, double height) {
    ops.push_back({DrawOp::Clip, left, top, width, height, fore_, {}});
}

void RecordingSurface::Clear() { ops.push_back({DrawOp::Clear, 0, 0, 0, 0, fore_, {}}); }

void RecordingSurface::Line(double x1, double y1, double x2, double y2, Rgb color) {
    ops.push_back({DrawOp::Line, x1, y1, x2, y2, color, {}});
    cx_ = x2;
    cy_ = y2;
}

void RecordingSurface::Box(double x1, double y1, double x2, double y2, Rgb color) {
    ops.push_back({DrawOp::Box, x1, y1, x2, y2, color, {}});
    cx_ = x2;
    cy_ = y2;
}

// Prints stack downward: with the fixed height of 12, texts printed one after another from (0, 0)
// land at y 0, 12 and 24, and x stays where it was.
void RecordingSurface::Print(const std::string& text) {
    ops.push_back({DrawOp::Print, cx_, cy_, 0, 0, fore_, text});
    cy_ += TextHeight(text);
}

}  // namespace tundrix::testing
