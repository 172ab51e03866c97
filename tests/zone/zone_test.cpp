// Time zones from the system's tz database as plain facts, and wall-clock times turned into UTC,
// held against Qt's own reading of the same database.
#include "zone/system_zone.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace wd;
using namespace std::chrono;

namespace {

local_seconds Local(int y, unsigned m, unsigned d, int h, int min = 0)
{
    return local_days{year{y} / m / d} + hours{h} + minutes{min};
}

sys_seconds Utc(int y, unsigned m, unsigned d, int h, int min = 0)
{
    return sys_days{year{y} / m / d} + hours{h} + minutes{min};
}

// Qt's wall-clock reading of a UTC moment in the zone.
local_seconds QtLocal(const QTimeZone& tz, sys_seconds t)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(t.time_since_epoch().count(), tz);
    const QDate d = dt.date();
    const QTime time = dt.time();
    return local_days{year{d.year()} / unsigned(d.month()) / unsigned(d.day())} + hours{time.hour()}
    + minutes{time.minute()} + seconds{time.second()};
}

// Walks UTC moments in steps: the offset agrees with Qt, and every wall-clock time Qt shows maps
// back to a moment that shows it, not later than this one. With exact, the steps are fine enough
// to meet every occurrence, and the answer must be the first. A cursor asked in order, and one
// asked backwards, answer as ToUtc does.
void CheckAgainstQt(const ZoneFacts& zone, sys_seconds from, sys_seconds to, seconds step, bool exact)
{
    ZoneCursor forward(zone), backward(zone);
    const QTimeZone tz(QByteArray::fromStdString(zone.name));
    std::map<local_seconds, sys_seconds> first;
    for (sys_seconds u = from; u < to; u += step) {
        ASSERT_EQ(OffsetAt(zone, u).count(),
                  tz.offsetFromUtc(QDateTime::fromSecsSinceEpoch(u.time_since_epoch().count(), Qt::UTC)))
            << zone.name << " at " << u.time_since_epoch().count();
        first.try_emplace(QtLocal(tz, u), u);
    }
    for (const auto& [local, u] : first) {
        const sys_seconds back = ToUtc(zone, local);
        ASSERT_EQ(forward.ToUtc(local), back) << zone.name << " local " << local.time_since_epoch().count();
        ASSERT_EQ(QtLocal(tz, back), local) << zone.name << " local " << local.time_since_epoch().count();
        ASSERT_LE(back, u);
        if (exact) {
            ASSERT_EQ(back, u) << zone.name << " local " << local.time_since_epoch().count();
        }
    }
    for (auto it = first.rbegin(); it != first.rend(); ++it)
        ASSERT_EQ(backward.ToUtc(it->first), ToUtc(zone, it->first))
            << zone.name << " local " << it->first.time_since_epoch().count();
}

} // namespace

TEST(SystemZone, AgreesWithQtAroundEveryTransitionAndInBetween)
{
    const std::tuple<const char*, int, int> zones[] = {
        {"Europe/Amsterdam", 1900, 2040},    // local mean time, war years, summer time since 1977
        {"Australia/Lord_Howe", 1990, 2030}, // half an hour of summer time
        {"Pacific/Apia", 2009, 2013},        // skipped 30 December 2011 entirely
        {"America/Sao_Paulo", 2015, 2022},   // summer time ended in 2019
        {"Asia/Kathmandu", 1980, 1990},      // +05:45
        {"UTC", 2000, 2001},
    };
    for (const auto& [name, first, last] : zones) {
        SCOPED_TRACE(name);
        const auto zone = SystemZone(name, first, last);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->name, name);
        for (const ZoneTransition& tr : zone->transitions) {
            EXPECT_TRUE(tr.at >= zone->from && tr.at < zone->to);
            CheckAgainstQt(*zone, tr.at - hours{30}, tr.at + hours{30}, minutes{15}, true);
        }
        for (std::size_t i = 1; i < zone->transitions.size(); ++i) {
            EXPECT_LT(zone->transitions[i - 1].at, zone->transitions[i].at);
            EXPECT_EQ(zone->transitions[i - 1].after, zone->transitions[i].before);
        }
        CheckAgainstQt(*zone, zone->from, zone->to, hours{7} + minutes{13}, false);
    }
}

