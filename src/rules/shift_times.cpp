/*
 * Reads shift times from text, writes them back in the same form and places a shift on a calendar
 * day. The parser starts from the defaults, cuts the text at its commas and lets each entry
 * overwrite its own shift. The first bad entry ends the parse with a reason and no result. An end
 * at or before the start means the next day, which both the parser's checks and the placing rely
 * on.
 */
#include "shift_times.h"

#include <initializer_list>

namespace wd {

namespace {

using namespace std::chrono;

constexpr std::string_view kExample = "O=06:00-14:00";

// "HH:MM", 00:00..23:59.
std::optional<minutes> ClockTime(std::string_view text)
{
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length is tested first, so the fixed positions are read only when they exist.
    if (text.size() != 5 || text[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return std::nullopt;
    const int h = (text[0] - '0') * 10 + (text[1] - '0'), m = (text[3] - '0') * 10 + (text[4] - '0');
    if (h > 23 || m > 59)
        return std::nullopt;
    return hours{h} + minutes{m};
}

// The pieces one after the other; one reason in one go.
std::string Cat(std::initializer_list<std::string_view> pieces)
{
    std::string out;
    for (std::string_view p : pieces)
        out.append(p);
    return out;
}

// Returns false in every case, so a caller can give the reason and leave in one statement; a null
// why drops the reason.
bool Refuse(std::string* why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return false;
}

// One entry "L=HH:MM-HH:MM" into times; seen guards against a letter given twice.
bool TakeEntry(std::string_view entry, ShiftTimes& times, PerShift<bool>& seen, std::string* why)
{
    if (entry.empty())
        return Refuse(why, "lege dienst (de diensten staan achter elkaar met een komma ertussen, zonder spaties)");
    const std::optional<Shift> shift = ShiftOfLetter(entry.substr(0, 1));
    // Tested before the letter, so a text without '=' is reported as malformed and not as an
    // unknown shift. A space after a comma also ends here: in " M=14:00-22:00" the second
    // character is 'M'.
    if (entry.size() < 2 || entry[1] != '=')
        return Refuse(why, Cat({"'", entry, "' is geen dienst met tijden (verwacht bijvoorbeeld ", kExample, ")"}));
    if (!shift)
        return Refuse(why, Cat({"onbekende dienst '", entry.substr(0, 1), "' (kies uit O, M en N)"}));
    const std::string_view letter = entry.substr(0, 1);
    if (seen[*shift])
        return Refuse(why, Cat({"dienst ", letter, " staat er meer dan eens in"}));
    const std::string_view span = entry.substr(2);
    // The first dash splits; a further one lands in the end time, which ClockTime then refuses for
    // its length.
    const std::size_t dash = span.find('-');
    if (dash == std::string_view::npos)
        return Refuse(
            why,
            Cat({"'", entry, "' mist het streepje tussen begin- en eindtijd (verwacht bijvoorbeeld ", kExample, ")"}));
    const std::string_view a = span.substr(0, dash), b = span.substr(dash + 1);
    const auto start = ClockTime(a), end = ClockTime(b);
    // The start is tested first, so it is the one named when both are wrong. Past this loop both
    // times hold a value.
    for (const auto& [text, time] : {std::pair{a, start}, std::pair{b, end}})
        if (!time)
            return Refuse(
                why,
                Cat({"'", text, "' in dienst ", letter, " is geen tijd (verwacht UU:MM, van 00:00 tot en met 23:59)"}));
    // Equal times would become a shift of 24 hours, since ShiftSpan moves such an end to the next
    // day.
    if (*start == *end)
        return Refuse(why,
                      Cat({"dienst ", letter, " begint en eindigt om ", a,
                           " (een dienst duurt langer dan 0 en korter dan 24 uur)"}));
    seen[*shift] = true;
    times[*shift] = ShiftTime{*start, *end};
    return true;
}

} // namespace

ShiftTimes DefaultShiftTimes()
{
    return {{ShiftTime{hours{6}, hours{14}}, ShiftTime{hours{14}, hours{22}}, ShiftTime{hours{22}, hours{6}}}};
}

WallSpan ShiftSpan(const ShiftTimes& times, Shift s, local_days day)
{
    const ShiftTime& t = times[s];
    // 22:00-06:00 worked on the 5th ends at 06:00 on the 6th.
    return {day + t.start, day + t.end + (t.end <= t.start ? days{1} : days{0})};
}

std::string ShiftTimesText(const ShiftTimes& times)
{
    std::string out;
    const auto clock = [&](minutes t) {
        // Writes two digits, so v must be 0 to 99: 390 minutes gives 6 and 30, written "06:30".
        const auto two = [&](long v) {
            out += char('0' + v / 10);
            out += char('0' + v % 10);
        };
        two(t.count() / 60);
        out += ':';
        two(t.count() % 60);
    };
    for (Shift s : Shifts) {
        if (!out.empty())
            out += ',';
        out += ShiftLetter(s);
        out += '=';
        clock(times[s].start);
        out += '-';
        clock(times[s].end);
    }
    return out;
}

std::optional<ShiftTimes> ParseShiftTimes(std::string_view text, std::string* why)
{
    if (text.empty()) {
        Refuse(why, Cat({"geen tijden gegeven (verwacht bijvoorbeeld ", kExample, ")"}));
        return std::nullopt;
    }
    ShiftTimes times = DefaultShiftTimes();
    PerShift<bool> seen{};
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view entry = text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
        if (!TakeEntry(entry, times, seen, why))
            return std::nullopt;
        if (comma == std::string_view::npos)
            return times;
        // After a trailing comma pos equals the text's length, so the next entry is empty and is
        // refused.
        pos = comma + 1;
    }
}

} // namespace wd
