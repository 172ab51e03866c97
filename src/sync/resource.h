#pragma once
// One calendar resource as the sync sees it: one event in a VCALENDAR of its own, at a name in
// the collection that follows from its UID. What the server holds is compared with what is
// wanted through the same reader on both sides, so a server that folds, orders or quotes the
// text its own way does not make a change out of nothing.
#include "ical/ical.h"

#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd::sync {

// The property that marks an event this program made; its value names the calendar.
inline constexpr std::string_view kMarker = "X-WENDELDAG-SYNC";

// What the reader found in a resource.
struct ResourceFacts {
    bool valid = false; // a VCALENDAR with one VEVENT and a UID
    bool ours = false;  // valid, carries the marker and a UID of this program
    std::string uid;
    // The event's properties that this program writes (UID, times, texts, marker, reminder),
    // unfolded, unescaped and in a fixed order: equal canons are equal events.
    std::string canon;
    std::string label; // "2025-03-01 Ochtenddienst (O)", for listings
};

ResourceFacts ReadResource(std::string_view body);

// The resource's name in the collection: "wendeldag-" and the UID without "@wendeldag", with
// every byte outside [A-Za-z0-9.-] written as "_XX" in hex, and ".ics" (a UID of another end
// gets "_-" after "wendeldag-").
QString ResourceName(std::string_view uid);
// Whether a name is one ResourceName can give: only those are ever read, changed or removed.
bool IsOwnName(const QString& name);

struct WantedResource {
    QString name;
    std::string uid;
    std::string body; // the VCALENDAR to PUT
    std::string canon;
    std::string label;
};

struct WantedOptions {
    std::string zone; // IANA name; empty: floating times
    std::optional<std::chrono::minutes> alarm;
    std::string calendarName; // the marker's value: "mijn diensten", "ploeg groen"
    std::string prodid;
};

// The wanted resources of the events, one per UID (a repeated UID keeps its first event), in the
// events' order. Each timed event's VTIMEZONE covers the years of that event only.
std::vector<WantedResource> WantedResources(const std::vector<ical::Event>& events, const WantedOptions& options,
                                            std::chrono::sys_seconds stamp);

} // namespace wd::sync