TEST(SystemZone, SummerTimeNightsInAmsterdam)
{
    const auto zone = SystemZone("Europe/Amsterdam", 2024, 2024);
    ASSERT_TRUE(zone);
    ASSERT_EQ(zone->transitions.size(), 2u);
    EXPECT_EQ(zone->initial, (ZoneOffset{hours{1}, "CET", false}));
    EXPECT_EQ(zone->transitions[0].at, Utc(2024, 3, 31, 1));
    EXPECT_EQ(zone->transitions[0].after, (ZoneOffset{hours{2}, "CEST", true}));
    EXPECT_EQ(zone->transitions[1].at, Utc(2024, 10, 27, 1));
    EXPECT_EQ(RealLength(*zone, Local(2024, 3, 30, 22), Local(2024, 3, 31, 6)), hours{7});
    EXPECT_EQ(RealLength(*zone, Local(2024, 10, 26, 22), Local(2024, 10, 27, 6)), hours{9});
    EXPECT_EQ(RealLength(*zone, Local(2024, 10, 27, 22), Local(2024, 10, 28, 6)), hours{8});
    // 02:30 on 31 March does not exist: read with the winter offset. 02:30 on 27 October occurs
    // twice: the first one, in summer time.
    EXPECT_EQ(ToUtc(*zone, Local(2024, 3, 31, 2, 30)), Utc(2024, 3, 31, 1, 30));
    EXPECT_EQ(ToUtc(*zone, Local(2024, 10, 27, 2, 30)), Utc(2024, 10, 27, 0, 30));
    EXPECT_EQ(ToUtc(*zone, Local(2024, 10, 27, 3, 0)), Utc(2024, 10, 27, 2, 0));
}

// Every year's shifts together last exactly the year, and since 1981 exactly one night lasts 7
// hours and one 9; out to the last year of the calendar, where the zone's rule carries on.
TEST(SystemZone, EveryYearHasOneShortAndOneLongNight)
{
    for (const auto& [first, last] : {std::pair{1981, 2100}, std::pair{9990, 9999}}) {
        const auto zone = SystemZone("Europe/Amsterdam", first, last);
        ASSERT_TRUE(zone);
        for (int y = first; y <= last; ++y) {
            SCOPED_TRACE(y);
            std::map<seconds, int> nights;
            seconds total{0};
            const local_days begin{year{y} / 1 / 1}, end{year{y + 1} / 1 / 1};
            for (local_days d = begin; d < end; d += days{1}) {
                total
                    += RealLength(*zone, d + hours{6}, d + hours{14}) + RealLength(*zone, d + hours{14}, d + hours{22});
                const seconds night = RealLength(*zone, d + hours{22}, d + days{1} + hours{6});
                total += night;
                ++nights[night];
            }
            EXPECT_EQ(total, end - begin);
            EXPECT_EQ(nights[hours{7}], 1);
            EXPECT_EQ(nights[hours{9}], 1);
            EXPECT_EQ(nights[hours{8}], (end - begin) / days{1} - 2);
        }
    }
}

// The whole calendar at once: far years, where the zone's rule carries on and the facts may be
// built from an earlier 400-year cycle, hold exactly the changes Qt reckons for that year alone.
// Casablanca's table runs on past 2038 and Sydney's summer spans New Year.
TEST(SystemZone, TheWholeCalendarAtOnceHasEachYearsOwnChanges)
{
    for (const char* name : {"Europe/Amsterdam", "Australia/Sydney", "America/New_York", "Africa/Casablanca"}) {
        SCOPED_TRACE(name);
        const auto zone = SystemZone(name, 1, 9999);
        ASSERT_TRUE(zone);
        const QTimeZone tz{QByteArray(name)};
        for (int y : {2037, 2038, 2437, 2438, 2837, 2838, 2839, 3237, 3238, 5000, 7777, 9999}) {
            SCOPED_TRACE(y);
            const sys_seconds a{sys_days{year{y} / 1 / 1}}, b{sys_days{year{y + 1} / 1 / 1}};
            std::vector<std::pair<std::int64_t, int>> want, have;
            for (const QTimeZone::OffsetData& d :
                 tz.transitions(QDateTime::fromSecsSinceEpoch(a.time_since_epoch().count(), Qt::UTC),
                                QDateTime::fromSecsSinceEpoch(b.time_since_epoch().count() - 1, Qt::UTC)))
                want.emplace_back(d.atUtc.toSecsSinceEpoch(), d.offsetFromUtc);
            for (const ZoneTransition& tr : zone->transitions)
                if (tr.at >= a && tr.at < b)
                    have.emplace_back(tr.at.time_since_epoch().count(), int(tr.after.offset.count()));
            EXPECT_EQ(have, want);
        }
        for (std::size_t i = 1; i < zone->transitions.size(); ++i)
            ASSERT_EQ(zone->transitions[i - 1].after, zone->transitions[i].before) << i;
    }
}

TEST(SystemZone, UnknownNamesAreRefused)
{
    for (const char* name : {"", "Europe/Amsterdm", "floating", "europe/amsterdam", "../../etc/passwd", "Europe/"})
        EXPECT_FALSE(SystemZone(name, 2024, 2024)) << name;
}
