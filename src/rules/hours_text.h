#pragma once
// How hours are written, everywhere: one form for people, one exact form for files.
//
// - For people (day window, the phone's event texts, the figures table): at most two decimals
//   with a decimal comma, trailing zeros left off: "8", "7,5", "7,12". Entry hours are first
//   rounded to whole seconds, as the figures count them, so every view shows the same number.
// - For files (diary CSV and `diary list`): the shortest decimal with a point that reads back
//   as exactly the same number, never an exponent: "7.5", "0.0001", "7.123456789".
// - For spreadsheets (the figures as CSV): as for people, with a point.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wd {

// The time hours given in an entry count for: rounded to whole seconds.
std::chrono::seconds EntrySeconds(double hours);

std::string PeopleHours(std::chrono::seconds time);
std::string PeopleHours(double hours);
std::string SheetHours(std::chrono::seconds time);
std::string FileHours(double hours);
// PeopleHours and SheetHours written from at, which has room for kHoursTextMax characters;
// they return the end. For files of many numbers: no text per number.
inline constexpr std::size_t kHoursTextMax = 24;
char* WritePeopleHours(char* at, std::chrono::seconds time);
char* WriteSheetHours(char* at, std::chrono::seconds time);

// "7.5" or "7,5" (one decimal mark), without exponent; empty text gives no hours. Nullopt with
// no error means "no hours"; a text that is not a number from 0 to 24 sets error. Reads every
// text FileHours writes back as the same number. max: 24 for a day's entry, more for a year.
std::optional<double> ParseHours(std::string_view text, std::string* error, double max = 24.0);

} // namespace wd
