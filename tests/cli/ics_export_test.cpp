// wendeldag-cli ics, read back by two real iCalendar parsers (python3-icalendar and libical) and
// held against the days CSV and the system's tz database.
#include "diary/diary_store.h"
#include "support/run_cli.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

struct Verdict {
    int status = -1;
    QByteArray out;
    // The verdict line, the last one.
    QByteArray Last() const { return out.trimmed().split('\n').last(); }
};

// One event as libical reads it.
struct LibicalEvent {
    long long start = 0;  // UTC, seconds since 1970
    long long length = 0; // seconds
    QByteArray tzid;      // "-" for floating
    QByteArray trigger;   // alarm trigger in seconds, "-" without one
    QByteArray status;    // "CANCELLED", "-" without one
};

// Reads the file with tests/cli/ical_check.c (libical): parse, restriction check, events.
std::map<QByteArray, LibicalEvent> Libical(const QString& path, QByteArray* verdict)
{
    QProcess p;
    p.start(QStringLiteral(WD_ICAL_CHECK), {path});
    std::map<QByteArray, LibicalEvent> events;
    if (!p.waitForFinished(120000))
        return events;
    const QByteArrayList lines = p.readAllStandardOutput().trimmed().split('\n');
    *verdict = lines.last();
    for (const QByteArray& line : lines) {
        const QByteArrayList f = line.split(' ');
        if (f.size() == 6 && f[0].endsWith("@wendeldag"))
            events[f[0]] = {f[1].toLongLong(), f[2].toLongLong(), f[3], f[4], f[5]};
    }
    return events;
}

// The UTC moment of a wall-clock time on the day of a UID, as Qt reads the system's tz database.
long long QtUtc(const QByteArray& uid, const char* zone, QTime time)
{
    const QDate day = QDate::fromString(QString::fromLatin1(uid.left(8)), QStringLiteral("yyyyMMdd"));
    return QDateTime(day, time, QTimeZone(zone)).toSecsSinceEpoch();
}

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
            ASSERT_TRUE(v.Last().startsWith("OK ")) << v.out.constData();
            // libical: the restriction check passes, the same events, each starting when Qt
            // says the wall clock in Amsterdam shows the shift's start.
            QByteArray verdict;
            const auto events = Libical(ics, &verdict);
            EXPECT_EQ(verdict, "OK " + QByteArray::number(qsizetype(events.size()))) << ics.toStdString();
            EXPECT_EQ("OK " + QByteArray::number(qsizetype(events.size())) + " events", v.Last());
            for (const auto& [uid, e] : events) {
                const int hour = uid[9] == 'O' ? 6 : uid[9] == 'M' ? 14 : 22;
                EXPECT_EQ(e.start, QtUtc(uid, "Europe/Amsterdam", QTime(hour, 0))) << uid.constData();
                EXPECT_EQ(e.tzid, "Europe/Amsterdam");
            }
        }
    }
}

