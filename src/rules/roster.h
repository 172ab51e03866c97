#pragma once
// Which team works which shift on a date: the 15-day rota of five teams.
#include "date.h"
#include "shift.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wd {

// Colour value 0x00BBGGRR.
using Colour = std::uint32_t;

inline constexpr Colour clBlack = 0x000000;
inline constexpr Colour clWhite = 0xFFFFFF;
inline constexpr Colour clSilver = 0xC0C0C0;
inline constexpr Colour clGray = 0x808080;
inline constexpr Colour clRed = 0x0000FF;
inline constexpr Colour clBlue = 0xFF0000;
inline constexpr Colour clGreen = 0x008000;
inline constexpr Colour clYellow = 0x00FFFF;

struct DayRoster {
    Colour Morning = 0;
    Colour Afternoon = 0;
    Colour Night = 0;
    // The colour of the team on shift s.
    constexpr Colour operator[](Shift s) const
    {
        return s == Shift::Morning ? Morning : s == Shift::Afternoon ? Afternoon : Night;
    }
    friend bool operator==(const DayRoster&, const DayRoster&) = default;
};

// RosterCycle[i] = {morning, afternoon, night} team numbers; the 15 rows three times over.
extern const std::array<std::array<std::uint8_t, 3>, 45> RosterCycle;
// MonthOffsetTable[month - 1][year mod 10]: cycle row of the 1st of that month.
extern const std::array<std::array<std::uint8_t, 10>, 12> MonthOffsetTable;
// TeamColour[team number]; index 0 is unused.
extern const std::array<Colour, 6> TeamColour;

struct Team {
    Colour colour;
    std::string_view name; // "rood" ...
    std::string_view code; // "rd" ...
};

// The teams in the order the menus and the print dialog list them: rood, wit, geel, groen, blauw.
extern const std::array<Team, 5> Teams;

// The team of a colour, if it is one of the five.
std::optional<Team> TeamOfColour(Colour c);
// The team of a Dutch name ("rood" ...), exact match.
std::optional<Team> TeamOfName(std::string_view name);
// Two-letter code of a team colour ("rd" ...); empty for other colours.
std::string_view TeamCode(Colour c);

DayRoster RosterForDate(Date date);
DayRoster RosterForDate(const CivilDay& day);

// The shift a team works on a date; none on its free days. The one answer the figures, the
// exports and the windows use.
std::optional<Shift> TeamShiftOn(Colour team, Date date);
std::optional<Shift> TeamShiftOn(Colour team, const CivilDay& day);

} // namespace wd
