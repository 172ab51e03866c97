// wendeldag-cli: the calendar's rules, sheets and prints from the command line.
#include "buildinfo.h"
#include "cli_args/command_line.h"
#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const kUsage
    = "Gebruik: wendeldag-cli OPDRACHT [OPTIES]\n"
      "\n"
      "Opdrachten:\n"
      "  days VAN TOT      rooster, weeknummer en feestdag per datum als CSV (datums JJJJ-MM-DD)\n"
      "  render            een maandblad als PNG-afbeelding\n"
      "  print             een afdruk in een van de zeven indelingen als PDF\n"
      "  ics               de diensten van een ploeg als iCalendar-bestand\n"
      "  stats             diensten en uren van een ploeg per maand, als tabel of CSV\n"
      "  diary             het eigen dagboek (verlof, ziek, ruil, extra dienst, notitie) als CSV\n"
      "  sync              de diensten in een agenda op een CalDAV-server bijhouden\n"
      "\n"
      "  wendeldag-cli OPDRACHT --help toont de opties van een opdracht.\n"
      "  -o - schrijft de uitvoer naar de standaarduitvoer.\n"
      "  wendeldag-cli --version toont de versie.\n"
      "\n"
      "Afsluitstatus: 0 gelukt, 1 mislukt tijdens het uitvoeren (bijvoorbeeld bij het schrijven),\n"
      "2 ongeldige argumenten.\n";

// Every failure is told in one Dutch line of our own, so Qt's and libpng's notes (a missing
// runtime folder, "QPainter::begin(): Returned false", "libpng error") stay off standard error.
// A fatal one would abort with a core dump; the program ends with the failure status instead.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr, "wendeldag-cli: de tekenomgeving van Qt kan niet starten\n");
    std::fflush(stderr);
    std::_Exit(wd::cli::kExitFailure);
}

} // namespace

int main(int argc, char** argv)
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 2 || command == u"--help" || command == u"-h" || command == u"help") {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? wd::cli::kExitOk : wd::cli::kExitFailure;
    }
    if (command == u"--version") {
        std::printf("wendeldag-cli %s\n", wd::build::Version);
        return std::fflush(stdout) == 0 ? wd::cli::kExitOk : wd::cli::kExitFailure;
    }

    qInstallMessageHandler(QuietMessages);
    // Drawing needs fonts and images, never a screen: whatever platform the environment names
    // (an exported xcb over ssh or from cron, wayland without its plugin), draw offscreen.
    const bool draws = command == u"render" || command == u"print";
    if (draws)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (draws)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wendeldag-cli"));

    const QStringList args = QCoreApplication::arguments().mid(2); // after the subcommand
    if (command == u"days")
        return wd::cli::Days(args);
    if (command == u"render")
        return wd::cli::Render(args);
    if (command == u"print")
        return wd::cli::Print(args);
    if (command == u"ics")
        return wd::cli::Ics(args);
    if (command == "stats")
        return wd::cli::Stats(args);
    if (command == "diary")
        return wd::cli::Diary(args);
    if (command == "sync")
        return wd::cli::Sync(args);
    return wd::cli::BadArguments(
        QStringLiteral("onbekende opdracht %1 (zie wendeldag-cli --help)").arg(wd::cli::Quoted(command)));
}
