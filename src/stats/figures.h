#pragma once
// A period's figures for one team, or for the worker (the team with the diary applied): shifts
// and hours per month and for the whole period, with Saturdays, Sundays, public holidays, leave
// and sick days. Plain C++: no Qt, no storage. Every figure is the sum of the day list
// (DayList), so each can be explained day by day.
#include "rules/calendar.h"
#include "rules/date.h"
#include "rules/diary_entry.h"
#include "rules/roster.h"
#include "rules/shift.h"
#include "rules/shift_times.h"
#include "rules/zone.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

namespace wd {

// Where a counted shift comes from.
enum class ShiftSource : std::uint8_t { Rota, Swap, Extra };

struct WorkedShift {
    Shift shift = Shift::Morning;
    ShiftSource source = ShiftSource::Rota;
    std::chrono::seconds length{}; // real length in the zone, or the entry's hours
    bool hoursFromEntry = false;
    std::int64_t entry = 0; // the id of the swap or extra shift that gave it
    friend bool operator==(const WorkedShift&, const WorkedShift&) = default;
};

// One day as it counts. A shift belongs to the day it starts on: a night shift from Saturday
// to Sunday is a Saturday shift.
struct StatsDay {
    Date date{};
    bool saturday = false;
    bool sunday = false;
    bool holiday = false;
    std::optional<Shift> rotaShift;   // the team's shift by the rota
    std::vector<WorkedShift> worked;  // the shifts counted, in the order they were applied
    bool leave = false;               // a "Verlof" entry
    bool sick = false;                // a "Ziek" entry
    std::chrono::seconds leaveTime{}; // the entry's hours, else the length of the shift it took
    std::chrono::seconds sickTime{};
};

struct Figures {
    PerShift<int> shifts{};
    PerShift<std::chrono::seconds> time{}; // real time per shift
    int saturdayShifts = 0, sundayShifts = 0, holidayShifts = 0;
    std::chrono::seconds saturdayTime{}, sundayTime{}, holidayTime{};
    int leaveDays = 0, sickDays = 0;
    std::chrono::seconds leaveTime{}, sickTime{};
    // Of the shifts above, those a swap gave and the extra shifts, on their own.
    int swapShifts = 0, extraShifts = 0;
    std::chrono::seconds swapTime{}, extraTime{};

    int Shifts() const
    {
        int n = 0;
        for (Shift s : wd::Shifts)
            n += shifts[s];
        return n;
    }
    std::chrono::seconds Time() const
    {
        std::chrono::seconds t{};
        for (Shift s : wd::Shifts)
            t += time[s];
        return t;
    }
    // Adds the figures of another part of the period: every figure is a sum over the days.
    Figures& operator+=(const Figures& other);
    friend bool operator==(const Figures&, const Figures&) = default;
};

// For test messages: every field, hours in seconds.
std::ostream& operator<<(std::ostream& out, const Figures& f);

// Adds one day to the figures: the only place that says how a day counts. Leave on a day
// without an own shift counts no day and no hours, unless the entry gives hours.
void AddDay(Figures& figures, const StatsDay& day);

struct MonthFigures {
    std::chrono::year_month month;
    Figures figures;
    // With a leave allowance: what is left of the month's year at the month's end (or at the
    // period's end), counting the leave of that year before the period too. May be negative.
    std::optional<std::chrono::seconds> leaveLeft;
    friend bool operator==(const MonthFigures&, const MonthFigures&) = default;
};

struct PeriodFigures {
    Date from{}, to{};
    std::vector<MonthFigures> months; // every month the period touches, in order
    Figures total;
    // With a leave allowance and a period within one year: what is left at its end.
    std::optional<std::chrono::seconds> leaveLeft;
    friend bool operator==(const PeriodFigures&, const PeriodFigures&) = default;
};
std::ostream& operator<<(std::ostream& out, const PeriodFigures& p);

struct StatsInput {
    Colour team = 0;
    Date from{}, to{}; // inclusive
    ShiftTimes times = DefaultShiftTimes();
    const ZoneFacts* zone = nullptr;   // nullptr: lengths on the wall clock
    std::span<const DiaryEntry> diary; // the worker's entries; empty for a team
    // Leave hours per calendar year. With it, entries of from's year before from count toward
    // the leave left, so they belong in diary too.
    std::optional<std::chrono::seconds> leaveAllowance;
};

// Whether a day is a public holiday: it carries a label other than the summer-time ones.
bool IsPublicHoliday(Date date);
bool IsPublicHoliday(const CivilDay& day, const YearFacts& year);

// Length of shift s started on day, in the zone (or on the wall clock without one).
std::chrono::seconds ShiftLength(const ShiftTimes& times, const ZoneFacts* zone, Shift s, Date day);
// The same for days in order, the zone's place kept from one to the next.
std::chrono::seconds ShiftLength(const ShiftTimes& times, ZoneCursor* zone, Shift s, Date day);

std::vector<StatsDay> DayList(const StatsInput& input);
PeriodFigures ComputeFigures(const StatsInput& input);
// The same figures month by month as each month is complete, in order, keeping none: for a
// period of any length in little memory. Returns the total and the leave left, no months.
PeriodFigures ComputeFigures(const StatsInput& input, const std::function<void(const MonthFigures&)>& month);

} // namespace wd
