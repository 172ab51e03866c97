#pragma once
// Week numbers, Easter and the labels of special days.
#include "date.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace wd {

// What the rules below need of a day's year, worked out once for a walk through it.
struct YearFacts {
    Date newYear{};             // 1 January
    int newYearWeekday = 1;     // as WeekdayNumber
    bool previousLeap = false;  // the year before has 366 days
    std::optional<Date> easter; // EasterSunday, within the years it is defined for
};
YearFacts FactsOfYear(int year);

// Week number 1..53 with weeks running Sunday to Saturday.
std::uint8_t WeekNumber(Date date);
std::uint8_t WeekNumber(const CivilDay& day, const YearFacts& year);

// Easter Sunday of a Gregorian year; defined for 1582..2199 only.
Date EasterSunday(int year);

// The label of a special day: its text (empty on an ordinary day; static storage) and whether
// the day is a public holiday. The summer-time changes are labelled but are no holiday;
// "Begin zomertijd/ Pasen" is Easter and so is one.
struct SpecialDay {
    std::string_view text;
    bool publicHoliday = false;
    friend bool operator==(const SpecialDay&, const SpecialDay&) = default;
};

SpecialDay SpecialDayLabel(Date date);
SpecialDay SpecialDayLabel(const CivilDay& day, const YearFacts& year);

} // namespace wd
