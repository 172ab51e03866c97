/*
 * Pins down what a diary entry may contain and how hours are read and written. An entry is checked
 * as a whole for kind, shift, hours, date and text, where the text limit counts UTF-8 characters.
 * Hours typed by people pass through ParseHours, and two families of output follow: rounded to
 * hundredths for reading, exact for files. The tests tie these together, so that what ParseHours
 * accepts comes back from FileHours as the same number, and rounding gives one result whether it
 * starts from a number of hours or from whole seconds.
 */
#include "rules/diary_entry.h"
#include "rules/hours_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace wd;

TEST(DiaryKind, DutchNamesBothWays)
{
    const std::pair<DiaryKind, std::string_view> names[] = {{DiaryKind::Leave, "Verlof"},
                                                            {DiaryKind::Sick, "Ziek"},
                                                            {DiaryKind::Swap, "Ruil"},
                                                            {DiaryKind::ExtraShift, "Extra dienst"},
                                                            {DiaryKind::Note, "Notitie"}};
    for (auto [kind, name] : names) {
        EXPECT_EQ(DiaryKindName(kind), name);
        EXPECT_EQ(DiaryKindOfName(name), kind);
    }
    // Names must match exactly: another case, a doubled space, a trailing blank or a line end is
    // refused, not tidied up.
    for (std::string_view bad : {"", "verlof", "Extra  dienst", "Verlof ", "Ziek\n"})
        EXPECT_FALSE(DiaryKindOfName(bad)) << bad;
}

