/*
 * Names the diary's kinds and checks an entry before it is kept. ValidateDiaryEntry stops at the
 * first rule broken and returns that message, so the order of its tests decides what the user
 * reads.
 */
#include "diary_entry.h"

#include <cmath>

namespace wd {

namespace {

// Indexed by the value of DiaryKind, so both must keep the same order.
constexpr std::array<std::string_view, 5> kKindNames{"Verlof", "Ziek", "Ruil", "Extra dienst", "Notitie"};

} // namespace

std::string_view DiaryKindName(DiaryKind kind)
{
    const auto i = std::size_t(kind);
    // A value outside the enum gives an empty name, which ValidateDiaryEntry uses to detect an
    // unknown kind.
    return i < kKindNames.size() ? kKindNames[i] : std::string_view{};
}

std::optional<DiaryKind> DiaryKindOfName(std::string_view name)
{
    for (DiaryKind k : DiaryKinds)
        if (DiaryKindName(k) == name)
            return k;
    return std::nullopt;
}

std::optional<std::string> ValidateDiaryEntry(const DiaryEntry& e)
{
    if (e.date < kFirstDate || e.date > kLastDate)
        return "De datum ligt buiten de kalender.";
    if (DiaryKindName(e.kind).empty())
        return "Onbekende soort.";
    // Only a shift that is present is tested; a swap without one passes.
    if (e.shift) {
        if (!IsShift(*e.shift))
            return "Onbekende dienst: kies O, M of N.";
        if (!DiaryKindTakesShift(e.kind))
            return "Alleen een ruil of een extra dienst heeft een dienst.";
    }
    // Both 0 and 24 are accepted, and NaN and infinity are refused.
    if (e.hours && !(std::isfinite(*e.hours) && *e.hours >= 0.0 && *e.hours <= kDiaryMaxHours))
        return "Het aantal uren moet tussen 0 en 24 liggen.";
    // The count exists only for valid UTF-8, so it is tested before the length limit, which
    // applies to characters and not bytes.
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
