/*
 * Finds by table lookup which team has the morning, afternoon and night of a date. The month and
 * the year's last digit give the cycle row of the 1st, the day steps on from there, and the row's
 * team numbers become colours. A team's shift is searched in that result, so the February
 * exception holds there too.
 */
#include "roster.h"

namespace wd {

namespace {
// clang-format off
constexpr std::array<std::array<std::uint8_t, 3>, 15> kRows{{
    {1, 2, 3}, {1, 4, 3}, {1, 4, 5}, {2, 4, 5}, {2, 3, 5},
    {2, 3, 1}, {4, 3, 1}, {4, 5, 1}, {4, 5, 2}, {3, 5, 2},
    {3, 1, 2}, {3, 1, 4}, {5, 1, 4}, {5, 2, 4}, {5, 2, 3},
}};
// clang-format on

constexpr std::array<std::array<std::uint8_t, 3>, 45> MakeCycle()
{
    // Three copies let a month run on without a remainder: the 1st is at row 14 at most, so the
    // 31st is at 14 + 30 = 44, the last index.
    std::array<std::array<std::uint8_t, 3>, 45> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = kRows[i % 15];
    return c;
}
} // namespace

const std::array<std::array<std::uint8_t, 3>, 45> RosterCycle = MakeCycle();

// Each year counts as 366 days, 6 past a multiple of 15, so a month's row moves on by 6 a year:
// January has 10, then 16 - 15 = 1. Five years make 30, two whole cycles, so the last digit is
// enough.
const std::array<std::array<std::uint8_t, 10>, 12> MonthOffsetTable{{
    {10, 1, 7, 13, 4, 10, 1, 7, 13, 4},
    {11, 2, 8, 14, 5, 11, 2, 8, 14, 5},
    {10, 1, 7, 13, 4, 10, 1, 7, 13, 4},
    {11, 2, 8, 14, 5, 11, 2, 8, 14, 5},
    {11, 2, 8, 14, 5, 11, 2, 8, 14, 5},
    {12, 3, 9, 0, 6, 12, 3, 9, 0, 6},
    {12, 3, 9, 0, 6, 12, 3, 9, 0, 6},
    {13, 4, 10, 1, 7, 13, 4, 10, 1, 7},
    {14, 5, 11, 2, 8, 14, 5, 11, 2, 8},
    {14, 5, 11, 2, 8, 14, 5, 11, 2, 8},
    {0, 6, 12, 3, 9, 0, 6, 12, 3, 9},
    {0, 6, 12, 3, 9, 0, 6, 12, 3, 9},
}};

const std::array<Colour, 6> TeamColour{0, clRed, clBlue, clGreen, clWhite, clYellow};

const std::array<Team, 5> Teams{{
    {clRed, "rood", "rd"},
    {clWhite, "wit", "wt"},
    {clYellow, "geel", "gl"},
    {clGreen, "groen", "gr"},
    {clBlue, "blauw", "bl"},
}};

std::optional<Team> TeamOfColour(Colour c)
{
    for (const Team& t : Teams)
        if (t.colour == c)
            return t;
    return std::nullopt;
}

std::optional<Team> TeamOfName(std::string_view name)
{
    for (const Team& t : Teams)
        if (t.name == name)
            return t;
    return std::nullopt;
}

std::string_view TeamCode(Colour c)
{
    auto t = TeamOfColour(c);
    return t ? t->code : std::string_view{};
}

DayRoster RosterForDate(Date date)
{
    return RosterForDate(CivilDay::Of(date));
}

DayRoster RosterForDate(const CivilDay& civil)
{
    const int year = civil.year;
    const unsigned month = civil.month;
    const unsigned day = civil.day;

    // Years are 1..9999, and an unsigned remainder is the cheaper one for every day asked.
    const unsigned i = MonthOffsetTable[month - 1][unsigned(year) % 10] + day - 1;
    const auto& row = RosterCycle[i];
    unsigned night = row[2];
    // The rota counts every February as 29 days; from 1999 on the team whose night block
    // starts on 28 February also takes the night of the 27th in a common year.
    if (civil.monthDays == 28 && day == 27 && month == 2 && year > 1998)
        night = RosterCycle[i + 1][2];
    // 27 February 2023: row 14 + 26 = 40 has team 2 at night, but row 41 replaces it with team 4,
    // white.
    return DayRoster{TeamColour[row[0]], TeamColour[row[1]], TeamColour[night]};
}

std::optional<Shift> TeamShiftOn(Colour team, Date date)
{
    return TeamShiftOn(team, CivilDay::Of(date));
}

std::optional<Shift> TeamShiftOn(Colour team, const CivilDay& day)
{
    const DayRoster r = RosterForDate(day);
    // No team has two shifts on one day, so the first match is the only one.
    for (Shift s : Shifts)
        if (r[s] == team)
            return s;
    return std::nullopt;
}

} // namespace wd
