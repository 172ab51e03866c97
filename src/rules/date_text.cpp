/*
 * Writes dates as fixed-width digits and reads the dashed form back. The two written forms share
 * AppendDate and differ only in the dashes. The parser checks the layout first, then the digits,
 * then the calendar.
 */
#include "date_text.h"

namespace wd {

namespace {

void AppendDigits(std::string& out, unsigned value, int width)
{
    // Filled from the right, so 7 in width 2 becomes "07". The width must not exceed 4, and digits
    // beyond the width are dropped.
    char buf[4];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(buf, std::size_t(width));
}

void AppendDate(std::string& out, Date date, bool dashes)
{
    const std::chrono::year_month_day ymd{date};
    AppendDigits(out, unsigned(int(ymd.year())), 4);
    if (dashes)
        out += '-';
    AppendDigits(out, unsigned(ymd.month()), 2);
    if (dashes)
        out += '-';
    AppendDigits(out, unsigned(ymd.day()), 2);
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
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // The length test above keeps these reads in range, since Digits does not check. Its -1 has to
    // fail the < 1 tests before the casts to unsigned.
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 1 || m < 1 || d < 1 || !IsValidDate(y, unsigned(m), unsigned(d)))
        return std::nullopt;
    return MakeDate(y, unsigned(m), unsigned(d));
}

} // namespace wd
