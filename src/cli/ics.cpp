// wendeldag-cli ics: one team's shifts, or the worker's own with the diary applied, as an
// iCalendar file, to import the rota into a phone or desktop calendar. Re-importing a newer
// export updates the events (stable UIDs).
#include "buildinfo.h"
#include "command_line.h"
#include "commands.h"
#include "diary_option.h"
#include "ical.h"
#include "rules/date_text.h"
#include "rules/roster.h"
#include "rules/shift_times.h"
#include "stats/figures.h"
#include "zone_option.h"

#include <QDateTime>
#include <array>
#include <cstdio>
#include <span>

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

// "10,25": an entry's hours as the day window shows them.
std::string DutchHours(double h)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", h);
    std::string out = buf;
    for (char& c : out)
        if (c == '.')
            c = ',';
    return out;
}

// The first entry of that kind and shift letter among the day's entries, for its text and hours.
const DiaryEntry* EntryFor(std::span<const DiaryEntry> day, DiaryKind kind, std::size_t shift)
{
    for (const DiaryEntry& e : day)
        if (e.kind == kind && e.shift
            && std::size_t(e.shift == DiaryShift::Morning         ? 0
                               : e.shift == DiaryShift::Afternoon ? 1
                                                                  : 2)
                == shift)
            return &e;
    return nullptr;
}

// The worker's own shifts and notes of the period. The own shift of a day keeps the UID of the
// rota's shift, date and letter as in the team export but with "mijn" for the team, also when a
// swap changed it: importing a later export moves the event instead of adding one. A swap onto a
// free day takes its own letter; an extra shift ends in "-extra" ("-extra2" for a second one of
// the same letter). A note is an all-day event whose UID holds the entry's number in the diary,
// so changing its text updates it. Hours given in an entry leave the shift's times as they are:
// they say how long it counted, not when it began; the description names them.
void AddMyShifts(ical::Calendar& cal, const MyDiary& my, Date from, Date to, const ShiftTimes& times)
{
    StatsInput in;
    in.team = my.team.colour;
    in.from = from;
    in.to = to;
    in.times = times;
    in.diary = my.entries;
    const std::string teamText = "Ploeg " + std::string(my.team.name);
    std::size_t next = 0; // the entries are in date order
    for (const StatsDay& day : DayList(in)) {
        const std::size_t first = next;
        while (next < my.entries.size() && my.entries[next].date == day.date)
            ++next;
        const std::span<const DiaryEntry> entries(my.entries.data() + first, next - first);
        for (const DiaryEntry& e : entries) {
            if (e.kind != DiaryKind::Note)
                continue;
            ical::Event note;
            note.uid = BasicDate(day.date) + "-notitie-" + std::to_string(e.id) + "-mijn@wendeldag";
            const std::size_t lineEnd = e.text.find_first_of("\r\n");
            note.summary = e.text.empty() ? std::string("Notitie") : e.text.substr(0, lineEnd);
            if (lineEnd != std::string::npos)
                note.description = e.text;
            note.start = floor<minutes>(local_seconds{local_days{day.date.time_since_epoch()}});
            note.end = note.start;
            note.allDay = true;
            cal.events.push_back(std::move(note));
        }
        std::array<int, 3> extras{};
        for (const WorkedShift& w : day.worked) {
            const WallSpan span = ShiftSpan(times, w.shift, local_days{day.date.time_since_epoch()});
            ical::Event e;
            if (w.source == ShiftSource::Extra) {
                e.uid = BasicDate(day.date) + "-" + kShifts[w.shift].letter + "-mijn-extra";
                if (++extras[w.shift] > 1)
                    e.uid += std::to_string(extras[w.shift]);
            } else {
                e.uid = BasicDate(day.date) + "-" + kShifts[day.rotaShift.value_or(w.shift)].letter + "-mijn";
            }
            e.uid += "@wendeldag";
            e.summary = kShifts[w.shift].summary;
            if (w.source == ShiftSource::Rota) {
                e.description = teamText;
            } else {
                const DiaryKind kind = w.source == ShiftSource::Swap ? DiaryKind::Swap : DiaryKind::ExtraShift;
                e.description = std::string(DiaryKindName(kind));
                if (const DiaryEntry* entry = EntryFor(entries, kind, w.shift)) {
                    if (entry->hours)
                        e.description += " (" + DutchHours(*entry->hours) + " uur)";
                    if (!entry->text.empty())
                        e.description += ": " + entry->text;
                }
            }
            e.start = span.start;
            e.end = span.end;
            cal.events.push_back(std::move(e));
        }
    }
}

} // namespace

