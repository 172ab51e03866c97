#include "shift_events.h"

#include "rules/date_text.h"
#include "rules/hours_text.h"
#include "stats/figures.h"

#include <algorithm>
#include <array>
#include <set>

namespace wd::ical {

namespace {

using namespace std::chrono;

constexpr PerShift<const char*> kSummary{"Ochtenddienst (O)", "Middagdienst (M)", "Nachtdienst (N)"};

Event AllDay(Date d, std::string uid, std::string summary, std::string description = {})
{
    Event e;
    e.uid = std::move(uid);
    e.summary = std::move(summary);
    e.description = std::move(description);
    e.start = floor<minutes>(local_seconds{local_days{d.time_since_epoch()}});
    e.end = e.start;
    e.allDay = true;
    return e;
}

// "7,5 uur", then the text, each on a line of its own; the parts an entry has.
std::string EntryDescription(const DiaryEntry& e, bool withText = true)
{
    std::string out;
    if (e.hours)
        out = PeopleHours(*e.hours) + " uur";
    if (withText && !e.text.empty())
        out += (out.empty() ? "" : "\n") + e.text;
    return out;
}

// The UID of the event an entry makes on its own, by its kind, date and number in the diary;
// empty for a swap on a day of the rota, which moves the rota's own shift instead.
std::string EntryUid(DiaryKind kind, std::int64_t id, Date d, bool rotaDay)
{
    const char* word = nullptr;
    switch (kind) {
    case DiaryKind::Leave: word = "verlof"; break;
    case DiaryKind::Sick: word = "ziek"; break;
    case DiaryKind::Swap: word = rotaDay ? nullptr : "ruil"; break;
    case DiaryKind::ExtraShift: word = "extra"; break;
    case DiaryKind::Note: word = "notitie"; break;
    }
    if (!word)
        return {};
    return BasicDate(d) + "-" + word + "-" + std::to_string(id) + "-mijn@wendeldag";
}

std::string RotaUid(Date d, Shift shift)
{
    return BasicDate(d) + "-" + std::string(ShiftLetter(shift)) + "-mijn@wendeldag";
}

} // namespace

std::vector<Event> TeamEvents(const Team& team, Date from, Date to, const ShiftTimes& times)
{
    std::vector<Event> events;
    const std::string description = "Ploeg " + std::string(team.name);
    for (Date d = from; d <= to; d += days{1}) {
        if (const auto shift = TeamShiftOn(team.colour, d)) {
            const Shift s = *shift;
            const WallSpan span = ShiftSpan(times, s, local_days{d.time_since_epoch()});
            Event e;
            e.uid = BasicDate(d) + "-" + std::string(ShiftLetter(s)) + "-" + std::string(team.name) + "@wendeldag";
            e.summary = kSummary[s];
            e.description = description;
            e.start = span.start;
            e.end = span.end;
            events.push_back(std::move(e));
        }
    }
    return events;
}

// The own shift of a day keeps the UID of the rota's shift, date and letter as in the team
// export but with "mijn" for the team, also when a swap changed it: importing a later export
// moves the event instead of adding one. Every other event is made by one entry and keeps one
// UID for the entry's life, made of its date, kind and number in the diary: a swap onto a free
// day, an extra shift, leave and sickness (whole days, "Verlof" and "Ziek"), a note. Hours
// given in an entry leave the shift's times as they are: they say how long it counted, not when
// it began; the description names them.
std::vector<Event> MyEvents(const Team& team, std::span<const DiaryEntry> entries, Date from, Date to,
                            const ShiftTimes& times)
{
    std::vector<Event> events;
    StatsInput in;
    in.team = team.colour;
    in.from = from;
    in.to = to;
    in.times = times;
    in.diary = entries;
    const std::string teamText = "Ploeg " + std::string(team.name);
    std::size_t next = 0; // the entries are in date order
    for (const StatsDay& day : DayList(in)) {
        const std::size_t first = next;
        while (next < entries.size() && entries[next].date == day.date)
            ++next;
        const std::span<const DiaryEntry> dayEntries = entries.subspan(first, next - first);
        for (const DiaryEntry& e : dayEntries) {
            const std::string uid = EntryUid(e.kind, e.id, day.date, day.rotaShift.has_value());
            if (e.kind == DiaryKind::Note) {
                const std::size_t lineEnd = e.text.find_first_of("\r\n");
                // The title holds the first line; the description the hours and a longer text.
                events.push_back(AllDay(day.date, uid,
                                        e.text.empty() ? std::string("Notitie") : e.text.substr(0, lineEnd),
                                        EntryDescription(e, lineEnd != std::string::npos)));
            } else if (e.kind == DiaryKind::Leave || e.kind == DiaryKind::Sick) {
                // "Verlof: wintersport" in the title, so the phone shows why the shift is gone.
                std::string summary(DiaryKindName(e.kind));
                if (!e.text.empty())
                    summary += ": " + e.text.substr(0, e.text.find_first_of("\r\n"));
                events.push_back(AllDay(day.date, uid, std::move(summary), EntryDescription(e)));
            }
        }
        for (const WorkedShift& w : day.worked) {
            const WallSpan span = ShiftSpan(times, w.shift, local_days{day.date.time_since_epoch()});
            Event e;
            if (w.source == ShiftSource::Extra)
                e.uid = EntryUid(DiaryKind::ExtraShift, w.entry, day.date, day.rotaShift.has_value());
            else if (w.source == ShiftSource::Swap && !day.rotaShift)
                e.uid = EntryUid(DiaryKind::Swap, w.entry, day.date, false);
            else
                e.uid = RotaUid(day.date, day.rotaShift.value_or(w.shift));
            e.summary = kSummary[w.shift];
            if (w.source == ShiftSource::Rota) {
                e.description = teamText;
            } else {
                e.description = std::string(
                    DiaryKindName(w.source == ShiftSource::Swap ? DiaryKind::Swap : DiaryKind::ExtraShift));
                const auto entry = std::find_if(dayEntries.begin(), dayEntries.end(),
                                                [&](const DiaryEntry& x) { return x.id == w.entry; });
                if (entry != dayEntries.end()) {
                    if (entry->hours)
                        e.description += " (" + PeopleHours(*entry->hours) + " uur)";
                    if (!entry->text.empty())
                        e.description += ": " + entry->text;
                }
            }
            e.start = span.start;
            e.end = span.end;
            events.push_back(std::move(e));
        }
    }
    return events;
}

std::vector<Event> MyRemovedEvents(const Team& team, std::span<const DiaryEntry> entries,
                                   std::span<const DiaryRemoval> removals, Date from, Date to, const ShiftTimes& times)
{
    std::set<std::string> seen;
    for (const Event& e : MyEvents(team, entries, from, to, times))
        seen.insert(e.uid);
    std::vector<Event> out;
    const auto cancel = [&](Event e) {
        if (e.uid.empty() || !seen.insert(e.uid).second)
            return;
        e.cancelled = true;
        out.push_back(std::move(e));
    };
    // The rota's own shift on a day it is gone from: leave, sickness or a swap took it.
    for (Date d = from; d <= to; d += days{1}) {
        if (const auto shift = TeamShiftOn(team.colour, d)) {
            const Shift s = *shift;
            const WallSpan span = ShiftSpan(times, s, local_days{d.time_since_epoch()});
            Event e;
            e.uid = RotaUid(d, s);
            e.summary = kSummary[s];
            e.start = span.start;
            e.end = span.end;
            cancel(std::move(e));
        }
        if (d == to)
            break;
    }
    // Events of entries that make none now (a swap another swap or leave replaced, an extra
    // shift without a letter), and of entries removed or changed.
    const auto rotaDay = [&](Date d) { return TeamShiftOn(team.colour, d).has_value(); };
    for (const DiaryEntry& e : entries)
        if (e.date >= from && e.date <= to)
            cancel(AllDay(e.date, EntryUid(e.kind, e.id, e.date, rotaDay(e.date)), std::string(DiaryKindName(e.kind))));
    for (const DiaryRemoval& g : removals)
        if (g.date >= from && g.date <= to)
            cancel(AllDay(g.date, EntryUid(g.kind, g.id, g.date, rotaDay(g.date)), std::string(DiaryKindName(g.kind))));
    return out;
}

} // namespace wd::ical
