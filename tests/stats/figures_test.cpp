// A period's figures: held against counts made from `wendeldag-cli days` over whole years, and a
// table of diary cases.
#include "stats/figures.h"
#include "stats/oracle.h"
#include "stats/table.h"
#include "support/run_cli.h"
#include "zone/system_zone.h"

#include <gtest/gtest.h>
#include <random>

using namespace wd;
using namespace std::chrono;

namespace {

// The period's months are the months computed each on their own (so a day counted in the wrong
// month shows), and they add up to the period's total.
void ExpectMonthsAddUp(const StatsInput& in, const PeriodFigures& p)
{
    Figures months;
    for (const MonthFigures& m : p.months) {
        SCOPED_TRACE(int(m.month.year()));
        SCOPED_TRACE(unsigned(m.month.month()));
        StatsInput alone = in;
        alone.from = std::max(in.from, Date{std::chrono::sys_days{m.month / 1}});
        alone.to = std::min(in.to, Date{std::chrono::sys_days{m.month / std::chrono::last}});
        const PeriodFigures own = ComputeFigures(alone);
        ASSERT_EQ(own.months.size(), 1u);
        EXPECT_EQ(own.total, m.figures);
        for (Shift s : Shifts) {
            months.shifts[s] += m.figures.shifts[s];
            months.time[s] += m.figures.time[s];
        }
        months.saturdayShifts += m.figures.saturdayShifts;
        months.saturdayTime += m.figures.saturdayTime;
        months.sundayShifts += m.figures.sundayShifts;
        months.sundayTime += m.figures.sundayTime;
        months.holidayShifts += m.figures.holidayShifts;
        months.holidayTime += m.figures.holidayTime;
        months.leaveDays += m.figures.leaveDays;
        months.leaveTime += m.figures.leaveTime;
        months.sickDays += m.figures.sickDays;
        months.sickTime += m.figures.sickTime;
        months.swapShifts += m.figures.swapShifts;
        months.swapTime += m.figures.swapTime;
        months.extraShifts += m.figures.extraShifts;
        months.extraTime += m.figures.extraTime;
    }
    EXPECT_EQ(months, p.total);
}

} // namespace

// Every team, whole years: shifts per kind, hours with the switch nights, Saturdays, Sundays and
// holidays per month, counted independently from the command line's day list.
TEST(Figures, WholeYearsAgreeWithTheDayListOfTheCommandLine)
{
    for (int y : {1, 1900, 1999, 2000, 2024, 9999}) {
        SCOPED_TRACE(y);
        const std::vector<test::OracleDay> days = test::ReadDays(y);
        ASSERT_EQ(days.size(), std::chrono::year{y}.is_leap() ? 366u : 365u);
        const auto amsterdam = SystemZone("Europe/Amsterdam", y, y);
        ASSERT_TRUE(amsterdam);
        for (const Team& team : Teams) {
            SCOPED_TRACE(std::string(team.name));
            StatsInput in;
            in.team = team.colour;
            in.from = MakeDate(y, 1, 1);
            in.to = MakeDate(y, 12, 31);
            // The wall clock: every shift 8 hours.
            const PeriodFigures floating = ComputeFigures(in);
            EXPECT_EQ(floating, test::OracleFigures(days, team.name, y, false));
            ExpectMonthsAddUp(in, floating);
            // Amsterdam keeps summer time from 1981 on with the labels' Sundays: the night
            // before "Begin zomertijd" lasts 7 hours, before "Einde zomertijd" 9.
            if (y >= 1981) {
                in.zone = &*amsterdam;
                const PeriodFigures real = ComputeFigures(in);
                EXPECT_EQ(real, test::OracleFigures(days, team.name, y, true));
                ExpectMonthsAddUp(in, real);
            }
        }
    }
}

