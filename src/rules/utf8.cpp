/*
 * Checks and decodes UTF-8 one sequence at a time, counts characters by stepping through those
 * sequences, and upper-cases ASCII letters without touching other bytes.
 */
#include "utf8.h"

namespace wd {

std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t* codePoint)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    std::size_t n;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c < 0x80) {
        if (codePoint)
            *codePoint = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
        lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong form
        hi = c == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        lo = c == 0xF0 ? 0x90 : 0x80; // no overlong form
        hi = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else
        return 0;
    // The length test comes first, so no byte past the end is read. On any refusal *codePoint
    // keeps its old value.
    if (n > text.size() - i || at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (!IsUtf8Continuation(at(i + k)))
            return 0;
        // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    if (codePoint)
        *codePoint = cp;
    return n;
}

std::optional<std::size_t> Utf8CharCount(std::string_view text)
{
    std::size_t count = 0;
    // Every valid sequence is at least one byte long, so the loop ends; empty text counts 0.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0)
            return std::nullopt;
        i += n;
    }
    return count;
}

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    // The bytes of a multi-byte character lie outside 'a' to 'z', whether char is signed or not.
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

} // namespace wd
