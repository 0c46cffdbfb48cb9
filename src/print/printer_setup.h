#pragma once
// Printing on paper: the printer as the print command sees it, the figures
// that put the map square on a landscape page true to the ground, and the
// set-up routine that prepares the printer and its drawing surface.
//
// The printer's drawing is a DrawingSurface like the map picture; what only a
// printer has (orientation, page, document, font) is the PrinterDevice below,
// which the gui layer implements over QPrinter and the tests record.

#include <cstdint>
#include <string>

#include "base/status.h"

#include "view/view_range.h"

namespace tundrix {

class DrawingSurface;

// The title of the message box that reports a printer failure.
inline constexpr const char* kPrinterMessageTitle = "プリンタ設定";

// Printer property values, as the printer object numbers them.
inline constexpr int kOrientationPortrait = 1;
inline constexpr int kOrientationLandscape = 2;
inline constexpr int kDrawModeCopyPen = 13;
inline constexpr int kDrawStyleSolid = 0;
// The printer's font for everything written on the page.
inline constexpr double kPrinterFontPoints = 8.0;

// Width and height of the page's drawing area in the printer's own units
// (device pixels).
struct PageExtent {
    double width = 0;
    double height = 0;
};

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    // Whether there is a printer to print on at all.
    virtual Status Available() = 0;
    virtual int Orientation() const = 0;
    virtual Status SetOrientation(int orientation) = 0;
    virtual Status SetDrawAttributes(int drawMode, int drawWidth, int drawStyle) = 0;
    // The page as it is oriented now.
    virtual PageExtent Page() const = 0;
    // Opens the document; drawing on the printer's surface goes onto its page.
    virtual Status BeginDocument() = 0;
    virtual Status SetFont(const std::string& family, double points, bool bold) = 0;
    // A failure the printer met while the page was being drawn.
    virtual Status DrawingFault() = 0;
    // Ends the document, which sends the page to the printer.
    virtual Status EndDocument() = 0;
    // Drops an open document without sending anything; nothing when none is open.
    virtual void AbandonDocument() = 0;
};

// The user scale of the printer for a map square of `side` surface units.
struct PrintLayout {
    std::int32_t meanLatitude = 0;  // tenths of an arc-second, rounded
    double cosine = 0;              // c: cos of the mean latitude, pi taken as 3.1415
    std::int32_t userWidth = 0;     // S = round(side x (w / h) / (1.5 x c)), w / h in single precision
    double scaleLeft = 0;           // (side - S) / 2: the square 0..side stands centred
    double scaleHeight = 0;         // side: the square fills the page height
};

// The layout for the view on a page of the given extent (width and height
// above zero). One normalised unit east-west is 1.5 x c times as long on the
// ground as one north-south (a second-level mesh spans 7'30" by 5'), so the
// scale widens by that factor and the map keeps its true proportions.
PrintLayout ComputePrintLayout(const ViewRange& view, std::int16_t side, PageExtent page);

// The printer set-up: orientation landscape (the one before is not restored),
// copy pen, width 1, solid; the user scale of ComputePrintLayout on `surface`;
// the document opened with the current point kept; the font `pictureFont` of
// the map picture at 8 points, not bold. When a step fails (its reason in
// words for the message box), a document opened before is abandoned.
Status SetUpPrinter(const ViewRange& view, const MapCanvas& canvas, PrinterDevice& printer,
                          DrawingSurface& surface, const std::string& pictureFont);

}  // namespace tundrix