TEST(Figures, TheTwentySeventhOfFebruaryRuleMovesOneNight)
{
    // From 1999 on yellow works the night of 27 February and green, whose nights would have ended
    // then, is free; in 1998 blue works that night as the table says.
    const auto shiftOn = [](Colour team, Date d) {
        StatsInput in;
        in.team = team;
        in.from = in.to = d;
        return DayList(in)[0].rotaShift;
    };
    EXPECT_EQ(shiftOn(clGreen, MakeDate(1999, 2, 27)), std::nullopt);
    EXPECT_EQ(shiftOn(clGreen, MakeDate(1999, 2, 26)), Shift::Night);
    EXPECT_EQ(shiftOn(clYellow, MakeDate(1999, 2, 27)), Shift::Night);
    EXPECT_EQ(shiftOn(clBlue, MakeDate(1998, 2, 27)), Shift::Night);
}

TEST(Figures, EmptyAndOneDayPeriods)
{
    StatsInput in;
    in.team = clRed;
    // The next day already falls in year 10000, yet the period must give exactly one month.
    in.from = MakeDate(9999, 12, 31);
    in.to = in.from;
    const PeriodFigures one = ComputeFigures(in);
    ASSERT_EQ(one.months.size(), 1u);
    EXPECT_EQ(one.months[0].month, year{9999} / December);
    // The end lies a day before the start. Such a period counts as empty: no month rows and all
    // figures zero.
    in.from = MakeDate(2024, 1, 2);
    in.to = MakeDate(2024, 1, 1);
    const PeriodFigures none = ComputeFigures(in);
    EXPECT_TRUE(none.months.empty());
    EXPECT_EQ(none.total, Figures{});
}

namespace {

DiaryEntry Entry(Date d, DiaryKind k, std::optional<Shift> s = {}, std::optional<double> h = {})
{
    DiaryEntry e;
    e.date = d;
    e.kind = k;
    e.shift = s;
    e.hours = h;
    return e;
}

// The entries of a case must all fall on its day, since the test requires the other days of the
// year to keep the shifts they have without a diary.
struct DiaryCase {
    const char* name;
    std::vector<DiaryEntry> entries;
    Date day;
    std::vector<WorkedShift> worked; // expected on day
    bool leave, sick;
    seconds leaveTime, sickTime;
};

} // namespace

