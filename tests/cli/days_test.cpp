/*
 * Runs the days command and holds its CSV against known lines, then against the calendar and
 * roster functions called in the test process itself. The short tests go through RunCli and look
 * at status, output and error text together. The test of the whole range reads a pipe instead and
 * works out each expected line as the matching one arrives.
 */
#include "rules/calendar.h"
#include "rules/roster.h"
#include "support/run_cli.h"

#include <QDate>
#include <cstdio>
#include <gtest/gtest.h>

using namespace wd;
using namespace std::chrono;

namespace {
// The result of TeamOfColour is dereferenced without a test, so c must be the colour of a team.
std::string Name(Colour c)
{
    return std::string(TeamOfColour(c)->name);
}
} // namespace

TEST(CliDays, SmallRange)
{
    const CliResult r = RunCli({"days", "1999-12-31", "2000-01-02"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty());
    // The range crosses a year end and a week end: weekdays count from Sunday as 1, so Friday is
    // 6, and the week number goes from 52 to 1 on Sunday 2 January, not on New Year's Day.
    EXPECT_EQ(r.out.toStdString(),
              "date,weekday,week,label,morning,afternoon,night\n"
              "1999-12-31,6,52,,groen,geel,blauw\n"
              "2000-01-01,7,52,Nieuwjaar,groen,rood,blauw\n"
              "2000-01-02,1,1,,groen,rood,wit\n");
}

TEST(CliDays, ErrorsGiveOneLineAndStatusTwo)
{
    // The years 0000 and 10000 lie one day outside the calendar, at either end.
    const QStringList cases[] = {
        {"days"},
        {"days", "2000-01-01"},
        {"days", "2000-02-30", "2000-03-01"},
        {"days", "0000-12-31", "0001-01-01"},
        {"days", "9999-12-31", "10000-01-01"},
        {"days", "2000-01-02", "2000-01-01"},
        {"days", "2000-1-1", "2000-01-02"},
        {"days", "2000-01-01", "2000-01-02", "2000-01-03"},
        {"days", "--bogus", "2000-01-01", "2000-01-02"},
        {"nosuchcommand"},
    };
    for (const QStringList& args : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(r.err.startsWith("wendeldag-cli: ")) << r.err.constData();
    }
}

TEST(CliDays, HelpAndUsage)
{
    // No arguments at all counts as asking for help, with status 0, while an unknown command gives
    // 2.
    for (const QStringList& args : {QStringList{}, QStringList{"--help"}, QStringList{"days", "--help"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.out.isEmpty());
    }
}

// The whole range, read back line by line against the rules.
TEST(CliDays, WholeRangeMatchesTheRules)
{
    // The quotes keep a path with spaces together in the shell that popen starts.
    std::string cmd = "'";
    cmd += CliPath().toStdString();
    cmd += "' days 0001-01-01 9999-12-31";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    // Takes the header line, so that the loop starts at the first date.
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    Date d = kFirstDate;
    long n = 0;
    char want[256];
    while (std::fgets(line, sizeof line, f)) {
        const year_month_day ymd{d};
        const DayRoster r = RosterForDate(d);
        // The label is passed as length and pointer, so it need not end in a zero byte. The
        // newline belongs in want because fgets keeps it.
        std::snprintf(want, sizeof want, "%04d-%02u-%02u,%d,%u,%.*s,%s,%s,%s\n", int(ymd.year()), unsigned(ymd.month()),
                      unsigned(ymd.day()), WeekdayNumber(d), unsigned(WeekNumber(d)),
                      int(SpecialDayLabel(d).text.size()), SpecialDayLabel(d).text.data(), Name(r.Morning).c_str(),
                      Name(r.Afternoon).c_str(), Name(r.Night).c_str());
        // Stops at the first difference; a shifted line would otherwise fail millions of times.
        ASSERT_STREQ(line, want);
        // The date column is also the one QDate writes.
        if (n % 997 == 0) {
            ASSERT_EQ(QByteArray(line, 10),
                      QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())))
                          .toString("yyyy-MM-dd")
                          .toLatin1());
        }
        d += days{1};
        ++n;
    }
    EXPECT_EQ(pclose(f), 0);
    // 9999 years of 365 days plus 2424 leap days. Output that breaks off early passes the loop and
    // is caught here.
    EXPECT_EQ(n, 3652059);
}
