/*
 * Checks the two written forms of a date, with and without dashes, over the whole calendar against
 * printf and against each other, and then that reading refuses whatever departs from the dashed
 * form or names no real day.
 */
#include "rules/date_text.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace wd {
namespace {

// Every date of the calendar written both ways equals what printf makes of its fields, and
// reads back as itself.
TEST(DateText, EveryDateWritesAndReadsBack)
{
    char expected[16];
    std::string basic;
    for (Date d = kFirstDate; d <= kLastDate; d += std::chrono::days{1}) {
        const std::chrono::year_month_day ymd{d};
        std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                      unsigned(ymd.day()));
        const std::string iso = IsoDate(d);
        ASSERT_EQ(iso, expected);
        ASSERT_EQ(ParseIsoDate(iso), d) << iso;
        // AppendBasicDate adds to what the string holds, so the previous date has to go first.
        basic.clear();
        AppendBasicDate(basic, d);
        ASSERT_EQ(basic, iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2));
    }
    EXPECT_EQ(BasicDate(MakeDate(1, 2, 3)), "00010203");
}

TEST(DateText, ReadsOnlyTheExactForm)
{
    // Some have the wrong shape, others the right shape but no such day, such as 29 February 2023.
    for (const char* text : {"", "2024-3-30", "2024-03-3", "24-03-30", "2024/03/30", "20240330", "2024-03-30 ",
                             " 2024-03-30", "2024-02-30", "2023-02-29", "0000-01-01", "2024-00-10", "2024-13-01",
                             "2024-01-00", "+024-01-01", "2024-0x-01", "2024-03-3\xd9", "10000-01-01"})
        EXPECT_FALSE(ParseIsoDate(text)) << text;
    EXPECT_EQ(ParseIsoDate("2024-02-29"), MakeDate(2024, 2, 29));
    EXPECT_EQ(ParseIsoDate("9999-12-31"), kLastDate);
}

} // namespace
} // namespace wd
