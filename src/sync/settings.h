#pragma once
// The sync's settings, kept beside the diary (dagboek.sqlite -> dagboek.sync.json) and written
// only when the user sets sync up: without them nothing of the sync is read or written. They
// hold no password: that lives in the desktop's secret store (secret.h).
#include "qt_text/qt_text.h"
#include "resource.h"
#include "rules/date.h"
#include "rules/zone.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace wd::sync {

// How far the sync reaches around the current month, in whole months: at most, and unless set.
inline constexpr int kMaxSyncMonths = 120;
inline constexpr int kDefaultMonthsBack = 1;
inline constexpr int kDefaultMonthsAhead = 11;

struct SyncSettings {
    QString server;     // the address the user gave
    QString collection; // the calendar's URL
    QString user;
    QString team; // a team's name; empty: the worker's own shifts
    int monthsBack = kDefaultMonthsBack,
        monthsAhead = kDefaultMonthsAhead;  // whole months before and after the current one
    QString times;                          // as `ics --times` takes them; empty: the usual times
    QString zone = ToQString(kDefaultZone); // or "floating"
    std::optional<int> alarm;               // minutes before each shift
    QByteArray pin;                         // SHA-256 of a certificate the user trusts, hex
    // The last run, for the window and `sync status`.
    QString lastTime; // ISO 8601, local
    QString lastResult;
    bool lastOk = false;
};

std::filesystem::path SettingsPath(const std::filesystem::path& diary);

enum class SettingsState { Absent, Read, Unusable };
struct LoadedSettings {
    SettingsState state = SettingsState::Absent;
    SyncSettings settings;
    QString problem; // Dutch, for Unusable
};
LoadedSettings LoadSettings(const std::filesystem::path& path);
// Written whole or not at all; nullopt, or the Dutch reason.
std::optional<QString> SaveSettings(const std::filesystem::path& path, const SyncSettings& settings);

// The key of the password in the secret store: user and server of the calendar.
QString SecretKey(const SyncSettings& settings);

struct Period {
    Date from{}, to{};
};
// From the first day of monthsBack months before today's month to the last day of monthsAhead
// months after it.
Period SyncPeriod(const SyncSettings& settings, Date today);

// The wanted resources for the settings: a team's shifts, or the worker's own from the diary.
// nullopt after a Dutch reason (no diary, no team chosen, bad times or zone).
std::optional<std::vector<WantedResource>> WantedFor(const SyncSettings& settings, const std::filesystem::path& diary,
                                                     Period period, QString* why);

// "Wendeldag mijn diensten" / "Wendeldag ploeg groen".
QString CalendarName(const SyncSettings& settings);

} // namespace wd::sync
