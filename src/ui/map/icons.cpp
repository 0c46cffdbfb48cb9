/*
 * Draws every program icon with QPainter on a 32 by 32 design grid, so no image files are needed.
 * DrawIcon makes a transparent square pixmap of the requested size, scales the painter by size/32
 * and passes it to the one drawing function that the Icon selects. For example, at size 28 the
 * scale is 0.875, so the grid point (16, 16) lands at pixel (14, 14). Each function sets its own
 * pen and brush; they share nothing but the painter.
 */
#include "ui/map/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tundrix {
namespace {

// Every icon is drawn on a 32 x 32 grid and scaled to the requested size.
void DrawFolder(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 20), 1.5));
    p.setBrush(QColor(240, 200, 90));
    // The back of the folder, with its tab at the top left, then a lighter front flap drawn over
    // it and slanted as if open.
    p.drawPolygon(QPolygonF({{4, 9}, {12, 9}, {14, 12}, {27, 12}, {27, 26}, {4, 26}}));
    p.setBrush(QColor(250, 225, 130));
    p.drawPolygon(QPolygonF({{4, 26}, {8, 16}, {30, 16}, {27, 26}}));
}

void DrawDisk(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(QColor(50, 90, 170));
    // The body, then a white label band at the top and a grey plate at the bottom.
    p.drawRect(QRectF(5, 5, 22, 22));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 5, 14, 9));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(10, 18, 12, 9));
}

void DrawPrinter(QPainter& p) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    // The paper above, the grey body over it, the output sheet in front, and a small green lamp on
    // the right.
    p.drawRect(QRectF(10, 4, 12, 10));
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(QRectF(4, 13, 24, 10));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 20, 14, 8));
    p.setBrush(QColor(40, 160, 40));
    p.drawEllipse(QPointF(24, 16), 1.2, 1.2);
}

void DrawModeArea(QPainter& p) {
    QPen pen(Qt::black, 1.5, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A dashed square for an area, with a small plus at its centre.
    p.drawRect(QRectF(6, 6, 20, 20));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(16, 12), QPointF(16, 20));
    p.drawLine(QPointF(12, 16), QPointF(20, 16));
}

void DrawModeLine(QPainter& p) {
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(4, 26));
    // A curve between two end points, each marked by a black square so that the line's ends stand
    // out.
    path.cubicTo(QPointF(10, 4), QPointF(20, 30), QPointF(28, 6));
    p.drawPath(path);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(2, 24, 4, 4));
    p.drawRect(QRectF(26, 4, 4, 4));
}

void DrawModePoint(QPainter& p) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(0, 0, 220));
    // A filled blue square with four short ticks pointing at it from the edges.
    p.drawRect(QRectF(11, 11, 10, 10));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(16, 3), QPointF(16, 9));
    p.drawLine(QPointF(16, 23), QPointF(16, 29));
    p.drawLine(QPointF(3, 16), QPointF(9, 16));
    p.drawLine(QPointF(23, 16), QPointF(29, 16));
}

void DrawModeText(QPainter& p) {
    // If this family is not installed, Qt's font matching substitutes another; the pixel size is
    // on the grid and so scales with the painter.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, 32, 30), Qt::AlignCenter, QStringLiteral("A"));
    // An underline just below the letter, at y 29 of the grid.
    p.drawLine(QPointF(6, 29), QPointF(26, 29));
}

// A map frame whose inner square grows with the window size.
void DrawSize(QPainter& p, double inner) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(190, 225, 190));
    // The inner square is centred: inner 8 gives o 12, a square from 12 to 20; inner 22 gives o 5,
    // from 5 to 27, still inside the frame from 3 to 29.
    const double o = 16 - inner / 2;
    p.drawRect(QRectF(o, o, inner, inner));
}

void DrawArrow(QPainter& p, int degrees) {
    // Rotates about the grid centre; the polygon points up, and a positive angle turns it
    // clockwise on screen, so 90 points east, 180 south and 270 west.
    p.translate(16, 16);
    p.rotate(degrees);
    p.setPen(QPen(QColor(20, 60, 20), 1.5));
    p.setBrush(QColor(40, 150, 60));
    p.drawPolygon(QPolygonF({{0, -13}, {12, 1}, {5, 1}, {5, 12}, {-5, 12}, {-5, 1}, {-12, 1}}));
}

void DrawLens(QPainter& p, bool plus) {
    p.setPen(QPen(Qt::black, 2.5));
    p.setBrush(QColor(220, 240, 255));
    // The lens is a circle of radius 9 at (13, 13); the handle starts at (20, 20), near the
    // circle's edge, and runs to the corner.
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.drawLine(QPointF(20, 20), QPointF(29, 29));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    // The minus bar is always drawn; zoom-in adds the vertical bar to make a plus.
    if (plus) p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
}

void DrawProgram(QPainter& p) {
    p.setPen(QPen(QColor(20, 60, 120), 1.5));
    p.setBrush(QColor(200, 230, 250));
    p.drawRect(QRectF(2, 2, 28, 28));
    p.setBrush(QColor(120, 190, 110));
    // A green land shape in a light frame, with a small red square marking a place.
    p.drawPolygon(QPolygonF({{6, 24}, {10, 14}, {14, 16}, {18, 6}, {22, 12}, {27, 10}, {25, 20}, {20, 26}}));
    p.setBrush(QColor(220, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(15, 15, 4, 4));
}

}  // namespace

QPixmap DrawIcon(Icon icon, int size) {
    QPixmap pm(size, size);
    // Transparent fill, so whatever a shape does not cover shows the button's background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Antialiasing keeps the scaled, non-integer shapes smooth at small sizes.
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // There is no default branch, so a value not listed here returns the pixmap still transparent.
    switch (icon) {
        case Icon::Open: DrawFolder(p); break;
        case Icon::Save: DrawDisk(p); break;
        case Icon::Print: DrawPrinter(p); break;
        case Icon::ModeArea: DrawModeArea(p); break;
        case Icon::ModeLine: DrawModeLine(p); break;
        case Icon::ModePoint: DrawModePoint(p); break;
        case Icon::ModeText: DrawModeText(p); break;
        case Icon::SizeSmall: DrawSize(p, 8); break;
        case Icon::SizeMiddle: DrawSize(p, 14); break;
        case Icon::SizeLarge: DrawSize(p, 22); break;
        case Icon::ArrowNorth: DrawArrow(p, 0); break;
        case Icon::ArrowSouth: DrawArrow(p, 180); break;
        case Icon::ArrowWest: DrawArrow(p, 270); break;
        case Icon::ArrowEast: DrawArrow(p, 90); break;
        case Icon::ZoomIn: DrawLens(p, true); break;
        case Icon::ZoomOut: DrawLens(p, false); break;
        case Icon::Program: DrawProgram(p); break;
    }
    return pm;
}

}  // namespace tundrix
