/*
 * Checks the shift rota in two ways: against its own tables and against fixed dates. The first
 * test shows that the tables repeat as they should, which lets the later ones treat rows 0 to 14
 * as the whole cycle. The full-range walk turns each day's colours back into a row number and
 * compares it with the day before, so one wrong day breaks the chain. The per-team lookup is then
 * held against the same daily roster, and the known dates pin the cycle to the calendar, which the
 * walk alone would not do.
 */
#include "rules/roster.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace wd;
using namespace std::chrono;

namespace {

// Finds the cycle row, 0 to 14, with these three colours in this shift order, or -1 if there is
// none. The map is built once, on the first call. It needs the fifteen triples to differ, since a
// repeated one would keep only its last row.
int RowOf(const DayRoster& r)
{
    static const std::map<std::tuple<Colour, Colour, Colour>, int> rows = [] {
        std::map<std::tuple<Colour, Colour, Colour>, int> m;
        for (int i = 0; i < 15; ++i) {
            const auto& c = RosterCycle[std::size_t(i)];
            // The cycle holds team numbers, a DayRoster colours, so each number goes through
            // TeamColour before the two can be compared.
            m[{TeamColour[c[0]], TeamColour[c[1]], TeamColour[c[2]]}] = i;
        }
        return m;
    }();
    auto it = rows.find({r.Morning, r.Afternoon, r.Night});
    return it == rows.end() ? -1 : it->second;
}

// True for 1999 and 2100, false for 1998 (too early) and 2000 (a leap year).
bool Corrected27Feb(Date d)
{
    const year_month_day ymd{d};
    return ymd.month() == February && ymd.day() == day{27} && !ymd.year().is_leap() && int(ymd.year()) > 1998;
}

} // namespace

TEST(Roster, TablesAreTheRotaThreeTimesOver)
{
    // Each row is compared with the one 15 before it, so row 44 equals row 29, which equals row
    // 14.
    for (std::size_t i = 15; i < 45; ++i)
        EXPECT_EQ(RosterCycle[i], RosterCycle[i - 15]);
    for (const auto& row : MonthOffsetTable)
        for (std::size_t c = 5; c < 10; ++c)
            EXPECT_EQ(row[c], row[c - 5]);
    // Per team: three mornings, two off, three nights, two off, three afternoons, two off.
    for (int team = 1; team <= 5; ++team) {
        // Each comparison adds 0 or 1. Five teams with three turns each fill all 15 places of a
        // column, so no number outside 1 to 5 can stand in it.
        int mornings = 0, afternoons = 0, nights = 0;
        for (std::size_t i = 0; i < 15; ++i) {
            mornings += RosterCycle[i][0] == team;
            afternoons += RosterCycle[i][1] == team;
            nights += RosterCycle[i][2] == team;
        }
        EXPECT_EQ(mornings, 3);
        EXPECT_EQ(afternoons, 3);
        EXPECT_EQ(nights, 3);
    }
}

// Over the whole range the rota advances one row a day, two from 28 February to 1 March
// of a common year; the three teams always differ; only 27 February from 1999 is corrected.
TEST(Roster, WholeRangeAdvancesOneRowADay)
{
    // -1 means there is no day before, so the first date sets the starting row without being
    // compared.
    int prev = -1;
    long checked = 0;
    for (Date d = kFirstDate; d <= kLastDate; d += days{1}) {
        const DayRoster r = RosterForDate(d);
        ASSERT_NE(r.Morning, r.Afternoon);
        ASSERT_NE(r.Morning, r.Night);
        ASSERT_NE(r.Afternoon, r.Night);
        int row;
        // RowOf can't be used here, because the night comes from another row than the morning and
        // afternoon. In 1999 the 27th shows the same three colours as the 28th and would be read
        // as one row too far. The row is counted on from the 26th instead, and the other two
        // shifts are checked against it.
        if (Corrected27Feb(d)) {
            const DayRoster next = RosterForDate(d + days{1});
            ASSERT_EQ(r.Night, next.Night) << "27 February takes the night of the 28th";
            row = (prev + 1) % 15;
            const auto& c = RosterCycle[std::size_t(row)];
            ASSERT_EQ(r.Morning, TeamColour[c[0]]);
            ASSERT_EQ(r.Afternoon, TeamColour[c[1]]);
        } else {
            row = RowOf(r);
            ASSERT_GE(row, 0);
        }
        if (prev >= 0) {
            const year_month_day ymd{d};
            // 1 March stands two rows after 28 February in every year: a leap year uses the row
            // between for the 29th, a common year passes over it. From row 13 the step gives (13 +
            // 2) % 15 = 0.
            const bool skip = ymd.month() == March && ymd.day() == day{1} && !ymd.year().is_leap();
            ASSERT_EQ(row, (prev + (skip ? 2 : 1)) % 15)
                << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day());
        }
        prev = row;
        ++checked;
    }
    // 9999 years of 365 days plus 2424 leap days; a shorter date range would otherwise pass
    // unnoticed.
    EXPECT_EQ(checked, 3652059);
}

