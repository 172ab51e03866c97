/*
 * Keeps the sync's settings in a JSON file beside the diary and works out from them what the
 * calendar should hold. WantedFor joins the parts: it takes shift times and team from the
 * settings, gets the events of the given period from the diary or the team's roster, and hands
 * them to WantedResources. Errors come back as Dutch text for the user.
 */
#include "settings.h"

#include "diary/diary_store.h"
#include "ical/ical.h"
#include "ical/shift_events.h"
#include "output/safe_file.h"
#include "rules/shift_times.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace wd::sync {

namespace {

using namespace std::chrono;

QString Shown(const std::filesystem::path& p)
{
    return QStringLiteral("'%1'").arg(QString::fromStdString(p.string()));
}

} // namespace

// Only the last extension is replaced: dagboek.db gives dagboek.sync.json in the same directory.
std::filesystem::path SettingsPath(const std::filesystem::path& diary)
{
    std::filesystem::path p = diary;
    p.replace_extension(".sync.json");
    return p;
}

LoadedSettings LoadSettings(const std::filesystem::path& path)
{
    LoadedSettings out;
    QFile file(QString::fromStdString(path.string()));
    if (!file.exists())
        return out;
    // Set ahead of the checks, so that each early return below reports Unusable; a file that does
    // not exist has already returned the default state, without a problem text.
    out.state = SettingsState::Unusable;
    if (!file.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("kan de instellingen %1 niet lezen: %2").arg(Shown(path), file.errorString());
        return out;
    }
    QJsonParseError error;
    // Reads at most 1 MiB (1 << 20 bytes); a longer file is cut there, and a text cut short is
    // reported as damaged.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(1 << 20), &error);
    const QJsonObject o = doc.object();
    // Without a collection there is nothing to sync with, so valid JSON that lacks it is refused
    // too.
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || o.value(QStringLiteral("collection")).toString().isEmpty()) {
        out.problem
            = QStringLiteral("de instellingen %1 zijn beschadigd; zet de synchronisatie opnieuw op").arg(Shown(path));
        return out;
    }
    SyncSettings& s = out.settings;
    s.server = o.value(QStringLiteral("server")).toString();
    s.collection = o.value(QStringLiteral("collection")).toString();
    s.user = o.value(QStringLiteral("user")).toString();
    s.team = o.value(QStringLiteral("team")).toString();
    // A missing or non-numeric value takes the default, and one outside the range is pulled to its
    // edge: -5 becomes 0.
    s.monthsBack = std::clamp(o.value(QStringLiteral("monthsBack")).toInt(kDefaultMonthsBack), 0, kMaxSyncMonths);
    s.monthsAhead = std::clamp(o.value(QStringLiteral("monthsAhead")).toInt(kDefaultMonthsAhead), 0, kMaxSyncMonths);
    s.times = o.value(QStringLiteral("times")).toString();
    s.zone = o.value(QStringLiteral("timezone")).toString(ToQString(kDefaultZone));
    // A missing key means no reminder, which differs from 0, a reminder of zero minutes.
    if (o.contains(QStringLiteral("alarm")))
        s.alarm = std::clamp(o.value(QStringLiteral("alarm")).toInt(), 0, ical::kMaxAlarmMinutes);
    s.pin = o.value(QStringLiteral("pin")).toString().toLatin1();
    s.lastTime = o.value(QStringLiteral("lastTime")).toString();
    s.lastResult = o.value(QStringLiteral("lastResult")).toString();
    s.lastOk = o.value(QStringLiteral("lastOk")).toBool();
    out.state = SettingsState::Read;
    return out;
}

// Returns nullopt when written, else the reason. Optional values are left out when empty, and
// LoadSettings reads a missing key back as the same empty value.
std::optional<QString> SaveSettings(const std::filesystem::path& path, const SyncSettings& s)
{
    QJsonObject o;
    o.insert(QStringLiteral("server"), s.server);
    o.insert(QStringLiteral("collection"), s.collection);
    o.insert(QStringLiteral("user"), s.user);
    if (!s.team.isEmpty())
        o.insert(QStringLiteral("team"), s.team);
    o.insert(QStringLiteral("monthsBack"), s.monthsBack);
    o.insert(QStringLiteral("monthsAhead"), s.monthsAhead);
    if (!s.times.isEmpty())
        o.insert(QStringLiteral("times"), s.times);
    o.insert(QStringLiteral("timezone"), s.zone);
    if (s.alarm)
        o.insert(QStringLiteral("alarm"), *s.alarm);
    if (!s.pin.isEmpty())
        o.insert(QStringLiteral("pin"), QString::fromLatin1(s.pin));
    // The result and its success flag belong to a last run, so they are written only together with
    // its time.
    if (!s.lastTime.isEmpty()) {
        o.insert(QStringLiteral("lastTime"), s.lastTime);
        o.insert(QStringLiteral("lastResult"), s.lastResult);
        o.insert(QStringLiteral("lastOk"), s.lastOk);
    }
    const QByteArray bytes = QJsonDocument(o).toJson();
    std::error_code ec;
    // The error code is not looked at: the directory may exist already, and the write below
    // reports whether the file could be made.
    std::filesystem::create_directories(path.parent_path(), ec);
    output::Failure failure;
    if (!output::WriteFile(path.string(), std::string_view(bytes.constData(), std::size_t(bytes.size())), &failure))
        return QString::fromStdString(output::DescribeFailure(failure));
    return std::nullopt;
}

