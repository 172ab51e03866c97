#pragma once
// The three shifts of a day: morning (O), afternoon (M) and night (N), in the rota's order. The
// one shape of a shift for the roster, the diary, the figures, the exports and the windows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wd {

enum class Shift : std::uint8_t { Morning, Afternoon, Night };

// Every shift, in the order the rota, the bars, the columns and the figures list them.
inline constexpr std::array<Shift, 3> Shifts{Shift::Morning, Shift::Afternoon, Shift::Night};

// 0, 1, 2: the position of a shift in anything kept per shift.
constexpr std::size_t ShiftIndex(Shift s)
{
    return std::size_t(s);
}

// Whether s is one of the three (a value read or cast from elsewhere may not be).
constexpr bool IsShift(Shift s)
{
    return ShiftIndex(s) < Shifts.size();
}

// "O", "M", "N": the letter users see and the diary's files keep. Empty for a value that is no
// shift.
constexpr std::string_view ShiftLetter(Shift s)
{
    return IsShift(s) ? std::string_view("OMN").substr(ShiftIndex(s), 1) : std::string_view();
}

// The shift of "O", "M" or "N", exact match.
constexpr std::optional<Shift> ShiftOfLetter(std::string_view letter)
{
    for (Shift s : Shifts)
        if (ShiftLetter(s) == letter)
            return s;
    return std::nullopt;
}

// One value per shift, read and written by the shift.
template <typename T> struct PerShift {
    std::array<T, 3> values{};
    constexpr T& operator[](Shift s) { return values[ShiftIndex(s)]; }
    constexpr const T& operator[](Shift s) const { return values[ShiftIndex(s)]; }
    friend bool operator==(const PerShift&, const PerShift&) = default;
};

} // namespace wd
