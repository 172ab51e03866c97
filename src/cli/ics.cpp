// wendeldag-cli ics: one team's shifts, or the worker's own with the diary applied, as an
// iCalendar file, to import the rota into a phone or desktop calendar. Re-importing a newer
// export updates the events (stable UIDs).
#include "buildinfo.h"
#include "cli_args/command_line.h"
#include "commands.h"
#include "diary_option.h"
#include "ical/ical.h"
#include "ical/shift_events.h"
#include "qt_text/qt_text.h"
#include "rules/roster.h"
#include "rules/shift_times.h"
#include "zone_option.h"

#include <QDateTime>

namespace wd::cli {

using namespace std::chrono;

int Ics(const QStringList& args)
{
    CommandLine cl(QStringLiteral("ics"), QStringLiteral("[opties]"),
                   QStringLiteral("Schrijft de diensten van een ploeg van VAN tot en met TOT als iCalendar-bestand "
                                  "(.ics), om het rooster in de agenda van een telefoon of computer te zetten. "
                                  "Opnieuw importeren werkt de diensten bij in plaats van ze te verdubbelen. Met "
                                  "--mine de eigen diensten uit het dagboek: verlof en ziekte halen een dienst weg "
                                  "en staan er als hele dag, een ruil verplaatst hem, een extra dienst komt erbij en "
                                  "een notitie wordt een afspraak van een hele dag; wat een eerdere export had en nu "
                                  "weg is, staat er als geannuleerd."));
    AddTeamOrMine(cl);
    AddPeriod(cl, QStringLiteral("eerste datum, JJJJ-MM-DD (0001-01-01 t/m 9999-12-31)"),
              QStringLiteral("laatste datum, JJJJ-MM-DD; hoogstens tien jaar na VAN"));
    AddShiftTimes(cl,
                  QStringLiteral("begin- en eindtijd per dienst (standaard %1); een eindtijd op of voor de begintijd "
                                 "valt op de volgende dag; niet genoemde diensten houden de standaardtijd")
                      .arg(ToQString(ShiftTimesText(DefaultShiftTimes()))));
    AddZone(cl,
            QStringLiteral("de tijdzone van de tijden: een IANA-naam zoals %1 (standaard) of "
                           "America/Curacao; de tijden zijn de tijden op de klok in die zone, zodat een nachtdienst "
                           "bij de overgang naar zomertijd 7 uur en bij die naar wintertijd 9 uur duurt; floating "
                           "schrijft tijden zonder zone, die elke agenda op de eigen klok zet")
                .arg(ToQString(kDefaultZone)));
    AddAlarm(cl);
    AddOutput(cl, QStringLiteral("het te schrijven .ics-bestand"));
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;

    // Check.
    if (!MineOrTeam(cl))
        return kExitBadArguments;
    const bool mine = cl.IsSet(QStringLiteral("mine"));
    if (const auto missing = MissingOption(cl, {"from", "to", "output"}))
        return *missing;
    const auto team = TakeTeam(cl);
    if (team.refused)
        return kExitBadArguments;
    const auto from = TakeDate(cl, QStringLiteral("from"));
    if (!from)
        return kExitBadArguments;
    const auto to = TakeDate(cl, QStringLiteral("to"));
    if (!to)
        return kExitBadArguments;
    if (*to < *from)
        return BadArguments(QStringLiteral("TOT (%1) ligt voor VAN (%2)").arg(cl.Value("to"), cl.Value("from")));
    // Ten years from VAN, exclusive; sys_days of 29 February in a common year rolls to 1 March.
    const Date limit = sys_days{year_month_day{*from} + years{10}};
    if (*to >= limit)
        return BadArguments(
            QStringLiteral("de periode %1 t/m %2 is langer dan tien jaar").arg(cl.Value("from"), cl.Value("to")));
    const auto shiftTimes = TakeShiftTimes(cl);
    if (!shiftTimes)
        return kExitBadArguments;
    const ShiftTimes& times = *shiftTimes;
    const auto alarm = TakeAlarm(cl);
    if (alarm.refused)
        return kExitBadArguments;
    // Every wall-clock time of the range, the last night's end in the next year included.
    const auto zone = TakeZone(cl, int(year_month_day{*from}.year()), int(year_month_day{*to}.year()) + 1);
    if (zone.refused)
        return kExitBadArguments;
    const auto out = TakeOutput(cl);
    if (!out)
        return kExitBadArguments;

    // Only now the diary, after every argument was found sound.
    std::optional<MyDiary> my;
    if (mine) {
        my = ReadMyDiary(cl, *from, *to);
        if (!my)
            return kExitFailure;
    }

    // Run.
    ical::Calendar cal;
    cal.zone = zone.value ? &*zone.value : nullptr;
    cal.alarm = alarm.value;
    cal.prodid = std::string("-//Wendeldag//wendeldag-cli ") + build::Version + "//NL";
    if (my) {
        cal.name = "Wendeldag mijn diensten";
        cal.events = ical::MyEvents(my->team, my->entries, *from, *to, times);
        // The file replaces an earlier export: it takes away what that one held and is gone now.
        for (ical::Event& gone : ical::MyRemovedEvents(my->team, my->entries, my->removals, *from, *to, times))
            cal.events.push_back(std::move(gone));
    } else {
        const Team& chosen = *team.value;
        cal.name = "Wendeldag ploeg " + std::string(chosen.name);
        cal.events = ical::TeamEvents(chosen, *from, *to, times);
    }
    const sys_seconds now{seconds{QDateTime::currentSecsSinceEpoch()}};
    const std::string text = ical::Write(cal, now);

    // Write.
    return WriteOutput(*out, text);
}

} // namespace wd::cli
