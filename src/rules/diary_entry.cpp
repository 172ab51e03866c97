#include "diary_entry.h"

#include <cmath>

namespace wd {

namespace {

constexpr std::array<std::string_view, 5> kKindNames{"Verlof", "Ziek", "Ruil", "Extra dienst", "Notitie"};

} // namespace

std::string_view DiaryKindName(DiaryKind kind)
{
    const auto i = std::size_t(kind);
    return i < kKindNames.size() ? kKindNames[i] : std::string_view{};
}

std::optional<DiaryKind> DiaryKindOfName(std::string_view name)
{
    for (DiaryKind k : DiaryKinds)
        if (DiaryKindName(k) == name)
            return k;
    return std::nullopt;
}

std::optional<DiaryShift> DiaryShiftOfLetter(std::string_view letter)
{
    if (letter == "O")
        return DiaryShift::Morning;
    if (letter == "M")
        return DiaryShift::Afternoon;
    if (letter == "N")
        return DiaryShift::Night;
    return std::nullopt;
}

std::optional<std::size_t> Utf8CharCount(std::string_view s)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len;
        char32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return std::nullopt;
        }
        if (s.size() - i < len)
            return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        i += len;
    }
    return count;
}

std::optional<std::string> ValidateDiaryEntry(const DiaryEntry& e)
{
    if (e.date < kFirstDate || e.date > kLastDate)
        return "De datum ligt buiten de kalender.";
    if (DiaryKindName(e.kind).empty())
        return "Onbekende soort.";
    if (e.shift) {
        const char letter = DiaryShiftLetter(*e.shift);
        if (!DiaryShiftOfLetter(std::string_view(&letter, 1)))
            return "Onbekende dienst: kies O, M of N.";
        if (!DiaryKindTakesShift(e.kind))
            return "Alleen een ruil of een extra dienst heeft een dienst.";
    }
    if (e.hours && !(std::isfinite(*e.hours) && *e.hours >= 0.0 && *e.hours <= kDiaryMaxHours))
        return "Het aantal uren moet tussen 0 en 24 liggen.";
    const auto chars = Utf8CharCount(e.text);
    if (!chars)
        return "De tekst is geen geldige UTF-8.";
    if (e.text.find('\0') != std::string::npos)
        return "De tekst bevat een nulteken.";
    if (*chars > kDiaryMaxTextChars)
        return "De tekst is langer dan 500 tekens.";
    return std::nullopt;
}

} // namespace wd
