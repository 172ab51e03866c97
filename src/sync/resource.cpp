/*
 * Writes each event as a calendar text of its own and reduces such a text to a canon that can be
 * compared. WantedResources writes a body, puts the marker in and passes the result through
 * ReadResource, which unfolds the lines, splits them into properties and keeps the ones that
 * count. ResourceName derives the name from the UID alone, so the same event lands at the same
 * name in every sync.
 */
#include "resource.h"

#include "rules/utf8.h"
#include "zone/system_zone.h"

#include <algorithm>
#include <map>

namespace wd::sync {

namespace {

using namespace std::chrono;

constexpr std::string_view kUidEnd = "@wendeldag";
constexpr std::string_view kNameStart = "wendeldag-";
constexpr std::string_view kNameEnd = ".ics";

// The content lines of a text, folding undone; CRLF and LF both end a line.
std::vector<std::string> Unfold(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A line that starts with a space or tab continues the one before, less that one
        // character: "SUMMARY:Och" and " tend" become "SUMMARY:Ochtend". Empty lines are dropped.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty())
            lines.back().append(line.substr(1));
        else if (!line.empty())
            lines.emplace_back(line);
        // At the end of the text this puts pos past the size, which ends the loop even without a
        // final line break.
        pos = end + 1;
    }
    return lines;
}

std::string Unescape(std::string_view v)
{
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash followed by n or N is a line break; before any other character it just drops
        // out, so "\," gives ",". A lone backslash at the very end is kept.
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            out += (n == 'n' || n == 'N') ? '\n' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

struct Property {
    std::string name;
    std::string params; // normalised: sorted, unquoted, upper-case names
    std::string value;
};

// One content line; false when it has no ':' after its name and parameters.
bool Split(const std::string& line, Property& out)
{
    std::size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':')
        ++i;
    if (i == 0 || i == line.size())
        return false;
    out.name = AsciiUpper(std::string_view(line).substr(0, i));
    std::vector<std::string> params;
    // Here i stands on a ';' or ':' and each round ends on the next one. For
    // DTSTART;VALUE=DATE-TIME;TZID="Europe/Amsterdam":20250301T070000 the first parameter is
    // dropped and the second loses its quotes, leaving params ";TZID=Europe/Amsterdam". Inside
    // quotes ';' and ':' are plain text, and a quote that never closes runs to the end of the line
    // and gives false.
    while (line[i] == ';') {
        ++i;
        std::string param;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                param += line[i];
            ++i;
        }
        if (i == line.size())
            return false;
        const std::size_t eq = param.find('=');
        std::string name = AsciiUpper(std::string_view(param).substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : param.substr(eq + 1);
        if (name == "VALUE" && AsciiUpper(value) == "DATE-TIME")
            continue; // the default of the times
        params.push_back(name + '=' + value);
    }
    // Servers may reorder parameters; sorting keeps that from looking like a change.
    std::sort(params.begin(), params.end());
    out.params.clear();
    for (const std::string& p : params)
        out.params += ';' + p;
    out.value = Unescape(std::string_view(line).substr(i + 1));
    return true;
}

// Decides what counts as a change. Properties left out, such as DTSTAMP or ones a server adds, can
// differ freely; adding a name here changes the canon of every event that carries it.
bool Kept(const std::string& name, bool alarm)
{
    if (alarm)
        return name == "ACTION" || name == "TRIGGER" || name == "DESCRIPTION";
    static const char* const kNames[]
        = {"UID", "DTSTART", "DTEND", "DURATION", "SUMMARY", "DESCRIPTION", "TRANSP", "STATUS", "X-WENDELDAG-SYNC"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
}

bool EndsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

} // namespace

// Follows BEGIN and END on a stack. Any break in the structure returns empty facts, with valid and
// ours false, so MakePlan neither changes nor removes such a resource.
ResourceFacts ReadResource(std::string_view body)
{
    ResourceFacts facts;
    std::vector<std::string> stack;
    std::vector<std::string> canon;
    int events = 0;
    bool marked = false;
    std::string start, summary;
    for (const std::string& line : Unfold(body)) {
        Property p;
        if (!Split(line, p))
            return {};
        if (p.name == "BEGIN") {
            const std::string what = AsciiUpper(p.value);
            if (stack.empty() && what != "VCALENDAR")
                return {};
            // Only an event directly inside the VCALENDAR counts; the check comes before the push,
            // so the stack then holds one name.
            if (what == "VEVENT" && stack.size() == 1)
                ++events;
            stack.push_back(what);
            continue;
        }
        if (p.name == "END") {
            if (stack.empty() || stack.back() != AsciiUpper(p.value))
                return {};
            stack.pop_back();
            continue;
        }
        if (stack.empty())
            return {};
        // The exact depth keeps out other components: a VTIMEZONE has DTSTART lines too, and those
        // must not become the event's start.
        const bool inEvent = stack.size() == 2 && stack[1] == "VEVENT";
        const bool inAlarm = stack.size() == 3 && stack[1] == "VEVENT" && stack[2] == "VALARM";
        if (!(inEvent || inAlarm) || !Kept(p.name, inAlarm))
            continue;
        if (inEvent && p.name == "UID")
            facts.uid = p.value;
        if (inEvent && p.name == std::string(kMarker))
            marked = true;
        if (inEvent && p.name == "DTSTART")
            start = p.value;
        if (inEvent && p.name == "SUMMARY")
            summary = p.value;
        // The prefix keeps the DESCRIPTION of a reminder apart from that of the event once the
        // lines are sorted together.
        canon.push_back((inAlarm ? "VALARM/" : "") + p.name + p.params + ':' + p.value);
    }
    // A component still open means the text was cut off. No event, more than one, or one without a
    // UID is refused as well.
    if (!stack.empty() || events != 1 || facts.uid.empty())
        return {};
    std::sort(canon.begin(), canon.end());
    for (const std::string& c : canon) {
        facts.canon += c;
        facts.canon += '\n';
    }
    facts.valid = true;
    // Both signs are required: an event with the marker but a UID of another end is not ours.
    facts.ours = marked && EndsWith(facts.uid, kUidEnd);
    // Takes the date digits only: 20250301T070000 gives "2025-03-01 " before the summary. A
    // shorter start leaves just the summary.
    if (start.size() >= 8)
        facts.label = start.substr(0, 4) + '-' + start.substr(4, 2) + '-' + start.substr(6, 2) + ' ';
    facts.label += summary;
    return facts;
}

QString ResourceName(std::string_view uid)
{
    // This program's UIDs lose their common end; any other keeps it, behind a "_-" no encoded
    // byte makes, so that two UIDs never share a name.
    std::string name(kNameStart);
    // For example "a_b@wendeldag" gives wendeldag-a_5Fb.ics and "x@thuis" gives
    // wendeldag-_-x_40thuis.ics. The underscore itself is encoded, which keeps the "_-" mark
    // unique.
    if (EndsWith(uid, kUidEnd))
        uid.remove_suffix(kUidEnd.size());
    else
        name += "_-";
    // Every other byte as "_" and two hex digits: the name needs no percent-encoding, so the
    // server's way of encoding an href cannot make it look like another.
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : uid) {
        // Plain char may be signed; without the cast a byte above 127 could give a negative index
        // into kHex.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.')
            name += c;
        else {
            name += '_';
            name += kHex[u >> 4];
            name += kHex[u & 15];
        }
    }
    name += kNameEnd;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Looks at both ends and the length only, with at least one character between them. It says
// nothing about the content; MakePlan still asks for facts.ours.
bool IsOwnName(const QString& name)
{
    return name.startsWith(QLatin1StringView(kNameStart.data(), qsizetype(kNameStart.size())))
        && name.endsWith(QLatin1StringView(kNameEnd.data(), qsizetype(kNameEnd.size())))
        && name.size() > qsizetype(kNameStart.size() + kNameEnd.size());
}

std::vector<WantedResource> WantedResources(const std::vector<ical::Event>& events, const WantedOptions& options,
                                            sys_seconds stamp)
{
    std::vector<WantedResource> out;
    out.reserve(events.size());
    // Events over the same years share one zone lookup, failed ones included. Map nodes do not
    // move, so the pointer put in cal.zone stays good while more entries are added.
    std::map<std::pair<int, int>, std::optional<ZoneFacts>> zones; // by first and last year
    std::map<std::string_view, bool> seen;
    ical::Calendar cal;
    cal.prodid = options.prodid;
    cal.alarm = options.alarm;
    const std::string marker = ical::FoldLine(std::string(kMarker) + ':' + ical::EscapeText(options.calendarName));
    for (const ical::Event& e : events) {
        if (!seen.emplace(e.uid, true).second)
            continue;
        // cal is reused for all events, so the zone of the previous one has to be cleared before
        // an all-day or floating event is written.
        cal.zone = nullptr;
        if (!options.zone.empty() && !e.allDay) {
            // A night shift from 31 December 2025 into 1 January 2026 gives the key {2025, 2026}.
            const int first = int(year_month_day{floor<days>(e.start)}.year());
            const int last = int(year_month_day{floor<days>(e.end)}.year());
            auto it = zones.find({first, last});
            if (it == zones.end())
                it = zones.emplace(std::pair{first, last}, SystemZone(options.zone, first, last)).first;
            if (it->second)
                cal.zone = &*it->second;
        }
        cal.events.assign(1, e);
        WantedResource w;
        w.name = ResourceName(e.uid);
        w.uid = e.uid;
        w.body = ical::Write(cal, stamp);
        // The marker goes right after the event's UID, with all its folded lines.
        std::size_t at = w.body.find("\r\nUID:");
        if (at != std::string::npos) {
            // Starting at at + 2 skips the line break before UID and finds the one after it. Lines
            // that begin with a space still belong to the UID; a marker put between them would cut
            // it in two.
            at = w.body.find("\r\n", at + 2);
            while (at != std::string::npos && at + 2 < w.body.size() && w.body[at + 2] == ' ')
                at = w.body.find("\r\n", at + 2);
            if (at != std::string::npos)
                w.body.insert(at + 2, marker);
        }
        // Read only after the marker is in, since the marker is part of the canon; otherwise each
        // comparison with the server's copy would differ.
        const ResourceFacts facts = ReadResource(w.body);
        w.canon = facts.canon;
        w.label = facts.label;
        out.push_back(std::move(w));
    }
    return out;
}

} // namespace wd::sync
