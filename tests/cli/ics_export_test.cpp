// wendeldag-cli ics, read back by a real iCalendar parser and held against the days CSV.
#include "support/run_cli.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Verdict {
    int status = -1;
    QByteArray out;
};

// Runs tests/cli/ics_check.py with the Debian interpreter that has python3-icalendar.
Verdict Check(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(WD_PYTHON3), QStringList{QStringLiteral(WD_SOURCE_DIR "/tests/cli/ics_check.py")} + args);
    Verdict v;
    if (!p.waitForFinished(120000))
        return v;
    v.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    v.out = p.readAllStandardOutput() + p.readAllStandardError();
    return v;
}

class IcsExport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

    // The days CSV of a range, as the independent source of who works when.
    QString DaysCsv(const QString& from, const QString& to)
    {
        const CliResult r = RunCli({"days", from, to});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        const QString path = Path(from + "_" + to + ".csv");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.out);
        return path;
    }
};

} // namespace

// 1999 is a common year from which the 27 February night rule applies; 2000 a leap year.
TEST_F(IcsExport, EveryTeamMatchesTheRoster)
{
    ASSERT_TRUE(dir.isValid());
    for (const auto& [from, to] : {std::pair{"1999-01-01", "1999-12-31"}, std::pair{"2000-02-20", "2000-03-10"}}) {
        const QString csv = DaysCsv(from, to);
        for (const char* team : {"rood", "wit", "geel", "groen", "blauw"}) {
            const QString ics = Path(QStringLiteral("%1_%2.ics").arg(team, from));
            const CliResult r = RunCli({"ics", "--team", team, "--from", from, "--to", to, "-o", ics});
            ASSERT_EQ(r.status, 0) << r.err.constData();
            EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty());
            const Verdict v = Check({"roster", ics, csv, team});
            EXPECT_EQ(v.status, 0) << team << " " << from << ": " << v.out.constData();
            EXPECT_TRUE(v.out.startsWith("OK ")) << v.out.constData();
        }
    }
}

// Other shift times, an end on the next day and the last date of the calendar, whose night
// ends in the year 10000 and is written with a DURATION.
TEST_F(IcsExport, ShiftTimesAndTheLastNight)
{
    ASSERT_TRUE(dir.isValid());
    const QString times = "N=23:00-07:30,O=07:00-15:00";
    for (const auto& [from, to] : {std::pair{"1999-02-20", "1999-03-05"}, std::pair{"9999-12-20", "9999-12-31"},
                                   std::pair{"0001-01-01", "0001-01-20"}}) {
        const QString csv = DaysCsv(from, to);
        for (const char* team : {"rood", "blauw"}) {
            const QString ics = Path(QStringLiteral("%1_%2.ics").arg(team, from));
            const CliResult r = RunCli({"ics", "--team", team, "--from", from, "--to", to, "--times", times, "-o", ics});
            ASSERT_EQ(r.status, 0) << r.err.constData();
            const Verdict v = Check({"roster", ics, csv, team, times});
            EXPECT_EQ(v.status, 0) << team << " " << from << ": " << v.out.constData();
        }
    }
    QFile last(Path("blauw_9999-12-20.ics"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    const QByteArray text = last.readAll();
    EXPECT_TRUE(text.contains("UID:99991231-N-blauw@wendeldag\r\nDTSTAMP:")) << text.constData();
    EXPECT_TRUE(text.contains("DTSTART:99991231T230000\r\nDURATION:PT8H30M\r\n")) << text.constData();
}

TEST_F(IcsExport, ReExportKeepsTheUids)
{
    ASSERT_TRUE(dir.isValid());
    const auto uids = [&](const QString& name, const QString& from, const QString& to) {
        EXPECT_EQ(RunCli({"ics", "--team", "geel", "--from", from, "--to", to, "-o", Path(name)}).status, 0);
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArrayList out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("UID:"))
                out << line;
        return out;
    };
    const QByteArrayList wide = uids("wide.ics", "2024-01-01", "2024-03-31");
    const QByteArrayList narrow = uids("narrow.ics", "2024-02-01", "2024-02-29");
    ASSERT_FALSE(narrow.isEmpty());
    for (const QByteArray& uid : narrow)
        EXPECT_TRUE(wide.contains(uid)) << uid.constData();
}

// Bad input: one line on standard error, status 2, and no file, not even a partial one.
TEST_F(IcsExport, ErrorsLeaveNoFile)
{
    ASSERT_TRUE(dir.isValid());
    const QString out = Path("out.ics");
    const QString kept = Path("kept.ics");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\n");
    }
    const QStringList ok{"--team", "groen", "--from", "2000-01-01", "--to", "2000-12-31"};
    const QList<QStringList> cases = {
        {"ics"},
        {"ics", "--team", "paars", "--from", "2000-01-01", "--to", "2000-01-31", "-o", out},
        {"ics", "--team", "Groen", "--from", "2000-01-01", "--to", "2000-01-31", "-o", out},
        {"ics", "--from", "2000-01-01", "--to", "2000-01-31", "-o", out},
        {"ics", "--team", "groen", "--to", "2000-01-31", "-o", out},
        {"ics", "--team", "groen", "--from", "2000-01-01", "-o", out},
        {"ics", "--team", "groen", "--from", "2000-01-01", "--to", "2000-01-31"},
        {"ics", "--team", "groen", "--from", "2000-02-30", "--to", "2000-03-31", "-o", out},
        {"ics", "--team", "groen", "--from", "2000-01-02", "--to", "2000-01-01", "-o", out},
        {"ics", "--team", "groen", "--from", "2000-01-01", "--to", "2010-01-01", "-o", out},
        {"ics", "--team", "groen", "--from", "2000-02-29", "--to", "2010-03-01", "-o", out},
        {"ics", "--team", "groen", "--from", "0001-01-01", "--to", "9999-12-31", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--times", "O=06:00-14:00;M=14:00-22:00", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--times", "O=24:00-08:00", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--times", "O=06:00-06:00", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--times", "X=06:00-14:00", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--times", "", "-o", out},
        QStringList{"ics"} + ok + QStringList{"-o", out, "extra"},
        QStringList{"ics"} + ok + QStringList{"--times", "N=2:00-6:00", "-o", kept},
        // Targets that cannot be written fail while running (status 1): output_targets_test.cpp.
    };
    for (const QStringList& args : cases) {
        const CliResult r = RunCli(args);
        const std::string what = args.join(' ').toStdString();
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        EXPECT_EQ(r.err.count('\n'), 1) << what << ": " << r.err.constData();
        EXPECT_TRUE(r.err.startsWith("wendeldag-cli: ")) << r.err.constData();
        EXPECT_FALSE(QFile::exists(out)) << what;
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
}

TEST_F(IcsExport, TenYearsIsTheLimitAndHelpNamesTheDefaultTimes)
{
    ASSERT_TRUE(dir.isValid());
    for (const auto& [from, to] : {std::pair{"2000-01-01", "2009-12-31"}, std::pair{"2000-02-29", "2010-02-28"}}) {
        const CliResult r = RunCli({"ics", "--team", "wit", "--from", from, "--to", to, "-o", Path("ten.ics")});
        EXPECT_EQ(r.status, 0) << from << " " << r.err.constData();
    }
    const CliResult help = RunCli({"ics", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("O=06:00-14:00,M=14:00-22:00,N=22:00-06:00")) << help.out.constData();
}
