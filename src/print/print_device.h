#pragma once
// The job's printer over a QPrinter: the page is painted by a QPainter through a QtCanvas.
#include "print_job.h"
#include "draw/qt_canvas.h"

#include <QPainter>
#include <memory>
#include <optional>

class QPrinter;

namespace wd {

class QtPrintDevice final : public PrintDevice {
public:
    explicit QtPrintDevice(QPrinter& printer);
    ~QtPrintDevice() override;

    bool Printing() const override;
    QString PrinterName() const override;
    std::int32_t PageWidth() const override;
    std::int32_t PageHeight() const override;
    PageOrientation Orientation() const override;
    bool SetOrientation(PageOrientation o) override;
    void SetCanvasFont(const Font& font) override;
    void SetTitle(const QString& title) override;
    bool BeginDoc() override;
    Canvas& PageCanvas() override;
    bool EndDoc() override;
    void AbortDoc() override;
    int NumColors() const override;
    QString ErrorText() const override { return error_; }

    // Whether a printer can only print in black and white, and why (for the tests and reports).
    static bool IsMonochrome(const QPrinter& printer);

private:
    QPrinter& printer_;
    QPainter painter_;
    std::unique_ptr<QtCanvas> canvas_;
    std::optional<Font> font_;
    QString error_;
};

} // namespace wd
