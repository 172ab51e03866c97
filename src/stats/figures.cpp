#include "figures.h"

#include "rules/calendar.h"
#include "rules/hours_text.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace wd {

namespace {

using namespace std::chrono;

// The own shift of the day (from the rota or a swap), taken out; extra shifts stay.
std::optional<WorkedShift> TakeOwnShift(std::vector<WorkedShift>& worked)
{
    const auto own = std::find_if(worked.begin(), worked.end(),
                                  [](const WorkedShift& w) { return w.source != ShiftSource::Extra; });
    if (own == worked.end())
        return std::nullopt;
    const WorkedShift taken = *own;
    worked.erase(own);
    return taken;
}

// The day's entries applied to the rota: swaps first (each replaces the own shift, or gives one
// on a free day; a swap without a shift gives the own shift away), then leave and sickness (they
// take the own shift, swapped or not), then extra shifts (they add one each and stay whatever
// else the day holds). Notes do not count. A swap or extra shift with hours lasts those hours.
void ApplyEntries(const StatsInput& in, std::span<const DiaryEntry* const> entries, StatsDay& day)
{
    const auto lengthOf = [&](const DiaryEntry& e, Shift s) {
        return e.hours ? EntrySeconds(*e.hours) : ShiftLength(in.times, in.zone, s, day.date);
    };
    for (const DiaryEntry* e : entries) {
        if (e->kind != DiaryKind::Swap)
            continue;
        TakeOwnShift(day.worked);
        if (e->shift) {
            const Shift s = *e->shift;
            day.worked.push_back({s, ShiftSource::Swap, lengthOf(*e, s), e->hours.has_value(), e->id});
        }
    }
    for (const DiaryEntry* e : entries) {
        if (e->kind != DiaryKind::Leave && e->kind != DiaryKind::Sick)
            continue;
        const bool leave = e->kind == DiaryKind::Leave;
        bool& flag = leave ? day.leave : day.sick;
        seconds& time = leave ? day.leaveTime : day.sickTime;
        // Only the first absence entry finds the own shift; its length goes there.
        const std::optional<WorkedShift> taken = TakeOwnShift(day.worked);
        const seconds length = taken ? taken->length : seconds{0};
        // Leave on a free day takes nothing from the allowance, unless hours say it does.
        if (leave && !taken && !e->hours)
            continue;
        if (!flag) { // one day of leave however many entries; the first counting entry's hours count
            flag = true;
            time = e->hours ? EntrySeconds(*e->hours) : length;
        }
    }
    for (const DiaryEntry* e : entries) {
        if (e->kind != DiaryKind::ExtraShift || !e->shift)
            continue;
        const Shift s = *e->shift;
        day.worked.push_back({s, ShiftSource::Extra, lengthOf(*e, s), e->hours.has_value(), e->id});
    }
}

// Walks the period day by day; f sees each day once, the same object reused.
template <typename F> void Walk(const StatsInput& in, F&& f)
{
    std::vector<const DiaryEntry*> entries;
    for (const DiaryEntry& e : in.diary)
        if (e.date >= in.from && e.date <= in.to)
            entries.push_back(&e);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiaryEntry* a, const DiaryEntry* b) { return a->date < b->date; });
    auto next = entries.begin();

    StatsDay day;
    if (in.from > in.to)
        return;
    // One walk: the day's parts, its year's facts and the zone's period carried from day to day.
    CivilDay civil = CivilDay::Of(in.from);
    YearFacts year = FactsOfYear(civil.year);
    std::optional<ZoneCursor> clock;
    if (in.zone)
        clock.emplace(*in.zone);
    for (;;) {
        const Date d = civil.date;
        day.date = d;
        day.saturday = civil.weekday == 7;
        day.sunday = civil.weekday == 1;
        day.holiday = IsPublicHoliday(civil, year);
        day.rotaShift = TeamShiftOn(in.team, civil);
        day.worked.clear();
        day.leave = day.sick = false;
        day.leaveTime = day.sickTime = seconds{0};
        if (day.rotaShift) {
            // Filled in place: a copy of a shift put together on the stack stalls the store of
            // every day with a shift.
            WorkedShift& own = day.worked.emplace_back();
            own.shift = *day.rotaShift;
            own.source = ShiftSource::Rota;
            own.length = ShiftLength(in.times, clock ? &*clock : nullptr, *day.rotaShift, d);
        }
        auto last = next;
        while (last != entries.end() && (*last)->date == d)
            ++last;
        if (last != next)
            ApplyEntries(in, std::span<const DiaryEntry* const>(&*next, std::size_t(last - next)), day);
        next = last;
        f(static_cast<const StatsDay&>(day));
        if (d == in.to)
            break;
        if (civil.Step())
            year = FactsOfYear(civil.year);
    }
}

} // namespace

bool IsPublicHoliday(Date date)
{
    return SpecialDayLabel(date).publicHoliday;
}

bool IsPublicHoliday(const CivilDay& day, const YearFacts& year)
{
    return SpecialDayLabel(day, year).publicHoliday;
}

seconds ShiftLength(const ShiftTimes& times, const ZoneFacts* zone, Shift s, Date day)
{
    std::optional<ZoneCursor> clock;
    if (zone)
        clock.emplace(*zone);
    return ShiftLength(times, clock ? &*clock : nullptr, s, day);
}

