// The iCalendar writer: folding, escaping; the folded text read back by a real parser.
#include "ical/ical.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wd::ical;
using wd::ZoneFacts;
using namespace std::chrono;

namespace {

// Physical lines of a folded text; fails the test when a line does not end in CRLF.
std::vector<std::string> PhysicalLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Finds the CRLF that closes the line starting at pos. A lone CR or LF does not match, so
        // it stays inside the line.
        const std::size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "no CRLF at the end";
        // EXPECT_NE records the failure but does not stop. Without the break, npos + 2 would wrap
        // round to 1 and the loop would run again from there without end.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Drops the first character of each line after the first without looking at it, so the caller has
// to check separately that it is a space. An empty continuation line would make substr(1) throw.
std::string Unfold(const std::string& folded)
{
    std::string out;
    bool first = true;
    for (const std::string& line : PhysicalLines(folded)) {
        out += first ? line : line.substr(1);
        first = false;
    }
    return out;
}

bool StartsWithContinuationByte(const std::string& s)
{
    // UTF-8 continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 gives 0x80, while the
    // lead byte 0xC3 gives 0xC0.
    return !s.empty() && (static_cast<unsigned char>(s[0]) & 0xC0) == 0x80;
}

LocalMinutes At(int y, unsigned m, unsigned d, int h, int min)
{
    return local_days{year{y} / m / d} + hours{h} + minutes{min};
}

} // namespace

