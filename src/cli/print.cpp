// wendeldag-cli print: the print job of the main window, without its dialogs, onto an A4 PDF.
#include "args.h"
#include "commands.h"
#include "buildinfo.h"
#include "rules/roster.h"
#include "draw/locale_texts.h"
#include "print/print_device.h"
#include "print/print_job.h"
#include "draw/qt_canvas.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>
#include <cstdio>
#include <filesystem>

namespace wd::cli {

namespace {

// The window as the command line plays it: the dialog is answered by the options and the
// colour question by --mono.
class CliHost final : public PrintHost {
public:
    AppState state;
    int layout = 1;
    DisplayChoice choice;
    QString error;

    AppState& State() override { return state; }
    int ShowPrintDialog() override
    {
        state.sheet.SheetMode = std::uint8_t(layout);
        return mrYes;
    }
    DisplayChoice PrintChoice() override { return choice; }
    bool AskYesNoWarning(const QString&, const QString&) override { return true; }
    void ShowError(const QString& text, const QString&) override { error = text; }
    void RepaintNow() override {}
    void SetCaption(const QString&) override {}
    QString ApplicationTitle() override { return QStringLiteral("Wendeldag"); }
    void SetBusyCursor(bool) override {}
    Font WindowFont() override { return wd::WindowFont(); }
    Date Today() override
    {
        const QDate d = QDate::currentDate();
        return MakeDate(d.year(), unsigned(d.month()), unsigned(d.day()));
    }
};

// The PDF printer, reporting two colours when --mono asks for a printer without colour.
class CliDevice final : public PrintDevice {
public:
    CliDevice(QPrinter& printer, bool mono) : device_(printer), mono_(mono) {}
    bool Printing() const override { return device_.Printing(); }
    QString PrinterName() const override { return device_.PrinterName(); }
    std::int32_t PageWidth() const override { return device_.PageWidth(); }
    std::int32_t PageHeight() const override { return device_.PageHeight(); }
    PageOrientation Orientation() const override { return device_.Orientation(); }
    bool SetOrientation(PageOrientation o) override { return device_.SetOrientation(o); }
    void SetCanvasFont(const Font& font) override { device_.SetCanvasFont(font); }
    void SetTitle(const QString& title) override { device_.SetTitle(title); }
    bool BeginDoc() override { return device_.BeginDoc(); }
    Canvas& PageCanvas() override { return device_.PageCanvas(); }
    bool EndDoc() override { return device_.EndDoc(); }
    void AbortDoc() override { device_.AbortDoc(); }
    int NumColors() const override { return mono_ ? 2 : device_.NumColors(); }
    QString ErrorText() const override { return device_.ErrorText(); }

private:
    QtPrintDevice device_;
    bool mono_;
};

QString OneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

int Print(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Drukt het rooster af zoals het hoofdvenster dat doet, in een van de zeven indelingen, als A4-PDF.\n"
        "Indelingen: 1 een maand (liggend), 2 een maand met memo-ruimte, 3 twee maanden, 4 vier maanden\n"
        "(liggend), 5 acht maanden, 6 twaalf maanden staand, 7 twaalf maanden liggend.");
    parser.addHelpOption();
    const QCommandLineOption layoutOpt("layout", "de indeling, 1 t/m 7; standaard 1", "N", "1");
    const QCommandLineOption monthOpt("month", "de eerste maand, JJJJ-MM (0001-02 t/m 9999-11); standaard de huidige maand",
                                      "JJJJ-MM");
    const QCommandLineOption teamOpt(
        "team", "druk alleen de diensten van deze ploeg af (rood, wit, geel, groen, blauw); standaard alle ploegen",
        "PLOEG");
    const QCommandLineOption monoOpt("mono", "een printer zonder kleur: ploegcodes boven de balken, zwarte band");
    const QCommandLineOption startOpt("start", "de stand van de printer bij het begin (portrait of landscape); "
                                               "bepaalt de marges; standaard portrait",
                                      "STAND", "portrait");
    const QCommandLineOption resolutionOpt("resolution", "de resolutie in dpi, 72 t/m 2400; standaard 300", "DPI", "300");
    const QCommandLineOption outOpt(QStringList{"o", "output"}, "het PDF-bestand dat geschreven wordt", "BESTAND");
    parser.addOptions({layoutOpt, monthOpt, teamOpt, monoOpt, startOpt, resolutionOpt, outOpt});
    if (const auto done = ParseOptions(parser, args))
        return *done;

    CliHost host;
    host.state.texts = SheetTextsFromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands), build::CreditText);

    bool ok = false;
    host.layout = parser.value(layoutOpt).toInt(&ok);
    if (!ok || host.layout < 1 || host.layout > 7)
        return Fail(QStringLiteral("ongeldige indeling '%1' (1 t/m 7)").arg(parser.value(layoutOpt)));

    if (const auto bad = TakeMonth(parser, monthOpt, host.state.view))
        return *bad;

    if (parser.isSet(teamOpt)) {
        const auto team = TeamOfName(parser.value(teamOpt).toStdString());
        if (!team)
            return Fail(QStringLiteral("onbekende ploeg '%1' (rood, wit, geel, groen of blauw)").arg(parser.value(teamOpt)));
        host.choice.OneTeam = true;
        host.choice.ChosenTeam = team->colour;
    }

    const QString start = parser.value(startOpt);
    if (start != "portrait" && start != "landscape")
        return Fail(QStringLiteral("ongeldige stand '%1' (portrait of landscape)").arg(start));

    const int dpi = parser.value(resolutionOpt).toInt(&ok);
    if (!ok || dpi < 72 || dpi > 2400)
        return Fail(QStringLiteral("ongeldige resolutie '%1' (72 t/m 2400 dpi)").arg(parser.value(resolutionOpt)));

    if (!parser.isSet(outOpt) || parser.value(outOpt).isEmpty())
        return Fail(QStringLiteral("geef het uitvoerbestand op met -o BESTAND.pdf"));
    const QString outPath = parser.value(outOpt);
    const QFileInfo outInfo(outPath);
    if (outInfo.isDir())
        return Fail(QStringLiteral("'%1' is een map, geen bestand").arg(outPath));

    // The PDF goes to a temporary file beside the target and takes its name only when complete.
    QTemporaryFile temp(outInfo.absolutePath() + QStringLiteral("/.") + outInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return Fail(QStringLiteral("kan '%1' niet schrijven: %2").arg(outPath, temp.errorString()));
    temp.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp.fileName());
    printer.setResolution(dpi);
    printer.setColorMode(QPrinter::Color);
    printer.setCreator(QStringLiteral("wendeldag-cli"));
    // A whole A4 sheet as the printable area; the layouts keep their own margins.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      start == "landscape" ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));

    CliDevice device(printer, parser.isSet(monoOpt));
    RunPrintJob(host, device);
    if (!host.error.isEmpty())
        return Fail(OneLine(host.error));
    if (QFileInfo(temp.fileName()).size() <= 0)
        return Fail(QStringLiteral("kan '%1' niet schrijven").arg(outPath));

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdString()),
                            std::filesystem::path(outInfo.absoluteFilePath().toStdString()), ec);
    if (ec)
        return Fail(QStringLiteral("kan '%1' niet schrijven: %2").arg(outPath, QString::fromStdString(ec.message())));
    temp.setAutoRemove(false);
    return 0;
}

} // namespace wd::cli
