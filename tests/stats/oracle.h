#pragma once
// Figures counted straight from `wendeldag-cli days` output, apart from the figures library:
// the CSV's team columns, weekday numbers and labels are the only facts used.
#include "stats/figures.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>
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
inline void OracleCount(PeriodFigures& p, const OracleDay& d, int s, std::chrono::seconds len, int sign = 1)
{
    for (Figures* f : {&p.months[d.month - 1].figures, &p.total}) {
        f->shifts[std::size_t(s)] += sign;
        f->time[std::size_t(s)] += sign * len;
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
        p.months.push_back({year{y} / month{m}, {}});
    for (std::size_t i = 0; i < days.size(); ++i)
        for (int s = 0; s < 3; ++s)
            if (days[i].teams[std::size_t(s)] == team)
                OracleCount(p, days[i], s, OracleLength(days, i, s, real));
    return p;
}

} // namespace wd::test
