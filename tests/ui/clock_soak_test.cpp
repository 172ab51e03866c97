// The window's clock over days of 700 ms ticks: midnights, a user looking elsewhere, the
// system clock moved back and forward, and no memory growing on the way.
#include "window_fixture.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace wd::test {
namespace {

using namespace std::chrono;

// Resident memory of this process in kB, or -1 where /proc does not tell.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct YearMonth {
    int year;
    unsigned month;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

YearMonth MonthOf(Date d)
{
    const year_month_day ymd{d};
    return {int(ymd.year()), unsigned(ymd.month())};
}

class ClockSoak : public WindowTest {
protected:
    // UTC, so the test's days do not depend on the machine's time zone.
    QDateTime now{QDate(2026, 12, 27), QTime(12, 0), Qt::UTC};
    Date expectedLast{};
    bool away = false; // the user looks at another month
    YearMonth awayMonth{};
    long ticks = 0;
    int dateMoves = 0; // ticks that found a later date
    int userRefreshes = 0;
    int faults = 0;
    std::string firstFault;

    void Fault(const std::string& what)
    {
        if (faults++ == 0)
            firstFault = now.toString(Qt::ISODateWithMs).toStdString() + ": " + what;
    }

    YearMonth View() const { return {state.view.ViewYear, state.view.ViewMonth}; }

    // One tick of the clock, as the timer delivers it, and what must hold after it.
    void Tick()
    {
        now = now.addMSecs(700);
        clock.Set(now);
        const Date today = clock.Today();
        const bool blinks = View() == MonthOf(today);
        const bool phase = state.sheet.BlinkOn;
        scherm->ClockTimer();
        ++ticks;
        if (today > expectedLast) {
            expectedLast = today;
            away = false;
            ++dateMoves;
        }
        if (state.view.LastDate != expectedLast)
            Fault("LastDate");
        // Until the date passes LastDate the view stays where the user put it.
        if (View() != (away ? awayMonth : MonthOf(expectedLast)))
            Fault("view");
        if (blinks == (state.sheet.BlinkOn == phase))
            Fault("blink");
    }

    void RunUntil(const QDateTime& end)
    {
        while (now < end)
            Tick();
    }
    void At(int year, int month, int day, int hour)
    {
        RunUntil(QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC));
    }

    void StepAway(int year, unsigned month)
    {
        SetView(year, month);
        scherm->Refresh();
        ++userRefreshes;
        away = true;
        awayMonth = {year, month};
    }
    void ComeBack()
    {
        const YearMonth m = MonthOf(state.view.LastDate);
        SetView(m.year, m.month);
        scherm->Refresh();
        ++userRefreshes;
        away = false;
    }
};

TEST_F(ClockSoak, NineDaysOfTicksFollowEveryMidnightAndKeepTheMemory)
{
    // The clock jumps from the fixture's 15 December to 27 December: the view moves at once.
    clock.Set(now);
    scherm->ClockTimer();
    expectedLast = MakeDate(2026, 12, 27);
    ASSERT_EQ(state.view.LastDate, expectedLast);
    ASSERT_EQ(View(), (YearMonth{2026, 12}));
    ASSERT_GT(state.sheet.TodayFrame.Right, state.sheet.TodayFrame.Left);

    // An hour to settle the caches of painting before memory is measured.
    At(2026, 12, 27, 13);
    [[maybe_unused]] const long rssBefore = ResidentKb();
    const int rendersBefore = scherm->sheetRenderCount();
    const int movesBefore = dateMoves;

    // Each day the user steps to another month in the afternoon; on some days they come back
    // in the evening, on the others the midnight brings them back.
    At(2026, 12, 27, 15);
    StepAway(1999, 4);
    At(2026, 12, 27, 18);
    ComeBack();
    At(2026, 12, 28, 15);
    StepAway(2030, 7);
    At(2026, 12, 29, 12);
    EXPECT_EQ(View(), (YearMonth{2026, 12})) << "the midnight of the 29th";

    // The system clock goes back two days: nothing moves until the date passes the 29th again,
    // two midnights later, even across a month the user left.
    At(2026, 12, 29, 20);
    StepAway(2019, 5);
    now = QDateTime(QDate(2026, 12, 27), QTime(20, 0), Qt::UTC);
    At(2026, 12, 29, 23);
    EXPECT_EQ(View(), (YearMonth{2019, 5}));
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 29));
    At(2026, 12, 30, 1);
    EXPECT_EQ(View(), (YearMonth{2026, 12}));
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 30));

    // Into a new year while the user looks at another.
    At(2026, 12, 31, 15);
    StepAway(2025, 1);
    At(2027, 1, 1, 1);
    EXPECT_EQ(View(), (YearMonth{2027, 1}));
    EXPECT_EQ(state.view.LastDate, MakeDate(2027, 1, 1));

    // The system clock goes forward two days: the next tick moves.
    At(2027, 1, 1, 16);
    StepAway(2027, 6);
    now = QDateTime(QDate(2027, 1, 3), QTime(16, 0), Qt::UTC).addMSecs(-700);
    Tick();
    EXPECT_EQ(View(), (YearMonth{2027, 1}));
    EXPECT_EQ(state.view.LastDate, MakeDate(2027, 1, 3));

    At(2027, 1, 3, 18);
    StepAway(2027, 2);
    At(2027, 1, 4, 12);
    ComeBack();
    At(2027, 1, 5, 12);

    EXPECT_EQ(faults, 0) << firstFault;
    // The midnights of the 28th, 29th, 30th, 31st, 1st, 4th and 5th and the jump to the 3rd.
    EXPECT_EQ(dateMoves - movesBefore, 8);
    EXPECT_EQ(state.view.LastDate, MakeDate(2027, 1, 5));
    // The blinking repaints only the frame: the sheet is drawn once per new date and once for
    // each step of the user, never by a tick.
    EXPECT_EQ(scherm->sheetRenderCount() - rendersBefore, (dateMoves - movesBefore) + userRefreshes);
    EXPECT_GT(ticks, 800'000);
    RecordProperty("ticks", std::to_string(ticks));

    // AddressSanitizer holds freed memory in quarantine, so resident memory grows there by
    // design; its leak checker covers that build instead.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
    const long rssAfter = ResidentKb();
    ASSERT_GT(rssBefore, 0);
    // A leak of a few bytes a tick would show as megabytes here.
    EXPECT_LT(rssAfter - rssBefore, 4 * 1024) << rssBefore << " kB before, " << rssAfter << " kB after";
    RecordProperty("rss_growth_kb", std::to_string(rssAfter - rssBefore));
#endif
}

} // namespace
} // namespace wd::test
