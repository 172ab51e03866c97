// wendeldag-cli ics: one team's shifts as an iCalendar file, to import the rota into a phone or
// desktop calendar. Re-importing a newer export updates the events (stable UIDs).
#include "args.h"
#include "buildinfo.h"
#include "commands.h"
#include "ical.h"
#include "rules/roster.h"
#include "rules/shift_times.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QSaveFile>
#include <cstdio>

namespace wd::cli {

namespace {

using namespace std::chrono;

struct ShiftInfo {
    const char* letter;
    const char* summary;
};
constexpr ShiftInfo kShifts[3] = {
    {"O", "Ochtenddienst (O)"},
    {"M", "Middagdienst (M)"},
    {"N", "Nachtdienst (N)"},
};

std::string Digits8(Date d)
{
    const year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return buf;
}

QString TeamList()
{
    QStringList names;
    for (const Team& t : Teams)
        names << QString::fromUtf8(t.name.data(), qsizetype(t.name.size()));
    return names.join(", ");
}

} // namespace

int Ics(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Schrijft de diensten van een ploeg van VAN tot en met TOT als iCalendar-bestand (.ics),\n"
        "om het rooster in de agenda van een telefoon of computer te zetten. Opnieuw importeren\n"
        "werkt de diensten bij in plaats van ze te verdubbelen.");
    parser.addHelpOption();
    const QCommandLineOption teamOpt("team", "de ploeg: rood, wit, geel, groen of blauw", "PLOEG");
    const QCommandLineOption fromOpt("from", "eerste datum, JJJJ-MM-DD (0001-01-01 t/m 9999-12-31)", "VAN");
    const QCommandLineOption toOpt("to", "laatste datum, JJJJ-MM-DD; hoogstens tien jaar na VAN", "TOT");
    const QCommandLineOption timesOpt(
        "times",
        "begin- en eindtijd per dienst (standaard O=06:00-14:00,M=14:00-22:00,N=22:00-06:00); "
        "een eindtijd op of voor de begintijd valt op de volgende dag; niet genoemde diensten "
        "houden de standaardtijd",
        "TIJDEN");
    const QCommandLineOption outOpt(QStringList{"o", "output"}, "het te schrijven .ics-bestand", "BESTAND");
    parser.addOptions({teamOpt, fromOpt, toOpt, timesOpt, outOpt});
    if (const auto done = ParseOptions(parser, args))
        return *done;
    for (const QCommandLineOption* o : {&teamOpt, &fromOpt, &toOpt, &outOpt})
        if (!parser.isSet(*o))
            return Fail(QStringLiteral("ics mist --%1 (zie wendeldag-cli ics --help)").arg(o->names().last()));

    const QString teamName = parser.value(teamOpt);
    const auto team = TeamOfName(teamName.toStdString());
    if (!team)
        return Fail(QStringLiteral("onbekende ploeg '%1' (kies uit %2)").arg(teamName, TeamList()));
    const auto from = ParseDate(parser.value(fromOpt));
    if (!from)
        return Fail(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                        .arg(parser.value(fromOpt)));
    const auto to = ParseDate(parser.value(toOpt));
    if (!to)
        return Fail(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                        .arg(parser.value(toOpt)));
    if (*to < *from)
        return Fail(QStringLiteral("TOT (%1) ligt voor VAN (%2)").arg(parser.value(toOpt), parser.value(fromOpt)));
    // Ten years from VAN, exclusive; sys_days of 29 February in a common year rolls to 1 March.
    const Date limit = sys_days{year_month_day{*from} + years{10}};
    if (*to >= limit)
        return Fail(QStringLiteral("de periode %1 t/m %2 is langer dan tien jaar")
                        .arg(parser.value(fromOpt), parser.value(toOpt)));
    ShiftTimes times = DefaultShiftTimes();
    if (parser.isSet(timesOpt)) {
        std::string why;
        const auto parsed = ParseShiftTimes(parser.value(timesOpt).toStdString(), &why);
        if (!parsed)
            return Fail(QStringLiteral("ongeldige tijden '%1': %2").arg(parser.value(timesOpt), QString::fromStdString(why)));
        times = *parsed;
    }

    ical::Calendar cal;
    cal.prodid = std::string("-//Wendeldag//wendeldag-cli ") + build::Version + "//NL";
    cal.name = "Wendeldag ploeg " + std::string(team->name);
    const std::string description = "Ploeg " + std::string(team->name);
    for (Date d = *from; d <= *to; d += days{1}) {
        const DayRoster r = RosterForDate(d);
        const Colour shifts[3] = {r.Morning, r.Afternoon, r.Night};
        for (int s = 0; s < 3; ++s) {
            if (shifts[s] != team->colour)
                continue;
            const WallSpan span = ShiftSpan(times, std::size_t(s), local_days{d.time_since_epoch()});
            ical::Event e;
            e.uid = Digits8(d) + "-" + kShifts[s].letter + "-" + std::string(team->name) + "@wendeldag";
            e.summary = kShifts[s].summary;
            e.description = description;
            e.start = span.start;
            e.end = span.end;
            cal.events.push_back(std::move(e));
        }
    }
    const sys_seconds now{seconds{QDateTime::currentSecsSinceEpoch()}};
    const std::string text = ical::Write(cal, now);

    const QString path = parser.value(outOpt);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("kan '%1' niet schrijven: %2").arg(path, file.errorString()));
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        return Fail(QStringLiteral("kan '%1' niet schrijven: %2").arg(path, file.errorString()));
    return 0;
}

} // namespace wd::cli
