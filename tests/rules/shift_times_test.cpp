// Shift times as the command line gives them: what is taken, and why the rest is refused.
#include "rules/shift_times.h"

#include <gtest/gtest.h>

using namespace wd;
using namespace std::chrono;

namespace {

// Time since midnight, which can be compared with a shift's start or end and also added to a day:
// At(23, 15) is 1395 minutes.
minutes At(int h, int m = 0)
{
    return hours{h} + minutes{m};
}

} // namespace

// The letters don't follow the English names: O is Shift::Morning and M is Shift::Afternoon.
TEST(ShiftTimes, ParsesAndKeepsTheDefaultsOfLettersNotGiven)
{
    const ShiftTimes defaults = DefaultShiftTimes();
    EXPECT_EQ(defaults[Shift::Morning].start, At(6));
    EXPECT_EQ(defaults[Shift::Night].end, At(6));
    const auto all = ParseShiftTimes("O=06:00-14:00,M=14:00-22:00,N=22:00-06:00");
    ASSERT_TRUE(all);
    for (Shift s : Shifts)
        EXPECT_TRUE((*all)[s].start == defaults[s].start && (*all)[s].end == defaults[s].end);
    // A marker text, to show that a successful parse leaves the caller's string alone.
    std::string why = "untouched";
    // The letters may come in any order, and a night that ends earlier on the clock than it starts
    // is accepted.
    const auto some = ParseShiftTimes("N=23:15-07:45,O=00:00-23:59", &why);
    ASSERT_TRUE(some);
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ((*some)[Shift::Night].start, At(23, 15));
    EXPECT_EQ((*some)[Shift::Night].end, At(7, 45));
    EXPECT_EQ((*some)[Shift::Morning].end, At(23, 59));
    EXPECT_EQ((*some)[Shift::Afternoon].start, At(14)); // not given: default
}

// What is written reads back as the same times, over the whole clock.
TEST(ShiftTimes, TextReadsBackAsTheSameTimes)
{
    EXPECT_EQ(ShiftTimesText(DefaultShiftTimes()), "O=06:00-14:00,M=14:00-22:00,N=22:00-06:00");
    for (int start = 0; start < 24 * 60; start += 7) {
        ShiftTimes t;
        for (Shift s : Shifts) {
            // The three shifts start 480 minutes, or 8 hours, apart and wrap at midnight.
            const int a = (start + 480 * int(ShiftIndex(s))) % (24 * 60);
            // The end is spread over the clock but never equals the start, which the parser would
            // refuse: that needs 10a + 1 to be a multiple of 1440, and 10a + 1 is odd. Start 00:07
            // gives end 01:18, while 23:55 gives 23:06, so both same-day and overnight shifts
            // occur.
            t[s] = ShiftTime{minutes{a}, minutes{(a * 11 + 1) % (24 * 60)}};
        }
        const std::string text = ShiftTimesText(t);
        EXPECT_EQ(ParseShiftTimes(text), t) << text;
    }
}

// Every refusal names its reason; the reason quotes the part that is wrong.
TEST(ShiftTimes, RefusalsSayWhy)
{
    // The second text need only occur somewhere in the reason. The times are split at the first
    // hyphen, so "-6:00-14:00" has an empty start and "06:00-14:00-" has the end "14:00-". With a
    // semicolon for a comma, all that follows that hyphen counts as the end time. Spaces are not
    // trimmed and show up inside the quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"", "geen tijden gegeven"},
        {"O", "'O' is geen dienst met tijden"},
        {"O=06:00-14:00,", "lege dienst"},
        {",O=06:00-14:00", "lege dienst"},
        {"O=06:00-14:00,,M=14:00-22:00", "lege dienst"},
        {"O=06:00-14:00,O=07:00-15:00", "dienst O staat er meer dan eens in"},
        {"O=06:00-14:00,M=14:00-22:00,N=22:00-06:00,M=15:00-23:00", "dienst M staat er meer dan eens in"},
        {"o=06:00-14:00", "onbekende dienst 'o' (kies uit O, M en N)"},
        {"X=06:00-14:00", "onbekende dienst 'X'"},
        {"O=6:00-14:00", "'6:00' in dienst O is geen tijd"},
        {"O=06:00-24:00", "'24:00' in dienst O is geen tijd (verwacht UU:MM, van 00:00 tot en met 23:59)"},
        {"M=06:60-14:00", "'06:60' in dienst M is geen tijd"},
        {"O=06:00-06:00", "dienst O begint en eindigt om 06:00 (een dienst duurt langer dan 0 en korter dan 24 uur)"},
        {"O=06:00 14:00", "mist het streepje"},
        {"O=06:00-14:00;M=14:00-22:00", "'14:00;M=14:00-22:00' in dienst O is geen tijd"},
        {"O= 06:00-14:00", "' 06:00' in dienst O is geen tijd"},
        {"O=06:00-14:00 ", "'14:00 ' in dienst O is geen tijd"},
        {"O=06.00-14.00", "'06.00' in dienst O is geen tijd"},
        {"O=-6:00-14:00", "'' in dienst O is geen tijd"},
        {"O=06:00-14:00-", "'14:00-' in dienst O is geen tijd"},
    };
    for (const auto& [text, reason] : cases) {
        // Fresh for each case, so a reason left from the case before can't satisfy the search.
        std::string why;
        EXPECT_FALSE(ParseShiftTimes(text, &why)) << text;
        EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
        EXPECT_FALSE(ParseShiftTimes(text)) << text; // the same answer without a reason asked
    }
}

TEST(ShiftTimes, SpansCrossMidnightWhenTheEndIsNotAfterTheStart)
{
    // In the night after this day Central European clocks go back an hour. The spans are
    // wall-clock times without a zone, so the night still ends at 06:00 on the next date.
    const local_days day{year{2024} / 10 / 26};
    // Both shifts last 23 hours and 59 minutes, the longest allowed. O stays within its day, M
    // runs into the next, and N keeps its default of 22:00 to 06:00.
    const ShiftTimes times = *ParseShiftTimes("O=00:00-23:59,M=14:00-13:59");
    const WallSpan o = ShiftSpan(times, Shift::Morning, day), m = ShiftSpan(times, Shift::Afternoon, day),
                   n = ShiftSpan(times, Shift::Night, day);
    EXPECT_EQ(o.start, day + At(0));
    EXPECT_EQ(o.end, day + At(23, 59));
    // 13:59 is not after 14:00, so the end moves to the next day; without that the span would end
    // a minute before it starts.
    EXPECT_EQ(m.end, day + days{1} + At(13, 59));
    EXPECT_EQ(n.start, day + At(22));
    EXPECT_EQ(n.end, day + days{1} + At(6));
}
