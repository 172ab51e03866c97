// wendeldag-cli: the calendar's rules, sheets and prints from the command line.
#include "args.h"
#include "commands.h"
#include "sheet/sheet.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

const char* const kUsage =
    "Gebruik: wendeldag-cli OPDRACHT [OPTIES]\n"
    "\n"
    "Opdrachten:\n"
    "  days VAN TOT      rooster, weeknummer en feestdag per datum als CSV (datums JJJJ-MM-DD)\n"
    "  render            een maandblad als PNG-afbeelding\n"
    "  print             een afdruk in een van de zeven indelingen als PDF\n"
    "  ics               de diensten van een ploeg als iCalendar-bestand\n"
    "  diary             het eigen dagboek (verlof, ziek, ruil, extra dienst, notitie) als CSV\n"
    "\n"
    "  wendeldag-cli OPDRACHT --help toont de opties van een opdracht.\n";

// Qt's note about a missing XDG_RUNTIME_DIR would make an error two lines; the CLI needs no runtime dir.
void QuietMessages(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

} // namespace

int main(int argc, char** argv)
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 2 || command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }

    qInstallMessageHandler(QuietMessages);
    // Drawing needs a GUI application (fonts, images, printers) but never a screen.
    const bool draws = command == "render" || command == "print";
    if (draws && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (draws)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("wendeldag-cli");

    QStringList args = QCoreApplication::arguments().mid(1); // the subcommand and its arguments
    if (command == "days")
        return wd::cli::Days(args);
    if (command == "render")
        return wd::cli::Render(args);
    if (command == "print")
        return wd::cli::Print(args);
    if (command == "ics")
        return wd::cli::Ics(args);
    if (command == "diary")
        return wd::cli::Diary(args);
    return wd::cli::Fail(QStringLiteral("onbekende opdracht '%1' (zie wendeldag-cli --help)").arg(command));
}

namespace wd::cli {

int Fail(const QString& message)
{
    std::fprintf(stderr, "wendeldag-cli: %s\n", message.toLocal8Bit().constData());
    return 2;
}

std::optional<int> ParseOptions(QCommandLineParser& parser, const QStringList& args)
{
    if (!parser.parse(args))
        return Fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("%1 verwacht geen losse argumenten: '%2'")
                        .arg(args.value(0), parser.positionalArguments().first()));
    return std::nullopt;
}

std::optional<int> TakeMonth(const QCommandLineParser& parser, const QCommandLineOption& month, ViewState& view)
{
    if (!parser.isSet(month)) {
        const QDate now = QDate::currentDate();
        view.ViewYear = std::uint16_t(now.year());
        view.ViewMonth = std::uint16_t(now.month());
        return std::nullopt;
    }
    const QString text = parser.value(month);
    const auto ym = ParseYearMonth(text);
    if (!ym)
        return Fail(QStringLiteral("ongeldige maand '%1' (verwacht JJJJ-MM)").arg(text));
    // The grid reaches into the month before and needs the first day of the month after.
    if ((ym->year == 1 && ym->month < 2) || (ym->year == 9999 && ym->month > 11))
        return Fail(QStringLiteral("maand '%1' valt buiten 0001-02 t/m 9999-11").arg(text));
    view.ViewYear = std::uint16_t(ym->year);
    view.ViewMonth = std::uint16_t(ym->month);
    return std::nullopt;
}

} // namespace wd::cli
