#pragma once
// The job's printer over a QPrinter: the page is painted by a QPainter through a QtCanvas.
// A printer that writes a PDF file (the setup dialog's "print to file", wendeldag-cli) paints
// into memory; the file is written as a whole by the safe writer when the document ends, so a
// full disk or a folder without permission is an error, never a cut-off PDF.
#include "print_job.h"
#include "sheet_qt/qt_canvas.h"

#include "output/safe_file.h"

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
    bool SetOrientation(PageOrientation o) override;
    void SetCanvasFont(const Font& font) override;
    void SetTitle(const QString& title) override;
    bool BeginDoc() override;
    Canvas& PageCanvas() override;
    bool EndDoc() override;
    void AbortDoc() override;
    int NumColors() const override;
    QString ErrorText() const override { return error_; }

    // Reports two colours whatever the printer can do, so the job prints team codes.
    void ForceMonochrome(bool on) { forceMonochrome_ = on; }
    // Why the PDF file of the last document could not be written, if that was the failure.
    const std::optional<output::Failure>& FileFailure() const { return fileFailure_; }

    // Whether a printer can only print in black and white, and why (for the tests and reports).
    static bool IsMonochrome(const QPrinter& printer);

private:
    void StopRedirect();

    QPrinter& printer_;
    bool forceMonochrome_ = false;
    int memory_ = -1;  // the PDF while it is painted (memfd)
    QString fileName_; // the PDF file asked for, while painting into memory
    std::optional<output::Failure> fileFailure_;
    QPainter painter_;
    std::unique_ptr<QtCanvas> canvas_;
    std::optional<Font> font_;
    QString error_;
};

} // namespace wd