TEST(DiaryEntry, Validation)
{
    // A valid entry to start from. ValidateDiaryEntry yields something that tests true when an
    // entry is wrong, so false means accepted.
    const DiaryEntry ok{0, MakeDate(2026, 3, 4), DiaryKind::Swap, Shift::Night, 8.0, "ruil met Piet"};
    EXPECT_FALSE(ValidateDiaryEntry(ok));

    struct Case {
        const char* what;
        DiaryEntry entry;
        bool valid;
    };
    // Changes a copy of the valid entry, so each case differs in what its change touches and a
    // refusal can be put down to that. The leave case, for example, keeps the night shift and
    // fails because of it.
    auto with = [&](auto change) {
        DiaryEntry e = ok;
        change(e);
        return e;
    };
    // Both ends of the hours range belong to it: 0 and 24 pass, -0.25 and 24.01 fail. NaN needs
    // its own case because it compares false with either limit. The text with a NUL is built with
    // an explicit length, as a plain literal would stop at that byte.
    const Case cases[] = {
        {"0 hours", with([](DiaryEntry& e) { e.hours = 0.0; }), true},
        {"24 hours", with([](DiaryEntry& e) { e.hours = 24.0; }), true},
        {"no hours, no shift", with([](DiaryEntry& e) { e.hours.reset(), e.shift.reset(); }), true},
        {"negative hours", with([](DiaryEntry& e) { e.hours = -0.25; }), false},
        {"25 hours", with([](DiaryEntry& e) { e.hours = 24.01; }), false},
        {"NaN hours", with([](DiaryEntry& e) { e.hours = std::nan(""); }), false},
        {"shift on leave", with([](DiaryEntry& e) { e.kind = DiaryKind::Leave; }), false},
        {"shift on a note", with([](DiaryEntry& e) { e.kind = DiaryKind::Note; }), false},
        {"extra shift", with([](DiaryEntry& e) { e.kind = DiaryKind::ExtraShift; }), true},
        {"no such shift", with([](DiaryEntry& e) { e.shift = Shift(3); }), false},
        {"bad kind", with([](DiaryEntry& e) { e.kind = DiaryKind(9); }), false},
        {"first date", with([](DiaryEntry& e) { e.date = kFirstDate; }), true},
        {"last date", with([](DiaryEntry& e) { e.date = kLastDate; }), true},
        {"before first date", with([](DiaryEntry& e) { e.date = kFirstDate - std::chrono::days{1}; }), false},
        // 500 characters of three bytes each: characters count, not bytes.
        {"500 characters", with([](DiaryEntry& e) {
             e.text.clear();
             for (int i = 0; i < 500; ++i)
                 e.text += "\xE2\x82\xAC";
         }),
         true},
        {"501 characters", with([](DiaryEntry& e) { e.text = std::string(501, 'a'); }), false},
        {"control characters", with([](DiaryEntry& e) { e.text = "a\tb\r\nc\x01\x1f\x7f"; }), true},
        {"NUL", with([](DiaryEntry& e) { e.text = std::string("a\0b", 3); }), false},
        {"invalid UTF-8", with([](DiaryEntry& e) { e.text = "caf\xE9"; }), false},
        {"surrogate", with([](DiaryEntry& e) { e.text = "\xED\xA0\x80"; }), false},
        {"overlong", with([](DiaryEntry& e) { e.text = "\xC0\xAF"; }), false},
        {"emoji", with([](DiaryEntry& e) { e.text = "\xF0\x9F\x98\x80"; }), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!ValidateDiaryEntry(c.entry), c.valid) << c.what;
}

TEST(DiaryEntry, Utf8CharCount)
{
    // Empty text gives a count of zero, which is different from the missing value that malformed
    // UTF-8 gives.
    EXPECT_EQ(Utf8CharCount(""), 0u);
    EXPECT_EQ(Utf8CharCount("abc"), 3u);
    EXPECT_EQ(Utf8CharCount("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(Utf8CharCount("\xF4\x8F\xBF\xBF"), 1u);
    EXPECT_FALSE(Utf8CharCount("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(Utf8CharCount("\xE2\x82"));         // cut short
}

TEST(Hours, ParseAcceptsEitherMarkAndRefusesTheRest)
{
    std::string err;
    EXPECT_EQ(ParseHours("7,5", &err), 7.5);
    EXPECT_EQ(ParseHours(" 8 ", &err), 8.0);
    // Empty input yields no value but no error either, so a caller can tell a field left blank
    // from a mistyped one.
    EXPECT_FALSE(ParseHours("", &err));
    EXPECT_TRUE(err.empty());
    // Exponents, hexadecimal, nan and inf are refused although general number parsers such as
    // strtod read them. Each refusal must also leave a message.
    for (const char* bad : {"-1", "24.5", "abc", "1e1", "1e-04", "7,5,", "nan", "inf", "7.5.1", "0x1p3"}) {
        EXPECT_FALSE(ParseHours(bad, &err)) << bad;
        EXPECT_FALSE(err.empty()) << bad;
    }
    // A minus sign on zero does not survive into the file text.
    EXPECT_EQ(FileHours(*ParseHours("-0", &err)), "0");
}

// People read hours rounded as the figures count them, with a comma; files get the exact number.
TEST(Hours, OneFormForPeopleAndOneExactFormForFiles)
{
    struct Case {
        double hours;
        const char* people;
        const char* file;
    };
    // People and files part ways near a limit: 23.999 reads as 24 for people, but the file keeps
    // 23.999.
    const Case cases[] = {
        {7.123456789, "7,12", "7.123456789"},
        {0.0001, "0", "0.0001"},
        {7.5, "7,5", "7.5"},
        {8.0, "8", "8"},
        {10.25, "10,25", "10.25"},
        {23.999, "24", "23.999"},
        {0.0, "0", "0"},
        {24.0, "24", "24"},
        {1.0 / 3.0, "0,33", "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeopleHours(c.hours), c.people) << c.file;
        EXPECT_EQ(FileHours(c.hours), c.file);
        // Going through whole seconds must not change what people read: 7.123456789 hours become
        // 25644 seconds, and 25644 / 36 = 712.3 hundredths is again 7,12.
        EXPECT_EQ(PeopleHours(EntrySeconds(c.hours)), c.people) << c.file;
    }
    EXPECT_EQ(SheetHours(std::chrono::seconds{25644}), "7.12");
    EXPECT_EQ(PeopleHours(std::chrono::hours{1234} + std::chrono::minutes{15}), "1234,25");
}

// Hours rounded to hundredths as a double would round them, half away from zero, for every count
// of seconds around zero and near the totals of thousands of years; the appending forms write the
// same text.
TEST(Hours, RoundedToHundredthsForEveryCountOfSeconds)
{
    // Restates the rounding on its own: a hundredth of an hour is 36 seconds. The sign is written
    // apart because -1800 seconds give -50 hundredths, and -50 / 100 is 0 and would lose it. It is
    // taken after rounding, so -17 seconds read as 0 without a minus.
    const auto expected = [](long long t, char mark) {
        const long long h = std::llround(double(t) / 36.0);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%lld%c%02lld", h < 0 ? "-" : "", std::llabs(h) / 100, mark,
                      std::llabs(h) % 100);
        std::string text = buf;
        while (text.back() == '0' && text.find(mark) != std::string::npos)
            text.pop_back();
        if (text.back() == mark)
            text.pop_back();
        return text;
    };
    const auto check = [&](long long t) {
        const std::chrono::seconds s{t};
        ASSERT_EQ(SheetHours(s), expected(t, '.')) << t;
        ASSERT_EQ(PeopleHours(s), expected(t, ',')) << t;
        // The writing forms return the number of characters written, and the string is built from
        // that length instead of relying on a terminator.
        char buf[kHoursTextMax];
        ASSERT_EQ(std::string(buf, WriteSheetHours(buf, s)), expected(t, '.')) << t;
        ASSERT_EQ(std::string(buf, WritePeopleHours(buf, s)), expected(t, ',')) << t;
    };
    for (long long t = -40000; t <= 40000; ++t)
        check(t);
    // Eighty-one counts around each base span more than two full hundredths of 36 seconds, so
    // every rounding position occurs on both signs.
    for (long long base : {86'400'000LL, 315'537'897'600LL, 1LL << 45})
        for (long long t = base - 40; t <= base + 40; ++t) {
            check(t);
            check(-t);
        }
    // The longest texts, where a double is no longer exact.
    EXPECT_EQ(SheetHours(std::chrono::seconds::max()), "2562047788015215.5");
    // The smallest count has no positive counterpart in its type, so code that simply negates it
    // would overflow.
    EXPECT_EQ(SheetHours(std::chrono::seconds::min()), "-2562047788015215.5");
}

// Whatever ParseHours accepts, FileHours writes back as a text that reads as the same number:
// decimals of every length, the smallest numbers a double holds, and random ones.
TEST(Hours, FileFormReadsBackExactly)
{
    std::string err;
    // The text must be free of exponents because ParseHours refuses them. Comparing bytes is
    // stricter than ==, which would accept a zero with the wrong sign.
    const auto roundTrip = [&](double h) {
        const std::string text = FileHours(h);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        const auto back = ParseHours(text, &err);
        ASSERT_TRUE(back) << text << ": " << err;
        EXPECT_EQ(std::memcmp(&*back, &h, sizeof h), 0) << text;
    };
    const std::string digits = "1234567890987654321123456789098765432112345678909876543210";
    for (std::size_t n = 1; n <= digits.size(); ++n) {
        // Each length gives an ordinary fraction, a single 1 ever further behind the mark, a row
        // of nines and a form with a comma. With enough nines the number reads as 24 itself, which
        // is still in range.
        for (const std::string& text : {"7." + digits.substr(0, n), "0." + std::string(n - 1, '0') + "1",
                                        "23." + std::string(n, '9'), digits.substr(0, 1) + "," + digits.substr(1, n)}) {
            SCOPED_TRACE(text);
            const auto h = ParseHours(text, &err);
            ASSERT_TRUE(h) << err;
            roundTrip(*h);
        }
    }
    // The smallest doubles need more than 300 decimals when written without an exponent.
    roundTrip(std::numeric_limits<double>::denorm_min());
    roundTrip(std::numeric_limits<double>::min());
    roundTrip(std::nextafter(24.0, 0.0));
    // The fixed seed repeats the same values on the same build, so a failure can be reproduced.
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> any(0.0, 24.0);
    for (int i = 0; i < 20000; ++i)
        roundTrip(any(rng));
}