// Rood in 2024: a night on 2 January, free on 5 January, a morning on 12 March; free on
// Saturday 30 March and Saturday 26 October, the two switch nights.
TEST(Figures, DiaryCases)
{
    const auto amsterdam = SystemZone("Europe/Amsterdam", 2024, 2024);
    ASSERT_TRUE(amsterdam);
    const Date worked = MakeDate(2024, 3, 12), free = MakeDate(2024, 1, 5), night = MakeDate(2024, 1, 2);
    const Date spring = MakeDate(2024, 3, 30), autumn = MakeDate(2024, 10, 26);
    {
        StatsInput check;
        check.team = clRed;
        for (auto [d, s] : {std::pair{worked, std::optional<Shift>{Shift::Morning}},
                            {free, std::nullopt},
                            {night, Shift::Night},
                            {spring, std::nullopt},
                            {autumn, std::nullopt}}) {
            check.from = check.to = d;
            ASSERT_EQ(DayList(check)[0].rotaShift, s) << "rota of the fixture changed";
        }
    }
    using K = DiaryKind;
    using S = Shift;
    constexpr auto R = ShiftSource::Rota, W = ShiftSource::Swap, X = ShiftSource::Extra;
    // clang-format off
    const DiaryCase cases[] = {
        {"no entry on a worked day", {}, worked, {{Shift::Morning, R, 8h, false}}, false, false, 0s, 0s},
        {"leave on a worked day", {Entry(worked, K::Leave)}, worked, {}, true, false, 8h, 0s},
        {"leave on a free day counts nothing", {Entry(free, K::Leave)}, free, {}, false, false, 0s, 0s},
        {"leave with hours on a free day counts them", {Entry(free, K::Leave, {}, 7.5)}, free, {}, true, false, 7h + 30min, 0s},
        {"sick on a free day is a sick day", {Entry(free, K::Sick)}, free, {}, false, true, 0s, 0s},
        {"leave after a swap onto a free day takes it", {Entry(free, K::Swap, S::Morning), Entry(free, K::Leave)}, free, {}, true, false, 8h, 0s},
        {"hours of a second leave entry on a free day", {Entry(free, K::Leave), Entry(free, K::Leave, {}, 3.0)}, free, {}, true, false, 3h, 0s},
        {"leave with hours", {Entry(worked, K::Leave, {}, 4.5)}, worked, {}, true, false, 4h + 30min, 0s},
        {"sick on a night", {Entry(night, K::Sick)}, night, {}, false, true, 0s, 8h},
        {"two leave entries are one day", {Entry(worked, K::Leave), Entry(worked, K::Leave)}, worked, {}, true, false, 8h, 0s},
        {"leave and sick on one day", {Entry(worked, K::Leave), Entry(worked, K::Sick)}, worked, {}, true, true, 8h, 0s},
        {"a swap replaces the own shift", {Entry(worked, K::Swap, S::Night)}, worked, {{Shift::Night, W, 8h, false}}, false, false, 0s, 0s},
        {"a swap onto a free day", {Entry(free, K::Swap, S::Afternoon)}, free, {{Shift::Afternoon, W, 8h, false}}, false, false, 0s, 0s},
        {"a swap without a shift gives it away", {Entry(worked, K::Swap)}, worked, {}, false, false, 0s, 0s},
        {"a swap onto the spring night", {Entry(spring, K::Swap, S::Night)}, spring, {{Shift::Night, W, 7h, false}}, false, false, 0s, 0s},
        {"an extra night over the spring switch", {Entry(spring, K::ExtraShift, S::Night)}, spring, {{Shift::Night, X, 7h, false}}, false, false, 0s, 0s},
        {"an extra night over the autumn switch", {Entry(autumn, K::ExtraShift, S::Night)}, autumn, {{Shift::Night, X, 9h, false}}, false, false, 0s, 0s},
        {"an extra shift beside the own", {Entry(worked, K::ExtraShift, S::Afternoon)}, worked, {{Shift::Morning, R, 8h, false}, {Shift::Afternoon, X, 8h, false}}, false, false, 0s, 0s},
        {"hours override an extra shift", {Entry(autumn, K::ExtraShift, S::Night, 6.0)}, autumn, {{Shift::Night, X, 6h, true}}, false, false, 0s, 0s},
        {"hours override a swap", {Entry(free, K::Swap, S::Morning, 10.25)}, free, {{Shift::Morning, W, 10h + 15min, true}}, false, false, 0s, 0s},
        {"leave takes the swapped shift, not the extra", {Entry(worked, K::ExtraShift, S::Night), Entry(worked, K::Leave), Entry(worked, K::Swap, S::Afternoon)}, worked, {{Shift::Night, X, 8h, false}}, true, false, 8h, 0s},
        {"an extra shift without a letter is not counted", {Entry(free, K::ExtraShift, {}, 8.0)}, free, {}, false, false, 0s, 0s},
        {"a note changes nothing", {Entry(worked, K::Note, {}, 3.0)}, worked, {{Shift::Morning, R, 8h, false}}, false, false, 0s, 0s},
    };
    // clang-format on
    for (const DiaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        StatsInput in;
        in.team = clRed;
        in.zone = &*amsterdam;
        in.from = MakeDate(2024, 1, 1);
        in.to = MakeDate(2024, 12, 31);
        in.diary = c.entries;
        const std::vector<StatsDay> list = DayList(in);
        const StatsDay& d = list[std::size_t((c.day - in.from).count())];
        ASSERT_EQ(d.date, c.day);
        EXPECT_EQ(d.worked, c.worked);
        EXPECT_EQ(d.leave, c.leave);
        EXPECT_EQ(d.sick, c.sick);
        EXPECT_EQ(d.leaveTime, c.leaveTime);
        EXPECT_EQ(d.sickTime, c.sickTime);
        // Only that day differs from the team's own figures.
        StatsInput team = in;
        team.diary = {};
        const std::vector<StatsDay> plain = DayList(team);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].date != c.day) {
                ASSERT_EQ(list[i].worked, plain[i].worked) << "day " << i;
            }
        }
        ExpectMonthsAddUp(in, ComputeFigures(in));
    }
}

