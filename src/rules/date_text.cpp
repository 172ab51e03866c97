/*
 * Writes and reads dates as fixed-width digits. Each writing function ends in WriteDate, which
 * puts the characters straight into a buffer; the string versions append from there. ParseIsoDate
 * goes the other way, taking the digits first and then asking the calendar whether the day exists.
 */
#include "date_text.h"

namespace wd {

namespace {

// The whole date written at once: a day list writes millions of them.
char* WriteDate(char* p, int year, unsigned month, unsigned day, bool dashes)
{
    // Writes exactly two digits, so the year goes in two halves: 2024 as 20 and 24, year 1 as 00
    // and 01. That holds up to 9999.
    const auto two = [&p](unsigned v) {
        *p++ = char('0' + v / 10 % 10);
        *p++ = char('0' + v % 10);
    };
    two(unsigned(year) / 100);
    two(unsigned(year) % 100);
    if (dashes)
        *p++ = '-';
    two(month);
    if (dashes)
        *p++ = '-';
    two(day);
    return p;
}

void AppendDate(std::string& out, int year, unsigned month, unsigned day, bool dashes)
{
    // Exactly fits the dashed form, as WriteDate adds no terminating null; the basic form uses
    // eight.
    char buf[10];
    out.append(buf, WriteDate(buf, year, month, day, dashes));
}

void AppendDate(std::string& out, Date date, bool dashes)
{
    const std::chrono::year_month_day ymd{date};
    AppendDate(out, int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), dashes);
}

// The n digits at pos as a number; -1 when any of them is not a digit.
int Digits(std::string_view s, std::size_t pos, std::size_t n)
{
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

void AppendIsoDate(std::string& out, Date date)
{
    AppendDate(out, date, true);
}

char* WriteIsoDate(char* at, const CivilDay& day)
{
    return WriteDate(at, day.year, day.month, day.day, true);
}

std::string IsoDate(Date date)
{
    std::string out;
    AppendIsoDate(out, date);
    return out;
}

void AppendBasicDate(std::string& out, Date date)
{
    AppendDate(out, date, false);
}

std::string BasicDate(Date date)
{
    std::string out;
    AppendBasicDate(out, date);
    return out;
}

std::optional<Date> ParseIsoDate(std::string_view text)
{
    // The length is tested first because the indexing here and in Digits relies on it.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    // Below 1 covers both the -1 from Digits and a field of zeros. IsValidDate then refuses days
    // such as 2023-02-29.
    if (y < 1 || m < 1 || d < 1 || !IsValidDate(y, unsigned(m), unsigned(d)))
        return std::nullopt;
    return MakeDate(y, unsigned(m), unsigned(d));
}

} // namespace wd
