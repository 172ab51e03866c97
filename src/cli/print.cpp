// wendeldag-cli print: the print job of the main window, without its dialogs, onto an A4 PDF.
#include "buildinfo.h"
#include "cli_args/command_line.h"
#include "commands.h"
#include "print/print_device.h"
#include "print/print_job.h"
#include "qt_text/qt_text.h"
#include "sheet_qt/locale_texts.h"
#include "sheet_qt/qt_canvas.h"
#include "window_rules/today.h"

#include "output/safe_file.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace wd::cli {

namespace {

// The window as the command line plays it: the dialog is answered by the options and the
// colour question by yes (--mono is the only way to a printer without colour here).
class CliHost final : public PrintHost {
public:
    // The texts and the first month are filled in before the job runs; the layout follows when the
    // job asks for the dialog.
    AppState state;
    int layout = 1;
    DisplayChoice choice;
    // Empty as long as the job reports nothing. A second error overwrites the first, and Print
    // reads it after the job has ended.
    QString error;

    AppState& State() override { return state; }
    int ShowPrintDialog() override
    {
        // This is where --layout reaches the sheet state, so it takes effect when the job asks for
        // its dialog and not before. The number counts from 1, as the user typed it, and has been
        // checked against the number of layouts.
        state.sheet.SheetMode = std::uint8_t(layout);
        return mrYes;
    }
    DisplayChoice PrintChoice() override { return choice; }
    // Answers yes to any warning the job raises, not just to the one about colour, since nobody is
    // there to be asked.
    bool AskYesNoWarning(const QString&, const QString&) override { return true; }
    void ShowError(const QString& text, const QString&) override { error = text; }
    void RepaintNow() override { }
    void SetCaption(const QString&) override { }
    QString ApplicationTitle() override { return QStringLiteral("Wendeldag"); }
    void SetBusyCursor(bool) override { }
    Font WindowFont() override { return wd::WindowFont(); }
    Date Today() override { return SystemToday(); }
};

} // namespace

// Arguments are checked in full before a printer is set up, so a refused command never starts a
// job. The job itself returns nothing here: its outcome is read afterwards from the device and
// from the host.
int Print(const QStringList& args)
{
    // Numbered from 1 so that the list in the help matches the values of --layout: Layouts[0] is
    // shown as 1.
    QStringList layouts;
    for (std::size_t i = 0; i < Layouts.size(); ++i)
        layouts << QString::number(i + 1) + QLatin1Char(' ') + ToQString(Layouts[i].label);
    CommandLine cl(QStringLiteral("print"), QStringLiteral("[opties]"),
                   QStringLiteral("Drukt het rooster af zoals het hoofdvenster dat doet, in een van de zeven "
                                  "indelingen, als A4-PDF.\nIndelingen: ")
                       + layouts.join(QStringLiteral(", ")) + QLatin1Char('.'));
    cl.Add({QStringLiteral("layout"), QStringLiteral("N"),
            QStringLiteral("de indeling, 1 t/m %1; standaard 1").arg(Layouts.size())});
    AddMonth(cl, QStringLiteral("de eerste maand"));
    AddTeam(cl, QStringLiteral("druk alleen de diensten van deze ploeg af (%1); standaard alle ploegen"));
    cl.Add({QStringLiteral("mono"),
            {},
            QStringLiteral("een printer zonder kleur: ploegcodes boven de balken, zwarte band")});
    cl.Add({QStringLiteral("start"), QStringLiteral("STAND"),
            QStringLiteral("de stand van de printer bij het begin (portrait of landscape); bepaalt de marges; "
                           "standaard portrait")});
    cl.Add({QStringLiteral("resolution"), QStringLiteral("DPI"),
            QStringLiteral("de resolutie in dpi, 72 t/m 2400; standaard 300")});
    AddOutput(cl, QStringLiteral("het PDF-bestand dat geschreven wordt"));
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;

    // Check.
    const auto layout = TakeInteger(cl, QStringLiteral("layout"), 1, int(Layouts.size()), 1);
    if (!layout)
        return kExitBadArguments;
    const auto month = TakeMonth(cl);
    if (!month)
        return kExitBadArguments;
    const auto team = TakeTeam(cl);
    if (team.refused)
        return kExitBadArguments;
    const QString start
        = cl.IsSet(QStringLiteral("start")) ? cl.Value(QStringLiteral("start")) : QStringLiteral("portrait");
    // The comparison is exact, so "Landscape" with a capital is refused.
    if (start != u"portrait" && start != u"landscape")
        return BadArguments(QStringLiteral("ongeldige stand %1 (portrait of landscape)").arg(Quoted(start)));
    const auto dpi = TakeInteger(cl, QStringLiteral("resolution"), 72, 2400, 300);
    if (!dpi)
        return kExitBadArguments;
    const auto out = TakeOutput(cl);
    if (!out)
        return kExitBadArguments;
    // Needs layout and month together: both can be valid by themselves while the pair runs past
    // the end of the calendar.
    if (!LayoutFitsCalendar(*layout, month->year, month->month))
        return BadArguments(QStringLiteral("indeling %1 vanaf %2 loopt door tot na november 9999")
                                .arg(*layout)
                                .arg(Quoted(cl.Value(QStringLiteral("month")))));

    // Run and write: the device renders the PDF into memory and writes it as a whole at the end.
    CliHost host;
    // A fixed Dutch locale instead of the system's, so month and day names do not change with the
    // machine.
    host.state.texts = SheetTextsFromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands), build::CreditText);
    host.layout = *layout;
    host.state.view.ViewYear = std::uint16_t(month->year);
    host.state.view.ViewMonth = std::uint16_t(month->month);
    // The team is passed on by its colour. Without --team the choice keeps its defaults, which
    // print all teams.
    if (team.value) {
        host.choice.OneTeam = true;
        host.choice.ChosenTeam = team.value->colour;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Set explicitly, because Qt otherwise derives PDF from a .pdf suffix, and the user may give a
    // name without one.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*out);
    printer.setResolution(*dpi);
    // Stays in colour even with --mono; a printer without colour is imitated by the device below,
    // not by this setting.
    printer.setColorMode(QPrinter::Color);
    printer.setCreator(QStringLiteral("wendeldag-cli"));
    // A whole A4 sheet as the printable area; the layouts keep their own margins.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      start == u"landscape" ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // Declared after the printer it works on, so it is destroyed first.
    QtPrintDevice device(printer);
    // Has to come before the job, which runs to its end in the next call.
    device.ForceMonochrome(cl.IsSet(QStringLiteral("mono")));
    RunPrintJob(host, device);
    // A failure of the file goes before an error told to the host, so one run gives one message
    // even when both are present.
    if (device.FileFailure())
        return Failed(QString::fromStdString(output::DescribeFailure(*device.FileFailure())));
    // Texts meant for a message box can span several lines; joined with spaces they keep to the
    // single line a failure gets on the command line.
    if (!host.error.isEmpty())
        return Failed(host.error.replace(u'\n', u' '));
    return kExitOk;
}

} // namespace wd::cli
