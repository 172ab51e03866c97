// The iCalendar writer with any text: every physical line at most 75 octets and valid UTF-8,
// folding undone gives the line back, escaping undone gives the text back.
#include "ical/ical.h"
#include "check.h"

#include <QString>
#include <string>
#include <vector>

namespace wd::fuzz {

namespace {

using namespace std::chrono;

bool ValidUtf8(const std::string& s)
{
    // Qt's decoder replaces whatever is not UTF-8, so only valid text survives the round trip.
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toStdString() == s;
}

std::vector<std::string> PhysicalLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        FUZZ_CHECK(end != std::string::npos);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// The content lines of a folded text.
std::vector<std::string> Unfold(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& line : PhysicalLines(text)) {
        FUZZ_CHECK(line.size() <= 75);
        FUZZ_CHECK(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
        if (!line.empty() && line[0] == ' ' && !out.empty())
            out.back() += line.substr(1);
        else
            out.push_back(line);
    }
    return out;
}

std::string Unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        FUZZ_CHECK(i + 1 < s.size());
        if (i + 1 >= s.size())
            break;
        const char c = s[++i];
        FUZZ_CHECK(c == '\\' || c == ';' || c == ',' || c == 'n');
        out += c == 'n' ? '\n' : c;
    }
    return out;
}

} // namespace

int Ical(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Escaping: valid UTF-8, no control characters but the tab, no bare separators.
    const std::string escaped = ical::EscapeText(text);
    FUZZ_CHECK(ValidUtf8(escaped));
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<unsigned char>(escaped[i]);
        FUZZ_CHECK((c >= 0x20 && c != 0x7F) || c == '\t');
    }
    const std::string unescaped = Unescape(escaped);
    bool plain = ValidUtf8(text);
    for (const char c : text)
        plain = plain && ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\t' || c == '\n');
    if (plain)
        FUZZ_CHECK(unescaped == text);

    // Folding of one content line, whatever its bytes (line breaks aside).
    std::string line;
    for (const char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    const std::string folded = ical::FoldLine(line);
    const auto unfolded = Unfold(folded);
    FUZZ_CHECK(unfolded.size() == 1 && unfolded[0] == line);
    if (ValidUtf8(line))
        for (const std::string& physical : PhysicalLines(folded))
            FUZZ_CHECK(ValidUtf8(physical));

    // A whole calendar with the text in every text field and times taken from the input.
    const auto at = [&](std::size_t i) { return size > i ? data[i] : std::uint8_t(0); };
    const int y = 1 + (at(0) | at(1) << 8) % 9999;
    const local_days first{year{y} / month{1u + at(2) % 12u} / day{1u + at(3) % 28u}};
    const ical::LocalMinutes start = first + minutes{at(4) * 6};
    const ical::LocalMinutes end = start + minutes{1 + at(5) * 7};
    ical::Calendar cal{
        text, text, {{text, text, text, start, end}, {text, text, "", end, end + hours{8}}}, nullptr, std::nullopt};
    const std::string out = ical::Write(cal, sys_seconds{seconds{std::int64_t(at(6)) << 24}});
    const auto lines = Unfold(out);
    FUZZ_CHECK(lines.size() >= 4 && lines.front() == "BEGIN:VCALENDAR" && lines.back() == "END:VCALENDAR");
    for (const std::string& l : lines) {
        FUZZ_CHECK(ValidUtf8(l));
        FUZZ_CHECK(l.find(':') != std::string::npos);
    }
    for (const std::string& physical : PhysicalLines(out))
        FUZZ_CHECK(ValidUtf8(physical));
    return 0;
}

} // namespace wd::fuzz
