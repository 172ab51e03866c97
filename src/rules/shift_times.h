#pragma once
// Start and end of the three shifts on the clock of the wall, and the parser of the form the
// command line takes ("O=06:00-14:00,M=14:00-22:00,N=22:00-06:00"). No Qt, no clock.
#include "shift.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace wd {

struct ShiftTime {
    std::chrono::minutes start; // since midnight, 0..1439
    std::chrono::minutes end;   // since midnight; at or before start means the next day
    friend bool operator==(const ShiftTime&, const ShiftTime&) = default;
};
using ShiftTimes = PerShift<ShiftTime>;

// 06:00-14:00, 14:00-22:00, 22:00-06:00.
ShiftTimes DefaultShiftTimes();

// The wall-clock start and end of shift s worked on day: an end at or
// before the start falls on the next day. The length in real time depends on the zone
// (summer time): see zone.h.
struct WallSpan {
    std::chrono::local_time<std::chrono::minutes> start;
    std::chrono::local_time<std::chrono::minutes> end;
};
WallSpan ShiftSpan(const ShiftTimes& times, Shift s, std::chrono::local_days day);

// "O=06:00-14:00,M=14:00-22:00,N=22:00-06:00": one to three entries separated by commas, each
// letter at most once, times HH:MM (00:00..23:59); start and end must differ. Letters not given
// keep their default. On refusal, *why (when given) gets the reason as one Dutch sentence
// fragment in UTF-8, such as "dienst O begint en eindigt om 06:00 ...".
std::optional<ShiftTimes> ParseShiftTimes(std::string_view text, std::string* why = nullptr);

// The same form with every shift given, as ParseShiftTimes reads it back:
// "O=06:00-14:00,M=14:00-22:00,N=22:00-06:00" for the defaults.
std::string ShiftTimesText(const ShiftTimes& times);

} // namespace wd