// Every length up to a few lines, with characters of one to four octets at every offset.
TEST(IcsWriter, FoldsAt75OctetsOnCharacterBoundaries)
{
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x93\x85"}; // a é € 📅
    for (const std::string& piece : pieces) {
        // "SUMMARY:" takes 8 of the 75 octets and leaves 67. For the four-octet character,
        // prefixes 0 to 3 leave 3, 2, 1 and 0 octets over at the limit, so each way of straddling
        // it occurs.
        for (std::size_t prefix = 0; prefix < 4; ++prefix) {
            std::string line = "SUMMARY:" + std::string(prefix, 'x');
            for (int n = 0; n < 120; ++n) {
                line += piece;
                const std::string folded = FoldLine(line);
                const auto lines = PhysicalLines(folded);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    // The limit counts octets, not characters. It includes the leading space of a
                    // continuation line but not the CRLF.
                    EXPECT_LE(lines[i].size(), 75u) << line;
                    if (i > 0) {
                        ASSERT_EQ(lines[i][0], ' ');
                        EXPECT_FALSE(StartsWithContinuationByte(lines[i].substr(1))) << line;
                        // A continuation line must carry text, not just its space.
                        EXPECT_GT(lines[i].size(), 1u);
                    }
                }
                // Folded only where needed, as full as a character allows.
                if (line.size() <= 75)
                    EXPECT_EQ(lines.size(), 1u);
                else
                    EXPECT_GT(lines[0].size(), 75u - piece.size());
                // The checks above look only at the shape of the lines; this one shows that no
                // octet was lost, added or moved.
                EXPECT_EQ(Unfold(folded), line);
            }
        }
    }
    // The edge itself: 75 octets stay on one line, the 76th moves to a second one, and an empty
    // line still gets its CRLF.
    EXPECT_EQ(FoldLine(std::string(75, 'a')), std::string(75, 'a') + "\r\n");
    EXPECT_EQ(FoldLine(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
    EXPECT_EQ(FoldLine(""), "\r\n");
}

TEST(IcsWriter, EscapesText)
{
    // In the control character case the length 12 takes in the literal's closing NUL, so that is
    // dropped too, while the tab stays. CRLF, LF and CR each become one \n. Invalid UTF-8 gives
    // one U+FFFD per octet, not one per sequence.
    const std::pair<std::string, std::string> cases[] = {
        {"Ochtenddienst (O)", "Ochtenddienst (O)"},
        {"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {"x\r\ny\nz\rw", "x\\ny\\nz\\nw"},
        {std::string("tab\there\x01\x1F\x7F", 12), "tab\there"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x85", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x85"},
        {"\xFF", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a surrogate
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // cut short
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(EscapeText(in), want) << in;
    // The explicit length keeps the NUL in the input; built from the bare literal, the string
    // would end after "a".
    EXPECT_EQ(EscapeText(std::string("a\0b", 3)), "ab");
}

TEST(IcsWriter, WritesACalendar)
{
    // With no zone and no reminder, the times carry no TZID and there is no VTIMEZONE or VALARM.
    // The empty second string leaves no line in the output either.
    Calendar cal{"-//Test//NL", "", {}, nullptr, std::nullopt};
    // Year 1 must be padded to four digits, and the empty third string must give no DESCRIPTION
    // line.
    cal.events.push_back({"00010101-O-rood@wendeldag", "Ochtenddienst (O)", "", At(1, 1, 1, 6, 0), At(1, 1, 1, 14, 0)});
    // The shift ends in year 10000, which does not fit the four-digit date form, so the expected
    // text has DURATION:PT8H in place of DTEND.
    cal.events.push_back(
        {"99991231-N-geel@wendeldag", "Nachtdienst (N)", "Ploeg geel", At(9999, 12, 31, 22, 0), At(10000, 1, 1, 6, 0)});
    const sys_seconds stamp = sys_days{year{2024} / 3 / 9} + hours{7} + minutes{5} + seconds{9};
    EXPECT_EQ(Write(cal, stamp),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//NL\r\nCALSCALE:GREGORIAN\r\n"
              "BEGIN:VEVENT\r\nUID:00010101-O-rood@wendeldag\r\nDTSTAMP:20240309T070509Z\r\n"
              "DTSTART:00010101T060000\r\nDTEND:00010101T140000\r\nSUMMARY:Ochtenddienst (O)\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:99991231-N-geel@wendeldag\r\nDTSTAMP:20240309T070509Z\r\n"
              "DTSTART:99991231T220000\r\nDURATION:PT8H\r\nSUMMARY:Nachtdienst (N)\r\nDESCRIPTION:Ploeg geel\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// Long texts with every escape and multi-octet characters, folded by the writer and read back
// by python3-icalendar.
TEST(IcsWriter, ARealParserReadsFoldedTextBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string texts[] = {
        std::string(200, 'x'),
        "Nachtdienst; ploeg \"groen\", hal 3\\4\nmet koffie \xE2\x98\x95 en \xC3\xA9\xC3\xA9n pauze "
            + std::string(60, '-'),
        [] {
            // Each round adds 4 + 3 + 2 octets and a comma: 400 octets in all, and 440 once each
            // comma has its backslash.
            std::string s;
            for (int i = 0; i < 40; ++i)
                s += "\xF0\x9F\x93\x85\xE2\x82\xAC\xC3\xA9,";
            return s;
        }(),
    };
    Calendar cal{"-//Test//NL", "", {}, nullptr, std::nullopt};
    // The description is the text twice over, so it differs from the summary and a mix-up of the
    // two would show.
    for (const std::string& t : texts)
        cal.events.push_back(
            {std::to_string(cal.events.size()), t, t + t, At(2000, 1, 1, 6, 0), At(2000, 1, 1, 14, 0)});
    const std::string text = Write(cal, sys_seconds{});
    const QString path = dir.filePath("texts.ics");
    {
        // The inner block closes the file, and so flushes it, before the parser starts. Without
        // QIODevice::Text the CRLFs reach the disk unchanged.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    QProcess p;
    p.start(QStringLiteral(WD_PYTHON3), {QStringLiteral(WD_SOURCE_DIR "/tests/cli/ics_check.py"), "echo", path});
    // Also false when the process could not be started.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    ASSERT_EQ(p.exitCode(), 0) << out.constData() << p.readAllStandardError().constData();
    // Only the first output line is parsed. Text that is not a JSON array gives an empty one,
    // which the size check then catches.
    const QJsonArray events = QJsonDocument::fromJson(out.left(out.indexOf('\n'))).array();
    ASSERT_EQ(events.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].toArray()[0].toString().toStdString(), texts[i]);
        EXPECT_EQ(events[i].toArray()[1].toString().toStdString(), texts[i] + texts[i]);
    }
}

// A zone with a negative offset in seconds and one change, and a reminder: the VTIMEZONE's
// observances, the TZID on both times and the VALARM.
TEST(IcsWriter, WritesAZoneAndAlarms)
{
    ZoneFacts zone;
    zone.name = "Test/Zone";
    zone.from = sys_days{year{2023} / 12 / 31};
    zone.to = sys_days{year{2025} / 1 / 2};
    // The offset has seconds, so it is written with six digits, -032552. The false selects
    // STANDARD.
    zone.initial = {-(hours{3} + minutes{25} + seconds{52}), "LMT", false};
    // The change at 01:00 UTC is written in the local time before it: 01:00:00 less 3:25:52 is
    // 21:34:08 on 30 March. The empty name gives no TZNAME, and true selects DAYLIGHT.
    zone.transitions.push_back({sys_days{year{2024} / 3 / 31} + hours{1}, zone.initial, {hours{0}, "", true}});
    // The calendar holds only a pointer to the zone, which must live until Write is done. The 90
    // minutes become -PT1H30M.
    Calendar cal{"-//Test//NL", "", {}, &zone, minutes{90}};
    cal.events.push_back({"a", "Nachtdienst (N)", "", At(2024, 3, 31, 22, 0), At(2024, 4, 1, 6, 0)});
    EXPECT_EQ(Write(cal, sys_seconds{}),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//NL\r\nCALSCALE:GREGORIAN\r\n"
              "BEGIN:VTIMEZONE\r\nTZID:Test/Zone\r\n"
              "BEGIN:STANDARD\r\nDTSTART:20231230T203408\r\nTZOFFSETFROM:-032552\r\nTZOFFSETTO:-032552\r\n"
              "TZNAME:LMT\r\nEND:STANDARD\r\n"
              "BEGIN:DAYLIGHT\r\nDTSTART:20240330T213408\r\nTZOFFSETFROM:-032552\r\nTZOFFSETTO:+0000\r\n"
              "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
              "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:19700101T000000Z\r\n"
              "DTSTART;TZID=Test/Zone:20240331T220000\r\nDTEND;TZID=Test/Zone:20240401T060000\r\n"
              "SUMMARY:Nachtdienst (N)\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H30M\r\nDESCRIPTION:Nachtdienst (N)\r\nEND:VALARM\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
}
