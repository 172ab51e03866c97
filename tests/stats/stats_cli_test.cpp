// wendeldag-cli stats: its CSV held against counts made from `wendeldag-cli days`, its table, and
// its refusals.
#include "diary/diary_store.h"
#include "stats/oracle.h"
#include "support/run_cli.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wd;
using namespace std::chrono;

namespace {

// A CSV row read back: counts as they are, hours as seconds.
Figures ReadRow(const QList<QByteArray>& f)
{
    // Cell 0 is the month or "totaal" and is left to the caller. The highest index used is 22, so
    // a row needs at least 23 cells; the balance in cell 23 is not read here. Text that is no
    // number reads as 0.
    const auto n = [&](int i) { return f[i].toInt(); };
    // Rounded to whole seconds, so the binary fraction of a decimal cell cannot upset an exact
    // comparison: "10.25" becomes 36900 s.
    const auto h = [&](int i) { return seconds{llround(f[i].toDouble() * 3600.0)}; };
    Figures r;
    // The arrays take the order of the header: o, m, n.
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
    r.swapShifts = n(19);
    r.swapTime = h(20);
    r.extraShifts = n(21);
    r.extraTime = h(22);
    // The row's own sums, cells 4 and 8, go into no field of r. They are held against what the
    // other cells add up to, so a wrong sum fails here even when the rest agrees. These are
    // EXPECTs because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(n(4), r.Shifts());
    EXPECT_EQ(h(8), r.Time());
    return r;
}

} // namespace

