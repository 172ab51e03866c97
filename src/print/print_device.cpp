#include "print_device.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wd {

namespace {

// The whole content of a memory file.
std::optional<std::string> ReadAll(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

} // namespace

QtPrintDevice::QtPrintDevice(QPrinter& printer) : printer_(printer) { }

QtPrintDevice::~QtPrintDevice()
{
    if (painter_.isActive())
        AbortDoc();
    StopRedirect();
}

void QtPrintDevice::StopRedirect()
{
    if (memory_ < 0)
        return;
    ::close(memory_);
    memory_ = -1;
    printer_.setOutputFileName(fileName_);
    fileName_.clear();
}

bool QtPrintDevice::Printing() const
{
    return painter_.isActive();
}

QString QtPrintDevice::PrinterName() const
{
    if (memory_ >= 0)
        return fileName_;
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
    fileFailure_.reset();
    if (painter_.isActive())
        return false;
    const bool toFile = printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty();
    if (toFile) {
        // Qt writes the PDF through a file name and reports no write error; a memory file
        // cannot fill up a disk, and its bytes go to the real file in one checked step.
        memory_ = ::memfd_create("wendeldag-pdf", MFD_CLOEXEC);
        if (memory_ < 0) {
            error_ = QStringLiteral("geen geheugen voor de PDF");
            return false;
        }
        fileName_ = printer_.outputFileName();
        printer_.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(memory_));
    }
    if (!painter_.begin(&printer_)) {
        const QString name = PrinterName();
        StopRedirect();
        error_ = toFile ? QStringLiteral("het bestand %1 kan niet worden geschreven").arg(name)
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
    if (!ok) {
        StopRedirect();
        error_ = QStringLiteral("de printer nam de pagina niet aan");
        return false;
    }
    if (memory_ < 0)
        return true;
    const std::optional<std::string> pdf = ReadAll(memory_);
    const QString name = fileName_;
    StopRedirect();
    output::Failure failure;
    failure.path = QFile::encodeName(name).toStdString();
    if (!pdf) {
        failure.error = ENOMEM;
    } else if (output::WriteFile(failure.path, *pdf, &failure)) {
        return true;
    }
    fileFailure_ = failure;
    error_ = QStringLiteral("het bestand %1 kan niet worden geschreven: %2")
                 .arg(name, QString::fromStdString(output::DutchReason(failure)));
    return false;
}

void QtPrintDevice::AbortDoc()
{
    canvas_.reset();
    if (painter_.isActive()) {
        printer_.abort();
        painter_.end();
    }
    StopRedirect(); // the painted bytes are dropped with the memory file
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
    return forceMonochrome_ || IsMonochrome(printer_) ? 2 : (1 << 24);
}

} // namespace wd
