#include "system_zone.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace wd {

namespace {

using namespace std::chrono;

ZoneOffset OffsetOf(const QTimeZone::OffsetData& d)
{
    return {seconds{d.offsetFromUtc}, d.abbreviation.toStdString(), d.daylightTimeOffset != 0};
}

} // namespace

std::optional<ZoneFacts> SystemZone(std::string_view name, int firstYear, int lastYear)
{
    const QByteArray id(name.data(), qsizetype(name.size()));
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    const QTimeZone tz(id);
    if (!tz.isValid())
        return std::nullopt;
    ZoneFacts zone;
    zone.name = std::string(name);
    zone.from = sys_days{year{firstYear} / 1 / 1} - days{1};
    zone.to = sys_days{year{lastYear + 1} / 1 / 1} + days{1};
    const auto utc = [](sys_seconds t) { return QDateTime::fromSecsSinceEpoch(t.time_since_epoch().count(), Qt::UTC); };
    zone.initial = {seconds{tz.offsetFromUtc(utc(zone.from))}, tz.abbreviation(utc(zone.from)).toStdString(),
                    tz.isDaylightTime(utc(zone.from))};
    // Year by year: Qt's list over a longer span, and its chain of next transitions, stop where
    // the database's table ends (2037), while one year's list follows the zone's rule.
    ZoneOffset before = zone.initial;
    // Past its table a zone follows one rule, and a rule's dates repeat with the Gregorian
    // calendar every 400 years (146,097 days, whole weeks). Once two such cycles from 2038 agree,
    // later years are the cycle before them, shifted: a long range costs 800 years of Qt's
    // reckoning, not thousands. A zone whose table reaches on (predicted changes) never agrees.
    constexpr int kRuleFrom = 2038, kCycle = 400;
    constexpr days kCycleDays{146097};
    const auto yearStart = [](int y) { return sys_seconds{sys_days{year{y} / 1 / 1}}; };
    const auto firstAtOrAfter = [&](sys_seconds t) {
        return std::size_t(std::lower_bound(zone.transitions.begin(), zone.transitions.end(), t,
                                            [](const ZoneTransition& tr, sys_seconds v) { return tr.at < v; })
                           - zone.transitions.begin());
    };
    const auto repeats = [&] {
        const std::size_t a = firstAtOrAfter(yearStart(kRuleFrom)), b = firstAtOrAfter(yearStart(kRuleFrom + kCycle)),
                          c = firstAtOrAfter(yearStart(kRuleFrom + 2 * kCycle));
        if (b - a != c - b || a == b)
            return false;
        for (std::size_t i = 0; i < b - a; ++i) {
            const ZoneTransition &x = zone.transitions[a + i], &y = zone.transitions[b + i];
            if (y.at != x.at + kCycleDays || !(y.after == x.after) || !(y.before == x.before))
                return false;
        }
        return true;
    };
    for (int y = firstYear - 1; y <= lastYear + 1; ++y) {
        if (y == kRuleFrom + 2 * kCycle && firstYear - 1 <= kRuleFrom && repeats()) {
            const std::size_t from = firstAtOrAfter(yearStart(kRuleFrom + kCycle));
            // Room for the cycles still to come at once: thousands of years are most of the list.
            const std::size_t cycles = std::size_t(lastYear + 2 - y) / kCycle + 1;
            zone.transitions.reserve(zone.transitions.size() + cycles * (zone.transitions.size() - from));
            for (std::size_t i = from;; ++i) {
                ZoneTransition tr = zone.transitions[i];
                tr.at += kCycleDays;
                if (tr.at >= zone.to)
                    break;
                zone.transitions.push_back(std::move(tr));
            }
            break;
        }
        const sys_seconds a = std::max(zone.from + seconds{1}, sys_seconds{sys_days{year{y} / 1 / 1}});
        const sys_seconds b = std::min(zone.to, sys_seconds{sys_days{year{y + 1} / 1 / 1}}) - seconds{1};
        if (a > b)
            continue;
        for (const QTimeZone::OffsetData& d : tz.transitions(utc(a), utc(b))) {
            const sys_seconds at{seconds{d.atUtc.toSecsSinceEpoch()}};
            if (!zone.transitions.empty() && at <= zone.transitions.back().at)
                continue;
            ZoneTransition tr{at, before, OffsetOf(d)};
            before = tr.after;
            zone.transitions.push_back(std::move(tr));
        }
    }
    return zone;
}

} // namespace wd
