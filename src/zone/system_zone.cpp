/*
 * Builds a ZoneFacts from Qt's view of the tz database: the offset in force at the start of the
 * span, then the changes within it in time order. OffsetOf turns each of Qt's records into the
 * offset that follows a change, and an unknown or invalid name gives nullopt before anything is
 * built.
 */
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
    // The span reaches one day into each neighbouring year, so the loop does too. For 2024 alone,
    // 2023 adds only 31 December and 2025 only 1 January. A change exactly at zone.from is left
    // out, as zone.initial already reflects it.
    for (int y = firstYear - 1; y <= lastYear + 1; ++y) {
        const sys_seconds a = std::max(zone.from + seconds{1}, sys_seconds{sys_days{year{y} / 1 / 1}});
        const sys_seconds b = std::min(zone.to, sys_seconds{sys_days{year{y + 1} / 1 / 1}}) - seconds{1};
        if (a > b)
            continue;
        for (const QTimeZone::OffsetData& d : tz.transitions(utc(a), utc(b))) {
            const sys_seconds at{seconds{d.atUtc.toSecsSinceEpoch()}};
            // Keeps the times strictly increasing. A skipped entry must leave before untouched, or
            // the chain of offsets would break.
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
