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

// The label of a special day, or empty. The text points at static storage.
std::string_view SpecialDayLabel(Date date);

} // namespace wd
