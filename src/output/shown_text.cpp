/*
 * Turns arbitrary bytes into text that a terminal shows without acting on it. ShownText walks the
 * input once: Decode measures the UTF-8 sequence at the current position, then the sequence is
 * copied whole or replaced by an escape that Hex formats. Nothing is shared between calls, and
 * malformed input is escaped rather than refused.
 */
#include "shown_text.h"

#include <cstdio>

namespace wd::output {

namespace {

// Length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when it is not one.
std::size_t Decode(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    std::size_t n;
    // The second byte's range narrows for four lead bytes: E0 and F0 would otherwise admit
    // overlong forms, ED surrogates, and F4 values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // The length test comes first, so a sequence cut off by the end of the text is rejected before
    // its missing bytes are read.
    if (i + n > text.size() || at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    return n;
}

void Hex(std::string& out, unsigned value, const char* format)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

// C1 controls, and the marks that reorder the text after them on a bidirectional terminal.
bool Invisible(char32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)
        || cp == 0x200E || cp == 0x200F || cp == 0x061C || cp == 0x2028 || cp == 0x2029;
}

} // namespace

std::string ShownText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = Decode(text, i, cp);
        // Only the one bad byte is consumed, so decoding resumes right after it: E2 followed by
        // 'A' becomes \xE2A.
        if (n == 0) {
            Hex(out, static_cast<unsigned char>(text[i]), "\\x%02X");
            ++i;
            continue;
        }
        if (n == 1 && (cp < 0x20 || cp == 0x7F)) {
            switch (cp) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case 0x1B: out += "\\e"; break;
            default: Hex(out, unsigned(cp), "\\x%02X"); break;
            }
        } else if (Invisible(cp)) {
            Hex(out, unsigned(cp), "\\u{%X}");
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

} // namespace wd::output
