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

} // namespace wd
