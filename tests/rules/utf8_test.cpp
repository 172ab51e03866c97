// UTF-8 checking against the encoding written out from RFC 3629 here: every scalar value from
// U+0000 to U+10FFFF reads back as itself with its length, and the forms the RFC forbids
// (surrogates, overlong forms, values past U+10FFFF, cut and broken sequences) read as none.
#include "rules/utf8.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace wd {
namespace {

// The shortest form, or the form of `bytes` bytes (an overlong one when more than needed).
std::string Encode(char32_t cp, int bytes)
{
    if (bytes == 1)
        return std::string(1, char(cp));
    std::string out(std::size_t(bytes), '\0');
    for (int k = bytes - 1; k > 0; --k) {
        out[std::size_t(k)] = char(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = char((0xFF00 >> bytes) | cp);
    return out;
}

int Needed(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

TEST(Utf8, EveryCodePointAndEveryForbiddenForm)
{
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const std::string text = Encode(cp, Needed(cp));
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        char32_t read = 0xFFFFFFFF;
        const std::size_t n = Utf8SequenceAt(text, 0, &read);
        if (surrogate) {
            ASSERT_EQ(n, 0u) << std::hex << unsigned(cp);
            continue;
        }
        ASSERT_EQ(n, text.size()) << std::hex << unsigned(cp);
        ASSERT_EQ(read, cp);
        // The same value in a longer form is overlong.
        for (int longer = Needed(cp) + 1; longer <= 4; ++longer)
            ASSERT_EQ(Utf8SequenceAt(Encode(cp, longer), 0), 0u) << std::hex << unsigned(cp) << " in " << longer;
        // Cut short, or with a broken continuation byte.
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            ASSERT_EQ(Utf8SequenceAt(text.substr(0, cut), 0), 0u);
            std::string broken = text;
            broken[cut] = 'x';
            ASSERT_EQ(Utf8SequenceAt(broken, 0), 0u);
        }
    }
    // Past U+10FFFF, and bytes that never start a sequence.
    EXPECT_EQ(Utf8SequenceAt(Encode(0x110000, 4), 0), 0u);
    for (const char lead : {'\x80', '\xBF', '\xC0', '\xC1', '\xF5', '\xFF'})
        EXPECT_EQ(Utf8SequenceAt(std::string(1, lead) + "\x80\x80\x80", 0), 0u);
    EXPECT_EQ(Utf8CharCount("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(Utf8CharCount("a\xED\xA0\x80"), std::nullopt);
}

// Against the C library's toupper in the "C" locale for every byte below 0x80; every other byte,
// so every multi-byte sequence, left as it is.
TEST(AsciiUpper, EveryByteAndUtf8Untouched)
{
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        const char want = b < 0x80 ? char(std::toupper(b)) : c;
        ASSERT_EQ(AsciiUpper(std::string_view(&c, 1)), std::string(1, want)) << b;
    }
    EXPECT_EQ(AsciiUpper("februari \xC3\xA9\xC3\xA9n dtstart;value=date"),
              "FEBRUARI \xC3\xA9\xC3\xA9N DTSTART;VALUE=DATE");
}

} // namespace
} // namespace wd
