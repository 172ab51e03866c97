// wendeldag-cli stats: its CSV held against counts made from `wendeldag-cli days`, its table, and
// its refusals.
#include "stats/oracle.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

using namespace wd;
using namespace std::chrono;

namespace {

// A CSV row read back: counts as they are, hours as seconds.
Figures ReadRow(const QList<QByteArray>& f)
{
    const auto n = [&](int i) { return f[i].toInt(); };
    const auto h = [&](int i) { return seconds{llround(f[i].toDouble() * 3600.0)}; };
    Figures r;
    r.shifts = {n(1), n(2), n(3)};
    r.time = {h(5), h(6), h(7)};
    r.saturdayShifts = n(9);
    r.saturdayTime = h(10);
    r.sundayShifts = n(11);
    r.sundayTime = h(12);
    r.holidayShifts = n(13);
    r.holidayTime = h(14);
    r.leaveDays = n(15);
    r.leaveTime = h(16);
    r.sickDays = n(17);
    r.sickTime = h(18);
    EXPECT_EQ(n(4), r.Shifts());
    EXPECT_EQ(h(8), r.Time());
    return r;
}

} // namespace

TEST(CliStats, CsvOfWholeYearsAgreesWithTheDayList)
{
    for (int y : {1999, 2024, 9999}) {
        SCOPED_TRACE(y);
        const std::vector<test::OracleDay> days = test::ReadDays(y);
        for (const Team& team : Teams) {
            SCOPED_TRACE(std::string(team.name));
            const PeriodFigures want = test::OracleFigures(days, team.name, y, true);
            const CliResult r = RunCli({"stats", "--team", QString::fromUtf8(team.name.data(), team.name.size()),
                                        "--year", QString::number(y), "--format", "csv"});
            ASSERT_EQ(r.status, 0) << r.err.constData();
            EXPECT_TRUE(r.err.isEmpty());
            QList<QByteArray> lines = r.out.split('\n');
            ASSERT_EQ(lines.size(), 15); // header, 12 months, total, and the empty rest after the last LF
            EXPECT_EQ(lines[0],
                      "maand,diensten_o,diensten_m,diensten_n,diensten,uren_o,uren_m,uren_n,uren,"
                      "zaterdag_diensten,zaterdag_uren,zondag_diensten,zondag_uren,feestdag_diensten,"
                      "feestdag_uren,verlof_dagen,verlof_uren,ziek_dagen,ziek_uren");
            EXPECT_TRUE(lines[14].isEmpty());
            for (int m = 0; m < 12; ++m) {
                const QList<QByteArray> f = lines[m + 1].split(',');
                ASSERT_EQ(f.size(), 19);
                EXPECT_EQ(f[0], QByteArray(QString::asprintf("%04d-%02d", y, m + 1).toLatin1()));
                EXPECT_EQ(ReadRow(f), want.months[std::size_t(m)].figures) << "month " << m + 1;
            }
            const QList<QByteArray> total = lines[13].split(',');
            ASSERT_EQ(total.size(), 19);
            EXPECT_EQ(total[0], "totaal");
            EXPECT_EQ(ReadRow(total), want.total);
        }
    }
}

TEST(CliStats, TheSwitchNightsInTheTable)
{
    // Yellow works both switch nights of 2024: March has one hour less, October one more; on the
    // wall clock every night lasts 8 hours.
    const CliResult real = RunCli({"stats", "--team", "geel", "--from", "2024-03-01", "--to", "2024-10-31"});
    ASSERT_EQ(real.status, 0) << real.err.constData();
    const QList<QByteArray> lines = real.out.split('\n');
    ASSERT_GE(lines.size(), 13);
    EXPECT_TRUE(lines[0].trimmed().startsWith("Diensten")) << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("Maand")) << lines[1].constData();
    const auto cells = [&](int i) { return lines[i].simplified().split(' '); };
    // "mrt 2024" is two cells; the night hours stand in column 8 of the row.
    EXPECT_EQ(cells(2)[0], "mrt");
    EXPECT_EQ(cells(2)[4].toInt() * 8 - 1, cells(2)[8].toInt()) << lines[2].constData();
    EXPECT_EQ(cells(9)[0], "okt");
    EXPECT_EQ(cells(9)[4].toInt() * 8 + 1, cells(9)[8].toInt()) << lines[9].constData();
    EXPECT_TRUE(lines[10].startsWith("----"));
    EXPECT_TRUE(lines[11].startsWith("Totaal"));

    const CliResult wall
        = RunCli({"stats", "--team", "geel", "--from", "2024-03-01", "--to", "2024-10-31", "--timezone", "floating"});
    ASSERT_EQ(wall.status, 0) << wall.err.constData();
    const QList<QByteArray> w = wall.out.split('\n');
    EXPECT_EQ(w[2].simplified().split(' ')[8].toInt(), cells(2)[4].toInt() * 8);
}

TEST(CliStats, BadInputGivesOneDutchLineAndStatusTwo)
{
    const QStringList cases[] = {
        {"stats"},
        {"stats", "--year", "2024"},
        {"stats", "--team", "paars", "--year", "2024"},
        {"stats", "--team", "rood"},
        {"stats", "--team", "rood", "--year", "2024", "--from", "2024-01-01", "--to", "2024-02-01"},
        {"stats", "--team", "rood", "--year", "0"},
        {"stats", "--team", "rood", "--year", "10000"},
        {"stats", "--team", "rood", "--year", " 2024"},
        {"stats", "--team", "rood", "--from", "2024-01-01"},
        {"stats", "--team", "rood", "--from", "2024-02-30", "--to", "2024-03-01"},
        {"stats", "--team", "rood", "--from", "2024-03-01", "--to", "2024-02-01"},
        {"stats", "--team", "rood", "--year", "2024", "--times", "O=06:00-06:00"},
        {"stats", "--team", "rood", "--year", "2024", "--timezone", "Europe/Nergens"},
        {"stats", "--team", "rood", "--year", "2024", "--format", "xml"},
        {"stats", "--team", "rood", "--year", "2024", "extra"},
        {"stats", "--bogus"},
    };
    for (const QStringList& args : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(r.err.startsWith("wendeldag-cli: ")) << r.err.constData();
    }
}
