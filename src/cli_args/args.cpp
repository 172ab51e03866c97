#include "args.h"

#include "rules/date_text.h"

namespace wd::cli {

namespace {
// Reads exactly n ASCII digits at pos; -1 when any is not a digit.
int Digits(const QString& s, qsizetype pos, qsizetype n)
{
    int v = 0;
    for (qsizetype i = pos; i < pos + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
} // namespace

std::optional<Date> ParseDate(const QString& text)
{
    return ParseIsoDate(text.toStdString());
}

std::optional<YearMonth> ParseYearMonth(const QString& text)
{
    if (text.size() != 7 || text[4] != u'-')
        return std::nullopt;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2);
    if (y < 1 || m < 1 || m > 12)
        return std::nullopt;
    return YearMonth{y, unsigned(m)};
}

std::optional<Size> ParseSize(const QString& text)
{
    const qsizetype x = text.indexOf(u'x');
    if (x < 1 || x > 5 || text.size() - x - 1 < 1 || text.size() - x - 1 > 5)
        return std::nullopt;
    const int w = Digits(text, 0, x), h = Digits(text, x + 1, text.size() - x - 1);
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return std::nullopt;
    return Size{w, h};
}

std::optional<int> ParseInteger(const QString& text, int min, int max)
{
    // Ten digits reach past any int; a leading zero would read "08" as a different number.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    const int v = Digits(text, 0, text.size());
    if (v < 0 || v < min || v > max)
        return std::nullopt;
    return v;
}

} // namespace wd::cli