// The stored password is found by this exact text, so changing its form loses the ones saved
// before. Only the host is used, so collections of one user on one host share a password.
QString SecretKey(const SyncSettings& s)
{
    return QStringLiteral("caldav %1@%2").arg(s.user, QUrl(s.collection).host());
}

Period SyncPeriod(const SyncSettings& s, Date today)
{
    // Counts in whole months, so the day of today does not matter: on 2025-03-31 with one month
    // back and two ahead the period runs from 2025-02-01 to 2025-05-31. The ends are then held
    // within the years 1 to 9999.
    const year_month_day t{today};
    const year_month first = t.year() / t.month() - months{s.monthsBack};
    const year_month last = t.year() / t.month() + months{s.monthsAhead};
    Period p{sys_days{first / 1}, sys_days{last / std::chrono::last}};
    p.from = std::max(p.from, Date{sys_days{year{1} / 1 / 1}});
    p.to = std::min(p.to, Date{sys_days{year{9999} / 12 / 31}});
    return p;
}

// This text also becomes the marker's value and so part of each canon; other wording here makes
// all existing events count as changed.
QString CalendarName(const SyncSettings& s)
{
    return s.team.isEmpty() ? QStringLiteral("Wendeldag mijn diensten")
                            : QStringLiteral("Wendeldag ploeg %1").arg(s.team);
}

std::optional<std::vector<WantedResource>> WantedFor(const SyncSettings& s, const std::filesystem::path& diary,
                                                     Period period, QString* why)
{
    // Gives nullopt and not an empty list, because MakePlan would answer an empty list by removing
    // all events of ours. The reason is stored only if the caller asked for it.
    const auto fail = [&](const QString& text) -> std::optional<std::vector<WantedResource>> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    ShiftTimes times = DefaultShiftTimes();
    if (!s.times.isEmpty()) {
        std::string reason;
        const auto parsed = ParseShiftTimes(s.times.toStdString(), &reason);
        if (!parsed)
            return fail(QStringLiteral("ongeldige tijden '%1' in de instellingen: %2")
                            .arg(s.times, QString::fromStdString(reason)));
        times = *parsed;
    }
    std::vector<ical::Event> events;
    // An empty team means the user's own shifts, which need the diary for both the team and its
    // entries; with a named team the diary is not opened.
    if (s.team.isEmpty()) {
        const QString choose = QStringLiteral("kies je ploeg in het dagvenster bij \"Mijn ploeg\"");
        diary::DiaryStore store(diary);
        if (store.State() == diary::DiaryState::Absent)
            return fail(QStringLiteral("er is nog geen dagboek (%1); %2").arg(Shown(diary), choose));
        if (store.State() == diary::DiaryState::Unusable)
            return fail(QString::fromStdString(store.Problem()));
        const std::optional<Team> team = store.MyTeam();
        if (!team)
            return fail(QStringLiteral("het dagboek %1 noemt geen eigen ploeg; %2").arg(Shown(diary), choose));
        const std::vector<DiaryEntry> entries = store.Entries(period.from, period.to);
        events = ical::MyEvents(*team, entries, period.from, period.to, times);
    } else {
        const std::optional<Team> team = TeamOfName(s.team.toStdString());
        if (!team)
            return fail(QStringLiteral("onbekende ploeg '%1' in de instellingen").arg(s.team));
        events = ical::TeamEvents(*team, period.from, period.to, times);
    }
    WantedOptions options;
    // "floating" leaves options.zone empty, and WantedResources then writes the events without a
    // zone.
    if (s.zone != QLatin1String("floating"))
        options.zone = s.zone.toStdString();
    if (s.alarm)
        options.alarm = minutes{*s.alarm};
    options.calendarName = CalendarName(s).toStdString();
    options.prodid = "-//Wendeldag//wendeldag sync//NL";
    // The stamp is the current time, yet it does not make events differ between runs, as the canon
    // leaves DTSTAMP out.
    return WantedResources(events, options, sys_seconds{seconds{QDateTime::currentSecsSinceEpoch()}});
}

} // namespace wd::sync
