#pragma once
// A small iCalendar (RFC 5545) writer for the shift export. Pure functions: no Qt, no clock,
// no files.
#include "rules/zone.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd::ical {

// Wall-clock time: in the calendar's zone, or without one ("floating" in iCalendar), when a
// shift starts at 06:00 wherever the worker is.
using LocalMinutes = std::chrono::local_time<std::chrono::minutes>;

struct Event {
    std::string uid;
    std::string summary;
    std::string description; // left out when empty
    LocalMinutes start;
    LocalMinutes end; // after start
    // A whole day (a diary note): the day of start, written as a DATE without times, zone or
    // reminder, and free time (TRANSP:TRANSPARENT); end is not used.
    bool allDay = false;
    // An event an earlier export held that is gone now (STATUS:CANCELLED, no reminder): a
    // calendar that imports the file takes it away.
    bool cancelled = false;
};

struct Calendar {
    std::string prodid;
    std::string name; // X-WR-CALNAME, left out when empty
    std::vector<Event> events;
    // The zone of the events' times, written as a VTIMEZONE with every change of offset it
    // holds; none: floating times.
    const ZoneFacts* zone = nullptr;
    // A reminder that long before each event's start; none: no reminders.
    std::optional<std::chrono::minutes> alarm;
};

// The longest reminder a calendar is given: a week before the shift, in minutes.
inline constexpr int kMaxAlarmMinutes = 7 * 24 * 60;

// The whole VCALENDAR as text: CRLF line ends, lines folded at 75 octets. stamp is DTSTAMP.
std::string Write(const Calendar& calendar, std::chrono::sys_seconds stamp);

// Escapes a TEXT value: backslash, semicolon, comma and line breaks; other control characters
// are dropped and bytes that are not UTF-8 become U+FFFD, so the folding below always finds
// character boundaries.
std::string EscapeText(std::string_view text);

// One content line (without its line end) folded to at most 75 octets per physical line, never
// inside a UTF-8 character; every physical line ends in CRLF.
std::string FoldLine(std::string_view line);

} // namespace wd::ical
