#pragma once
// The shift times and the time zone, as ics and stats read them: --times TIJDEN and
// --timezone ZONE (Europe/Amsterdam when not given; "floating" for wall-clock times).
#include "cli_args/command_line.h"
#include "rules/shift_times.h"
#include "rules/zone.h"

#include <optional>

namespace wd::cli {

// --times TIJDEN and --timezone ZONE; what they mean is the subcommand's.
void AddShiftTimes(CommandLine& cl, const QString& what);
void AddZone(CommandLine& cl, const QString& what);

// --times: the default times where not given; nullopt after the message with the reason.
std::optional<ShiftTimes> TakeShiftTimes(const CommandLine& cl);

// --timezone over the years firstYear..lastYear (and a day beyond each end): refused for an
// unknown name; no value for floating.
OptionResult<ZoneFacts> TakeZone(const CommandLine& cl, int firstYear, int lastYear);

} // namespace wd::cli
