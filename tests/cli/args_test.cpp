/*
 * Feeds the command line's parsers for dates, months, sizes and integers texts they must take and
 * texts they must refuse, a refusal being a result that tests false.
 */
#include "cli_args/args.h"

#include <gtest/gtest.h>

using namespace wd;
using namespace wd::cli;

TEST(CliArgs, Dates)
{
    EXPECT_EQ(ParseDate("2000-01-01"), MakeDate(2000, 1, 1));
    EXPECT_EQ(ParseDate("0001-01-01"), kFirstDate);
    EXPECT_EQ(ParseDate("9999-12-31"), kLastDate);
    EXPECT_EQ(ParseDate("2024-02-29"), MakeDate(2024, 2, 29));
    // The Arabic-Indic digits count as digits in Unicode, so a general digit test would let them
    // through.
    for (const char* bad :
         {"", "0000-12-31", "2023-02-29", "2000-13-01", "2000-00-10", "2000-01-00", "2000-1-1", "20000-01-01",
          "2000/01/01", " 2000-01-01", "2000-01-01 ", "+200-01-01", "2000-01-32", "١٩٩٩-01-01", "abcd-ef-gh"})
        EXPECT_FALSE(ParseDate(QString::fromUtf8(bad))) << bad;
}

TEST(CliArgs, MonthsAndSizes)
{
    EXPECT_EQ(ParseYearMonth("2000-01")->year, 2000);
    EXPECT_EQ(ParseYearMonth("0001-12")->month, 12u);
    for (const char* bad : {"", "2000-13", "2000-00", "0000-05", "2000-1", "2000-011", "2000_01"})
        EXPECT_FALSE(ParseYearMonth(bad)) << bad;
    EXPECT_EQ(ParseSize("888x600")->width, 888);
    EXPECT_EQ(ParseSize("1x16384")->height, 16384);
    // The largest side is 16384: 1x16384 passes above, 16385 fails here on either side.
    for (const char* bad : {"", "0x600", "888x0", "16385x10", "10x16385", "888", "x600", "888x", "888X600", "-1x5",
                            "88 8x600", "999999x1"})
        EXPECT_FALSE(ParseSize(bad)) << bad;
}

TEST(CliArgs, IntegersArePlainDigits)
{
    EXPECT_EQ(ParseInteger("3", 1, 7), 3);
    EXPECT_EQ(ParseInteger("2400", 72, 2400), 2400);
    EXPECT_EQ(ParseInteger("0", 0, 5), 0);
    // 8 and 0 are well written but fall outside the range 1 to 7.
    for (const char* bad : {"", " 3", "3 ", "+3", "-3", "03", "0x3", "3.0", "8", "0", "٣", "1e2", "9999999999"})
        EXPECT_FALSE(ParseInteger(QString::fromUtf8(bad), 1, 7)) << bad;
}