seconds ShiftLength(const ShiftTimes& times, ZoneCursor* zone, Shift s, Date day)
{
    const WallSpan span = ShiftSpan(times, s, local_days{day.time_since_epoch()});
    if (!zone)
        return span.end - span.start;
    const sys_seconds start = zone->ToUtc(span.start);
    return zone->ToUtc(span.end) - start;
}

std::ostream& operator<<(std::ostream& out, const Figures& f)
{
    for (Shift s : Shifts)
        out << (s == Shift::Morning ? "{" : " ") << ShiftLetter(s) << ' ' << f.shifts[s];
    out << "; s";
    for (Shift s : Shifts)
        out << ' ' << f.time[s].count();
    return out << "; za " << f.saturdayShifts << '/' << f.saturdayTime.count() << " zo " << f.sundayShifts << '/'
               << f.sundayTime.count() << " fd " << f.holidayShifts << '/' << f.holidayTime.count() << "; verlof "
               << f.leaveDays << '/' << f.leaveTime.count() << " ziek " << f.sickDays << '/' << f.sickTime.count()
               << "; ruil " << f.swapShifts << '/' << f.swapTime.count() << " extra " << f.extraShifts << '/'
               << f.extraTime.count() << '}';
}

std::ostream& operator<<(std::ostream& out, const PeriodFigures& p)
{
    const auto left
        = [&](const std::optional<seconds>& s) -> std::ostream& { return s ? out << " over " << s->count() : out; };
    for (const MonthFigures& m : p.months) {
        out << int(m.month.year()) << '-' << unsigned(m.month.month()) << ' ' << m.figures;
        left(m.leaveLeft) << '\n';
    }
    out << "totaal " << p.total;
    return left(p.leaveLeft);
}

void AddDay(Figures& f, const StatsDay& day)
{
    for (const WorkedShift& w : day.worked) {
        ++f.shifts[w.shift];
        f.time[w.shift] += w.length;
        if (day.saturday) {
            ++f.saturdayShifts;
            f.saturdayTime += w.length;
        }
        if (day.sunday) {
            ++f.sundayShifts;
            f.sundayTime += w.length;
        }
        if (day.holiday) {
            ++f.holidayShifts;
            f.holidayTime += w.length;
        }
        if (w.source == ShiftSource::Swap) {
            ++f.swapShifts;
            f.swapTime += w.length;
        } else if (w.source == ShiftSource::Extra) {
            ++f.extraShifts;
            f.extraTime += w.length;
        }
    }
    if (day.leave) {
        ++f.leaveDays;
        f.leaveTime += day.leaveTime;
    }
    if (day.sick) {
        ++f.sickDays;
        f.sickTime += day.sickTime;
    }
}

Figures& Figures::operator+=(const Figures& o)
{
    for (Shift s : wd::Shifts) {
        shifts[s] += o.shifts[s];
        time[s] += o.time[s];
    }
    saturdayShifts += o.saturdayShifts;
    saturdayTime += o.saturdayTime;
    sundayShifts += o.sundayShifts;
    sundayTime += o.sundayTime;
    holidayShifts += o.holidayShifts;
    holidayTime += o.holidayTime;
    leaveDays += o.leaveDays;
    leaveTime += o.leaveTime;
    sickDays += o.sickDays;
    sickTime += o.sickTime;
    swapShifts += o.swapShifts;
    swapTime += o.swapTime;
    extraShifts += o.extraShifts;
    extraTime += o.extraTime;
    return *this;
}

std::vector<StatsDay> DayList(const StatsInput& input)
{
    std::vector<StatsDay> list;
    Walk(input, [&](const StatsDay& day) { list.push_back(day); });
    return list;
}

PeriodFigures ComputeFigures(const StatsInput& input)
{
    std::vector<MonthFigures> months;
    PeriodFigures out = ComputeFigures(input, [&](const MonthFigures& m) { months.push_back(m); });
    out.months = std::move(months);
    return out;
}

PeriodFigures ComputeFigures(const StatsInput& input, const std::function<void(const MonthFigures&)>& month)
{
    PeriodFigures out;
    out.from = input.from;
    out.to = input.to;
    // The leave taken in from's year before the period.
    seconds used{0};
    if (input.leaveAllowance) {
        const Date newYear = sys_days{year_month_day{input.from}.year() / January / 1};
        if (input.from > newYear) {
            StatsInput before = input;
            before.from = newYear;
            before.to = input.from - days{1};
            before.leaveAllowance.reset();
            used = ComputeFigures(before, [](const MonthFigures&) {}).total.leaveTime;
        }
    }
    std::optional<MonthFigures> current; // the month being filled
    std::optional<year> firstYear;
    Date monthEnd{}; // its last day
    const auto finish = [&] {
        if (!current)
            return;
        // The total as the sum of the months: each day counted once, into its month.
        out.total += current->figures;
        if (input.leaveAllowance) {
            used += current->figures.leaveTime;
            current->leaveLeft = *input.leaveAllowance - used;
            out.leaveLeft = firstYear == current->month.year() ? current->leaveLeft : std::nullopt;
        }
        month(*current);
    };
    Walk(input, [&](const StatsDay& day) {
        if (!current || day.date > monthEnd) {
            finish();
            const year_month_day ymd{day.date};
            const year_month ym{ymd.year(), ymd.month()};
            if (current && current->month.year() != ym.year())
                used = seconds{0};
            if (!firstYear)
                firstYear = ym.year();
            current = MonthFigures{ym, {}, std::nullopt};
            monthEnd = sys_days{ym / last};
        }
        AddDay(current->figures, day);
    });
    finish();
    return out;
}

} // namespace wd
