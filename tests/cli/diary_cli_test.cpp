/*
 * Runs the diary commands as separate processes on temporary diaries and checks their output, exit
 * status and the files they leave. Tests fill a diary through DiaryStore or through the commands,
 * send it along export and import to a second diary, and compare the bytes or read the entries
 * back through DiaryStore. Within a test, runs often share a diary on disk, so their order
 * matters: a count or setting expected later rests on what earlier runs stored. The last test has
 * a store and an import process write to one diary at the same time.
 */
#include "diary/diary_csv.h"
#include "diary/diary_store.h"
#include "rules/hours_text.h"
#include "support/files.h"
#include "support/run_cli.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace wd;
using namespace wd::diary;

namespace {

// Makes the same entries for the same seed, because mt19937's sequence is fixed by the standard
// and % is used instead of a library distribution, whose results may differ between libraries.
// Dates fall in the 730 days of 2026 and 2027. The texts hold what CSV must quote or keep: commas,
// quotes, a line break, outer spaces, an empty text and letters outside ASCII.
std::vector<DiaryEntry> SomeEntries(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    const char* texts[] = {"tandarts",
                           "ruil met Piet",
                           "a,b",
                           "\"citaat\"",
                           "twee\r\nregels",
                           "'; DROP TABLE entry; --",
                           "\xC3\xA9\xC3\xA9n",
                           "",
                           "=SOM(A1)",
                           " spatie "};
    std::vector<DiaryEntry> out;
    for (int i = 0; i < n; ++i) {
        DiaryEntry e;
        e.date = MakeDate(2026, 1, 1) + std::chrono::days{int(rng() % 730)};
        e.kind = DiaryKinds[rng() % 5];
        if (DiaryKindTakesShift(e.kind))
            e.shift = Shift::Afternoon;
        // About half the entries have hours, from 0 to 96 / 4 = 24 in quarters; the others leave
        // them empty, which is not the same as 0.
        if (rng() % 2)
            e.hours = double(rng() % 97) / 4.0;
        e.text = texts[rng() % std::size(texts)];
        out.push_back(e);
    }
    return out;
}

} // namespace

