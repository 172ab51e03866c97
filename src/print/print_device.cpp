#include "print_device.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace wd {

QtPrintDevice::QtPrintDevice(QPrinter& printer) : printer_(printer) {}

QtPrintDevice::~QtPrintDevice()
{
    if (painter_.isActive())
        AbortDoc();
}

bool QtPrintDevice::Printing() const
{
    return painter_.isActive();
}

QString QtPrintDevice::PrinterName() const
{
    if (printer_.outputFormat() == QPrinter::PdfFormat)
        return printer_.outputFileName();
    return printer_.printerName();
}

std::int32_t QtPrintDevice::PageWidth() const
{
    // QPaintDevice metrics of a QPrinter: the printable area in device pixels.
    return printer_.width();
}

std::int32_t QtPrintDevice::PageHeight() const
{
    return printer_.height();
}

PageOrientation QtPrintDevice::Orientation() const
{
    return printer_.pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                        : PageOrientation::Portrait;
}

bool QtPrintDevice::SetOrientation(PageOrientation o)
{
    const auto want = o == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!printer_.setPageOrientation(want) || printer_.pageLayout().orientation() != want) {
        error_ = QStringLiteral("de printer weigert deze stand");
        return false;
    }
    return true;
}

void QtPrintDevice::SetCanvasFont(const Font& font)
{
    font_ = font;
    if (canvas_) {
        const int ppi = canvas_->font.PixelsPerInch;
        canvas_->font = font;
        canvas_->font.PixelsPerInch = ppi;
    }
}

void QtPrintDevice::SetTitle(const QString& title)
{
    printer_.setDocName(title);
}

bool QtPrintDevice::BeginDoc()
{
    error_.clear();
    if (painter_.isActive())
        return false;
    if (!painter_.begin(&printer_)) {
        error_ = printer_.outputFormat() == QPrinter::PdfFormat
            ? QStringLiteral("het bestand %1 kan niet worden geschreven").arg(printer_.outputFileName())
            : QStringLiteral("de printer is niet bereikbaar");
        return false;
    }
    canvas_ = std::make_unique<QtCanvas>(painter_);
    if (font_)
        SetCanvasFont(*font_);
    return true;
}

Canvas& QtPrintDevice::PageCanvas()
{
    return *canvas_;
}

bool QtPrintDevice::EndDoc()
{
    canvas_.reset();
    if (!painter_.isActive())
        return false;
    const bool ok = painter_.end();
    if (!ok)
        error_ = QStringLiteral("de printer nam de pagina niet aan");
    return ok;
}

void QtPrintDevice::AbortDoc()
{
    canvas_.reset();
    if (painter_.isActive()) {
        printer_.abort();
        painter_.end();
    }
}

bool QtPrintDevice::IsMonochrome(const QPrinter& printer)
{
    // A PDF file reports no colour modes yet holds colour; only an explicit grey choice makes it grey.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.colorMode() == QPrinter::GrayScale;
    // The user asked for grey in the setup dialog.
    if (printer.colorMode() == QPrinter::GrayScale)
        return true;
    // What the device can do: a queue whose modes lack colour is a black-and-white printer.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    if (info.isNull())
        return false;
    return !info.supportedColorModes().contains(QPrinter::Color);
}

int QtPrintDevice::NumColors() const
{
    return IsMonochrome(printer_) ? 2 : (1 << 24);
}

} // namespace wd
