#include "rules/calendar.h"
#include "rules/date_text.h"
#include "rules/roster.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace wd;
using namespace std::chrono;

namespace {

// Meeus/Jones/Butcher Gregorian computus: an algorithm independent of the century table.
Date IndependentEaster(int y)
{
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return MakeDate(y, unsigned(month), unsigned(day));
}

int IsoWeek(Date d)
{
    const year_month_day ymd{d};
    return QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))).weekNumber();
}

} // namespace

TEST(Easter, MatchesIndependentAlgorithm)
{
    for (int y = 1582; y <= 2199; ++y)
        ASSERT_EQ(EasterSunday(y), IndependentEaster(y)) << y;
    EXPECT_EQ(EasterSunday(1981), MakeDate(1981, 4, 19));
    EXPECT_EQ(EasterSunday(1954), MakeDate(1954, 4, 18));
    EXPECT_EQ(EasterSunday(2049), MakeDate(2049, 4, 18));
}

// Sunday-to-Saturday weeks: the ISO week of the date, or for a Sunday of the Monday after it,
// except the last days of December before a 1 January on Monday to Thursday, which keep 53.
TEST(WeekNumber, RelationToIsoWeeksOverWholeRange)
{
    for (Date d = kFirstDate; d <= kLastDate; d += days{1}) {
        const int wdn = WeekdayNumber(d);
        const year_month_day ymd{d};
        int want = IsoWeek(wdn == 1 && d < kLastDate ? d + days{1} : d);
        if (wdn == 1 && d == kLastDate) // the Monday after is out of range: ISO week of that Monday is 1
            want = 1;
        const Date nextJan1 = sys_days{(ymd.year() + years{1}) / January / 1};
        const int nextJan1Wd = int(weekday{nextJan1}.c_encoding()) + 1; // 2..5 = Monday..Thursday
        const Date lastSunday = nextJan1 - days{nextJan1Wd - 1};
        if (ymd.month() == December && nextJan1Wd >= 2 && nextJan1Wd <= 5 && d >= lastSunday)
            want = 53;
        ASSERT_EQ(WeekNumber(d), want) << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day());
    }
}

// A walk steps its day and refreshes its year's facts when Step says a year began; every fact
// it reads must be the one the date alone gives, on every date.
TEST(CivilDay, AWalkOverTheWholeRangeReadsWhatEachDateAloneGives)
{
    CivilDay day = CivilDay::Of(kFirstDate);
    YearFacts facts = FactsOfYear(day.year);
    char walked[10];
    std::string alone;
    for (Date d = kFirstDate;; d += days{1}) {
        const year_month_day ymd{d};
        ASSERT_EQ(day.date, d);
        ASSERT_EQ(day.year, int(ymd.year()));
        ASSERT_EQ(day.month, unsigned(ymd.month()));
        ASSERT_EQ(day.day, unsigned(ymd.day()));
        ASSERT_EQ(day.weekday, WeekdayNumber(d));
        ASSERT_EQ(day.monthDays, unsigned((ymd.year() / ymd.month() / last).day()));
        ASSERT_EQ(WeekNumber(day, facts), WeekNumber(d)) << IsoDate(d);
        ASSERT_EQ(SpecialDayLabel(day, facts), SpecialDayLabel(d)) << IsoDate(d);
        ASSERT_EQ(RosterForDate(day), RosterForDate(d)) << IsoDate(d);
        alone.clear();
        AppendIsoDate(alone, d);
        ASSERT_EQ(std::string_view(walked, WriteIsoDate(walked, day)), alone);
        if (d == kLastDate)
            break;
        const bool newYear = day.Step();
        ASSERT_EQ(newYear, ymd.month() == December && unsigned(ymd.day()) == 31) << IsoDate(d);
        if (newYear)
            facts = FactsOfYear(day.year);
    }
}

