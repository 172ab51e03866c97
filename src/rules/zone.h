#pragma once
// A time zone as plain facts: its offsets from UTC and the moments they change, over a range of
// years. Enough to write the zone into a file and to turn a wall-clock time into UTC, so that a
// shift's real length is known (a night shift lasts 7 hours when summer time starts and 9 when it
// ends). Filled from the system's tz database elsewhere; no Qt here.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wd {

// The zone the calendar's hours and exports are counted in unless the user names another.
inline constexpr std::string_view kDefaultZone = "Europe/Amsterdam";

// The time a zone keeps from one moment on.
struct ZoneOffset {
    std::chrono::seconds offset; // local time minus UTC
    std::string abbreviation;    // "CET", "CEST", "+03"; may be empty
    bool daylight = false;       // summer time
    friend bool operator==(const ZoneOffset&, const ZoneOffset&) = default;
};

// A change of offset at the UTC moment at.
struct ZoneTransition {
    std::chrono::sys_seconds at;
    ZoneOffset before;
    ZoneOffset after;
};

struct ZoneFacts {
    std::string name;                        // IANA name, "Europe/Amsterdam"
    std::chrono::sys_seconds from;           // first moment covered
    std::chrono::sys_seconds to;             // first moment no longer covered
    ZoneOffset initial;                      // in force at from
    std::vector<ZoneTransition> transitions; // in [from, to), in order
};

// The offset in force at a UTC moment; before from the initial one, after to the last known.
std::chrono::seconds OffsetAt(const ZoneFacts& zone, std::chrono::sys_seconds t);

// The UTC moment of a wall-clock time, read as iCalendar (RFC 5545) reads a time with a zone:
// a time that occurs twice (the clock set back) is its first occurrence; a time that does not
// occur (the clock set forward) is read with the offset from before the change.
std::chrono::sys_seconds ToUtc(const ZoneFacts& zone, std::chrono::local_seconds t);

// ToUtc for times that mostly come in order, as a walk through a period asks them: the search
// starts in the period of the last answer instead of over the whole list.
class ZoneCursor {
public:
    explicit ZoneCursor(const ZoneFacts& zone) : zone_(&zone) { }
    std::chrono::sys_seconds ToUtc(std::chrono::local_seconds t)
    {
        const std::chrono::sys_seconds naive{t.time_since_epoch()};
        if (naive >= quietFrom_ && naive < quietTo_) // no other period's reading can hold t
            return naive - offset_;
        return Place(t);
    }
    const ZoneFacts& zone() const { return *zone_; }

private:
    std::chrono::sys_seconds Place(std::chrono::local_seconds t);

    const ZoneFacts* zone_;
    std::size_t period_ = 0;
    bool placed_ = false;
    // The part of the period a day or more from its ends, and the period's offset; empty at first.
    std::chrono::sys_seconds quietFrom_ = std::chrono::sys_seconds::max();
    std::chrono::sys_seconds quietTo_ = std::chrono::sys_seconds::min();
    std::chrono::seconds offset_{};
};

// Real time between two wall-clock times in the zone.
inline std::chrono::seconds RealLength(const ZoneFacts& zone, std::chrono::local_seconds start,
                                       std::chrono::local_seconds end)
{
    return ToUtc(zone, end) - ToUtc(zone, start);
}

} // namespace wd
