#pragma once
// One entry of the worker's own diary: leave, a sick day, a swap, an extra shift or a note.
// Plain data: no Qt and no storage here; the diary store and the figures build on it.
#include "date.h"
#include "roster.h"
#include "shift.h"
#include "utf8.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wd {

enum class DiaryKind : std::uint8_t { Leave, Sick, Swap, ExtraShift, Note };

// Every kind, in the order the day window and the export list them.
inline constexpr std::array<DiaryKind, 5> DiaryKinds{DiaryKind::Leave, DiaryKind::Sick, DiaryKind::Swap,
                                                     DiaryKind::ExtraShift, DiaryKind::Note};

// "Verlof", "Ziek", "Ruil", "Extra dienst", "Notitie".
std::string_view DiaryKindName(DiaryKind kind);
// The kind of a Dutch name, exact match.
std::optional<DiaryKind> DiaryKindOfName(std::string_view name);

// Only a swap and an extra shift name a shift.
inline bool DiaryKindTakesShift(DiaryKind kind)
{
    return kind == DiaryKind::Swap || kind == DiaryKind::ExtraShift;
}

inline constexpr double kDiaryMaxHours = 24.0;
inline constexpr std::size_t kDiaryMaxTextChars = 500;

struct DiaryEntry {
    std::int64_t id = 0; // storage id; 0 until stored
    Date date{};
    DiaryKind kind = DiaryKind::Note;
    std::optional<Shift> shift;  // a swap's or an extra shift's
    std::optional<double> hours; // 0 to 24
    std::string text;            // UTF-8, at most 500 characters
    friend bool operator==(const DiaryEntry&, const DiaryEntry&) = default;
};

// An entry as it was before it was removed, or before its date or kind changed: what an
// export needs to take its event away again.
struct DiaryRemoval {
    std::int64_t id = 0;
    Date date{};
    DiaryKind kind = DiaryKind::Note;
    friend bool operator==(const DiaryRemoval&, const DiaryRemoval&) = default;
};

// The diary's settings besides its entries; each may be unset.
struct DiarySettings {
    std::optional<Colour> team;           // "Mijn ploeg"
    std::optional<double> leaveAllowance; // "Verlofrecht": hours of leave per calendar year
    friend bool operator==(const DiarySettings&, const DiarySettings&) = default;
};
// 366 days of 24 hours.
inline constexpr double kMaxLeaveAllowanceHours = 8784.0;

// Why an entry cannot be kept, in Dutch; nullopt when it is valid. The id is not looked at.
std::optional<std::string> ValidateDiaryEntry(const DiaryEntry& entry);

} // namespace wd