TEST(WeekNumber, EdgeCases)
{
    struct Case {
        int y;
        unsigned m, d;
        int week;
    };
    const Case cases[] = {
        {2021, 1, 1, 53}, {2021, 1, 2, 53},   {2021, 1, 3, 1},    {2022, 1, 1, 52},   {2005, 1, 1, 53}, {2024, 1, 7, 2},
        {2024, 1, 6, 1},  {2024, 12, 29, 53}, {2024, 12, 31, 53}, {2024, 12, 28, 52}, {2025, 1, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeekNumber(MakeDate(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
}

TEST(SpecialDayLabel, Table)
{
    struct Case {
        int y;
        unsigned m, d;
        std::string_view label;
    };
    const Case cases[] = {
        {2016, 3, 27, "Begin zomertijd/ Pasen"},
        {2024, 3, 31, "Begin zomertijd/ Pasen"},
        {2024, 4, 1, "Pasen"},
        {1995, 3, 26, "Begin zomertijd"},
        {1996, 3, 31, "Begin zomertijd"},
        {1995, 9, 24, "Einde zomertijd"},
        {1996, 10, 27, "Einde zomertijd"},
        {1995, 10, 29, ""},
        {1, 3, 25, "Begin zomertijd"},
        {9999, 3, 28, "Begin zomertijd"},
        {2024, 5, 9, "Hemelvaart"},
        {2024, 5, 19, "Pinksteren"},
        {2024, 5, 20, "Pinksteren"},
        {1818, 4, 30, "Koninginnedag"},
        {2006, 4, 30, ""},
        {2006, 4, 29, "Koninginnedag"},
        {2013, 4, 30, "Koninginnedag"},
        {1582, 4, 18, "Pasen"},
        {2200, 12, 25, "Kerstmis"},
        {2024, 12, 26, "Kerstmis"},
        {2024, 12, 24, ""},
        {2000, 1, 1, "Nieuwjaar"},
        {1, 1, 1, "Nieuwjaar"},
        // King's Day from 2014: 27 April, or the 26th when the 27th is a Sunday.
        {2014, 4, 26, "Koningsdag"},
        {2014, 4, 27, ""},
        {2014, 4, 30, ""},
        {2024, 4, 27, "Koningsdag"},
        {2024, 4, 30, ""},
        {2025, 4, 26, "Koningsdag"},
        {2025, 4, 27, ""},
        {2026, 4, 27, "Koningsdag"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecialDayLabel(MakeDate(c.y, c.m, c.d)).text, c.label) << c.y << "-" << c.m << "-" << c.d;
}

TEST(SpecialDayLabel, NoEasterLabelsOutsideTheEasterYears)
{
    for (int y : {1, 1000, 1581, 2200, 5000, 9999}) {
        for (Date d = sys_days{year{y} / 1 / 1}; d <= sys_days{year{y} / 12 / 31}; d += days{1}) {
            const std::string_view l = SpecialDayLabel(d).text;
            ASSERT_EQ(l.find("Pasen"), std::string_view::npos) << y;
            ASSERT_NE(l, "Hemelvaart");
            ASSERT_NE(l, "Pinksteren");
        }
    }
}

// Every year has exactly one start and one end of summer time, on a Sunday.
TEST(SpecialDayLabel, SummerTimeOncePerYear)
{
    for (int y = 1; y <= 9999; y += 7) {
        int begin = 0, end = 0;
        for (Date d = sys_days{year{y} / 3 / 1}; d <= sys_days{year{y} / 10 / 31}; d += days{1}) {
            const std::string_view l = SpecialDayLabel(d).text;
            if (l.starts_with("Begin zomertijd")) {
                ++begin;
                EXPECT_EQ(WeekdayNumber(d), 1);
            }
            if (l == "Einde zomertijd") {
                ++end;
                EXPECT_EQ(unsigned(year_month_day{d}.month()), y <= 1995 ? 9u : 10u);
            }
        }
        EXPECT_EQ(begin, 1) << y;
        EXPECT_EQ(end, 1) << y;
    }
}

// Every labelled day is a public holiday except the two summer-time changes; "Begin zomertijd/ Pasen"
// is Easter and so is one. Over the whole date range, restated from the texts.
TEST(SpecialDayLabel, HolidayFlagOverTheWholeRange)
{
    long holidays = 0;
    for (Date d = sys_days{year{1} / 1 / 1}; d <= sys_days{year{9999} / 12 / 31}; d += days{1}) {
        const SpecialDay s = SpecialDayLabel(d);
        const bool expected = !s.text.empty() && s.text != "Begin zomertijd" && s.text != "Einde zomertijd";
        ASSERT_EQ(s.publicHoliday, expected) << int(year_month_day{d}.year()) << " " << s.text;
        holidays += s.publicHoliday;
    }
    EXPECT_GT(holidays, 9999 * 4); // New Year, twice Christmas and the royal day every year at least
}
