#pragma once
// The facts of a time zone, read from the system's tz database.
#include "rules/zone.h"

#include <optional>
#include <string_view>

namespace wd {

// The zone with that IANA name ("Europe/Amsterdam") from a day before 1 January of firstYear to a
// day after 31 December of lastYear, so that every wall-clock time of those years is covered in
// any zone. Empty when the database does not know the name.
std::optional<ZoneFacts> SystemZone(std::string_view name, int firstYear, int lastYear);

} // namespace wd
