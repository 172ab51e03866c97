#include "shift_events.h"

#include "rules/date_text.h"
#include "rules/hours_text.h"
#include "stats/figures.h"

#include <array>

namespace wd::ical {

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

} // namespace

std::vector<Event> TeamEvents(const Team& team, Date from, Date to, const ShiftTimes& times)
{
    std::vector<Event> events;
    const std::string description = "Ploeg " + std::string(team.name);
    for (Date d = from; d <= to; d += days{1}) {
        const DayRoster r = RosterForDate(d);
        const Colour shifts[3] = {r.Morning, r.Afternoon, r.Night};
        for (int s = 0; s < 3; ++s) {
            if (shifts[s] != team.colour)
                continue;
            const WallSpan span = ShiftSpan(times, std::size_t(s), local_days{d.time_since_epoch()});
            Event e;
            e.uid = BasicDate(d) + "-" + kShifts[s].letter + "-" + std::string(team.name) + "@wendeldag";
            e.summary = kShifts[s].summary;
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
// moves the event instead of adding one. A swap onto a free day takes its own letter; an extra
// shift ends in "-extra" ("-extra2" for a second one of the same letter). A note is an all-day
// event whose UID holds the entry's number in the diary, so changing its text updates it. Hours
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
            if (e.kind != DiaryKind::Note)
                continue;
            Event note;
            note.uid = BasicDate(day.date) + "-notitie-" + std::to_string(e.id) + "-mijn@wendeldag";
            const std::size_t lineEnd = e.text.find_first_of("\r\n");
            note.summary = e.text.empty() ? std::string("Notitie") : e.text.substr(0, lineEnd);
            if (lineEnd != std::string::npos)
                note.description = e.text;
            note.start = floor<minutes>(local_seconds{local_days{day.date.time_since_epoch()}});
            note.end = note.start;
            note.allDay = true;
            events.push_back(std::move(note));
        }
        std::array<int, 3> extras{};
        for (const WorkedShift& w : day.worked) {
            const WallSpan span = ShiftSpan(times, w.shift, local_days{day.date.time_since_epoch()});
            Event e;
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
                if (const DiaryEntry* entry = EntryFor(dayEntries, kind, w.shift)) {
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

} // namespace wd::ical
