// wendeldag-cli stats: a period's shifts and hours for a team, per month and in total, as a
// table for people or CSV for spreadsheets.
#include "args.h"
#include "commands.h"
#include "rules/roster.h"
#include "rules/shift_times.h"
#include "stats/figures.h"
#include "stats/table.h"
#include "zone/system_zone.h"

#include <QCommandLineParser>
#include <cstdio>

namespace wd::cli {

namespace {

using namespace std::chrono;

QString TeamNames()
{
    QStringList names;
    for (const Team& t : Teams)
        names << QString::fromUtf8(t.name.data(), qsizetype(t.name.size()));
    return names.join(", ");
}

// "2024": one to four digits, 1 to 9999.
std::optional<int> ParseYear(const QString& text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int y = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        y = y * 10 + (c.unicode() - u'0');
    }
    if (y < 1)
        return std::nullopt;
    return y;
}

} // namespace

int Stats(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Telt de diensten en uren van een ploeg per maand en over de hele periode: ochtend- (O),\n"
        "middag- (M) en nachtdiensten (N), de uren per soort in werkelijke tijd (de nacht waarin\n"
        "de zomertijd begint duurt 7 uur, die waarin hij eindigt 9), en de diensten en uren op\n"
        "zaterdag, zondag en feestdagen. Een nachtdienst telt op de dag waarop hij begint.");
    parser.addHelpOption();
    const QCommandLineOption teamOpt("team", "de ploeg: rood, wit, geel, groen of blauw", "PLOEG");
    const QCommandLineOption yearOpt("year", "het jaar, 1 t/m 9999 (in plaats van --from en --to)", "JJJJ");
    const QCommandLineOption fromOpt("from", "eerste datum, JJJJ-MM-DD", "VAN");
    const QCommandLineOption toOpt("to", "laatste datum, JJJJ-MM-DD", "TOT");
    const QCommandLineOption timesOpt(
        "times",
        "begin- en eindtijd per dienst (standaard O=06:00-14:00,M=14:00-22:00,N=22:00-06:00); "
        "niet genoemde diensten houden de standaardtijd",
        "TIJDEN");
    const QCommandLineOption zoneOpt("timezone",
                                     "tijdzone waarin de tijden gelden (standaard Europe/Amsterdam); "
                                     "floating telt op de klok, zonder zomertijd",
                                     "ZONE", "Europe/Amsterdam");
    const QCommandLineOption formatOpt("format", "table (standaard, om te lezen) of csv (voor een rekenblad)",
                                       "VORM", "table");
    parser.addOptions({teamOpt, yearOpt, fromOpt, toOpt, timesOpt, zoneOpt, formatOpt});
    if (const auto done = ParseOptions(parser, args))
        return *done;

    if (!parser.isSet(teamOpt))
        return Fail(QStringLiteral("stats mist --team (zie wendeldag-cli stats --help)"));
    const QString teamName = parser.value(teamOpt);
    const auto team = TeamOfName(teamName.toStdString());
    if (!team)
        return Fail(QStringLiteral("onbekende ploeg '%1' (kies uit %2)").arg(teamName, TeamNames()));

    StatsInput in;
    in.team = team->colour;
    const bool byYear = parser.isSet(yearOpt), byDates = parser.isSet(fromOpt) || parser.isSet(toOpt);
    if (byYear == byDates)
        return Fail(QStringLiteral("stats verwacht --year JJJJ of --from VAN en --to TOT"));
    if (byYear) {
        const auto y = ParseYear(parser.value(yearOpt));
        if (!y)
            return Fail(QStringLiteral("ongeldig jaar '%1' (verwacht 1 t/m 9999)").arg(parser.value(yearOpt)));
        in.from = MakeDate(*y, 1, 1);
        in.to = MakeDate(*y, 12, 31);
    } else {
        for (const QCommandLineOption* o : {&fromOpt, &toOpt})
            if (!parser.isSet(*o))
                return Fail(QStringLiteral("stats mist --%1 (zie wendeldag-cli stats --help)").arg(o->names().first()));
        const auto from = ParseDate(parser.value(fromOpt)), to = ParseDate(parser.value(toOpt));
        for (const auto& [date, o] : {std::pair{from, &fromOpt}, std::pair{to, &toOpt}})
            if (!date)
                return Fail(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                                .arg(parser.value(*o)));
        if (*to < *from)
            return Fail(QStringLiteral("TOT (%1) ligt voor VAN (%2)").arg(parser.value(toOpt), parser.value(fromOpt)));
        in.from = *from;
        in.to = *to;
    }
    if (parser.isSet(timesOpt)) {
        std::string why;
        const auto parsed = ParseShiftTimes(parser.value(timesOpt).toStdString(), &why);
        if (!parsed)
            return Fail(QStringLiteral("ongeldige tijden '%1': %2").arg(parser.value(timesOpt), QString::fromStdString(why)));
        in.times = *parsed;
    }
    const QString format = parser.value(formatOpt);
    if (format != u"table" && format != u"csv")
        return Fail(QStringLiteral("onbekende vorm '%1' (kies table of csv)").arg(format));
    std::optional<ZoneFacts> zone;
    const QString zoneName = parser.value(zoneOpt);
    if (zoneName != u"floating") {
        zone = SystemZone(zoneName.toStdString(), int(year_month_day{in.from}.year()), int(year_month_day{in.to}.year()));
        if (!zone)
            return Fail(QStringLiteral("onbekende tijdzone '%1' (verwacht een naam als Europe/Amsterdam, of floating)")
                            .arg(zoneName));
        in.zone = &*zone;
    }

    const PeriodFigures figures = ComputeFigures(in);
    const std::string text = format == u"csv" ? TableCsv(figures) : TableText(MakeFiguresTable(figures, TableStyle::Dutch));
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Fail(QStringLiteral("schrijven naar de standaarduitvoer mislukt"));
    return 0;
}

} // namespace wd::cli