// Without a diary, list and export show only the header and create nothing in HOME.
TEST(CliDiary, NoDiaryCreatesNothing)
{
    QTemporaryDir home;
    QProcess p;
    // With HOME in an empty directory and XDG_DATA_HOME gone, the default place for data falls
    // under HOME, where a diary made by accident would be seen.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.remove("XDG_DATA_HOME");
    p.setProcessEnvironment(env);
    const QString out = home.filePath("uit.csv");
    for (const QStringList& args : {QStringList{"diary", "list"}, QStringList{"diary", "export", "-o", out}}) {
        p.start(CliPath(), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        if (args[1] == "list") {
            EXPECT_EQ(p.readAllStandardOutput(), "datum,soort,dienst,uren,tekst\r\n");
        }
    }
    EXPECT_EQ(ReadFile(out), "datum,soort,dienst,uren,tekst\r\n");
    // QDir::Hidden is needed to see names with a leading dot, such as .local, where a default data
    // directory would start.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"uit.csv"});
}

// Export, import into an empty diary and export again gives the same bytes; a real CSV reader
// (Python's csv module) reads the export as the entries; a second import adds nothing.
TEST(CliDiary, ExportImportRoundTrip)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.sqlite"), b = dir.filePath("b.sqlite");
    const auto entries = SomeEntries(400, 7);
    {
        DiaryStore store(a.toStdString());
        ASSERT_EQ(store.Import(entries).error, std::nullopt);
    }
    const QString csv1 = dir.filePath("1.csv"), csv2 = dir.filePath("2.csv");
    CliResult r = RunCli({"diary", "export", "-o", csv1, "--diary", a});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    r = RunCli({"diary", "import", csv1, "--diary", b});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("400 dagboekregels ingelezen, 0 ")) << r.out.constData();
    r = RunCli({"diary", "export", "-o", csv2, "--diary", b});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(ReadFile(csv1), ReadFile(csv2));

    r = RunCli({"diary", "import", csv1, "--diary", b});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("0 dagboekregels ingelezen, 400 ")) << r.out.constData();
    EXPECT_EQ(RunCli({"diary", "list", "--diary", b}).out, ReadFile(csv1));

    // Through a pipe, which hands the text over in pieces: a file far larger than a pipe holds.
    {
        QByteArray big = ReadFile(csv1);
        // The records are cut off after the header's line end, so that the header stands only once
        // in the big file. The import then counts 3,600 added and 0 known: equal records within
        // one file each become an entry, and only entries the diary held before the import are
        // skipped.
        const QByteArray records = big.mid(big.indexOf('\n') + 1);
        for (int i = 0; i < 8; ++i)
            big += records; // 3,600 entries, each of the 400 nine times
        ASSERT_GT(big.size(), 1 << 16);
        const QString file = dir.filePath("big.csv"), c = dir.filePath("c.sqlite");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(big) == big.size());
        f.close();
        QProcess p;
        // The word sh after the script fills $0, so file, program and diary arrive as $1, $2 and
        // $3, and paths with spaces survive the quotes. A pipeline's exit status is that of its
        // last command, here the import.
        p.start("sh", {"-c", "cat \"$1\" | \"$2\" diary import - --diary \"$3\"", "sh", file, CliPath(), c});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_TRUE(p.readAllStandardOutput().startsWith("3600 dagboekregels ingelezen, 0 "));
    }

    // Python's csv reader against the stored entries, field by field.
    QProcess py;
    // newline='' keeps the \r\n inside quoted texts as it is. The control characters 0x1e and 0x1f
    // separate records and fields because no test text holds them, unlike commas and line breaks,
    // and writing bytes to the buffer avoids a change of encoding or line ends.
    py.start(WD_PYTHON3,
             {"-c",
              "import csv,sys\n"
              "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
              "sys.stdout.buffer.write('\\x1e'.join('\\x1f'.join(r) for r in rows).encode())",
              csv1});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QList<QByteArray> rows = py.readAllStandardOutput().split('\x1e');
    const auto stored = DiaryStore(b.toStdString()).Entries(kFirstDate, kLastDate);
    ASSERT_EQ(std::size_t(rows.size()), stored.size() + 1);
    // The literals are split because a hex escape takes every hex digit that follows: \x1f
    // directly before dienst would also take the d.
    EXPECT_EQ(rows[0],
              "datum\x1f"
              "soort\x1f"
              "dienst\x1f"
              "uren\x1f"
              "tekst");
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto& e = stored[i];
        const std::chrono::year_month_day ymd{e.date};
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        const std::string want = std::string(date) + "\x1f" + std::string(DiaryKindName(e.kind)) + "\x1f"
            + (e.shift ? std::string(ShiftLetter(*e.shift)) : "") + "\x1f" + (e.hours ? FileHours(*e.hours) : "")
            + "\x1f" + e.text;
        EXPECT_EQ(rows[qsizetype(i + 1)].toStdString(), want) << i;
    }
}

// Hours of every decimal length import accepts, the smallest a double holds and random ones come
// back from export and import as exactly the same numbers (0.0001 was once written "1e-04").
TEST(CliDiary, HoursOfEveryLengthSurviveExportAndImport)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.sqlite"), b = dir.filePath("b.sqlite");
    std::vector<double> hours
        = {0.0001, 7.123456789, std::numeric_limits<double>::denorm_min(), std::nextafter(24.0, 0.0), 0.0, 24.0};
    const std::string digits = "12345678909876543211234567890987654321";
    std::string err;
    // Each n gives two texts with n decimals: for 3 these are 7.123 and 0.003. With 38 digits that
    // goes well past the 17 significant digits that are enough to tell doubles apart. value()
    // throws when ParseHours refuses a text, which fails the test.
    for (std::size_t n = 1; n <= digits.size(); ++n)
        for (const std::string& text : {"7." + digits.substr(0, n), "0." + std::string(n - 1, '0') + "3"})
            hours.push_back(ParseHours(text, &err).value());
    std::mt19937_64 rng(20);
    std::uniform_real_distribution<double> any(0.0, 24.0);
    for (int i = 0; i < 200; ++i)
        hours.push_back(any(rng));
    std::vector<DiaryEntry> entries;
    // One date per value keeps the entries in the order of hours, so that back[i] below belongs to
    // hours[i]; the 282 values run from 1 January to 9 October 2026.
    for (std::size_t i = 0; i < hours.size(); ++i)
        entries.push_back({0, MakeDate(2026, 1, 1) + std::chrono::days{int(i)}, DiaryKind::ExtraShift, Shift::Night,
                           hours[i], "uren"});
    ASSERT_EQ(DiaryStore(a.toStdString()).Import(entries).error, std::nullopt);

    const QString csv1 = dir.filePath("1.csv"), csv2 = dir.filePath("2.csv");
    CliResult r = RunCli({"diary", "export", "-o", csv1, "--diary", a});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    r = RunCli({"diary", "import", csv1, "--diary", b});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto back = DiaryStore(b.toStdString()).Entries(kFirstDate, kLastDate);
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        ASSERT_TRUE(back[i].hours);
        // Compares the bits, since == would take 0.0 and -0.0 as equal and hide a changed sign.
        EXPECT_EQ(std::memcmp(&*back[i].hours, &hours[i], sizeof(double)), 0) << FileHours(hours[i]);
    }
    ASSERT_EQ(RunCli({"diary", "export", "-o", csv2, "--diary", b}).status, 0);
    EXPECT_EQ(ReadFile(csv1), ReadFile(csv2));
    EXPECT_TRUE(ReadFile(csv1).contains(",0.0001,")) << "0.0001 is written as people type it";
}