// Every team on every date: the shift it is given is the field its colour stands in, and the
// two teams in none of the three are free.
TEST(Roster, TeamShiftOnMatchesTheNamedFieldsOverTheWholeRange)
{
    for (Date d = kFirstDate; d <= kLastDate; d += days{1}) {
        const DayRoster r = RosterForDate(d);
        ASSERT_EQ(r[Shift::Morning], r.Morning);
        ASSERT_EQ(r[Shift::Afternoon], r.Afternoon);
        ASSERT_EQ(r[Shift::Night], r.Night);
        for (const Team& t : Teams) {
            // At most one branch can match, as the three colours differ on every date.
            const std::optional<Shift> want = t.colour == r.Morning ? std::optional(Shift::Morning)
                : t.colour == r.Afternoon                           ? std::optional(Shift::Afternoon)
                : t.colour == r.Night                               ? std::optional(Shift::Night)
                                                                    : std::nullopt;
            ASSERT_EQ(TeamShiftOn(t.colour, d), want) << t.name << " " << (d - kFirstDate).count();
        }
    }
}

TEST(Roster, KnownDates)
{
    struct Case {
        int y;
        unsigned m, d;
        DayRoster want;
    };
    // Colours are in the order morning, afternoon, night. 1 January and 1 March 2000 are 60 days
    // apart, four full cycles, and so have the same teams.
    const Case cases[] = {
        {2000, 1, 1, {clGreen, clRed, clBlue}},      {1999, 2, 26, {clRed, clBlue, clGreen}},
        {1999, 2, 27, {clRed, clWhite, clYellow}},   {1999, 2, 28, {clRed, clWhite, clYellow}},
        {1999, 3, 1, {clBlue, clGreen, clYellow}},   {1998, 2, 27, {clGreen, clRed, clBlue}},
        {2000, 2, 27, {clWhite, clYellow, clRed}},   {2000, 2, 29, {clGreen, clYellow, clBlue}},
        {2000, 3, 1, {clGreen, clRed, clBlue}},      {1999, 12, 31, {clGreen, clYellow, clBlue}},
        {1, 1, 1, {clRed, clWhite, clGreen}},        {9999, 12, 31, {clGreen, clYellow, clBlue}},
        {2010, 10, 31, {clYellow, clBlue, clGreen}}, // index 44
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RosterForDate(MakeDate(c.y, c.m, c.d)), c.want) << c.y << "-" << c.m << "-" << c.d;
    }
    // 1900 is before the correction, 2100 after it.
    const DayRoster feb27_1900 = RosterForDate(MakeDate(1900, 2, 27));
    // Month index 1 is February, and 26 steps lead from the 1st to the 27th. This reads the
    // uncorrected row straight from the tables.
    const auto& row1900 = RosterCycle[MonthOffsetTable[1][0] + 26];
    EXPECT_EQ(feb27_1900.Night, TeamColour[row1900[2]]);
    EXPECT_EQ(RosterForDate(MakeDate(2100, 2, 27)).Night, RosterForDate(MakeDate(2100, 2, 28)).Night);
    // Without this, the line above would also pass if both days simply had the same night team in
    // the tables.
    EXPECT_NE(RosterForDate(MakeDate(2100, 2, 27)).Night, TeamColour[RosterCycle[MonthOffsetTable[1][0] + 26][2]]);
}

TEST(Roster, TeamTable)
{
    // Sets drop duplicates, so a size of five below means that no two teams share a name or a
    // code.
    std::set<std::string_view> names, codes;
    for (const Team& t : Teams) {
        names.insert(t.name);
        codes.insert(t.code);
        EXPECT_EQ(TeamOfName(t.name)->colour, t.colour);
        EXPECT_EQ(TeamCode(t.colour), t.code);
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(codes.size(), 5u);
    EXPECT_EQ(Teams[0].name, "rood");
    EXPECT_EQ(Teams[4].name, "blauw");
    // A colour that belongs to no team gives an empty code, and names are matched with their case.
    EXPECT_EQ(TeamCode(clBlack), "");
    EXPECT_FALSE(TeamOfName("Rood"));
}
