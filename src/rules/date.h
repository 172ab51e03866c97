#pragma once
// A date is a whole day; all calendar arithmetic goes through <chrono>.
#include <chrono>
#include <cstdint>

namespace wd {

using Date = std::chrono::sys_days;

// First and last date the calendar knows.
inline constexpr Date kFirstDate = std::chrono::sys_days{std::chrono::year{1} / 1 / 1};
inline constexpr Date kLastDate = std::chrono::sys_days{std::chrono::year{9999} / 12 / 31};

// Weekday numbered 1 = Sunday ... 7 = Saturday.
inline int WeekdayNumber(Date d)
{
    return int(std::chrono::weekday{d}.c_encoding()) + 1;
}

inline Date MakeDate(int year, unsigned month, unsigned day)
{
    return std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
}

// True when year/month/day names a real date (the encoder's test).
inline bool IsValidDate(int year, unsigned month, unsigned day)
{
    return (std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}).ok();
}

inline unsigned DaysInMonth(int year, unsigned month)
{
    return unsigned((std::chrono::year{year} / std::chrono::month{month} / std::chrono::last).day());
}

// A date with its year, month, day and weekday at hand. A walk over many dates steps one of
// these instead of turning every date into its parts again, for each rule that reads them.
struct CivilDay {
    Date date{};
    int year = 1;
    unsigned month = 1, day = 1;
    int weekday = 1; // as WeekdayNumber
    unsigned monthDays = 31;

    static CivilDay Of(Date d)
    {
        const std::chrono::year_month_day ymd{d};
        const int y = int(ymd.year());
        return {
            d, y, unsigned(ymd.month()), unsigned(ymd.day()), WeekdayNumber(d), DaysInMonth(y, unsigned(ymd.month()))};
    }

    // To the next day; true when that starts a year.
    bool Step()
    {
        date += std::chrono::days{1};
        weekday = weekday == 7 ? 1 : weekday + 1;
        if (++day <= monthDays)
            return false;
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
        monthDays = DaysInMonth(year, month);
        return month == 1;
    }
};

} // namespace wd
