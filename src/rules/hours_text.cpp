/*
 * Converts hours between numbers and text. Text for people and sheets goes through whole seconds
 * and WriteRounded, giving at most two decimals and differing only in the decimal mark. FileHours
 * keeps the full value instead, and ParseHours reads typed text with either mark.
 */
#include "hours_text.h"

#include <charconv>
#include <cmath>

namespace wd {

namespace {

// Hundredths of an hour, half away from zero, in integers: exact for every count of seconds.
char* WriteRounded(char* at, std::chrono::seconds time, char mark)
{
    const long long t = time.count();
    // Negated as unsigned, because the lowest long long has no positive counterpart.
    const unsigned long long a = t < 0 ? 0ULL - (unsigned long long)t : (unsigned long long)t;
    // A hundredth of an hour is 36 seconds, so a remainder of 18 rounds up. 25500 seconds give 708
    // with 12 left, written "7,08"; 27000 give 750, written "7,5" without the trailing zero.
    const unsigned long long hundredths = a / 36 + (a % 36 >= 18);
    // The sign waits for the rounding: -17 seconds become "0", not "-0".
    if (t < 0 && hundredths != 0)
        *at++ = '-';
    at = std::to_chars(at, at + kHoursTextMax, hundredths / 100).ptr;
    const unsigned frac = unsigned(hundredths % 100);
    if (frac != 0) {
        *at++ = mark;
        *at++ = char('0' + frac / 10);
        if (frac % 10 != 0)
            *at++ = char('0' + frac % 10);
    }
    return at;
}

std::string Rounded(std::chrono::seconds time, char mark)
{
    char buf[kHoursTextMax];
    return std::string(buf, WriteRounded(buf, time, mark));
}

} // namespace

std::chrono::seconds EntrySeconds(double hours)
{
    return std::chrono::seconds{std::llround(hours * 3600.0)};
}

std::string PeopleHours(std::chrono::seconds time)
{
    return Rounded(time, ',');
}

std::string PeopleHours(double hours)
{
    return Rounded(EntrySeconds(hours), ',');
}

std::string SheetHours(std::chrono::seconds time)
{
    return Rounded(time, '.');
}

char* WritePeopleHours(char* at, std::chrono::seconds time)
{
    return WriteRounded(at, time, ',');
}

char* WriteSheetHours(char* at, std::chrono::seconds time)
{
    return WriteRounded(at, time, '.');
}

std::string FileHours(double hours)
{
    // Fixed notation, shortest that reads back exactly: no "1e-04".
    char buf[400];
    // Negative zero is replaced by plain zero, which would otherwise print as "-0".
    const auto r = std::to_chars(buf, buf + sizeof buf, hours == 0.0 ? 0.0 : hours, std::chars_format::fixed);
    if (r.ec != std::errc{})
        return "0";
    return std::string(buf, r.ptr);
}

// Blank text and bad text both return nullopt; only error tells them apart, empty for blank and
// filled for bad. It may be null.
std::optional<double> ParseHours(std::string_view text, std::string* error, double max)
{
    if (error)
        error->clear();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::string s(text);
    // A comma counts as the decimal mark only when there is no point: "7,5" is read as 7.5, while
    // "1.234,5" keeps its comma and is refused below.
    if (const auto comma = s.find(','); comma != std::string::npos && s.find('.') == std::string::npos)
        s[comma] = '.';
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // Parsing must reach the end of the text, so "8 uur" and "1e2" fail. NaN passes both range
    // comparisons, hence the separate isfinite test.
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v) || v < 0.0 || v > max) {
        if (error)
            *error = "Het aantal uren moet een getal van 0 tot " + FileHours(max) + " zijn.";
        return std::nullopt;
    }
    return v == 0.0 ? 0.0 : v; // no "-0"
}

} // namespace wd