// The nights when summer time starts and ends last 7 and 9 hours for both parsers; floating
// times keep 8 in every night; alarms come before every shift.
TEST_F(IcsExport, SummerTimeNightsAndAlarms)
{
    ASSERT_TRUE(dir.isValid());
    const QString from = "2024-01-01", to = "2024-12-31";
    const QString csv = DaysCsv(from, to);
    struct Case {
        const char* team;
        QStringList options;
        const char* zone;
        std::map<QByteArray, long long> odd; // nights not 8 hours long
        const char* trigger;
    };
    // clang-format off
    const Case cases[] = {
        {"geel", {}, "Europe/Amsterdam", {{"20240330-N-geel@wendeldag", 7 * 3600}, {"20241026-N-geel@wendeldag", 9 * 3600}}, "-"},
        {"geel", {"--alarm", "45"}, "Europe/Amsterdam", {{"20240330-N-geel@wendeldag", 7 * 3600}, {"20241026-N-geel@wendeldag", 9 * 3600}}, "-2700"},
        {"wit", {"--timezone", "America/New_York", "--alarm", "0"}, "America/New_York", {{"20240309-N-wit@wendeldag", 7 * 3600}}, "0"},
        {"geel", {"--timezone", "floating", "--alarm", "10080"}, "floating", {}, "-604800"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QString ics = Path(QStringLiteral("%1_%2.ics").arg(c.team, c.options.join('_').replace('/', '_')));
        const CliResult r
            = RunCli(QStringList{"ics", "--team", c.team, "--from", from, "--to", to, "-o", ics} + c.options);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const Verdict v = Check({"roster", ics, csv, c.team, "--zone", c.zone});
        EXPECT_EQ(v.status, 0) << c.zone << ": " << v.out.constData();
        QByteArrayList pythonOdd;
        for (const auto& [uid, length] : c.odd)
            pythonOdd << uid + " " + QByteArray::number(length);
        EXPECT_EQ(v.out.trimmed().split('\n').mid(0, pythonOdd.size()), pythonOdd) << v.out.constData();
        QByteArray verdict;
        const auto events = Libical(ics, &verdict);
        EXPECT_EQ(verdict, "OK " + QByteArray::number(qsizetype(events.size()))) << c.zone;
        ASSERT_GT(events.size(), 200u);
        for (const auto& [uid, e] : events) {
            const auto odd = c.odd.find(uid);
            EXPECT_EQ(e.length, odd == c.odd.end() ? 8 * 3600 : odd->second) << c.zone << " " << uid.constData();
            EXPECT_EQ(e.tzid, c.zone == std::string("floating") ? "-" : c.zone);
            EXPECT_EQ(e.trigger, c.trigger);
        }
    }
}

// Other shift times, an end on the next day and the first and last dates of the calendar: the
// last night ends in the year 10000 and is written with a DURATION. python3-icalendar reads
// zoned times through pytz, which cannot place a time on the first or last day of the calendar
// (it looks a day to either side); there it reads the floating export, and libical the zoned one.
TEST_F(IcsExport, ShiftTimesAndTheLastNight)
{
    ASSERT_TRUE(dir.isValid());
    const QString times = "N=23:00-07:30,O=07:00-15:00";
    const std::map<char, std::pair<QTime, long long>> shifts
        = {{'O', {QTime(7, 0), 8 * 3600}}, {'M', {QTime(14, 0), 8 * 3600}}, {'N', {QTime(23, 0), 8 * 3600 + 1800}}};
    for (const auto& [from, to] : {std::pair{"1999-02-20", "1999-03-05"}, std::pair{"9999-12-20", "9999-12-31"},
                                   std::pair{"0001-01-01", "0001-01-20"}}) {
        const QString csv = DaysCsv(from, to);
        const bool edge = QString(from).startsWith("1999") == false;
        for (const char* team : {"rood", "blauw"}) {
            for (const char* zone : {"Europe/Amsterdam", "floating"}) {
                const QString ics
                    = Path(QStringLiteral("%1_%2_%3.ics").arg(team, from, QString(zone).replace('/', '_')));
                const CliResult r = RunCli({"ics", "--team", team, "--from", from, "--to", to, "--times", times,
                                            "--timezone", zone, "-o", ics});
                ASSERT_EQ(r.status, 0) << r.err.constData();
                if (!edge || zone == std::string("floating")) {
                    const Verdict v = Check({"roster", ics, csv, team, times, "--zone", zone});
                    EXPECT_EQ(v.status, 0) << team << " " << from << " " << zone << ": " << v.out.constData();
                }
                QByteArray verdict;
                const auto events = Libical(ics, &verdict);
                EXPECT_TRUE(verdict.startsWith("OK ")) << verdict.constData();
                ASSERT_FALSE(events.empty());
                if (zone == std::string("floating"))
                    continue;
                for (const auto& [uid, e] : events) {
                    const auto& [start, length] = shifts.at(uid[9]);
                    EXPECT_EQ(e.start, QtUtc(uid, zone, start)) << uid.constData();
                    EXPECT_EQ(e.length, length) << uid.constData();
                }
            }
        }
    }
    QFile last(Path("blauw_9999-12-20_Europe_Amsterdam.ics"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    const QByteArray text = last.readAll();
    EXPECT_TRUE(text.contains("UID:99991231-N-blauw@wendeldag\r\nDTSTAMP:")) << text.constData();
    EXPECT_TRUE(text.contains("DTSTART;TZID=Europe/Amsterdam:99991231T230000\r\nDURATION:PT8H30M\r\n"))
        << text.constData();
}

// A newer export, over another range or in another zone, names the same shifts with the same
// UIDs and a later DTSTAMP, so a calendar that imports it updates them instead of adding twins.
TEST_F(IcsExport, ReExportKeepsTheUids)
{
    ASSERT_TRUE(dir.isValid());
    const auto read = [&](const QString& name, const QString& from, const QString& to, const QString& zone) {
        const CliResult r
            = RunCli({"ics", "--team", "geel", "--from", from, "--to", to, "--timezone", zone, "-o", Path(name)});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        QByteArray verdict;
        const auto events = Libical(Path(name), &verdict);
        EXPECT_TRUE(verdict.startsWith("OK ")) << verdict.constData();
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        const qsizetype at = text.indexOf("DTSTAMP:");
        return std::pair{events, text.mid(at + 8, 16)};
    };
    const auto [narrow, oldStamp] = read("narrow.ics", "2024-02-01", "2024-02-29", "floating");
    QThread::sleep(1);
    for (const char* zone : {"Europe/Amsterdam", "Asia/Tokyo", "floating"}) {
        const auto [wide, newStamp] = read(QStringLiteral("wide_%1.ics").arg(QString(zone).replace('/', '_')),
                                           "2024-01-01", "2024-03-31", zone);
        EXPECT_GT(newStamp, oldStamp);
        ASSERT_FALSE(narrow.empty());
        for (const auto& [uid, e] : narrow)
            EXPECT_EQ(wide.count(uid), 1u) << zone << " " << uid.constData();
        std::map<QByteArray, int> imported; // a calendar that keys its events by UID
        for (const auto* file : {&narrow, &wide})
            for (const auto& [uid, e] : *file)
                ++imported[uid];
        EXPECT_EQ(imported.size(), wide.size()) << zone;
    }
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
        QStringList{"ics"} + ok + QStringList{"--timezone", "Europe/Amsterdm", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--timezone", "", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--timezone", "Floating", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--alarm", "-5", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--alarm", "10081", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--alarm", "05", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--alarm", "+5", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--alarm", " 5", "-o", out},
        QStringList{"ics"} + ok + QStringList{"--alarm", "", "-o", out},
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
    EXPECT_TRUE(help.out.simplified().contains("de tijden zijn de tijden op de klok in die zone"))
        << help.out.constData();
}

// --- The worker's own shifts (--mine): the diary's team with its entries applied.

namespace {

wd::DiaryEntry Entry(int m, int d, wd::DiaryKind k, std::optional<wd::Shift> s = {}, std::string text = {})
{
    wd::DiaryEntry e;
    e.date = wd::MakeDate(2024, unsigned(m), unsigned(d));
    e.kind = k;
    e.shift = s;
    e.text = std::move(text);
    return e;
}

// One event as python3-icalendar reads it.
struct Dumped {
    QString summary, description, start;
    int length = 0;
    QString transp;
    QString status;
};

std::map<QString, Dumped> Dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(WD_PYTHON3), {QStringLiteral(WD_SOURCE_DIR "/tests/cli/ics_check.py"), "dump", path});
    std::map<QString, Dumped> out;
    if (!p.waitForFinished(120000))
        return out;
    const QByteArrayList lines = p.readAllStandardOutput().trimmed().split('\n');
    EXPECT_TRUE(lines.last().startsWith("OK ")) << lines.last().constData() << p.readAllStandardError().constData();
    for (const QByteArray& line : lines) {
        const QJsonArray a = QJsonDocument::fromJson(line).array();
        if (a.size() == 7)
            out[a[0].toString()]
                = {a[1].toString(), a[2].toString(), a[3].toString(), a[4].toInt(), a[5].toString(), a[6].toString()};
    }
    return out;
}

} // namespace

// Rood in March 2024, read back by both parsers and held against the days CSV: leave cancels
// the morning of the 12th and shows as a whole day "Verlof", a swap turns the 13th into an
// afternoon under the morning's UID (so a re-import moves it), the free spring-switch night of
// the 30th gets a swapped night and an extra one (7 hours each) under their entries' UIDs, and a
// note becomes a whole day with its text as the summary, commas, semicolons, a backslash and a
// line break kept, and its hours in the description.
TEST_F(IcsExport, MineFollowsTheDiary)
{
    ASSERT_TRUE(dir.isValid());
    using K = wd::DiaryKind;
    using S = wd::Shift;
    const std::string noteText = "tandarts, 09:00; pas\\mee\nen de brief";
    std::vector<wd::DiaryEntry> entries = {
        Entry(3, 12, K::Leave),
        Entry(3, 13, K::Swap, S::Afternoon, "met Piet"),
        Entry(3, 30, K::Swap, S::Night),
        Entry(3, 30, K::ExtraShift, S::Night, "inval"),
        Entry(3, 15, K::Note, {}, noteText),
    };
    entries[4].hours = 1.5;
    const QString diaryPath = Path("dagboek.sqlite");
    {
        wd::diary::DiaryStore store(diaryPath.toStdString());
        ASSERT_FALSE(store.SetMyTeam(*wd::TeamOfName("rood")));
        for (wd::DiaryEntry& e : entries)
            ASSERT_FALSE(store.Add(e));
    }

    // Expected: rood's shifts from the days CSV, then the entries by hand.
    std::map<QString, QString> want; // UID -> summary
    const char* summaries[] = {"Ochtenddienst (O)", "Middagdienst (M)", "Nachtdienst (N)"};
    const char letters[] = "OMN";
    {
        QFile days(DaysCsv("2024-03-01", "2024-03-31"));
        ASSERT_TRUE(days.open(QIODevice::ReadOnly));
        days.readLine();
        while (!days.atEnd()) {
            const QByteArrayList f = days.readLine().trimmed().split(',');
            ASSERT_EQ(f.size(), 7);
            for (int s = 0; s < 3; ++s)
                if (f[4 + s] == "rood")
                    want[QString(f[0]).remove('-') + '-' + letters[s] + "-mijn@wendeldag"] = summaries[s];
        }
    }
    ASSERT_EQ(want.erase("20240312-O-mijn@wendeldag"), 1u) << "rota of the fixture changed";
    ASSERT_EQ(want.count("20240313-O-mijn@wendeldag"), 1u);
    ASSERT_EQ(want.count("20240330-N-mijn@wendeldag"), 0u);
    const auto uid = [&](const char* day, const char* word, std::size_t i) {
        return QStringLiteral("%1-%2-%3-mijn@wendeldag").arg(day, word).arg(entries[i].id);
    };
    want[uid("20240312", "verlof", 0)] = "Verlof";
    want["20240313-O-mijn@wendeldag"] = summaries[1]; // the swapped shift keeps its UID: it moves
    const QString swapUid = uid("20240330", "ruil", 2), extraUid = uid("20240330", "extra", 3);
    want[swapUid] = summaries[2];
    want[extraUid] = summaries[2];
    const QString noteUid = uid("20240315", "notitie", 4);
    want[noteUid] = "tandarts, 09:00; pas\\mee";

    const QString out = Path("mijn.ics");
    const CliResult r = RunCli({"ics", "--mine", "--diary", diaryPath, "--from", "2024-03-01", "--to", "2024-03-31",
                                "--alarm", "30", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const std::map<QString, Dumped> events = Dump(out);
    std::map<QString, QString> got;
    std::set<QString> cancelled;
    for (const auto& [id, e] : events) {
        if (e.status == "CANCELLED")
            cancelled.insert(id);
        else
            got[id] = e.summary;
    }
    EXPECT_EQ(got, want);
    // The rota's morning the leave took is cancelled under its old UID.
    EXPECT_EQ(cancelled, std::set<QString>{"20240312-O-mijn@wendeldag"});
    EXPECT_EQ(events.at(uid("20240312", "verlof", 0)).start, "DATE 2024-03-12");
    EXPECT_EQ(events.at("20240313-O-mijn@wendeldag").description, "Ruil: met Piet");
    EXPECT_EQ(events.at("20240313-O-mijn@wendeldag").start, "2024-03-13T13:00:00+00:00");
    EXPECT_EQ(events.at(extraUid).description, "Extra dienst: inval");
    EXPECT_EQ(events.at("20240302-N-mijn@wendeldag").description, "Ploeg rood");
    const Dumped& note = events.at(noteUid);
    EXPECT_EQ(note.description, QString::fromStdString("1,5 uur\n" + noteText));
    EXPECT_EQ(note.start, "DATE 2024-03-15");
    EXPECT_EQ(note.length, 86400);
    EXPECT_EQ(note.transp, "TRANSPARENT");

    QByteArray verdict;
    const auto lib = Libical(out, &verdict);
    EXPECT_TRUE(verdict.startsWith("OK ")) << verdict.constData();
    EXPECT_EQ(lib.size(), want.size() + cancelled.size());
    for (const QString& id : {swapUid, extraUid}) {
        const QByteArray u = id.toUtf8();
        ASSERT_EQ(lib.count(u), 1u) << u.constData();
        EXPECT_EQ(lib.at(u).length, 7 * 3600) << u.constData();
        EXPECT_EQ(lib.at(u).start, QtUtc(u, "Europe/Amsterdam", QTime(22, 0)));
        EXPECT_EQ(lib.at(u).trigger, "-1800");
        EXPECT_EQ(lib.at(u).status, "-");
    }
    ASSERT_EQ(lib.count("20240312-O-mijn@wendeldag"), 1u);
    EXPECT_EQ(lib.at("20240312-O-mijn@wendeldag").status, "CANCELLED");
    EXPECT_EQ(lib.at("20240312-O-mijn@wendeldag").trigger, "-") << "no reminder for a cancelled shift";
    ASSERT_EQ(lib.count(noteUid.toUtf8()), 1u);
    EXPECT_EQ(lib.at(noteUid.toUtf8()).length, 86400);
    EXPECT_EQ(lib.at(noteUid.toUtf8()).trigger, "-");
    EXPECT_EQ(lib.at(noteUid.toUtf8()).tzid, "-");

    // Without a diary: one line, status 1, no file; both --team and --mine: status 2.
    const QString none = Path("geen.ics");
    const CliResult missing = RunCli(
        {"ics", "--mine", "--diary", Path("nergens.sqlite"), "--from", "2024-03-01", "--to", "2024-03-31", "-o", none});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.count('\n'), 1) << missing.err.constData();
    EXPECT_TRUE(missing.err.contains("Mijn ploeg")) << missing.err.constData();
    const CliResult both = RunCli({"ics", "--mine", "--team", "rood", "--diary", diaryPath, "--from", "2024-03-01",
                                   "--to", "2024-03-31", "-o", none});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.count('\n'), 1) << both.err.constData();
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_FALSE(QFile::exists(Path("nergens.sqlite")));
}

// A calendar that keys events by UID, fed the export before and after a swap and an extra shift:
// the swapped shift replaces its event (same UID, new time), nothing is doubled.
TEST_F(IcsExport, MineReExportAfterASwapUpdatesInsteadOfDoubling)
{
    ASSERT_TRUE(dir.isValid());
    const QString diaryPath = Path("dagboek.sqlite");
    wd::diary::DiaryStore store(diaryPath.toStdString());
    ASSERT_FALSE(store.SetMyTeam(*wd::TeamOfName("rood")));
    wd::DiaryEntry note = Entry(3, 1, wd::DiaryKind::Note, {}, "begin");
    ASSERT_FALSE(store.Add(note)); // the file is made with its first entry
    const auto exportTo = [&](const QString& name) {
        const CliResult r = RunCli(
            {"ics", "--mine", "--diary", diaryPath, "--from", "2024-03-01", "--to", "2024-03-31", "-o", Path(name)});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return Dump(Path(name));
    };
    const std::map<QString, Dumped> before = exportTo("voor.ics");
    wd::DiaryEntry swap = Entry(3, 13, wd::DiaryKind::Swap, wd::Shift::Night);
    wd::DiaryEntry extra = Entry(3, 30, wd::DiaryKind::ExtraShift, wd::Shift::Morning);
    note.text = "begin, verzet";
    ASSERT_FALSE(store.Add(swap));
    ASSERT_FALSE(store.Add(extra));
    ASSERT_FALSE(store.Update(note));
    const std::map<QString, Dumped> after = exportTo("na.ics");

    std::map<QString, Dumped> calendar = before;
    for (const auto& [uid, e] : after)
        calendar[uid] = e;
    EXPECT_EQ(calendar.size(), after.size());
    EXPECT_EQ(after.size(), before.size() + 1);
    const QString swapped = "20240313-O-mijn@wendeldag";
    ASSERT_EQ(before.count(swapped), 1u);
    EXPECT_EQ(before.at(swapped).start, "2024-03-13T05:00:00+00:00");
    EXPECT_EQ(calendar.at(swapped).start, "2024-03-13T21:00:00+00:00");
    EXPECT_EQ(calendar.at(swapped).summary, "Nachtdienst (N)");
    EXPECT_EQ(calendar.at(QStringLiteral("20240301-notitie-%1-mijn@wendeldag").arg(note.id)).summary, "begin, verzet");
}

namespace {

// The calendar after importing the files in turn, keyed by UID, as python3-icalendar reads them
// (tests/cli/ics_check.py merge): UID -> "summary @ start".
std::map<QString, QString> Merged(const QStringList& files)
{
    QProcess p;
    p.start(QStringLiteral(WD_PYTHON3),
            QStringList{QStringLiteral(WD_SOURCE_DIR "/tests/cli/ics_check.py"), "merge"} + files);
    std::map<QString, QString> out;
    if (!p.waitForFinished(120000))
        return out;
    const QByteArrayList lines = p.readAllStandardOutput().trimmed().split('\n');
    EXPECT_TRUE(lines.last().startsWith("OK ")) << lines.last().constData();
    for (const QByteArray& line : lines) {
        const QJsonArray a = QJsonDocument::fromJson(line).array();
        if (a.size() == 4)
            out[a[0].toString()] = a[1].toString() + " @ " + a[3].toString();
    }
    return out;
}

} // namespace

// The phone follows the diary through re-imports: after each change of a table (leave on a shift
// day and on a free day, a swap onto a free day changed from N to O, an extra shift changed from
// O to M, a note edited and removed, leave removed again, a swap removed, an extra shift turned
// into a note), the calendar that imported every export so far, merged by UID, holds exactly
// what the latest export holds: nothing doubled, nothing stale. Read by python3-icalendar and by
// libical alike.
TEST_F(IcsExport, MineReImportsFollowEveryChangeOfTheDiary)
{
    ASSERT_TRUE(dir.isValid());
    using K = wd::DiaryKind;
    using S = wd::Shift;
    const QString diaryPath = Path("dagboek.sqlite");
    wd::diary::DiaryStore store(diaryPath.toStdString());
    ASSERT_FALSE(store.SetMyTeam(*wd::TeamOfName("rood")));
    // Rood in March 2024: mornings 12-14, afternoons 22-24, free on the 5th, 10th and 15th.
    wd::DiaryEntry note = Entry(3, 15, K::Note, {}, "tandarts");
    wd::DiaryEntry leaveWorked = Entry(3, 12, K::Leave, {}, "vakantie");
    wd::DiaryEntry leaveFree = Entry(3, 10, K::Leave, {}, "vrij");
    wd::DiaryEntry swap = Entry(3, 5, K::Swap, S::Night, "met Piet");
    wd::DiaryEntry extra = Entry(3, 22, K::ExtraShift, S::Morning);
    wd::DiaryEntry sick = Entry(3, 23, K::Sick);
    ASSERT_FALSE(store.Add(note));

    // What a day shows on the phone: its events' summaries, sorted.
    const auto day = [](const std::map<QString, QString>& cal, const QString& date) {
        QStringList shown;
        for (const auto& [uid, what] : cal)
            if (uid.startsWith(date))
                shown << what;
        shown.sort();
        return shown;
    };
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::map<QString, QStringList> days; // date -> what the phone shows
    };
    const QString morning12 = "Ochtenddienst (O) @ 2024-03-12T05:00:00+00:00";
    const Step steps[] = {
        {"a note only", [] {}, {{"20240312", {morning12}}, {"20240315", {"tandarts @ DATE 2024-03-15"}}}},
        {"leave on a shift day and a free day, a swap onto a free day, an extra shift, sick on a shift day",
         [&] {
             for (wd::DiaryEntry* e : {&leaveWorked, &leaveFree, &swap, &extra, &sick})
                 ASSERT_FALSE(store.Add(*e));
         },
         {{"20240312", {"Verlof: vakantie @ DATE 2024-03-12"}},
          {"20240310", {"Verlof: vrij @ DATE 2024-03-10"}},
          {"20240305", {"Nachtdienst (N) @ 2024-03-05T21:00:00+00:00"}},
          {"20240322",
           {"Middagdienst (M) @ 2024-03-22T13:00:00+00:00", "Ochtenddienst (O) @ 2024-03-22T05:00:00+00:00"}},
          {"20240323", {"Ziek @ DATE 2024-03-23"}}}},
        {"the swap changed from N to O, the extra shift from O to M, the note edited",
         [&] {
             swap.shift = S::Morning;
             extra.shift = S::Afternoon;
             note.text = "tandarts 10:00";
             note.hours = 1.5;
             for (wd::DiaryEntry* e : {&swap, &extra, &note})
                 ASSERT_FALSE(store.Update(*e));
         },
         {{"20240305", {"Ochtenddienst (O) @ 2024-03-05T05:00:00+00:00"}},
          {"20240322",
           {"Middagdienst (M) @ 2024-03-22T13:00:00+00:00", "Middagdienst (M) @ 2024-03-22T13:00:00+00:00"}},
          {"20240315", {"tandarts 10:00 @ DATE 2024-03-15"}}}},
        {"the note removed, the leave on the shift day removed again",
         [&] {
             ASSERT_FALSE(store.Remove(note.id));
             ASSERT_FALSE(store.Remove(leaveWorked.id));
         },
         {{"20240312", {morning12}}, {"20240315", {}}, {"20240310", {"Verlof: vrij @ DATE 2024-03-10"}}}},
        {"the swap removed, the extra shift turned into a note, sick day removed",
         [&] {
             ASSERT_FALSE(store.Remove(swap.id));
             extra.kind = K::Note;
             extra.shift.reset();
             extra.text = "toch geen extra";
             ASSERT_FALSE(store.Update(extra));
             ASSERT_FALSE(store.Remove(sick.id));
         },
         {{"20240305", {}},
          {"20240322", {"Middagdienst (M) @ 2024-03-22T13:00:00+00:00", "toch geen extra @ DATE 2024-03-22"}},
          {"20240323", {"Middagdienst (M) @ 2024-03-23T13:00:00+00:00"}}}},
    };
    QStringList files;
    std::map<QByteArray, QByteArray> libical; // UID -> summary-free marker, merged as libical reads
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        const QString file = Path(QStringLiteral("stap%1.ics").arg(files.size()));
        const CliResult r
            = RunCli({"ics", "--mine", "--diary", diaryPath, "--from", "2024-03-01", "--to", "2024-03-31", "-o", file});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        files << file;

        // The latest export on its own: what a fresh calendar would show.
        std::map<QString, QString> fresh;
        for (const auto& [uid, e] : Dump(file))
            if (e.status != "CANCELLED")
                fresh[uid] = e.summary + " @ " + e.start;
        const std::map<QString, QString> merged = Merged(files);
        EXPECT_EQ(merged, fresh);
        for (const auto& [date, shown] : step.days)
            EXPECT_EQ(day(merged, date), shown) << date.toStdString();

        QByteArray verdict;
        for (const auto& [uid, e] : Libical(file, &verdict)) {
            if (e.status == "CANCELLED")
                libical.erase(uid);
            else
                libical[uid] = e.status;
        }
        EXPECT_TRUE(verdict.startsWith("OK ")) << verdict.constData();
        std::set<QString> libUids, pyUids;
        for (const auto& [uid, s] : libical)
            libUids.insert(QString::fromUtf8(uid));
        for (const auto& [uid, s] : merged)
            pyUids.insert(uid);
        EXPECT_EQ(libUids, pyUids);
    }
}
