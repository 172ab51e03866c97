/*
 * Derives week numbers, Easter and day labels from a date by arithmetic alone. The overloads
 * taking a Date build a CivilDay and YearFacts and pass them on; a walk over many days calls the
 * other overloads directly and reuses the facts for a whole year. Nothing is kept between calls.
 */
#include "calendar.h"

namespace wd {

using namespace std::chrono;

YearFacts FactsOfYear(int y)
{
    YearFacts f;
    f.newYear = MakeDate(y, 1, 1);
    f.newYearWeekday = WeekdayNumber(f.newYear);
    f.previousLeap = (year{y} - years{1}).is_leap();
    // Outside these years easter stays empty, and SpecialDayLabel then gives no Easter, Ascension
    // or Whitsun.
    if (y >= 1582 && y <= 2199)
        f.easter = EasterSunday(y);
    return f;
}

std::uint8_t WeekNumber(Date date)
{
    return WeekNumber(CivilDay::Of(date), FactsOfYear(int(year_month_day{date}.year())));
}

// The facts must be those of the day's own year, since t counts from its 1 January. A walk needs
// new facts whenever CivilDay::Step returns true.
std::uint8_t WeekNumber(const CivilDay& day, const YearFacts& year)
{
    const int wd = year.newYearWeekday;
    const int t = int((day.date - year.newYear).count());
    int w = (t + wd - 1) / 7 + 1;
    // When the year starts on a Friday or Saturday, the days before its first Sunday belong to the
    // last week of the year before, and later weeks move down one. For 2021, which starts on a
    // Friday, 1 January has w = 1 and becomes 53; Sunday 3 January has w = 2 and becomes 1.
    if (wd == 6)
        w = (w == 1) ? 53 : w - 1;
    else if (wd == 7)
        w = (w == 1) ? (year.previousLeap ? 53 : 52) : w - 1;
    return std::uint8_t(w);
}

// Gauss's method: d and e place Easter d + e days after 22 March. For 2024, a = 10, b = 0, c = 1,
// so d = 4 and e = 5, giving 31 March.
Date EasterSunday(int y)
{
    int m, n;
    if (y <= 1699) {
        m = 22;
        n = 2;
    } else if (y <= 1799) {
        m = 23;
        n = 3;
    } else if (y <= 1899) {
        m = 23;
        n = 4;
    } else if (y <= 2099) {
        m = 24;
        n = 5;
    } else {
        m = 24;
        n = 6;
    }

    const int a = y % 19, b = y % 4, c = y % 7;
    const int d = (19 * a + m) % 30;
    const int e = (2 * b + 4 * c + 6 * d + n) % 7;
    if (d + e > 9) {
        int day = d + e - 9;
        // The method's two exceptions move Easter a week earlier: 1954 computes 25 April and
        // becomes the 18th, 1981 computes 26 April and becomes the 19th.
        if (d == 28 && a > 10 && day == 25)
            day = 18;
        if (day == 26)
            day = 19;
        return MakeDate(y, 4, unsigned(day));
    }
    return MakeDate(y, 3, unsigned(22 + d + e));
}

namespace {
constexpr std::string_view kBeginSummer = "Begin zomertijd";
constexpr std::string_view kEndSummer = "Einde zomertijd";
constexpr std::string_view kBeginSummerEaster = "Begin zomertijd/ Pasen";
constexpr std::string_view kEaster = "Pasen";
constexpr std::string_view kAscension = "Hemelvaart";
constexpr std::string_view kWhitsun = "Pinksteren";
constexpr std::string_view kChristmas = "Kerstmis";
constexpr std::string_view kNewYear = "Nieuwjaar";
constexpr std::string_view kQueensDay = "Koninginnedag";
constexpr std::string_view kKingsDay = "Koningsdag";
} // namespace

SpecialDay SpecialDayLabel(Date date)
{
    const CivilDay day = CivilDay::Of(date);
    return SpecialDayLabel(day, FactsOfYear(day.year));
}

// The order of the rules matters: a later match replaces the label set before it. Only the Easter
// rule looks at the earlier text, so the summer-time rule has to run first.
SpecialDay SpecialDayLabel(const CivilDay& civil, const YearFacts& facts)
{
    const Date date = civil.date;
    const int year = civil.year;
    const unsigned month = civil.month;
    const unsigned day = civil.day;
    const int wd = civil.weekday;
    SpecialDay label;
    const auto holiday = [&](std::string_view text) { label = SpecialDay{text, true}; };

    // Summer time starts and ends on the last Sunday of its month: a week later is another month.
    const unsigned endMonth = year <= 1995 ? 9 : 10;
    if (wd == 1 && (month == 3 || month == endMonth) && day + 7 > civil.monthDays)
        label = SpecialDay{month == 3 ? kBeginSummer : kEndSummer, false};

    if (facts.easter) {
        const Date e = *facts.easter;
        if (date == e || date == e + days{1})
            holiday(label.text.empty() ? kEaster : kBeginSummerEaster); // only "Begin zomertijd" can precede it
        if (date == e + days{39})
            holiday(kAscension);
        if (date == e + days{49} || date == e + days{50})
            holiday(kWhitsun);
    }

    if ((day == 25 || day == 26) && month == 12)
        holiday(kChristmas);
    if (day == 1 && month == 1)
        holiday(kNewYear);

    if (month == 4) {
        if (year <= 2013) {
            if ((day == 30 && wd != 1) || (day == 29 && wd == 7))
                holiday(kQueensDay);
        } else {
            // King's Day: 27 April, moved to the 26th when the 27th is a Sunday.
            if ((day == 27 && wd != 1) || (day == 26 && wd == 7))
                holiday(kKingsDay);
        }
    }
    return label;
}

} // namespace wd
