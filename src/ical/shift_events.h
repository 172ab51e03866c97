#pragma once
// The events of the shift calendar: one team's shifts, or the worker's own with the diary
// applied. The one place that decides which events an export or a synchronised calendar holds,
// with their UIDs; both `ics` and the calendar sync read it.
#include "ical/ical.h"
#include "rules/date.h"
#include "rules/diary_entry.h"
#include "rules/roster.h"
#include "rules/shift_times.h"

#include <span>
#include <vector>

namespace wd::ical {

// The team's shifts from from to to (inclusive), in date order.
std::vector<Event> TeamEvents(const Team& team, Date from, Date to, const ShiftTimes& times);

// The worker's own shifts and notes of the period: team is the team chosen as the worker's own,
// entries the diary's entries of the period in date order.
std::vector<Event> MyEvents(const Team& team, std::span<const DiaryEntry> entries, Date from, Date to,
                            const ShiftTimes& times);

// For a file that replaces an earlier export: the events such an export may have held that
// MyEvents no longer makes, cancelled under their old UIDs, so that a calendar importing the file
// takes them away: the rota's own shift where leave, sickness or a swap took it, and the events
// of entries removed or changed (removals) or of entries that make none now. A synchronised
// calendar, which knows what it holds, deletes instead and needs none of these.
std::vector<Event> MyRemovedEvents(const Team& team, std::span<const DiaryEntry> entries,
                                   std::span<const DiaryRemoval> removals, Date from, Date to, const ShiftTimes& times);

} // namespace wd::ical