// Random diaries over whole years, several entries a day, against the oracle's own reading of the
// rules: every figure of every month, the swaps and extra shifts on their own and the leave left.
TEST(Figures, RandomDiariesAgreeWithTheOracle)
{
    std::mt19937 rng(2024);
    for (int y : {1, 2024, 9999}) {
        SCOPED_TRACE(y);
        const std::vector<test::OracleDay> list = test::ReadDays(y);
        const auto amsterdam = SystemZone("Europe/Amsterdam", y, y);
        ASSERT_TRUE(amsterdam);
        const bool real = y >= 1981;
        for (const Team& team : Teams) {
            SCOPED_TRACE(std::string(team.name));
            std::vector<DiaryEntry> entries;
            // Few distinct days, so that many days hold several entries.
            for (int i = 0; i < 400; ++i) {
                DiaryEntry e;
                e.date = MakeDate(y, 1, 1) + std::chrono::days{int(rng() % 40) * 9};
                e.kind = DiaryKinds[rng() % DiaryKinds.size()];
                if (DiaryKindTakesShift(e.kind) && rng() % 5 != 0)
                    e.shift = Shifts[rng() % 3];
                if (rng() % 3 == 0)
                    e.hours = double(rng() % 97) / 4.0;
                entries.push_back(e);
            }
            std::stable_sort(entries.begin(), entries.end(),
                             [](const DiaryEntry& a, const DiaryEntry& b) { return a.date < b.date; });
            for (std::optional<seconds> allowance : {std::optional<seconds>{}, std::optional<seconds>{200h}}) {
                StatsInput in;
                in.team = team.colour;
                in.from = MakeDate(y, 1, 1);
                in.to = MakeDate(y, 12, 31);
                in.zone = real ? &*amsterdam : nullptr;
                in.diary = entries;
                in.leaveAllowance = allowance;
                const PeriodFigures got = ComputeFigures(in);
                EXPECT_EQ(got, test::OracleMine(list, team.name, y, real, entries, allowance));
                ExpectMonthsAddUp(in, got);
            }
        }
    }
}

// The leave left of a period that starts within a year counts that year's leave before it; a
// period over two years starts again in January and has no total left.
TEST(Figures, LeaveLeftCountsTheYearBeforeThePeriod)
{
    StatsInput in;
    in.team = clRed;
    // Rood works mornings on 12 March 2024 and 2 January 2025.
    const std::vector<DiaryEntry> entries
        = {Entry(MakeDate(2024, 1, 2), DiaryKind::Leave, {}, 10.0), Entry(MakeDate(2024, 3, 12), DiaryKind::Leave),
           Entry(MakeDate(2025, 1, 2), DiaryKind::Leave, {}, 4.0)};
    in.diary = entries;
    in.leaveAllowance = 100h;
    in.from = MakeDate(2024, 3, 1);
    in.to = MakeDate(2024, 4, 30);
    const PeriodFigures spring = ComputeFigures(in);
    ASSERT_EQ(spring.months.size(), 2u);
    EXPECT_EQ(spring.months[0].leaveLeft, 82h);
    EXPECT_EQ(spring.months[1].leaveLeft, 82h);
    EXPECT_EQ(spring.leaveLeft, 82h);
    in.to = MakeDate(2025, 1, 31);
    const PeriodFigures over = ComputeFigures(in);
    EXPECT_EQ(over.months.back().leaveLeft, 96h);
    EXPECT_EQ(over.leaveLeft, std::nullopt);
    in.leaveAllowance.reset();
    EXPECT_EQ(ComputeFigures(in).months[0].leaveLeft, std::nullopt);
}

