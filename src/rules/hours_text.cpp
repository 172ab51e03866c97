#include "hours_text.h"

#include <charconv>
#include <cmath>

namespace wd {

namespace {

std::string Rounded(std::chrono::seconds time, char mark)
{
    const long long hundredths = std::llround(double(time.count()) / 36.0);
    std::string out;
    if (hundredths < 0)
        out += '-';
    const long long a = hundredths < 0 ? -hundredths : hundredths;
    out += std::to_string(a / 100);
    const long long frac = a % 100;
    if (frac != 0) {
        out += mark;
        out += char('0' + frac / 10);
        if (frac % 10 != 0)
            out += char('0' + frac % 10);
    }
    return out;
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

std::string FileHours(double hours)
{
    // Fixed notation, shortest that reads back exactly: no "1e-04".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, hours == 0.0 ? 0.0 : hours, std::chars_format::fixed);
    if (r.ec != std::errc{})
        return "0";
    return std::string(buf, r.ptr);
}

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
    if (const auto comma = s.find(','); comma != std::string::npos && s.find('.') == std::string::npos)
        s[comma] = '.';
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v) || v < 0.0 || v > max) {
        if (error)
            *error = "Het aantal uren moet een getal van 0 tot " + FileHours(max) + " zijn.";
        return std::nullopt;
    }
    return v == 0.0 ? 0.0 : v; // no "-0"
}

} // namespace wd