// "Mijn ploeg" and the leave allowance are set and read on the command line, travel in the export
// and come back exactly, so that stats --mine and ics --mine work on a restored diary; an
// export made before settings existed still imports and leaves the diary's settings alone.
TEST(CliDiary, SettingsOnTheCommandLineAndThroughARestore)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.sqlite"), b = dir.filePath("b.sqlite"), csv = dir.filePath("a.csv");
    // Asking for a team that isn't set ends with status 1 and names the command that sets it;
    // status 2 further down is for bad arguments.
    CliResult r = RunCli({"diary", "team", "--diary", a});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("diary team PLOEG")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(a)) << "asking makes no diary";
    EXPECT_EQ(RunCli({"diary", "allowance", "--clear", "--diary", a}).status, 0);
    EXPECT_FALSE(QFile::exists(a));
    // Each of these is refused without a diary being made, as the missing file shows afterwards.
    // 1e3 is a number to many parsers but not accepted here, and a value together with --clear
    // contradicts itself.
    for (const QStringList& bad :
         {QStringList{"diary", "team", "paars"}, QStringList{"diary", "team", "rood", "wit"},
          QStringList{"diary", "allowance", "8784.5"}, QStringList{"diary", "allowance", "-1"},
          QStringList{"diary", "allowance", "1e3"}, QStringList{"diary", "allowance", "8", "--clear"}}) {
        r = RunCli(bad + QStringList{"--diary", a});
        EXPECT_EQ(r.status, 2) << bad.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    }
    EXPECT_FALSE(QFile::exists(a));

    // Set without a display: the diary is made for it.
    ASSERT_EQ(RunCli({"diary", "team", "geel", "--diary", a}).status, 0);
    // The decimal comma is accepted on the way in; the value is printed back with a point.
    ASSERT_EQ(RunCli({"diary", "allowance", "187,123456789", "--diary", a}).status, 0);
    EXPECT_EQ(RunCli({"diary", "team", "--diary", a}).out, "geel\n");
    EXPECT_EQ(RunCli({"diary", "allowance", "--diary", a}).out, "187.123456789\n");
    {
        DiaryStore store(a.toStdString());
        EXPECT_EQ(store.MyTeam()->colour, clYellow);
        EXPECT_EQ(store.LeaveAllowance(), 187.123456789);
        // Eight hours of leave in 2024 bring the balance to 187.123456789 - 8 = 179.123456789,
        // which stats shows as 179,12 below.
        auto e = DiaryEntry{0, MakeDate(2024, 3, 4), DiaryKind::Leave, {}, 8.0, "vakantie"};
        ASSERT_EQ(store.Add(e), std::nullopt);
    }
    const CliResult statsBefore = RunCli({"stats", "--mine", "--year", "2024", "--diary", a});
    ASSERT_EQ(statsBefore.status, 0) << statsBefore.err.constData();
    EXPECT_TRUE(statsBefore.out.contains("179,12")) << statsBefore.out.constData();

    // Restore into a fresh diary: everything back, stats the same, the export the same bytes.
    ASSERT_EQ(RunCli({"diary", "export", "-o", csv, "--diary", a}).status, 0);
    r = RunCli({"diary", "import", csv, "--diary", b});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("Mijn ploeg: geel.")) << r.out.constData();
    const CliResult statsAfter = RunCli({"stats", "--mine", "--year", "2024", "--diary", b});
    ASSERT_EQ(statsAfter.status, 0) << statsAfter.err.constData();
    EXPECT_EQ(statsAfter.out, statsBefore.out);
    EXPECT_EQ(RunCli({"ics", "--mine", "--from", "2024-01-01", "--to", "2024-01-31", "-o", dir.filePath("m.ics"),
                      "--diary", b})
                  .status,
              0);
    r = RunCli({"diary", "export", "-o", "-", "--diary", b});
    EXPECT_EQ(r.out, ReadFile(csv));
    EXPECT_EQ(DiaryStore(b.toStdString()).LeaveAllowance(), 187.123456789);

    // An older export, without settings, adds its entries and keeps the diary's team.
    WriteFile(csv, "datum,soort,dienst,uren,tekst\r\n2024-05-01,Ziek,,,\r\n");
    // Blauw differs from the geel that came with the restore, so the check after the import can
    // tell that the latest setting was kept.
    ASSERT_EQ(RunCli({"diary", "team", "blauw", "--diary", b}).status, 0);
    r = RunCli({"diary", "import", csv, "--diary", b});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out, "1 dagboekregel ingelezen, 0 stonden al in het dagboek.\n");
    EXPECT_EQ(RunCli({"diary", "team", "--diary", b}).out, "blauw\n");
    ASSERT_EQ(RunCli({"diary", "allowance", "--clear", "--diary", b}).status, 0);
    EXPECT_EQ(RunCli({"diary", "allowance", "--diary", b}).status, 1);
    EXPECT_FALSE(RunCli({"diary", "export", "-o", "-", "--diary", b}).out.contains("Verlofrecht"));
}

