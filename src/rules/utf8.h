#pragma once
// UTF-8 as RFC 3629 defines it: the one check every part uses on texts from outside (the diary,
// iCalendar files, texts shown in messages).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wd {

// The length of the well-formed UTF-8 sequence at text[i] (1 to 4), its code point in *codePoint
// when given; 0 when none starts there (overlong forms, UTF-16 surrogates, code points past
// U+10FFFF and cut sequences included). i must be below text.size().
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t* codePoint = nullptr);

// A byte that continues a sequence (10xxxxxx) and so starts no character.
constexpr bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Characters (code points) of valid UTF-8; nullopt for invalid UTF-8.
std::optional<std::size_t> Utf8CharCount(std::string_view text);

// Upper-cases a to z only: every other byte stays, so UTF-8 stays as it was and no locale is asked
// (the sheet's month names, the names in iCalendar files).
std::string AsciiUpper(std::string_view text);

} // namespace wd
