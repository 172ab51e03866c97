#pragma once
// Week numbers, Easter and the labels of special days.
#include "date.h"

#include <cstdint>
#include <string_view>

namespace wd {

// Week number 1..53 with weeks running Sunday to Saturday.
std::uint8_t WeekNumber(Date date);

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

} // namespace wd
