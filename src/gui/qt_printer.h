#pragma once
// The printer of one print over Qt's QPrinter: the default print queue or a
// PDF file, the QPainter surface drawing on it, and the set-up operations the
// print command asks of a printer.

#include <QPrinter>
#include <QString>
#include <memory>

#include "print/printer_setup.h"
#include "gui/painter_surface.h"

namespace tundrix {

class QtPrinter : public PrinterDevice {
public:
    // The system's default print queue (QPrinterInfo::defaultPrinter()), at
    // the printer's high resolution. With no queue at all, Available says so.
    static std::unique_ptr<QtPrinter> DefaultQueue();
    // A PDF file of A4 pages at 1200 dots per inch.
    static std::unique_ptr<QtPrinter> PdfFile(const QString& path);
    // An open document is abandoned, not sent.
    ~QtPrinter() override;

    // The surface that draws on the page.
    PainterSurface& Surface() { return *surface_; }
    QPrinter& Device() { return *printer_; }

    Status Available() override;
    int Orientation() const override;
    Status SetOrientation(int orientation) override;
    Status SetDrawAttributes(int drawMode, int drawWidth, int drawStyle) override;
    PageExtent Page() const override;
    Status BeginDocument() override;
    Status SetFont(const std::string& family, double points, bool bold) override;
    Status DrawingFault() override;
    Status EndDocument() override;
    void AbandonDocument() override;

private:
    QtPrinter(std::unique_ptr<QPrinter> printer, bool present);
    // The queue's name, or the PDF file's, for the messages.
    QString Name() const;

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PainterSurface> surface_;  // over printer_, so it goes first
    bool present_;
    bool open_ = false;
};

}  // namespace tundrix
