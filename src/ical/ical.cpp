#include "ical.h"

#include "rules/date_text.h"
#include "rules/utf8.h"

#include <algorithm>
#include <cstdint>

namespace wd::ical {

namespace {

using namespace std::chrono;

constexpr std::size_t kMaxOctets = 75; // per physical line, without the CRLF

void AppendNumber(std::string& out, long long value, int width)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (int(digits.size()) < width)
        out.append(std::size_t(width) - digits.size(), '0');
    out += digits;
}

bool Representable(year_month_day ymd)
{
    return ymd.year() >= year{1} && ymd.year() <= year{9999};
}

void AppendDate(std::string& out, year_month_day ymd)
{
    AppendBasicDate(out, sys_days{ymd});
}

// YYYYMMDDTHHMMSS of a day and a time of that day.
std::string DateTime(year_month_day day, seconds sinceMidnight)
{
    const hh_mm_ss<seconds> time{sinceMidnight};
    std::string out;
    AppendDate(out, day);
    out += 'T';
    AppendNumber(out, time.hours().count(), 2);
    AppendNumber(out, time.minutes().count(), 2);
    AppendNumber(out, time.seconds().count(), 2);
    return out;
}

// Of a wall-clock time.
std::string LocalDateTime(local_seconds t)
{
    const local_days day = floor<days>(t);
    return DateTime(year_month_day{day}, t - day);
}

// A UTC-OFFSET value: +HHMM, with seconds only when there are any (local mean times).
std::string UtcOffset(seconds offset)
{
    std::string out(1, offset < seconds{0} ? '-' : '+');
    const hh_mm_ss<seconds> v{offset < seconds{0} ? -offset : offset};
    AppendNumber(out, v.hours().count(), 2);
    AppendNumber(out, v.minutes().count(), 2);
    if (v.seconds().count() != 0)
        AppendNumber(out, v.seconds().count(), 2);
    return out;
}

std::string UtcDateTime(sys_seconds t)
{
    const sys_days day = floor<days>(t);
    return DateTime(year_month_day{day}, t - day) + 'Z';
}

// A DURATION value such as PT8H, PT7H30M or PT0M.
std::string Duration(seconds length)
{
    std::string out = "PT";
    const auto h = duration_cast<hours>(length);
    const auto m = duration_cast<minutes>(length - h);
    const seconds s = length - h - m;
    if (h.count() > 0) {
        AppendNumber(out, h.count(), 1);
        out += 'H';
    }
    if (m.count() > 0 || length == seconds{0}) {
        AppendNumber(out, m.count(), 1);
        out += 'M';
    }
    if (s.count() > 0) {
        AppendNumber(out, s.count(), 1);
        out += 'S';
    }
    return out;
}

void Line(std::string& out, std::string_view name, std::string_view value)
{
    std::string line{name};
    line += ':';
    line += value;
    out += FoldLine(line);
}

// A parameter value: quoted when it holds a character that would end it; a zone name never
// holds a double quote or a control character.
std::string ParamValue(std::string_view v)
{
    if (v.find_first_of(";:,") == std::string_view::npos)
        return std::string(v);
    std::string out = "\"";
    out += v;
    out += '"';
    return out;
}

void TextLine(std::string& out, std::string_view name, std::string_view text)
{
    Line(out, name, EscapeText(text));
}

} // namespace

std::string EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\n': out += "\\n"; break;
            case '\r':
                // CRLF and a lone CR are both one line break.
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                out += "\\n";
                break;
            default:
                if (u >= 0x20 && u != 0x7F)
                    out += c;
                else if (c == '\t')
                    out += c;
                break;
            }
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string FoldLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    std::size_t pos = 0;
    bool first = true;
    while (true) {
        const std::size_t room = first ? kMaxOctets : kMaxOctets - 1; // a continuation starts with a blank
        if (line.size() - pos <= room) {
            if (!first)
                out += ' ';
            out.append(line.substr(pos));
            out += "\r\n";
            return out;
        }
        std::size_t cut = pos + room;
        while (cut > pos && IsUtf8Continuation(static_cast<unsigned char>(line[cut])))
            --cut;
        if (cut == pos) // no character boundary in reach: not UTF-8, cut at the limit
            cut = pos + room;
        if (!first)
            out += ' ';
        out.append(line.substr(pos, cut - pos));
        out += "\r\n";
        pos = cut;
        first = false;
    }
}