TEST(Figures, EntriesOutsideThePeriodDoNotCount)
{
    StatsInput in;
    in.team = clRed;
    in.from = MakeDate(2024, 2, 1);
    in.to = MakeDate(2024, 2, 29);
    const std::vector<DiaryEntry> entries = {Entry(MakeDate(2024, 1, 31), DiaryKind::Leave),
                                             Entry(MakeDate(2024, 3, 1), DiaryKind::ExtraShift, Shift::Night)};
    const PeriodFigures plain = ComputeFigures(in);
    in.diary = entries;
    EXPECT_EQ(ComputeFigures(in), plain);
}

TEST(Figures, PublicHolidaysAreTheLabelledDaysBesidesSummerTime)
{
    // One label can name both the clock change and a holiday, and the holiday then counts.
    // Rejecting each label that mentions summer time would lose this day.
    EXPECT_TRUE(IsPublicHoliday(MakeDate(2024, 3, 31))); // "Begin zomertijd/ Pasen"
    EXPECT_TRUE(IsPublicHoliday(MakeDate(2024, 4, 1)));  // Pasen
    EXPECT_TRUE(IsPublicHoliday(MakeDate(2024, 12, 26)));
    EXPECT_FALSE(IsPublicHoliday(MakeDate(2024, 10, 27))); // Einde zomertijd
    EXPECT_FALSE(IsPublicHoliday(MakeDate(2025, 3, 30)));  // Begin zomertijd
    EXPECT_FALSE(IsPublicHoliday(MakeDate(2024, 3, 30)));
}

// The terminal table: every row as wide as the captions, the first column to the left and
// every other cell ending where its column ends, in every line, with a rule above the total.
TEST(FiguresTable, EveryCellLinesUpUnderItsCaption)
{
    StatsInput in;
    in.team = clYellow;
    in.from = MakeDate(2023, 11, 5);
    in.to = MakeDate(2024, 2, 29);
    in.leaveAllowance = 3h;
    const FiguresTable t = MakeFiguresTable(ComputeFigures(in), TableStyle::Dutch);
    const std::string text = TableText(t);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), t.rows.size() + 3); // groups, captions, the rows and the rule
    ASSERT_EQ(text.back(), '\n');
    const std::size_t width = lines[1].size();
    EXPECT_EQ(lines[lines.size() - 2], std::string(width, '-'));
    std::vector<const std::vector<std::string>*> table{&t.columns};
    std::vector<const std::string*> texts{&lines[1]};
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        table.push_back(&t.rows[r]);
        texts.push_back(&lines[r + 2 + (r + 1 == t.rows.size())]);
    }
    std::vector<std::size_t> ends; // where each column ends, from the captions' line
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::vector<std::string>& cells = *table[i];
        const std::string& line = *texts[i];
        SCOPED_TRACE(line);
        ASSERT_EQ(line.size(), width);
        EXPECT_EQ(line.compare(0, cells[0].size(), cells[0]), 0);
        std::vector<std::size_t> at(cells.size());
        std::size_t p = line.size();
        for (std::size_t c = cells.size() - 1; c > 0; --c) { // right to left, each cell at its end
            ASSERT_GE(p, cells[c].size());
            ASSERT_EQ(line.compare(p - cells[c].size(), cells[c].size(), cells[c]), 0) << c;
            at[c] = p;
            p -= cells[c].size();
            while (p > 0 && line[p - 1] == ' ')
                --p;
        }
        if (i == 0)
            ends = at;
        EXPECT_EQ(at, ends);
    }
}