// The import counts entries of every kind, in Dutch singular and plural, for those it adds and
// those the diary held already.
TEST(CliDiary, ImportCountsEntriesOfEveryKind)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("d.sqlite"), csv = dir.filePath("in.csv");
    const QByteArray header = "datum,soort,dienst,uren,tekst\r\n";
    const QByteArray leave = "2026-03-01,Verlof,,8,\r\n";
    const QByteArray others = "2026-03-02,Ziek,,,\r\n2026-03-03,Ruil,N,,met Piet\r\n"
                              "2026-03-04,Extra dienst,O,,\r\n2026-03-05,Notitie,,,tandarts\r\n";
    // The steps share one diary, so each count depends on the steps before it. In the third, leave
    // is known and the four others are new, giving 4 and 1; in the fourth the other order of lines
    // makes no difference and all 5 are known. Only 1 takes the singular; 0 takes the plural.
    const struct {
        QByteArray file;
        const char* said;
    } steps[] = {
        {header + leave, "1 dagboekregel ingelezen, 0 stonden al in het dagboek.\n"},
        {header + leave, "0 dagboekregels ingelezen, 1 stond al in het dagboek.\n"},
        {header + leave + others, "4 dagboekregels ingelezen, 1 stond al in het dagboek.\n"},
        {header + others + leave, "0 dagboekregels ingelezen, 5 stonden al in het dagboek.\n"},
    };
    for (const auto& step : steps) {
        WriteFile(csv, step.file);
        const CliResult r = RunCli({"diary", "import", csv, "--diary", db});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(r.out.toStdString(), step.said);
    }
}

