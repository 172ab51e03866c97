#pragma once
// Figures counted straight from `wendeldag-cli days` output, apart from the figures library:
// the CSV's team columns, weekday numbers and labels are the only facts used; for the worker's
// own figures, the diary's entries are applied here by their own reading of the rules.
#include "stats/figures.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wd::test {

struct OracleDay {
    int year;
    unsigned month;
    int weekday; // 1 = Sunday .. 7 = Saturday
    std::string label;
    std::array<std::string, 3> teams; // morning, afternoon, night
};

inline std::vector<OracleDay> ReadDays(int y)
{
    const QString from = QString::asprintf("%04d-01-01", y), to = QString::asprintf("%04d-12-31", y);
    const CliResult r = RunCli({"days", from, to});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    std::vector<OracleDay> days;
    const QList<QByteArray> lines = r.out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> f = lines[i].split(',');
        if (f.size() != 7) {
            ADD_FAILURE() << "bad line " << lines[i].constData();
            continue;
        }
        days.push_back({f[0].left(4).toInt(),
                        unsigned(f[0].mid(5, 2).toInt()),
                        f[1].toInt(),
                        f[3].toStdString(),
                        {f[4].toStdString(), f[5].toStdString(), f[6].toStdString()}});
    }
    return days;
}

inline bool OracleHoliday(const OracleDay& d)
{
    for (const char* h : {"Pasen", "Hemelvaart", "Pinksteren", "Kerstmis", "Nieuwjaar", "Koninginnedag", "Koningsdag"})
        if (d.label.find(h) != std::string::npos)
            return true;
    return false;
}

// Hours: 8 for every shift; with real set, Amsterdam's clock changes at 02:00 on the Sundays the
// labels name, so the night before "Begin zomertijd" lasts 7 hours and before "Einde zomertijd" 9.
inline std::chrono::seconds OracleLength(const std::vector<OracleDay>& days, std::size_t i, int s, bool real)
{
    using namespace std::chrono;
    const std::string next = i + 1 < days.size() ? days[i + 1].label : std::string();
    // 31 December's night ends in the next year, whose labels are not read: in these years it is
    // never a switch night.
    if (real && s == 2 && next.starts_with("Begin zomertijd"))
        return 7h;
    if (real && s == 2 && next.starts_with("Einde zomertijd"))
        return 9h;
    return 8h;
}

// Counts (sign +1) or takes back (-1) one shift of kind s and length len on day d.
// source: 0 the rota, 1 a swap, 2 an extra shift.
inline void OracleCount(PeriodFigures& p, const OracleDay& d, int s, std::chrono::seconds len, int sign = 1,
                        int source = 0)
{
    for (Figures* f : {&p.months[d.month - 1].figures, &p.total}) {
        if (source == 1) {
            f->swapShifts += sign;
            f->swapTime += sign * len;
        }
        if (source == 2) {
            f->extraShifts += sign;
            f->extraTime += sign * len;
        }
        f->shifts[Shifts[std::size_t(s)]] += sign;
        f->time[Shifts[std::size_t(s)]] += sign * len;
        if (d.weekday == 7) {
            f->saturdayShifts += sign;
            f->saturdayTime += sign * len;
        }
        if (d.weekday == 1) {
            f->sundayShifts += sign;
            f->sundayTime += sign * len;
        }
        if (OracleHoliday(d)) {
            f->holidayShifts += sign;
            f->holidayTime += sign * len;
        }
    }
}

inline PeriodFigures OracleFigures(const std::vector<OracleDay>& days, std::string_view team, int y, bool real)
{
    using namespace std::chrono;
    PeriodFigures p;
    p.from = MakeDate(y, 1, 1);
    p.to = MakeDate(y, 12, 31);
    for (unsigned m = 1; m <= 12; ++m)
        p.months.push_back({year{y} / month{m}, {}, std::nullopt});
    for (std::size_t i = 0; i < days.size(); ++i)
        for (int s = 0; s < 3; ++s)
            if (days[i].teams[std::size_t(s)] == team)
                OracleCount(p, days[i], s, OracleLength(days, i, s, real));
    return p;
}

