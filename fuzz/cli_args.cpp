// The command line's dates, months, sizes and shift times, each held against a regular
// expression of its shape and, when accepted, written back to the same text.
#include "check.h"
#include "cli_args/args.h"
#include "rules/shift_times.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

namespace wd::fuzz {

namespace {

using namespace std::chrono;

// Pads to two digits, 7 to "07"; the buffer has room for any long long with its sign.
std::string Two(long long v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

void CheckDate(const QString& q)
{
    // Compiled once and kept, as the target is called for a great many inputs. The fixed digit
    // counts also keep stoi below within range.
    static const std::regex shape(R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})$)");
    const std::string s = q.toStdString();
    std::smatch m;
    bool expected = false;
    if (std::regex_match(s, m, shape)) {
        const int y = std::stoi(m[1]);
        const unsigned mo = unsigned(std::stoi(m[2])), d = unsigned(std::stoi(m[3]));
        // Year 0000 is refused although it has the right shape, and ok() refuses days that do not
        // exist, such as 2023-02-29.
        expected = y >= 1 && (year{y} / month{mo} / day{d}).ok();
    }
    const auto date = cli::ParseDate(q);
    FUZZ_CHECK(date.has_value() == expected);
    if (date) {
        const year_month_day ymd{*date};
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        FUZZ_CHECK(s == buf);
    }
}

void CheckYearMonth(const QString& q)
{
    static const std::regex shape(R"(^([0-9]{4})-([0-9]{2})$)");
    const std::string s = q.toStdString();
    std::smatch m;
    // The order matters: the groups are empty unless the match succeeded, and stoi throws on empty
    // text. 2024-00 and 2024-13 fit the shape but are refused.
    const bool expected
        = std::regex_match(s, m, shape) && std::stoi(m[1]) >= 1 && std::stoi(m[2]) >= 1 && std::stoi(m[2]) <= 12;
    const auto ym = cli::ParseYearMonth(q);
    FUZZ_CHECK(ym.has_value() == expected);
    if (ym) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02u", ym->year, ym->month);
        FUZZ_CHECK(s == buf);
    }
}

void CheckSize(const QString& q)
{
    static const std::regex shape(R"(^([0-9]{1,5})x([0-9]{1,5})$)");
    const std::string s = q.toStdString();
    std::smatch m;
    bool expected = false;
    int w = 0, h = 0;
    if (std::regex_match(s, m, shape)) {
        w = std::stoi(m[1]);
        h = std::stoi(m[2]);
        // Five digits reach 99999, so the upper limit needs its own test. Leading zeros are
        // accepted, 00800x600 being 800 by 600, which is why the numbers are compared below and
        // not the text.
        expected = w >= 1 && w <= 16384 && h >= 1 && h <= 16384;
    }
    const auto size = cli::ParseSize(q);
    FUZZ_CHECK(size.has_value() == expected);
    if (size)
        FUZZ_CHECK(size->width == w && size->height == h);
}

void CheckShiftTimes(const std::string& s)
{
    static const std::regex shape(
        R"(^[OMN]=[0-9][0-9]:[0-9][0-9]-[0-9][0-9]:[0-9][0-9](,[OMN]=[0-9][0-9]:[0-9][0-9]-[0-9][0-9]:[0-9][0-9]){0,2}$)");
    bool expected = std::regex_match(s, shape);
    // Starts from the defaults, so a shift that the text does not name is expected to keep its
    // default times.
    ShiftTimes want = DefaultShiftTimes();
    bool seen[3] = {};
    // An entry is 13 characters and a comma makes 14. In "O=06:00-14:00" the numbers stand at
    // offsets 2, 5, 8 and 11. The shape test in the condition guarantees these offsets exist, and
    // the loop ends at the first entry that is refused.
    for (std::size_t pos = 0; expected && pos < s.size(); pos += 14) {
        const std::size_t k = s[pos] == 'O' ? 0 : s[pos] == 'M' ? 1 : 2;
        const int h1 = std::stoi(s.substr(pos + 2, 2)), m1 = std::stoi(s.substr(pos + 5, 2));
        const int h2 = std::stoi(s.substr(pos + 8, 2)), m2 = std::stoi(s.substr(pos + 11, 2));
        // Refuses a shift named twice, 24:00, and equal start and end. An end before the start is
        // accepted, so 22:00-06:00 passes as a shift over midnight.
        expected = !seen[k] && h1 < 24 && h2 < 24 && m1 < 60 && m2 < 60 && (h1 != h2 || m1 != m2);
        seen[k] = true;
        want[Shifts[k]] = {hours{h1} + minutes{m1}, hours{h2} + minutes{m2}};
    }
    std::string why;
    const auto times = ParseShiftTimes(s, &why);
    FUZZ_CHECK(times.has_value() == expected);
    FUZZ_CHECK(times.has_value() == why.empty()); // every refusal says why
    if (times) {
        for (Shift k : Shifts) {
            FUZZ_CHECK((*times)[k].start == want[k].start && (*times)[k].end == want[k].end);
            FUZZ_CHECK((*times)[k].start < hours{24} && (*times)[k].end < hours{24});
            FUZZ_CHECK((*times)[k].start != (*times)[k].end);
        }
        // Written back entry by entry, the accepted text is what came in.
        for (std::size_t pos = 0; pos < s.size(); pos += 14) {
            const std::size_t k = s[pos] == 'O' ? 0 : s[pos] == 'M' ? 1 : 2;
            // The times are minutes since midnight: 390 is written back as 06:30.
            const auto& t = (*times)[Shifts[k]];
            const std::string entry = std::string(1, s[pos]) + "=" + Two(t.start.count() / 60) + ":"
                + Two(t.start.count() % 60) + "-" + Two(t.end.count() / 60) + ":" + Two(t.end.count() % 60);
            // Compares 13 characters, leaving out the comma that may follow.
            FUZZ_CHECK(s.compare(pos, 13, entry) == 0);
        }
    }
}

} // namespace

// The first byte picks the check, modulo 4, and the rest is the text, so one corpus serves all
// four parsers. Empty input has no such byte and is passed over.
int CliArgs(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Bytes that are not valid UTF-8 become replacement characters here; the checks derive their
    // expected result from this same QString. The shift times get the raw bytes instead.
    const QString q = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: CheckDate(q); break;
    case 1: CheckYearMonth(q); break;
    case 2: CheckSize(q); break;
    default: CheckShiftTimes(std::string(reinterpret_cast<const char*>(data + 1), size - 1)); break;
    }
    return 0;
}

} // namespace wd::fuzz
