/*
 * Turns text into a printable form by walking it one UTF-8 sequence at a time, replacing control
 * and reordering characters with visible escapes and copying the rest through.
 */
#include "shown_text.h"

#include "rules/utf8.h"

#include <cstdio>

namespace wd::output {

namespace {

void Hex(std::string& out, unsigned value, const char* format)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

// C1 controls, and the marks that reorder the text after them on a bidirectional terminal.
bool Invisible(char32_t cp)
{
    // U+2028 and U+2029 count too, as they separate lines and paragraphs.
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
        const std::size_t n = Utf8SequenceAt(text, i, &cp);
        if (n == 0) {
            // Without the cast a signed char would sign-extend, and byte 0xFF would print as
            // \xFFFFFFFF. Stepping one byte lets a valid sequence right after it still be
            // recognised.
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