int Ics(const QStringList& args)
{
    CommandLine cl(QStringLiteral("ics"), QStringLiteral("[opties]"),
                   QStringLiteral("Schrijft de diensten van een ploeg van VAN tot en met TOT als iCalendar-bestand "
                                  "(.ics), om het rooster in de agenda van een telefoon of computer te zetten. "
                                  "Opnieuw importeren werkt de diensten bij in plaats van ze te verdubbelen. Met "
                                  "--mine de eigen diensten uit het dagboek: verlof en ziekte halen een dienst weg, "
                                  "een ruil verplaatst hem, een extra dienst komt erbij en een notitie wordt een "
                                  "afspraak van een hele dag."));
    AddTeamOrMine(cl);
    cl.Add({QStringLiteral("from"), QStringLiteral("VAN"),
            QStringLiteral("eerste datum, JJJJ-MM-DD (0001-01-01 t/m 9999-12-31)")});
    cl.Add({QStringLiteral("to"), QStringLiteral("TOT"),
            QStringLiteral("laatste datum, JJJJ-MM-DD; hoogstens tien jaar na VAN")});
    cl.Add({QStringLiteral("times"), QStringLiteral("TIJDEN"),
            QStringLiteral("begin- en eindtijd per dienst (standaard O=06:00-14:00,M=14:00-22:00,N=22:00-06:00); "
                           "een eindtijd op of voor de begintijd valt op de volgende dag; niet genoemde diensten "
                           "houden de standaardtijd")});
    cl.Add({QStringLiteral("timezone"), QStringLiteral("ZONE"),
            QStringLiteral("de tijdzone van de tijden: een IANA-naam zoals Europe/Amsterdam (standaard) of "
                           "America/Curacao; de tijden zijn de tijden op de klok in die zone, zodat een nachtdienst "
                           "bij de overgang naar zomertijd 7 uur en bij die naar wintertijd 9 uur duurt; floating "
                           "schrijft tijden zonder zone, die elke agenda op de eigen klok zet")});
    cl.Add({QStringLiteral("alarm"), QStringLiteral("MINUTEN"),
            QStringLiteral("een herinnering zoveel minuten voor elke dienst (0 t/m 10080)")});
    AddOutput(cl, QStringLiteral("het te schrijven .ics-bestand"));
    if (const auto done = cl.Parse(args))
        return *done;
    if (!cl.Operands().isEmpty())
        return BadArguments(
            QStringLiteral("ics verwacht geen losse argumenten: %1").arg(Quoted(cl.Operands().first())));

    // Check.
    if (!MineOrTeam(cl))
        return kExitBadArguments;
    const bool mine = cl.IsSet(QStringLiteral("mine"));
    for (const char* name : {"from", "to", "output"})
        if (!cl.IsSet(QLatin1String(name)))
            return BadArguments(
                QStringLiteral("ics mist --%1 (zie wendeldag-cli ics --help)").arg(QLatin1String(name)));
    const auto team = TakeTeam(cl);
    if (!team)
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
    std::optional<minutes> alarm;
    if (cl.IsSet(QStringLiteral("alarm"))) {
        const auto value = TakeInteger(cl, QStringLiteral("alarm"), 0, 10080, 0);
        if (!value)
            return kExitBadArguments;
        alarm = minutes{*value};
    }
    // Every wall-clock time of the range, the last night's end in the next year included.
    const auto zone = TakeZone(cl, int(year_month_day{*from}.year()), int(year_month_day{*to}.year()) + 1);
    if (!zone)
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
    cal.zone = *zone ? &**zone : nullptr;
    cal.alarm = alarm;
    cal.prodid = std::string("-//Wendeldag//wendeldag-cli ") + build::Version + "//NL";
    if (my) {
        cal.name = "Wendeldag mijn diensten";
        AddMyShifts(cal, *my, *from, *to, times);
    } else {
        const Team& chosen = **team;
        cal.name = "Wendeldag ploeg " + std::string(chosen.name);
        const std::string description = "Ploeg " + std::string(chosen.name);
        for (Date d = *from; d <= *to; d += days{1}) {
            const DayRoster r = RosterForDate(d);
            const Colour shifts[3] = {r.Morning, r.Afternoon, r.Night};
            for (int s = 0; s < 3; ++s) {
                if (shifts[s] != chosen.colour)
                    continue;
                const WallSpan span = ShiftSpan(times, std::size_t(s), local_days{d.time_since_epoch()});
                ical::Event e;
                e.uid = BasicDate(d) + "-" + kShifts[s].letter + "-" + std::string(chosen.name) + "@wendeldag";
                e.summary = kShifts[s].summary;
                e.description = description;
                e.start = span.start;
                e.end = span.end;
                cal.events.push_back(std::move(e));
            }
        }
    }
    const sys_seconds now{seconds{QDateTime::currentSecsSinceEpoch()}};
    const std::string text = ical::Write(cal, now);

    // Write.
    return WriteOutput(*out, text);
}

} // namespace wd::cli