TEST(CliDiary, ListByDateAndImportAllOrNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("d.sqlite"), csv = dir.filePath("in.csv");
    WriteFile(csv,
              "datum,soort,dienst,uren,tekst\r\n"
              "2026-03-01,Verlof,,8,\r\n"
              "2026-03-02,Ruil,N,,\"met Piet,\r\nnacht\"\r\n"
              "2026-03-31,Ziek,,,\r\n");
    ASSERT_EQ(RunCli({"diary", "import", csv, "--diary", db}).status, 0);
    // The range leaves out the entries of 1 and 31 March and keeps the one on 2 March, so the
    // first day counts as inside.
    CliResult r = RunCli({"diary", "list", "--from", "2026-03-02", "--to", "2026-03-30", "--diary", db});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "datum,soort,dienst,uren,tekst\r\n2026-03-02,Ruil,N,,\"met Piet,\r\nnacht\"\r\n");

    // A bad fourth line (a quoted text spans lines 3 and 4): nothing at all is read in.
    WriteFile(csv,
              "datum,soort,dienst,uren,tekst\r\n"
              "2026-04-01,Verlof,,8,\r\n"
              "2026-04-02,Notitie,,,\"een\r\ntwee\"\r\n"
              "2026-04-03,Vakantie,,,\r\n");
    const QByteArray before = ReadFile(db);
    r = RunCli({"diary", "import", csv, "--diary", db});
    EXPECT_EQ(r.status, 1);
    // The message counts lines of the file, not records: header 1, leave 2, the quoted note 3 and
    // 4, so the bad record stands at 5.
    EXPECT_TRUE(r.err.contains("regel 5: onbekende soort 'Vakantie'")) << r.err.constData();
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_EQ(RunCli({"diary", "list", "--from", "2026-04-01", "--to", "2026-04-30", "--diary", db}).out,
              "datum,soort,dienst,uren,tekst\r\n");
    // A bad file never creates a diary.
    r = RunCli({"diary", "import", csv, "--diary", dir.filePath("nieuw.sqlite")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("nieuw.sqlite")));

    // Bad arguments: status 2, one line.
    const QStringList bad[] = {{"diary"},
                               {"diary", "wis"},
                               {"diary", "list", "--from", "2026-13-01"},
                               {"diary", "list", "--from", "2026-02-01", "--to", "2026-01-01"},
                               {"diary", "export"},
                               {"diary", "import"},
                               {"diary", "import", "a.csv", "b.csv"}};
    for (const QStringList& args : bad) {
        r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
    }
    // A damaged diary: one message, status 1, file untouched.
    const QString junk = dir.filePath("junk.sqlite");
    // Zero bytes lack the header a SQLite database begins with, so the file can't be read as a
    // diary.
    WriteFile(junk, QByteArray(8192, '\0'));
    r = RunCli({"diary", "import", csv, "--diary", junk});
    EXPECT_EQ(r.status, 1);
    r = RunCli({"diary", "list", "--diary", junk});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    EXPECT_EQ(ReadFile(junk), QByteArray(8192, '\0'));
}

// The window's store saving while diary import runs in another process: nothing is lost.
TEST(CliDiary, ImportWhileTheWindowSaves)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("d.sqlite"), csv = dir.filePath("in.csv");
    const auto entries = SomeEntries(20000, 11);
    WriteFile(csv, QByteArray::fromStdString(DiaryCsv(entries)));
    DiaryStore window(db.toStdString());
    // Saved before the import starts, so the diary already holds an entry when the other process
    // opens it; this is the 1 in the total below.
    auto first = DiaryEntry{0, MakeDate(2027, 1, 1), DiaryKind::Note, {}, {}, "eerst"};
    ASSERT_EQ(window.Add(first), std::nullopt);

    QProcess import;
    import.start(CliPath(), {"diary", "import", csv, "--diary", db});
    ASSERT_TRUE(import.waitForStarted());
    int saved = 0, whileImporting = 0;
    // Saves go on while the import runs and until at least 50 are done. Without an event loop
    // QProcess learns of the exit through a waitFor call, so the 1 ms wait at the end of the loop
    // is what lets the state change and the loop end.
    while (import.state() != QProcess::NotRunning || saved < 50) {
        whileImporting += import.state() != QProcess::NotRunning;
        // The date lies outside 2026 and 2027, where SomeEntries puts its dates, so these saves
        // can be counted apart later; the number makes each text different.
        DiaryEntry e{0, MakeDate(2030, 2, 1), DiaryKind::Note, {}, {}, "venster " + std::to_string(saved)};
        ASSERT_EQ(window.Add(e), std::nullopt);
        ++saved;
        import.waitForFinished(1);
    }
    import.waitForFinished(60000);
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().constData();
    const auto all = window.Entries(kFirstDate, kLastDate);
    // 20,000 imported, 1 saved first and the saves of the loop: a write lost on either side lowers
    // the total.
    EXPECT_EQ(all.size(), entries.size() + 1 + std::size_t(saved));
    std::size_t mine = 0;
    for (const auto& e : all)
        mine += e.date == MakeDate(2030, 2, 1);
    EXPECT_EQ(mine, std::size_t(saved));
    // Without a save during the import the counts would prove nothing about two writers at once.
    EXPECT_GT(whileImporting, 0);
}
