#pragma once
// Dates as digits, the one way every written file and every argument spells them: years 1..9999,
// always four year digits ("0001-02-01"), so that text order is date order.
#include "date.h"

#include <optional>
#include <string>
#include <string_view>

namespace wd {

// "2024-03-30".
void AppendIsoDate(std::string& out, Date date);
std::string IsoDate(Date date);
// The same ten characters written from at; returns the end.
char* WriteIsoDate(char* at, const CivilDay& day);

// "20240330", as iCalendar writes a date.
void AppendBasicDate(std::string& out, Date date);
std::string BasicDate(Date date);

// Exactly "JJJJ-MM-DD" naming a real date from 0001-01-01 to 9999-12-31; nothing else.
std::optional<Date> ParseIsoDate(std::string_view text);

} // namespace wd
