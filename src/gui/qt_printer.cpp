/*
 * Adapts a QPrinter, either the system's default queue or a PDF file, to the PrinterDevice calls,
 * drawing through a PainterSurface made over that same QPrinter. A print runs Available and page
 * set-up, then BeginDocument, drawing with DrawingFault checks, and EndDocument, or
 * AbandonDocument when it stops early. open_ records whether a document is open, so abandoning,
 * the destructor's included, acts only between a successful begin and its end. Each failure is a
 * Status whose message names the queue or the PDF file.
 */
#include "gui/qt_printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

namespace tundrix {
namespace {

Status Fault(const QString& reason) { return Failure{reason.toStdString()}; }

}  // namespace

std::unique_ptr<QtPrinter> QtPrinter::DefaultQueue() {
    const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
    // With no default queue a bare QPrinter is still made so that every call has a device, but
    // present_ false makes Available refuse.
    if (queue.isNull()) return std::unique_ptr<QtPrinter>(new QtPrinter(std::make_unique<QPrinter>(), false));
    return std::unique_ptr<QtPrinter>(new QtPrinter(std::make_unique<QPrinter>(queue, QPrinter::HighResolution), true));
}

std::unique_ptr<QtPrinter> QtPrinter::PdfFile(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    return std::unique_ptr<QtPrinter>(new QtPrinter(std::move(printer), true));
}

QtPrinter::QtPrinter(std::unique_ptr<QPrinter> printer, bool present)
    : printer_(std::move(printer)), present_(present) {
    // The surface draws on *printer_; printer_ is declared before surface_, so the surface is
    // destroyed first.
    surface_ = std::make_unique<PainterSurface>(*printer_, true);
}

QtPrinter::~QtPrinter() { AbandonDocument(); }

QString QtPrinter::Name() const {
    return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : printer_->printerName();
}

Status QtPrinter::Available() {
    // A missing queue is reported before the QPrinter's validity is asked.
    if (!present_) return Fault(QStringLiteral("プリンタがありません。既定のプリンタを設定してください。"));
    if (!printer_->isValid()) return Fault(QStringLiteral("プリンタ「%1」を使えません。").arg(Name()));
    return {};
}

int QtPrinter::Orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? kOrientationLandscape
                                                                          : kOrientationPortrait;
}

Status QtPrinter::SetOrientation(int orientation) {
    const auto wanted = orientation == kOrientationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The orientation is read back after setting it, and both the call's result and the read-back
    // must show it, else a message naming the printer.
    if (!printer_->setPageOrientation(wanted) || printer_->pageLayout().orientation() != wanted) {
        return Fault(QStringLiteral("プリンタ「%1」が用紙の向きの設定を受け付けません。").arg(Name()));
    }
    return {};
}

Status QtPrinter::SetDrawAttributes(int drawMode, int drawWidth, int drawStyle) {
    // The painter draws with a solid pen that covers what lies under it: the
    // copy pen. Other modes and styles are not drawn by this program.
    if (drawMode != kDrawModeCopyPen || drawStyle != kDrawStyleSolid || drawWidth < 1) {
        return Fault(QStringLiteral("プリンタ「%1」がこの描画の設定を受け付けません。").arg(Name()));
    }
    surface_->SetLineWidth(drawWidth);
    return {};
}

PageExtent QtPrinter::Page() const {
    // The printable area in device pixels: the part of the page the user
    // scale spans.
    return {static_cast<double>(printer_->width()), static_cast<double>(printer_->height())};
}

Status QtPrinter::BeginDocument() {
    // Opening the surface's painter starts the document; open_ is set only when that worked and
    // the printer is not in its error state.
    if (!surface_->Begin() || printer_->printerState() == QPrinter::Error) {
        return Fault(QStringLiteral("プリンタ「%1」で印刷を始められません。").arg(Name()));
    }
    open_ = true;
    return {};
}

Status QtPrinter::SetFont(const std::string& family, double points, bool bold) {
    QFont font(QString::fromStdString(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    surface_->SetFont(font);
    return {};
}

Status QtPrinter::DrawingFault() {
    if (printer_->printerState() == QPrinter::Error) {
        return Fault(QStringLiteral("プリンタ「%1」で印刷中にエラーが起きました。").arg(Name()));
    }
    return {};
}

Status QtPrinter::EndDocument() {
    // open_ is cleared before ending, so a failed end is not abandoned later by the destructor.
    open_ = false;
    if (!surface_->End() || printer_->printerState() == QPrinter::Error) {
        return Fault(QStringLiteral("プリンタ「%1」にページを送れませんでした。").arg(Name()));
    }
    return {};
}

void QtPrinter::AbandonDocument() {
    // Does nothing unless BeginDocument succeeded and no end or abandon has followed.
    if (!open_) return;
    open_ = false;
    // An engine that can cancel drops the page here; closing the painter
    // then sends nothing.
    printer_->abort();
    surface_->End();
}

}  // namespace tundrix