namespace {

// The zone's observances: the offset in force when the zone's facts begin, then one per change.
// Each DTSTART is the wall-clock time, in the offset before it, at which the change happens.
void WriteZone(std::string& out, const ZoneFacts& zone)
{
    const auto observance = [&](local_seconds start, const ZoneOffset& from, const ZoneOffset& to) {
        if (!Representable(year_month_day{floor<days>(start)}))
            return;
        const char* kind = to.daylight ? "DAYLIGHT" : "STANDARD";
        Line(out, "BEGIN", kind);
        Line(out, "DTSTART", LocalDateTime(start));
        Line(out, "TZOFFSETFROM", UtcOffset(from.offset));
        Line(out, "TZOFFSETTO", UtcOffset(to.offset));
        if (!to.abbreviation.empty())
            TextLine(out, "TZNAME", to.abbreviation);
        Line(out, "END", kind);
    };
    Line(out, "BEGIN", "VTIMEZONE");
    TextLine(out, "TZID", zone.name);
    const local_seconds first = local_seconds{zone.from.time_since_epoch()} + zone.initial.offset;
    // The facts start a day before the first year; in year 1 that day has no four-digit year.
    observance(std::max(first, local_seconds{local_days{year{1} / 1 / 1}}), zone.initial, zone.initial);
    for (const ZoneTransition& tr : zone.transitions)
        observance(local_seconds{tr.at.time_since_epoch()} + tr.before.offset, tr.before, tr.after);
    Line(out, "END", "VTIMEZONE");
}

} // namespace

std::string Write(const Calendar& calendar, sys_seconds stamp)
{
    std::string out;
    out.reserve(256 + calendar.events.size() * (calendar.alarm ? 330 : 240));
    Line(out, "BEGIN", "VCALENDAR");
    Line(out, "VERSION", "2.0");
    TextLine(out, "PRODID", calendar.prodid);
    Line(out, "CALSCALE", "GREGORIAN");
    // No METHOD: a published iTIP message would need an ORGANIZER, and a file to import is none.
    if (!calendar.name.empty())
        TextLine(out, "X-WR-CALNAME", calendar.name);
    const ZoneFacts* zone = calendar.zone;
    if (zone)
        WriteZone(out, *zone);
    std::string timeName;
    if (zone) {
        timeName = ";TZID=";
        timeName += ParamValue(zone->name);
    }
    const std::string dtstamp = UtcDateTime(stamp);
    for (const Event& e : calendar.events) {
        const year_month_day startDay{floor<days>(e.start)};
        if (!Representable(startDay) || (!e.allDay && e.end <= e.start))
            continue; // not an event this writer can express; callers never make one
        if (e.allDay) {
            Line(out, "BEGIN", "VEVENT");
            TextLine(out, "UID", e.uid);
            Line(out, "DTSTAMP", dtstamp);
            std::string date;
            AppendDate(date, startDay);
            Line(out, "DTSTART;VALUE=DATE", date);
            // Without DTEND a DATE event lasts that one day, as on 31 December 9999.
            const year_month_day next{floor<days>(e.start) + days{1}};
            if (Representable(next)) {
                date.clear();
                AppendDate(date, next);
                Line(out, "DTEND;VALUE=DATE", date);
            }
            TextLine(out, "SUMMARY", e.summary);
            if (!e.description.empty())
                TextLine(out, "DESCRIPTION", e.description);
            if (e.cancelled)
                Line(out, "STATUS", "CANCELLED");
            Line(out, "TRANSP", "TRANSPARENT");
            Line(out, "END", "VEVENT");
            continue;
        }
        Line(out, "BEGIN", "VEVENT");
        TextLine(out, "UID", e.uid);
        Line(out, "DTSTAMP", dtstamp);
        Line(out, "DTSTART" + timeName, LocalDateTime(e.start));
        // A night shift on 31 December 9999 ends in a year that has no four-digit form.
        if (Representable(year_month_day{floor<days>(e.end)}))
            Line(out, "DTEND" + timeName, LocalDateTime(e.end));
        else
            Line(out, "DURATION", Duration(zone ? RealLength(*zone, e.start, e.end) : seconds{e.end - e.start}));
        TextLine(out, "SUMMARY", e.summary);
        if (!e.description.empty())
            TextLine(out, "DESCRIPTION", e.description);
        if (e.cancelled)
            Line(out, "STATUS", "CANCELLED");
        if (calendar.alarm && !e.cancelled) {
            Line(out, "BEGIN", "VALARM");
            Line(out, "ACTION", "DISPLAY");
            std::string trigger;
            if (*calendar.alarm > minutes{0})
                trigger = "-"; // before the start
            trigger += Duration(*calendar.alarm);
            Line(out, "TRIGGER", trigger);
            TextLine(out, "DESCRIPTION", e.summary);
            Line(out, "END", "VALARM");
        }
        Line(out, "END", "VEVENT");
    }
    Line(out, "END", "VCALENDAR");
    return out;
}

} // namespace wd::ical
