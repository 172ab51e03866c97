#pragma once
// Parsing of the command line's dates, months and sizes. Strict: exactly the given shape.
#include "rules/date.h"

#include <QString>
#include <optional>

namespace wd::cli {

// "YYYY-MM-DD", year 0001..9999, a real date.
std::optional<Date> ParseDate(const QString& text);

struct YearMonth {
    int year;
    unsigned month;
};
// "YYYY-MM", year 0001..9999, month 01..12 (range checks beyond that are the caller's).
std::optional<YearMonth> ParseYearMonth(const QString& text);

struct Size {
    int width;
    int height;
};
// "WxH" with decimal digits, each from 1 to 16384.
std::optional<Size> ParseSize(const QString& text);

// A whole number from min to max in plain decimal digits: no sign, blank or leading zero.
std::optional<int> ParseInteger(const QString& text, int min, int max);

} // namespace wd::cli