// The worker's year: the team's rota with the entries of that year applied, day by day.
// - Swaps, in the order saved: each replaces whatever own shift the day has (none on a free
//   day) by its letter, or by nothing when it names none.
// - Then "Verlof" and "Ziek": the first of them takes the own shift left. A day counts as one
//   day of leave (or sickness) however many entries: its hours are those of the first counting
//   entry, else the length of the shift taken. Leave on a day left without own shift counts
//   only when the entry gives hours; sickness always counts.
// - Then every extra shift with a letter comes on top.
// Hours given in a swap or extra shift are its length. With an allowance, each month shows
// what is left of it after the leave of the year so far, and the total what is left at the end.
inline PeriodFigures OracleMine(const std::vector<OracleDay>& days, std::string_view team, int y, bool real,
                                const std::vector<DiaryEntry>& entries,
                                std::optional<std::chrono::seconds> allowance = std::nullopt)
{
    using namespace std::chrono;
    PeriodFigures p;
    p.from = MakeDate(y, 1, 1);
    p.to = MakeDate(y, 12, 31);
    for (unsigned m = 1; m <= 12; ++m)
        p.months.push_back({year{y} / month{m}, {}, std::nullopt});
    const auto hoursOf = [](double h) { return seconds{llround(h * 3600.0)}; };
    const auto letterOf = [](Shift s) { return s == Shift::Morning ? 0 : s == Shift::Afternoon ? 1 : 2; };
    for (std::size_t i = 0; i < days.size(); ++i) {
        const OracleDay& d = days[i];
        std::vector<const DiaryEntry*> today;
        for (const DiaryEntry& e : entries)
            if (e.date == p.from + std::chrono::days{long(i)})
                today.push_back(&e);
        struct Own {
            int s;
            seconds len;
            int source;
        };
        std::optional<Own> own;
        for (int s = 0; s < 3; ++s)
            if (d.teams[std::size_t(s)] == team)
                own = Own{s, OracleLength(days, i, s, real), 0};
        for (const DiaryEntry* e : today)
            if (e->kind == DiaryKind::Swap) {
                own.reset();
                if (e->shift) {
                    const int s = letterOf(*e->shift);
                    own = Own{s, e->hours ? hoursOf(*e->hours) : OracleLength(days, i, s, real), 1};
                }
            }
        bool leave = false, sick = false, absenceSeen = false;
        for (const DiaryEntry* e : today) {
            if (e->kind != DiaryKind::Leave && e->kind != DiaryKind::Sick)
                continue;
            std::optional<Own> taken;
            if (!absenceSeen)
                taken = own;
            absenceSeen = true;
            if (taken)
                own.reset();
            const bool isLeave = e->kind == DiaryKind::Leave;
            if (isLeave && !taken && !e->hours)
                continue;
            bool& flag = isLeave ? leave : sick;
            if (flag)
                continue;
            flag = true;
            const seconds t = e->hours ? hoursOf(*e->hours) : taken ? taken->len : 0s;
            for (Figures* f : {&p.months[d.month - 1].figures, &p.total}) {
                if (isLeave) {
                    ++f->leaveDays;
                    f->leaveTime += t;
                } else {
                    ++f->sickDays;
                    f->sickTime += t;
                }
            }
        }
        if (own)
            OracleCount(p, d, own->s, own->len, 1, own->source);
        for (const DiaryEntry* e : today)
            if (e->kind == DiaryKind::ExtraShift && e->shift) {
                const int s = letterOf(*e->shift);
                OracleCount(p, d, s, e->hours ? hoursOf(*e->hours) : OracleLength(days, i, s, real), 1, 2);
            }
    }
    if (allowance) {
        seconds used{0};
        for (MonthFigures& m : p.months) {
            used += m.figures.leaveTime;
            m.leaveLeft = *allowance - used;
        }
        p.leaveLeft = *allowance - used;
    }
    return p;
}

} // namespace wd::test
