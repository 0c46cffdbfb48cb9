/*
 * Prepares the printer for a map print. It checks the printer is available, sets landscape with a
 * solid copy pen and reads the page size. It then scales the surface, opens the document and sets
 * the picture font. ComputePrintLayout widens the user scale to the page's aspect divided by 1.5
 * times the cosine of the view's mean latitude, centring the map square horizontally. Each failing
 * step returns its status; once BeginDocument has been attempted, a failure also abandons the
 * document.
 */
#include "print/printer_setup.h"

#include <cmath>

#include "base/rounding.h"
#include "view/drawing_surface.h"

namespace tundrix {
namespace {

// Pi as the map's trigonometry takes it, and 180 degrees in tenths of a second.
constexpr double kPi = 3.1415;
constexpr double kTenthSecondsPer180 = 6480000.0;

}  // namespace

PrintLayout ComputePrintLayout(const ViewRange& view, std::int16_t side, PageExtent page) {
    PrintLayout layout;
    const double sum = static_cast<double>(view.lowerLeftLatitude) + static_cast<double>(view.upperRightLatitude);
    // Latitudes 1260000 and 1262000 give a mean latitude of 1261000.
    layout.meanLatitude = static_cast<std::int32_t>(RoundEven(sum / 2.0));
    layout.cosine = std::cos(static_cast<double>(layout.meanLatitude) * kPi / kTenthSecondsPer180);
    const float aspect = static_cast<float>(page.width) / static_cast<float>(page.height);
    const double h = side;
    // With side 1000, aspect 1.5 and cosine 0.8, the width is 1000·1.5/1.2 = 1250, and scaleLeft
    // is (1000 − 1250)/2 = −125.
    layout.userWidth = static_cast<std::int32_t>(RoundEven(h * static_cast<double>(aspect) / (1.5 * layout.cosine)));
    layout.scaleLeft = (h - static_cast<double>(layout.userWidth)) / 2.0;
    layout.scaleHeight = h;
    return layout;
}

Status SetUpPrinter(const ViewRange& view, const MapCanvas& canvas, PrinterDevice& printer,
                          DrawingSurface& surface, const std::string& pictureFont) {
    if (Status fault = printer.Available(); !fault.Ok()) return fault;
    // The orientation found is read but not put back: the printer stays landscape.
    (void)printer.Orientation();
    if (Status fault = printer.SetOrientation(kOrientationLandscape); !fault.Ok()) return fault;
    if (Status fault = printer.SetDrawAttributes(kDrawModeCopyPen, 1, kDrawStyleSolid); !fault.Ok()) return fault;
    const PageExtent page = printer.Page();
    // A page with no positive width or height stops here, before the aspect ratio divides by the
    // height.
    if (!(page.width > 0) || !(page.height > 0)) return Failure{"プリンタの用紙の大きさが分かりません。"};

    const PrintLayout layout = ComputePrintLayout(view, canvas.side, page);
    surface.SetScale(layout.scaleLeft, 0, layout.userWidth, layout.scaleHeight);

    // The current position is saved before BeginDocument and put back after it succeeds.
    const double x = surface.CurrentX();
    const double y = surface.CurrentY();
    if (Status fault = printer.BeginDocument(); !fault.Ok()) {
        printer.AbandonDocument();
        return fault;
    }
    surface.SetCurrent(x, y);

    if (Status fault = printer.SetFont(pictureFont, kPrinterFontPoints, false); !fault.Ok()) {
        printer.AbandonDocument();
        return fault;
    }
    return {};
}

}  // namespace tundrix
