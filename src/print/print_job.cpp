#include "print_job.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace wd {

namespace {

const QString kErrorCaption = QStringLiteral("Fout");

QString OrientationWord(PageOrientation o)
{
    return o == PageOrientation::Landscape ? QStringLiteral("liggend") : QStringLiteral("staand");
}

QString WithReason(QString text, const QString& reason)
{
    if (!reason.isEmpty())
        text += QStringLiteral("\n(") + reason + QLatin1Char(')');
    return text;
}

void AdvanceMonth(ViewState& view)
{
    if (++view.ViewMonth > 12) {
        view.ViewMonth = 1;
        ++view.ViewYear;
    }
}

// Steps of one layout: orientation, sizes, the open document with its sheets.
// Returns the message for the user when the printer fails; empty when the page went out.
QString PrintLayoutPage(PrintHost& host, PrintDevice& printer, const SheetDrawer& draw, const PrintMargins& margins,
                        const DisplayChoice& display, const DayMarks* marks)
{
    AppState& st = host.State();
    SheetState& sheet = st.sheet;
    const int layout = sheet.SheetMode;
    const LayoutFacts* facts = LayoutOf(layout);
    if (!facts)
        return {}; // no layout matches: nothing to print

    const PageOrientation orientation = facts->orientation;
    if (!printer.SetOrientation(orientation))
        return WithReason(QStringLiteral("De printer %1 kan niet %2 afdrukken.")
                              .arg(printer.PrinterName(), OrientationWord(orientation)),
                          printer.ErrorText());

    const PageLayout page = ComputeLayout(layout, margins, printer.PageWidth(), printer.PageHeight());
    // A sheet needs room to be drawn at all; a degenerate page would divide the sheet into nothing.
    if (page.SheetWidth <= 0 || page.SheetHeight <= 0)
        return QStringLiteral("De pagina van printer %1 is te klein voor deze indeling.").arg(printer.PrinterName());

    sheet.OriginX = page.Sheets.front().OriginX;
    sheet.OriginY = page.Sheets.front().OriginY;
    if (facts->memo)
        sheet.SheetMode = MemoSheetMode;
    if (facts->credit)
        sheet.CreditLine = true;

    if (!printer.BeginDoc())
        return WithReason(QStringLiteral("Het afdrukken op printer %1 kon niet beginnen.").arg(printer.PrinterName()),
                          printer.ErrorText());
    st.PrintJobInProgress = true;

    SheetContext ctx{sheet, st.view, display, st.texts, host.Today()};
    ctx.marks = marks && !marks->empty() ? marks : nullptr;
    for (const SheetPlace& place : page.Sheets) {
        sheet.OriginX = place.OriginX;
        sheet.OriginY = place.OriginY;
        if (place.SeparatorLine)
            sheet.SeparatorLine = true;
        if (place.CreditLine)
            sheet.CreditLine = true;
        draw(printer.PageCanvas(), page.SheetWidth, page.SheetHeight, ctx);
        // Each further sheet shows the month after the one before.
        if (facts->Sheets() > 1)
            AdvanceMonth(st.view);
    }

    const bool ended = printer.EndDoc();
    st.PrintJobInProgress = false;
    if (facts->memo)
        sheet.SheetMode = 0;
    if (!ended)
        return WithReason(
            QStringLiteral("De afdruk kon niet naar printer %1 worden gestuurd.").arg(printer.PrinterName()),
            printer.ErrorText());
    return {};
}

} // namespace

QString ColourWarningText(const QString& printerName)
{
    return QStringLiteral("Met de geselecteerde printer :") + printerName + QLatin1Char('\n')
        + QStringLiteral("is het niet mogelijk om kleuren af te drukken, \n")
        + QStringLiteral("in plaats hiervan wordt de kleur in 2 letters\n")
        + QStringLiteral("boven elke ploegkleur afgedrukt.\n") + QStringLiteral("Wilt u doorgaan met afdrukken?");
}

bool LayoutFitsCalendar(int layout, int year, unsigned month)
{
    const LayoutFacts* facts = LayoutOf(layout);
    if (!facts)
        return true;
    const int count = facts->Sheets();
    // Months counted from year 0; the last drawable month is November 9999.
    const long last = long(year) * 12 + long(month) - 1 + (count - 1);
    return last <= 9999L * 12 + 10;
}

