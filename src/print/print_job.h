#pragma once
// The print command's job: dialog, colour warning, one page in the chosen layout, clean-up.
// The window and the printer are reached through two small interfaces so the job runs the same
// from the main window, from wendeldag-cli and under test.
#include "print_layout.h"
#include "window_rules/app_state.h"

#include <QString>
#include <functional>
#include <utility>

namespace wd {

// Modal results of the print dialog.
inline constexpr int mrYes = 6;
inline constexpr int mrCancel = 2;

// The printer as the job uses it.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    // True between BeginDoc and EndDoc/AbortDoc.
    virtual bool Printing() const = 0;
    // The selected printer's display name, as the printer list shows it.
    virtual QString PrinterName() const = 0;
    // Printable area in device pixels, in the current orientation.
    virtual std::int32_t PageWidth() const = 0;
    virtual std::int32_t PageHeight() const = 0;
    // False when the printer refuses the orientation.
    virtual bool SetOrientation(PageOrientation o) = 0;
    // Face, style, size and colour for the canvas; the device keeps its own pixels per inch.
    virtual void SetCanvasFont(const Font& font) = 0;
    virtual void SetTitle(const QString& title) = 0;
    // Opens the document and its one page; false (with ErrorText) when it cannot.
    virtual bool BeginDoc() = 0;
    // The page's canvas; only while Printing().
    virtual Canvas& PageCanvas() = 0;
    // Ends the page and hands it to the printer; false when that failed.
    virtual bool EndDoc() = 0;
    // Ends an open document without printing it.
    virtual void AbortDoc() = 0;
    // The device's number of colours; 2 means it cannot print colour.
    virtual int NumColors() const = 0;
    // Why the last operation failed, for the message to the user (may be empty).
    virtual QString ErrorText() const { return {}; }
};

// The window side of the job.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    virtual AppState& State() = 0;
    // Shows the print dialog modally; mrYes or mrCancel. On mrYes SheetMode holds the layout.
    virtual int ShowPrintDialog() = 0;
    // The print mode and team chosen in the dialog (Printing is set by the job).
    virtual DisplayChoice PrintChoice() = 0;
    // Yes/No question with a warning icon; true for Yes.
    virtual bool AskYesNoWarning(const QString& text, const QString& caption) = 0;
    // An error the job cannot get past.
    virtual void ShowError(const QString& text, const QString& caption) = 0;
    // Repaints the window at once.
    virtual void RepaintNow() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual QString ApplicationTitle() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // The font of the window's drawing canvas.
    virtual Font WindowFont() = 0;
    virtual Date Today() = 0;
    // Called last, after the window has been restored (a deferred clock step may run now).
    virtual void JobFinished() { }
};

using SheetDrawer = std::function<void(Canvas&, std::int32_t width, std::int32_t height, SheetContext&)>;

// The five-line warning for a printer without colour.
QString ColourWarningText(const QString& printerName);
inline const QString kColourWarningCaption = QStringLiteral("geen kleurenprinter");
inline const QString kPrintingCaption = QStringLiteral("Kalender......voorbereiden afdrukken");
inline const QString kDocumentTitle = QStringLiteral("Wendeldag");

// Whether the layout's months, from the given month on, all lie within November 9999.
bool LayoutFitsCalendar(int layout, int year, unsigned month);

// The dates the sheets of a page from year/month on can show, whatever the layout: from the
// grid of that month to the end of the grid of the last month of the longest layout.
std::pair<Date, Date> PrintableDates(int year, unsigned month);

// The whole print command. drawSheet defaults to DrawMonthSheet. marks: the diary's marks of
// (at least) PrintableDates of the month in view; null or empty without a diary, and the page
// is then drawn exactly as without one.
void RunPrintJob(PrintHost& host, PrintDevice& printer, const SheetDrawer& drawSheet = {},
                 const DayMarks* marks = nullptr);

} // namespace wd