// The days command is read once per year and serves as the reference for every team. 9999 is the
// last year --year takes; 10000 is among the refusals below.
TEST(CliStats, CsvOfWholeYearsAgreesWithTheDayList)
{
    for (int y : {1999, 2024, 9999}) {
        SCOPED_TRACE(y);
        const std::vector<test::OracleDay> days = test::ReadDays(y);
        for (const Team& team : Teams) {
            SCOPED_TRACE(std::string(team.name));
            // Real night lengths are expected, as the run below names no --timezone: the default
            // follows the clock changes.
            const PeriodFigures want = test::OracleFigures(days, team.name, y, true);
            // The name is passed with its length, so it needs no terminating zero.
            const CliResult r = RunCli({"stats", "--team", QString::fromUtf8(team.name.data(), team.name.size()),
                                        "--year", QString::number(y), "--format", "csv"});
            ASSERT_EQ(r.status, 0) << r.err.constData();
            EXPECT_TRUE(r.err.isEmpty());
            QList<QByteArray> lines = r.out.split('\n');
            // Fatal on purpose: the lines up to index 14 are indexed directly below.
            ASSERT_EQ(lines.size(), 15); // header, 12 months, total, and the empty rest after the last LF
            EXPECT_EQ(
                lines[0],
                "maand,diensten_o,diensten_m,diensten_n,diensten,uren_o,uren_m,uren_n,uren,"
                "zaterdag_diensten,zaterdag_uren,zondag_diensten,zondag_uren,feestdag_diensten,"
                "feestdag_uren,verlof_dagen,verlof_uren,ziek_dagen,ziek_uren,ruil_diensten,ruil_uren,extra_diensten,"
                "extra_uren,verlofsaldo_uren");
            EXPECT_TRUE(lines[14].isEmpty());
            for (int m = 0; m < 12; ++m) {
                const QList<QByteArray> f = lines[m + 1].split(',');
                // Must come before ReadRow, which indexes the cells without checking.
                ASSERT_EQ(f.size(), 24);
                EXPECT_EQ(f[0], QByteArray(QString::asprintf("%04d-%02d", y, m + 1).toLatin1()));
                EXPECT_EQ(ReadRow(f), want.months[std::size_t(m)].figures) << "month " << m + 1;
            }
            const QList<QByteArray> total = lines[13].split(',');
            ASSERT_EQ(total.size(), 24);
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
    // simplified() folds the padding between columns into single spaces; without it split would
    // give empty cells and shift the numbering.
    const auto cells = [&](int i) { return lines[i].simplified().split(' '); };
    // "mrt 2024" is two cells; the night hours stand in column 8 of the row.
    EXPECT_EQ(cells(2)[0], "mrt");
    // Cell 4 is the number of nights, so the expected hours follow from the row itself: 7 nights
    // would give 55 instead of 56. toInt gives 0 for a cell with decimals, so whole hours have to
    // be printed without them.
    EXPECT_EQ(cells(2)[4].toInt() * 8 - 1, cells(2)[8].toInt()) << lines[2].constData();
    EXPECT_EQ(cells(9)[0], "okt");
    EXPECT_EQ(cells(9)[4].toInt() * 8 + 1, cells(9)[8].toInt()) << lines[9].constData();
    EXPECT_TRUE(lines[10].startsWith("----"));
    EXPECT_TRUE(lines[11].startsWith("Totaal"));

    // The same period on the wall clock. March's night hours must now be exactly 8 times the
    // number of nights the first run gave, which shows that the zone changes the length and not
    // the count.
    const CliResult wall
        = RunCli({"stats", "--team", "geel", "--from", "2024-03-01", "--to", "2024-10-31", "--timezone", "floating"});
    ASSERT_EQ(wall.status, 0) << wall.err.constData();
    const QList<QByteArray> w = wall.out.split('\n');
    EXPECT_EQ(w[2].simplified().split(' ')[8].toInt(), cells(2)[4].toInt() * 8);
}

TEST(CliStats, BadInputGivesOneDutchLineAndStatusTwo)
{
    // Besides missing or unknown arguments these cover a year on either side of the range 1 to
    // 9999, a year with a leading space, half a period, a date that does not exist, a period that
    // ends before it starts and a shift that ends when it begins.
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
        // Nothing here is fatal, so one wrong case does not hide the next; the arguments in the
        // message tell which one it was.
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        // One LF in all means one line, ended properly; usage text after the message would fail
        // here.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(r.err.startsWith("wendeldag-cli: ")) << r.err.constData();
    }
}

// --- The worker's own figures (--mine): the diary's team with its entries applied.

namespace {

DiaryEntry Entry(Date d, DiaryKind k, std::optional<Shift> s = {}, std::optional<double> h = {})
{
    DiaryEntry e;
    e.date = d;
    e.kind = k;
    e.shift = s;
    e.hours = h;
    // The oracle never looks at the text, so the same filler does for every kind.
    e.text = "x";
    return e;
}

// A diary file in dir with team chosen (none: no team) and the entries.
QString MakeDiary(const QTemporaryDir& dir, const char* team, std::vector<DiaryEntry> entries,
                  std::optional<double> allowance = std::nullopt)
{
    const QString path = dir.filePath(QStringLiteral("dagboek.sqlite"));
    // The store lives until this function returns, so it is gone before the caller starts the
    // program on the same file.
    diary::DiaryStore store(path.toStdString());
    if (team) {
        // The store's calls test false when they succeed. The team is dereferenced unchecked, so
        // it has to be a name that TeamOfName knows.
        EXPECT_FALSE(store.SetMyTeam(*TeamOfName(team)));
    }
    EXPECT_FALSE(store.SetLeaveAllowance(allowance));
    // Taken before the filler note goes in; afterwards the list is no longer empty and the note
    // would stay in the diary.
    const bool empty = entries.empty();
    if (empty) // the file is made with its first entry
        entries.push_back(Entry(MakeDate(2000, 1, 1), DiaryKind::Note));
    // By reference, since Remove below needs the id that entries[0] has after Add. The list itself
    // is the function's own copy, so the caller's entries stay as they were.
    for (DiaryEntry& e : entries) {
        EXPECT_FALSE(store.Add(e));
    }
    // Taking the note out again leaves a file that has its settings but no entries.
    if (empty) {
        EXPECT_FALSE(store.Remove(entries[0].id));
    }
    return path;
}

// Runs the program with home as its home directory, so that a run without --diary cannot reach the
// diary of whoever runs the tests.
CliResult RunIn(const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // XDG_DATA_HOME, when set, goes before the default under HOME and would lead the program out
    // of the test's directory.
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    p.setProcessEnvironment(env);
    p.start(CliPath(), args);
    CliResult r;
    // After two minutes the result goes back as constructed, with no output filled in.
    if (!p.waitForFinished(120000))
        return r;
    // An exit code means something only after a normal exit; a crash becomes -1, which no case
    // expects.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

// Rood in 2024: a night on 2 January, free on 5 January, a morning on 12 March; free on Saturday
// 30 March and Saturday 26 October, the two switch nights, and on Christmas Day.
TEST(CliStats, MineAppliesTheDiaryAsTheDayListSays)
{
    const std::vector<test::OracleDay> days = test::ReadDays(2024);
    // The index is the number of days since 1 January, so the list has to hold every day from
    // there: 12 March 2024 is 31 + 29 + 11 = 71.
    const auto rota = [&](unsigned m, unsigned d) {
        return days.at(std::size_t((MakeDate(2024, m, d) - MakeDate(2024, 1, 1)).count())).teams;
    };
    // The cases below lean on these facts. If the rota differs, the test stops here instead of
    // failing in figures that are hard to trace.
    ASSERT_EQ(rota(1, 2)[2], "rood") << "rota of the fixture changed";
    ASSERT_EQ(rota(3, 12)[0], "rood");
    for (auto [m, d] : {std::pair{1u, 5u}, {3u, 30u}, {10u, 26u}, {12u, 25u}}) {
        const auto teams = rota(m, d);
        ASSERT_TRUE(std::ranges::find(teams, "rood") == teams.end());
    }

    const Date night = MakeDate(2024, 1, 2), free = MakeDate(2024, 1, 5), worked = MakeDate(2024, 3, 12);
    const Date spring = MakeDate(2024, 3, 30), autumn = MakeDate(2024, 10, 26), christmas = MakeDate(2024, 12, 25);
    using K = DiaryKind;
    using S = Shift;
    // The same entries go into the diary file and to the oracle, so a new case needs no expected
    // figures written out.
    struct Case {
        const char* name;
        std::vector<DiaryEntry> entries;
    };
    // clang-format off
    const Case cases[] = {
        {"no entries", {}},
        {"leave on a worked day", {Entry(worked, K::Leave)}},
        {"leave on a free day", {Entry(free, K::Leave)}},
        {"leave with hours on a free Christmas", {Entry(christmas, K::Leave, {}, 7.5)}},
        {"sick on a night with hours", {Entry(night, K::Sick, {}, 6.0)}},
        {"a swap onto a free day", {Entry(free, K::Swap, S::Night)}},
        {"a swap of a morning for an afternoon", {Entry(worked, K::Swap, S::Afternoon)}},
        {"an extra night over the spring switch", {Entry(spring, K::ExtraShift, S::Night)}},
        {"an extra night over the autumn switch", {Entry(autumn, K::ExtraShift, S::Night)}},
        {"hours override", {Entry(worked, K::Swap, S::Morning, 10.25), Entry(autumn, K::ExtraShift, S::Night, 6.0)}},
        {"a note", {Entry(worked, K::Note, {}, 3.0)}},
        {"all at once", {Entry(night, K::Sick), Entry(free, K::Swap, S::Afternoon), Entry(worked, K::Leave),
                         Entry(spring, K::ExtraShift, S::Night), Entry(autumn, K::ExtraShift, S::Night, 8.0),
                         Entry(christmas, K::ExtraShift, S::Night)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = MakeDiary(dir, "rood", c.entries, 100.25);
        // 100 h 15 min is the 100.25 given to MakeDiary; the two must change together. In "leave
        // on a worked day" the 8-hour morning of 12 March is taken, so January and February show
        // 100.25 and March onwards 92.25.
        const PeriodFigures want = test::OracleMine(days, "rood", 2024, true, c.entries, 100h + 15min);
        const CliResult r = RunCli({"stats", "--mine", "--diary", path, "--year", "2024", "--format", "csv"});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
        const QList<QByteArray> lines = r.out.split('\n');
        ASSERT_EQ(lines.size(), 15);
        const auto left = [](const QByteArray& cell) { return seconds{llround(cell.toDouble() * 3600.0)}; };
        for (int m = 0; m < 12; ++m) {
            const QList<QByteArray> f = lines[m + 1].split(',');
            EXPECT_EQ(ReadRow(f), want.months[std::size_t(m)].figures) << "month " << m + 1;
            // leaveLeft is optional, and an empty optional equals no number of seconds, so a
            // balance the oracle did not set cannot pass as 0.
            EXPECT_EQ(left(f.value(23)), want.months[std::size_t(m)].leaveLeft) << "month " << m + 1;
        }
        EXPECT_EQ(ReadRow(lines[13].split(',')), want.total);
        EXPECT_EQ(left(lines[13].split(',').value(23)), want.leaveLeft);
    }

    // The diary's team counts, and --diary= works like --diary.
    QTemporaryDir dir;
    // No entries and no allowance: nothing may set the worker's table apart from the team's, so
    // the two outputs are compared byte for byte.
    const QString path = MakeDiary(dir, "blauw", {});
    const CliResult mine = RunCli({"stats", "--mine", "--diary=" + path, "--year", "2024"});
    const CliResult team = RunCli({"stats", "--team", "blauw", "--year", "2024"});
    ASSERT_EQ(mine.status, 0) << mine.err.constData();
    EXPECT_EQ(mine.out, team.out);
}

// A night that starts on 31 December ends in the next year: São Tomé moved its clocks forward at
// 01:00 on 1 January 2018 and back on 1 January 2019, so those nights lasted 7 and 9 hours.
TEST(CliStats, TheNightIntoTheNewYearHasItsRealLength)
{
    // The hours are written out because the oracle takes its switch nights from the labels in the
    // day list and does not know this zone.
    for (auto [y, hours] : {std::pair{2017, 7}, {2018, 9}}) {
        const QString day = QStringLiteral("%1-12-31").arg(y);
        // The day list tells which team has the night, so no team name is fixed here; column 6 is
        // the night.
        const CliResult d = RunCli({"days", day, day});
        ASSERT_EQ(d.status, 0);
        const QList<QByteArray> f = d.out.split('\n').value(1).split(',');
        ASSERT_EQ(f.size(), 7) << d.out.constData();
        const CliResult r = RunCli({"stats", "--team", QString::fromLatin1(f[6]), "--from", day, "--to", day,
                                    "--timezone", "Africa/Sao_Tome", "--format", "csv"});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QList<QByteArray> total = r.out.split('\n').value(2).split(',');
        ASSERT_EQ(total.value(0), "totaal") << r.out.constData();
        // Cell 3 counts the nights and cell 7 holds their hours; with a single night the latter is
        // the length of that night.
        EXPECT_EQ(total.value(3), "1");
        EXPECT_EQ(total.value(7).toDouble(), hours) << y;
    }
}

// Without a usable diary --mine says in one line how to choose a team and exits 1, making no file;
// arguments are checked before the diary is looked at.
TEST(CliStats, MineWithoutADiaryOrTeam)
{
    // Has to stay empty to the end, so the diaries the cases need are made in another directory.
    QTemporaryDir home;
    // Lists anew at every call. Hidden entries count too, since data directories under HOME
    // usually start with a dot.
    const auto names
        = [&] { return QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    QTemporaryDir other;
    const QString noTeam = MakeDiary(other, nullptr, {Entry(MakeDate(2024, 5, 1), DiaryKind::Leave)});
    const QString junk = other.filePath(QStringLiteral("geen-dagboek"));
    {
        // The block closes the file, so its text is on disk before the program reads it.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("datum,soort\n");
    }
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    // The diary "nergens.sqlite" lies inside home, so a run that creates a missing file when
    // opening it is caught by the check at the end.
    const Case cases[] = {
        {{"stats", "--mine", "--year", "2024"}, 1, "Mijn ploeg"},
        {{"stats", "--mine", "--year", "2024", "--diary", home.filePath("nergens.sqlite")}, 1, "Mijn ploeg"},
        {{"stats", "--mine", "--year", "2024", "--diary", noTeam}, 1, "Mijn ploeg"},
        {{"stats", "--mine", "--year", "2024", "--diary", junk}, 1, "geen dagboek"},
        {{"stats", "--mine", "--team", "rood", "--year", "2024"}, 2, "niet allebei"},
        {{"stats", "--year", "2024", "--diary", noTeam}, 2, "--mine"},
        {{"stats", "--mine", "--year", "0"}, 2, "--year"},
        {{"stats", "--mine", "--year", "2024", "--diary"}, 2, "--diary"},
        {{"stats", "--mine=ja", "--year", "2024"}, 2, "--mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // RunIn and not RunCli, because the first case names no diary and makes the program look
        // in its default place.
        const CliResult r = RunIn(home.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(r.err.startsWith("wendeldag-cli: ")) << r.err.constData();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
    }
    // Looked at once, after all cases: a file left by any of them fails here, and the message
    // lists the names.
    EXPECT_TRUE(names().isEmpty()) << names().join(' ').toStdString();
}