std::pair<Date, Date> PrintableDates(int year, unsigned month)
{
    using namespace std::chrono;
    const int longest = std::ranges::max(Layouts, {}, &LayoutFacts::Sheets).Sheets();
    const year_month last = std::chrono::year{year} / std::chrono::month{month} + months{longest - 1};
    const Date to = last > std::chrono::year{9999} / November
        ? kLastDate
        : GridFirstDate(int(last.year()), unsigned(last.month())) + days{41};
    return {GridFirstDate(year, month), std::min(to, kLastDate)};
}

void RunPrintJob(PrintHost& host, PrintDevice& printer, const SheetDrawer& drawSheet, const DayMarks* marks)
{
    AppState& st = host.State();

    // One job at a time: a second Ctrl+P while a page is out does nothing.
    if (printer.Printing() || st.PrintJobInProgress)
        return;

    // The dialog leaves the chosen layout in SheetMode.
    if (host.ShowPrintDialog() == mrCancel) {
        host.RepaintNow();
        return;
    }
    DisplayChoice display = host.PrintChoice();
    display.Printing = true;

    // The month sheet cannot draw past November 9999: refuse such a page before anything starts.
    if (!LayoutFitsCalendar(st.sheet.SheetMode, st.view.ViewYear, st.view.ViewMonth)) {
        host.RepaintNow();
        host.ShowError(QStringLiteral("Deze afdruk loopt door tot na november 9999; zo ver gaat de kalender niet.\n"
                                      "Kies een indeling met minder maanden of een eerdere maand."),
                       kErrorCaption);
        return;
    }

    // A printer without colour prints the full roster with team codes, if the user agrees.
    if (printer.NumColors() == 2 && !display.OneTeam) {
        const bool yes = host.AskYesNoWarning(ColourWarningText(printer.PrinterName()), kColourWarningCaption);
        host.RepaintNow();
        st.sheet.MonoCodes = yes;
        if (!yes)
            return;
    } else {
        host.RepaintNow();
    }

    // From here on every path, a thrown error included, ends in the clean-up below.
    host.SetBusyCursor(true);
    host.SetCaption(kPrintingCaption);

    // The view is stepped per sheet while printing and given back afterwards.
    st.sheet.OriginX = 0;
    st.sheet.OriginY = 0;
    const std::uint16_t savedYear = st.view.ViewYear;
    const std::uint16_t savedMonth = st.view.ViewMonth;

    QString error;
    try {
        // Margins from the page as it stands now, before any layout turns it.
        const PrintMargins margins = ComputeMargins(printer.PageWidth(), printer.PageHeight());
        // The sheet keeps the window's face and style; the printer's resolution sets its sizes.
        printer.SetCanvasFont(host.WindowFont());
        printer.SetTitle(kDocumentTitle);
        const SheetDrawer& draw
            = drawSheet ? drawSheet : SheetDrawer([](Canvas& c, std::int32_t w, std::int32_t h, SheetContext& ctx) {
                  DrawMonthSheet(c, w, h, ctx);
              });
        error = PrintLayoutPage(host, printer, draw, margins, display, marks);
    } catch (const std::exception& e) {
        error = WithReason(QStringLiteral("Het afdrukken is afgebroken door een fout."), QString::fromUtf8(e.what()));
    } catch (...) {
        error = QStringLiteral("Het afdrukken is afgebroken door een fout.");
    }

    // An open document is ended without printing when something went wrong on the way.
    if (printer.Printing())
        printer.AbortDoc();
    st.PrintJobInProgress = false;
    if (st.sheet.SheetMode == MemoSheetMode)
        st.sheet.SheetMode = 0;
    st.sheet.SeparatorLine = false;
    st.sheet.CreditLine = false;
    st.sheet.MonoCodes = false;
    st.view.ViewYear = savedYear;
    st.view.ViewMonth = savedMonth;
    host.SetCaption(host.ApplicationTitle());
    host.RepaintNow();
    host.SetBusyCursor(false);
    if (!error.isEmpty())
        host.ShowError(error, kErrorCaption);
    host.JobFinished();
}

} // namespace wd
