// wendeldag-cli sync against a real Radicale started by the test, read back by an independent
// client (python3-caldav) and held against what `ics` exports for the same period.
#include "diary/diary_store.h"
#include "radicale.h"
#include "support/run_cli.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>

namespace {

// The -1 defaults cannot come out of a real sync, so output without a line of counts is never
// equal to an expected result, not even to four zeros.
struct Counts {
    int created = -1, changed = -1, removed = -1, unchanged = -1;
    bool operator==(const Counts&) const = default;
};

// Prints counts in the words of the program's own output, so a failed comparison can be read next
// to it.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.created << " nieuw, " << c.changed << " gewijzigd, " << c.removed << " verwijderd, " << c.unchanged
               << " ongewijzigd";
}

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const ReadEvent& e)
{
    return out << e.start.toStdString() << ".." << e.end.toStdString() << " " << e.summary.toStdString() << " / "
               << e.description.toStdString();
}

Counts CountsOf(const QByteArray& out)
{
    static const QRegularExpression re(
        QStringLiteral("(\\d+) nieuw, (\\d+) gewijzigd, (\\d+) verwijderd, (\\d+) ongewijzigd"));
    const auto m = re.match(QString::fromUtf8(out));
    // Output without the four counts gives the defaults of -1, which then fail the caller's
    // comparison.
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

// What a sync from before to after must write, from the two exports alone.
Counts Difference(const Events& before, const Events& after)
{
    // Starts from zeros, since the defaults are -1. With A and B before, and a changed B and a new
    // C after, the result is 1 created, 1 changed, 1 removed and 0 unchanged. The lookup takes one
    // event per UID, so it counts on exports that hold no UID twice.
    Counts c{0, 0, 0, 0};
    for (const auto& [uid, e] : after) {
        const auto it = before.find(uid);
        if (it == before.end())
            ++c.created;
        else if (!(it->second == e))
            ++c.changed;
        else
            ++c.unchanged;
    }
    for (const auto& [uid, e] : before)
        if (!after.contains(uid))
            ++c.removed;
    return c;
}

// Equal event by event, and no UID twice.
void ExpectSame(const Events& server, const Events& wanted)
{
    // The comparison goes by UID and would meet just one event of a double, so doubles are looked
    // for first. None of the checks here stops the test, so one run lists each difference.
    std::set<QString> uids;
    for (const auto& [uid, e] : server)
        EXPECT_TRUE(uids.insert(uid).second) << "twice on the server: " << uid.toStdString();
    EXPECT_EQ(server.size(), wanted.size());
    for (const auto& [uid, e] : wanted) {
        const auto it = server.find(uid);
        if (it == server.end()) {
            ADD_FAILURE() << "missing on the server: " << uid.toStdString();
            continue;
        }
        EXPECT_EQ(it->second, e) << uid.toStdString();
    }
    for (const auto& [uid, e] : server)
        EXPECT_TRUE(wanted.contains(uid)) << "not wanted but on the server: " << uid.toStdString();
}

// The id is left as it is, because the store fills it in on Add; a caller that wants to edit or
// remove the entry later keeps it from there.
wd::DiaryEntry Entry(int y, unsigned m, unsigned d, wd::DiaryKind kind, std::optional<wd::Shift> shift = {},
                     std::string text = {})
{
    wd::DiaryEntry e;
    e.date = wd::MakeDate(y, m, d);
    e.kind = kind;
    e.shift = shift;
    e.text = std::move(text);
    return e;
}

// Each test gets an object of its own, and with it an empty home, diary and settings, so nothing
// carries over from one test to the next.
class SyncTest : public ::testing::Test {
protected:
    QTemporaryDir home;

    QString Diary() const { return home.filePath(QStringLiteral("dagboek.sqlite")); }
    // The program derives this name from the diary's: dagboek.sqlite gives dagboek.sync.json
    // beside it. The tests read and edit the file directly, so the two names have to stay in step.
    QString SettingsFile() const { return home.filePath(QStringLiteral("dagboek.sync.json")); }

    // The program with a home of its own and no session bus, so no test reaches a real keyring.
    CliResult Cli(const QStringList& args, int timeoutMs = 120000) const
    {
        // Starts from the environment of the test run, so that the search path and library
        // settings still hold, and replaces only what leads to the user's own data and keyring.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
        return RunProgram(CliPath(), args, env, timeoutMs);
    }

    // The extra arguments say whose shifts to sync and may narrow the period or pin a certificate.
    CliResult Setup(const Radicale& server, const QStringList& more) const
    {
        return Cli(QStringList{"sync", "setup", "--server", server.Url(), "--user", "anna", "--password-file",
                               server.PasswordFile(), "--diary", Diary()}
                   + more);
    }
    // Takes the calendar's address, the team and the period from the settings that Setup() left,
    // so Setup() or a test's own edit has to come first. The password file goes along on each run
    // because there is no keyring to ask.
    CliResult Sync(const Radicale& server, const QStringList& more = {}) const
    {
        return Cli(QStringList{"sync", "--password-file", server.PasswordFile(), "--diary", Diary()} + more);
    }

    QJsonObject Settings() const
    {
        // Without a settings file this reads nothing and gives an empty object, so the collection
        // is then empty too.
        QFile f(SettingsFile());
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    void SetSetting(const QString& key, const QJsonValue& value) const
    {
        // Reads the whole file and writes it back with one key replaced, so the other settings
        // stay. No sync may be running meanwhile, as it could find the file half written.
        QJsonObject o = Settings();
        o.insert(key, value);
        QFile f(SettingsFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(o).toJson());
    }
    QString Collection() const { return Settings()[u"collection"].toString(); }

    // What `ics` exports for the period a sync's output names, as the same parser reads it.
    Events Exported(const CliResult& sync, const QStringList& who) const
    {
        // Takes the period from the sync's own output, such as "2025-01-01 t/m 2025-03-31",
        // instead of working it out again, so the export covers the same days even if midnight
        // passes between the two runs.
        static const QRegularExpression re(QStringLiteral("(\\d{4}-\\d\\d-\\d\\d) t/m (\\d{4}-\\d\\d-\\d\\d)"));
        const auto m = re.match(QString::fromUtf8(sync.out));
        // Cannot be an assertion that stops the test, since those need a function without a
        // result.
        EXPECT_TRUE(m.hasMatch()) << sync.out.toStdString() << sync.err.toStdString();
        // The same file for each export, read back before the next one replaces it.
        const QString file = home.filePath(QStringLiteral("export.ics"));
        const CliResult r = Cli(
            QStringList{"ics", "--from", m.captured(1), "--to", m.captured(2), "--diary", Diary(), "-o", file} + who);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return EventsOfIcs(file);
    }
};

class SyncRadicale : public SyncTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test's body from running, so a machine without the server
        // reports a skip and not a failure.
        if (!QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/radicale")))
            GTEST_SKIP() << "radicale is not installed";
    }
};

TEST_F(SyncRadicale, DiaryChangesReachTheServerWritingOnlyWhatChanged)
{
    Radicale server;
    ASSERT_TRUE(server.Up());
    {
        // The store lives in a block of its own so that the diary is closed before the program
        // opens it.
        wd::diary::DiaryStore store(Diary().toStdString());
        // The store's calls give something that counts as true when they fail, so false is success
        // here and in the other uses of the store.
        ASSERT_FALSE(store.SetMyTeam(*wd::TeamOfName("groen")));
        wd::DiaryEntry note = Entry(2000, 1, 1, wd::DiaryKind::Note, {}, "oud"); // outside any window
        ASSERT_FALSE(store.Add(note));
    }
    const CliResult setup = Setup(server, {"--mine"});
    ASSERT_EQ(setup.status, 0) << setup.err.toStdString();
    EXPECT_TRUE(QFile::exists(SettingsFile()));
    const QString collection = Collection();
    // The calendar set-up made is listed, and the password going over plain http is warned about.
    const CliResult calendars = Cli(
        {"sync", "calendars", "--server", server.Url(), "--user", "anna", "--password-file", server.PasswordFile()});
    EXPECT_EQ(calendars.status, 0) << calendars.err.toStdString();
    EXPECT_TRUE(calendars.out.split('\n').contains((collection + "\tWendeldag").toUtf8()))
        << calendars.out.toStdString();
    // Compared in full, so the warning must also be the one thing on standard error.
    EXPECT_EQ(calendars.err,
              "wendeldag-cli: waarschuwing: zonder https gaan wachtwoord en diensten leesbaar over het netwerk\n");
    ASSERT_TRUE(
        server.AddForeign(collection, "tandarts@example.org", "Tandarts", QDate::currentDate().toString("yyyyMMdd")));
    // Far beyond the period of any sync, while the appointment above is for today. Foreign events
    // must be left alone both inside and outside the window.
    ASSERT_TRUE(server.AddForeign(collection, "verjaardag@example.org", "Verjaardag", "20991231"));
    // The reverse of Ours(): what has no marker stays. It is the reference for the foreign events
    // after each change below.
    const Events foreign = [&] {
        Events all = server.Read(collection);
        std::erase_if(all, [](const auto& p) { return !p.second.marker.isEmpty(); });
        return all;
    }();
    ASSERT_EQ(foreign.size(), 2u);

    CliResult run = Sync(server);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    Events before = Exported(run, {"--mine"});
    // Makes sure that the comparisons are about a real number of events, as two empty lists would
    // also be equal.
    ASSERT_GT(before.size(), 200u);
    // Nothing of ours was on the server, so each exported event must count as new.
    EXPECT_EQ(CountsOf(run.out), (Counts{int(before.size()), 0, 0, 0}));
    ExpectSame(Ours(server.Read(collection)), before);

    run = Sync(server);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(CountsOf(run.out), (Counts{0, 0, 0, int(before.size())})) << "a sync without a change writes nothing";

    // A working day and a free day of groen inside the window (next month).
    const QDate next = QDate::currentDate().addMonths(1);
    // Turns a day number of next month into year, month and day in the types the roster and the
    // diary take.
    const auto dayOf = [&](int d) { return std::tuple{next.year(), unsigned(next.month()), unsigned(d)}; };
    int work = 0, free = 0;
    // Days up to 28 exist in each month. The search stops as soon as both kinds of day are found.
    for (int d = 1; d <= 28 && (!work || !free); ++d) {
        const auto [y, m, dd] = dayOf(d);
        const wd::DayRoster r = wd::RosterForDate(wd::MakeDate(y, m, dd));
        const wd::Colour groen = wd::TeamOfName("groen")->colour;
        // Working in one of the three shifts is enough. Zero means not found yet, so the line
        // below keeps the first day of each kind and leaves it alone afterwards.
        const bool works = r.Morning == groen || r.Afternoon == groen || r.Night == groen;
        (works ? work : free) = (works ? work : free) ? (works ? work : free) : d;
    }
    ASSERT_TRUE(work && free);
    // Filled in by the changes that add an entry and used by the later ones that edit or remove
    // it.
    std::int64_t leaveId = 0, noteId = 0;
    const auto on = [&](int d, wd::DiaryKind k, std::optional<wd::Shift> s = {}, std::string text = {}) {
        const auto [y, m, dd] = dayOf(d);
        return Entry(y, m, dd, k, s, std::move(text));
    };
    struct Change {
        const char* what;
        std::function<void(wd::diary::DiaryStore&)> apply;
    };
    // The order counts: the edit and both removals need the id kept by an earlier step, and each
    // step builds on the diary and the server as the previous one left them.
    const std::vector<Change> changes = {
        {"leave on a working day",
         [&](auto& s) {
             auto e = on(work, wd::DiaryKind::Leave);
             ASSERT_FALSE(s.Add(e));
             leaveId = e.id;
         }},
        {"a swap on a free day",
         [&](auto& s) {
             auto e = on(free, wd::DiaryKind::Swap, wd::Shift::Night);
             ASSERT_FALSE(s.Add(e));
         }},
        {"an extra shift",
         [&](auto& s) {
             auto e = on(work + 1, wd::DiaryKind::ExtraShift, wd::Shift::Morning, "inval");
             ASSERT_FALSE(s.Add(e));
         }},
        {"a note added",
         [&](auto& s) {
             // The semicolon and the comma have to be escaped in iCalendar text, so this note also
             // tests that both come back as written.
             auto e = on(3, wd::DiaryKind::Note, {}, "Oppas; bellen, niet vergeten");
             ASSERT_FALSE(s.Add(e));
             noteId = e.id;
         }},
        {"the note edited",
         [&](auto& s) {
             // A line break in a note must be escaped as well, or the rest of the text would start
             // a line of its own in the file.
             auto e = on(3, wd::DiaryKind::Note, {}, "Oppas geregeld\nmet een tweede regel");
             // The new entry carries the id of the old one, which makes the store replace it.
             e.id = noteId;
             ASSERT_FALSE(s.Update(e));
         }},
        {"the note removed", [&](auto& s) { ASSERT_FALSE(s.Remove(noteId)); }},
        {"the leave removed again", [&](auto& s) { ASSERT_FALSE(s.Remove(leaveId)); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        {
            // Closed again at the end of the block, before the sync reads the diary.
            wd::diary::DiaryStore store(Diary().toStdString());
            c.apply(store);
        }
        run = Sync(server);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const Events after = Exported(run, {"--mine"});
        // What must be written is worked out from the two exports and not from the sync. A change
        // that alters several events, or none, is thereby counted as it is.
        EXPECT_EQ(CountsOf(run.out), Difference(before, after));
        const Events all = server.Read(collection);
        ExpectSame(Ours(all), after);
        // Each round checks the foreign events too, so a step that damaged one is named by the
        // trace.
        Events stillForeign = all;
        std::erase_if(stillForeign, [](const auto& p) { return !p.second.marker.isEmpty(); });
        ExpectSame(stillForeign, foreign);
        // The server now holds this state, so the next change is measured from here.
        before = after;
    }

    // The window a month on: the first month leaves the server, the rest stays unwritten.
    SCOPED_TRACE("window moved");
    // Edits the period in the settings without a new set-up. Events in both the old and the new
    // period must count as unchanged, those that fall out as removed, and days that come in as
    // new.
    SetSetting(QStringLiteral("monthsBack"), 0);
    SetSetting(QStringLiteral("monthsAhead"), 12);
    run = Sync(server);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const Events moved = Exported(run, {"--mine"});
    EXPECT_EQ(CountsOf(run.out), Difference(before, moved));
    ExpectSame(Ours(server.Read(collection)), moved);
}

TEST_F(SyncRadicale, OverTlsOnlyWithAPinnedCertificate)
{
    Radicale server(true);
    ASSERT_TRUE(server.Up());
    // Without a pin the self-signed certificate must be refused. The message has to show the
    // fingerprint for the user to compare; its first two digits are looked for, which works
    // whether or not the pairs are written with a separator.
    CliResult setup = Setup(server, {"--team", "wit", "--months-back", "0", "--months-ahead", "1"});
    EXPECT_EQ(setup.status, 1);
    EXPECT_TRUE(setup.err.contains("certificaat")) << setup.err.toStdString();
    EXPECT_TRUE(setup.err.contains(server.CertificateSha256().left(2))) << setup.err.toStdString();
    EXPECT_FALSE(QFile::exists(SettingsFile())) << "a failed set-up writes nothing";

    // One digit differs, so this is still a well-formed fingerprint. The refusal then has to come
    // from comparing it with the certificate and not from its form.
    QByteArray wrong = server.CertificateSha256();
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    setup = Setup(server, {"--team", "wit", "--pin", QString::fromLatin1(wrong)});
    EXPECT_EQ(setup.status, 1);

    setup = Setup(server,
                  {"--team", "wit", "--months-back", "0", "--months-ahead", "1", "--pin",
                   QString::fromLatin1(server.CertificateSha256())});
    ASSERT_EQ(setup.status, 0) << setup.err.toStdString();
    // No pin is passed here, so the one given at set-up must have been kept in the settings.
    const CliResult run = Sync(server);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ExpectSame(Ours(server.Read(Collection())), Exported(run, {"--team", "wit"}));
}

// A proxy of the test's own in front of the server (tests/sync/fault_proxy.py).
class Proxy {
public:
    // The script chooses a port itself and reports it through a file, as the test cannot know it
    // beforehand. The mode names the fault and goes to the script as it is.
    Proxy(int upstream, const QString& mode)
    {
        const QString portFile = dir_.filePath(QStringLiteral("port"));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(
            QStringLiteral(WD_PYTHON3),
            {QStringLiteral(WD_SOURCE_DIR "/tests/sync/fault_proxy.py"), QString::number(upstream), portFile, mode});
        // Waits at most 200 times 25 ms, which is 5 seconds. Without a file the port stays 0, and
        // the test that uses the proxy checks for that.
        for (int i = 0; i < 200 && !QFile::exists(portFile); ++i)
            QThread::msleep(25);
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            port_ = f.readAll().toInt();
    }
    ~Proxy()
    {
        process_.kill();
        process_.waitForFinished();
    }
    int Port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

TEST_F(SyncRadicale, FaultsGiveOneMessageAndTheNextSyncConverges)
{
    Radicale server;
    ASSERT_TRUE(server.Up());
    {
        wd::diary::DiaryStore store(Diary().toStdString());
        ASSERT_FALSE(store.SetMyTeam(*wd::TeamOfName("rood")));
        wd::DiaryEntry note = Entry(2000, 1, 1, wd::DiaryKind::Note); // the team is kept with the first entry
        ASSERT_FALSE(store.Add(note));
    }
    // A short period keeps each sync small, as every fault below takes two of them.
    ASSERT_EQ(Setup(server, {"--mine", "--months-back", "0", "--months-ahead", "1"}).status, 0);
    // The server's real address. Each round points the settings elsewhere and has to put this
    // back.
    const QString direct = Collection();
    const CliResult first = Sync(server);
    // The faults must meet a calendar that is filled already, so that removals and changes occur
    // as well as additions.
    ASSERT_EQ(first.status, 0) << first.err.toStdString();

    // A status of 0 marks a fault that the sync must get over by itself, and then the message is
    // not looked at. A status of 1 marks one it must report and stop on.
    struct Fault {
        const char* mode;
        int status;
        const char* message; // part of the one line on standard error
    };
    // Each mode is an instruction for the proxy, except "unreachable", which the loop handles
    // without one. The delay of 3 goes with the timeout of 1 second passed below, hence the 1 in
    // its message. The message texts are parts of the program's Dutch output and must follow it
    // when that changes.
    const Fault faults[] = {
        {"drop-every:3", 0, ""}, // each dropped request is sent once more
        {"drop:PUT", 1, "verbrak de verbinding"},
        {"delay:3", 1, "antwoordt niet binnen 1 seconden"},
        {"status:PUT:412:once", 0, ""}, // read again and written once more
        {"status:DELETE:412:once", 0, ""},
        {"status:PUT:500:once", 0, ""},
        {"status:PUT:507", 1, "vol (507)"},
        {"status:PUT:403", 1, "mag deze agenda"},
        {"status:PROPFIND:401", 1, "wachtwoord of gebruikersnaam klopt niet"},
        {"status:PROPFIND:404", 1, "bestaat niet (meer)"},
        {"status:REPORT:502", 1, "meldt een fout (502)"},
        {"garbage:PROPFIND", 1, "geen geldige WebDAV-XML"},
        {"garbage:REPORT", 1, "geen geldige WebDAV-XML"},
        {"garbage-ical", 1, "niet van Wendeldag"},
        {"unreachable", 1, "niet bereikbaar"},
    };
    const QDate next = QDate::currentDate().addMonths(1);
    int day = 1;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.mode);
        {
            // Something to write: a leave (a removal, or nothing on a free day) and an extra shift.
            wd::diary::DiaryStore store(Diary().toStdString());
            auto leave = Entry(next.year(), unsigned(next.month()), unsigned(day), wd::DiaryKind::Leave);
            auto extra = Entry(next.year(), unsigned(next.month()), unsigned(day + 1), wd::DiaryKind::ExtraShift,
                               wd::Shift::Afternoon);
            ASSERT_FALSE(store.Add(leave));
            ASSERT_FALSE(store.Add(extra));
            // Two days further on, so that no round writes to days an earlier one has used.
            day += 2;
        }
        std::unique_ptr<Proxy> proxy;
        // Changes just the port and keeps host and path, so the requests are for the same calendar
        // but pass through the proxy.
        QUrl via(direct);
        if (QByteArray(f.mode) == "unreachable") {
            // FreePort() has closed its probe by now, so nothing listens there and the connection
            // is refused.
            via.setPort(FreePort());
        } else {
            proxy = std::make_unique<Proxy>(server.Port(), QString::fromLatin1(f.mode));
            // Zero means that the proxy did not report a port in time; going on would test a wrong
            // address instead of the fault.
            ASSERT_NE(proxy->Port(), 0);
            via.setPort(proxy->Port());
        }
        SetSetting(QStringLiteral("collection"), via.toString());
        const CliResult faulty = Sync(server, {"--timeout", "1"});
        EXPECT_EQ(faulty.status, f.status) << faulty.err.toStdString();
        if (f.status != 0) {
            EXPECT_TRUE(faulty.err.contains(f.message)) << faulty.err.toStdString();
            // One line end is one line: the fault may not set off a row of messages.
            EXPECT_EQ(faulty.err.count('\n'), 1) << faulty.err.toStdString();
        }
        // The proxy goes and the real address comes back, so the next sync meets a healthy server.
        // It has to finish what the fault left half done and end with exactly the events of the
        // export, without doubles.
        proxy.reset();
        SetSetting(QStringLiteral("collection"), direct);
        const CliResult clean = Sync(server);
        ASSERT_EQ(clean.status, 0) << clean.err.toStdString();
        ExpectSame(Ours(server.Read(direct)), Exported(clean, {"--mine"}));
    }
}

TEST_F(SyncRadicale, KilledAtRandomMomentsTheNextSyncRepairsWithoutDoubles)
{
    Radicale server;
    ASSERT_TRUE(server.Up());
    // The period of this and the next month gives a sync enough requests for a kill to fall
    // between two of them, while fifty rounds remain quick.
    ASSERT_EQ(Setup(server, {"--team", "geel", "--months-back", "0", "--months-ahead", "1"}).status, 0);
    // How long a full sync of one team replacing another takes here: the range of the kill moments.
    SetSetting(QStringLiteral("team"), QStringLiteral("blauw"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Sync(server).status, 0);
    // At least 50 ms, so that a very fast sync still leaves a range to pick from; the random
    // choice below needs a bound above zero.
    const qint64 full = std::max<qint64>(clock.elapsed(), 50);
    auto* random = QRandomGenerator::global();
    // Three teams in turn, so each round wants other shifts than the one before and the sync has
    // something to remove and to create.
    const char* teams[] = {"geel", "blauw", "wit"};
    constexpr int kKills = 50;
    for (int i = 0; i < kKills; ++i) {
        SetSetting(QStringLiteral("team"), QString::fromLatin1(teams[i % 3]));
        // Started directly and not through Cli(), which returns only after the program has ended,
        // while the kill needs it running.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        p.setProcessEnvironment(env);
        p.start(CliPath(), {"sync", "--password-file", server.PasswordFile(), "--diary", Diary()});
        ASSERT_TRUE(p.waitForStarted());
        // Anywhere from 0 to one less than the measured time, so the kill can fall in any phase of
        // the sync. SIGKILL cannot be caught, so the program gets no chance to tidy up.
        QThread::msleep(random->bounded(int(full)));
        ::kill(pid_t(p.processId()), SIGKILL);
        // The process must be gone before the next round rewrites its settings.
        p.waitForFinished();
    }
    // One undisturbed sync must be enough to repair what all the kills left behind.
    const CliResult clean = Sync(server);
    ASSERT_EQ(clean.status, 0) << clean.err.toStdString();
    // The last round had i = 49, and 49 % 3 = 1, so the settings name blauw. The comparison also
    // fails on a UID that is there twice, which is how a repeated creation would show.
    ExpectSame(Ours(server.Read(Collection())), Exported(clean, {"--team", teams[(kKills - 1) % 3]}));
}

} // namespace

namespace {

// Every file under a folder holds no copy of the text.
void ExpectNowhereIn(const QString& folder, const QByteArray& secret, const QString& except)
{
    // Hidden files and all subfolders are included, since a program may well keep its data in a
    // folder whose name starts with a dot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Compares paths as the iterator gives them, which start with the folder as passed in, so
        // the exception has to be written in the same way.
        if (path == except)
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(secret)) << "the password in " << path.toStdString();
        }
    }
}

TEST_F(SyncRadicale, ThePasswordNeverShowsInArgumentsEnvironmentFilesOrMessages)
{
    Radicale server;
    ASSERT_TRUE(server.Up());
    const QByteArray secret = server.Password().toUtf8();
    // Collects the output of the runs so that one loop at the end can search them all.
    std::vector<CliResult> runs;
    runs.push_back(Setup(server, {"--team", "rood", "--months-back", "0", "--months-ahead", "0"}));
    ASSERT_EQ(runs.back().status, 0) << runs.back().err.toStdString();

    // While a sync runs: its arguments and environment, as another user of the machine sees them.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    p.setProcessEnvironment(env);
    SetSetting(QStringLiteral("team"), QStringLiteral("wit")); // something to write
    // Started directly, because the process id is needed while the program runs.
    p.start(CliPath(), {"sync", "--password-file", server.PasswordFile(), "--diary", Diary()});
    ASSERT_TRUE(p.waitForStarted());
    const QString proc = QStringLiteral("/proc/%1/").arg(p.processId());
    // Has to come before the wait for the end, as these entries disappear with the process.
    for (const char* part : {"cmdline", "environ"}) {
        QFile f(proc + QLatin1String(part));
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(secret)) << part;
        }
    }
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // Kept in the same form as the results of Cli(), so the loop below treats this run like the
    // others.
    runs.push_back({p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()});

    // A wrong password, a failing server, a dry run and the status: no message repeats it.
    QTemporaryDir other;
    // In a folder outside home, as the search through home for this password would otherwise find
    // the file it was given in.
    const QString wrongFile = other.filePath(QStringLiteral("wrong"));
    // Ends in the real password, so a message that repeats the wrong one also fails the check for
    // the real one.
    const QByteArray wrong = "wrong-" + secret;
    {
        QFile f(wrongFile);
        f.open(QIODevice::WriteOnly);
        f.write(wrong + "\n");
        f.close();
        // Owner only, or the program would refuse the file for its permissions and never get as
        // far as trying the password.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    runs.push_back(Cli({"sync", "--password-file", wrongFile, "--diary", Diary()}));
    EXPECT_EQ(runs.back().status, 1);
    EXPECT_TRUE(runs.back().err.contains("klopt niet")) << runs.back().err.toStdString();
    runs.push_back(Sync(server, {"--dry-run"}));
    runs.push_back(Cli({"sync", "status", "--diary", Diary()}));
    // The real password and the wrong one are both looked for on standard output and standard
    // error, in failed runs as much as in successful ones.
    for (const CliResult& r : runs) {
        EXPECT_FALSE(r.out.contains(secret) || r.err.contains(secret)) << r.out.toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(wrong) || r.err.contains(wrong));
    }
    // Home holds the diary, the settings and the data folder. The server's own password file is in
    // a folder of the server's, so nothing here needs to be excepted.
    ExpectNowhereIn(home.path(), secret, QString());
    ExpectNowhereIn(home.path(), wrong, QString());

    // A password file others can read is refused, and so is no password at all (no terminal, no
    // keyring): one message each.
    QFile::setPermissions(wrongFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The same file and password as before, so the changed permissions must be what is reported,
    // with the command that puts them right.
    CliResult open = Cli({"sync", "--password-file", wrongFile, "--diary", Diary()});
    EXPECT_EQ(open.status, 1);
    EXPECT_TRUE(open.err.contains("chmod 600")) << open.err.toStdString();
    // QProcess gives the program a pipe as standard input, so it has no terminal to ask at.
    CliResult none = Cli({"sync", "--diary", Diary()});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains("geen sleutelbos")) << none.err.toStdString();
    EXPECT_EQ(none.err.count('\n'), 1) << none.err.toStdString();
}

// The password in a real Secret Service: gnome-keyring in a session bus of the test's own.
TEST_F(SyncRadicale, ThePasswordComesFromTheKeyringOnceSetUp)
{
    // Both programs are needed, one for a private bus and one for the keyring on it. Where either
    // is absent the test is skipped.
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (runSession.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    Radicale server;
    ASSERT_TRUE(server.Up());
    // The keyring's own unlock password, from a file; the sync's password only from its file.
    QFile unlock(home.filePath(QStringLiteral("unlock")));
    unlock.open(QIODevice::WriteOnly);
    unlock.write("sleutelbos");
    unlock.close();
    QFile script(home.filePath(QStringLiteral("session.sh")));
    script.open(QIODevice::WriteOnly);
    // All steps share one session because the keyring lives on its bus. The eval takes over the
    // variables that the daemon prints. Set-up gets the password file; the sync gets neither that
    // file nor any input, so the password must come from the keyring. With set -e a failing run of
    // the program ends the script, so an exit code of 0 stands for all three runs.
    script.write(QStringLiteral("set -e\n"
                                "eval \"$(gnome-keyring-daemon --unlock --components=secrets < \"$UNLOCK\")\"\n"
                                "\"$CLI\" sync setup --server \"$URL\" --user anna --team geel --months-back 0 "
                                "--months-ahead 0 --password-file \"$PASSWORD_FILE\" --diary \"$DIARY\"\n"
                                "\"$CLI\" sync --diary \"$DIARY\" < /dev/null\n"
                                "\"$CLI\" sync forget --diary \"$DIARY\"\n")
                     .toUtf8());
    script.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An address from the user's own session must not remain; dbus-run-session sets the one of its
    // new bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // The daemon puts its sockets in the runtime folder, so this keeps them apart from those of a
    // keyring the user is running.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Paths and addresses reach the script as variables and are quoted there, so it needs no text
    // pasted into it and copes with spaces. Of the sync's password only the file's path is passed.
    env.insert(QStringLiteral("UNLOCK"), unlock.fileName());
    env.insert(QStringLiteral("CLI"), CliPath());
    env.insert(QStringLiteral("URL"), server.Url());
    env.insert(QStringLiteral("PASSWORD_FILE"), server.PasswordFile());
    env.insert(QStringLiteral("DIARY"), Diary());
    p.setProcessEnvironment(env);
    // The private bus lasts as long as the shell, and the exit code of the script comes back as
    // that of the whole run.
    p.start(runSession, {"--", "sh", script.fileName()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
    // Printed by the sync in the middle, the one that had no password file.
    EXPECT_TRUE(out.contains("Gesynchroniseerd")) << out.toStdString();
    // The message for a missing keyring contains this word, as the previous test shows, so its
    // absence means that the keyring was reached.
    EXPECT_FALSE(err.contains("sleutelbos")) << "the keyring answered: " << err.toStdString();
    EXPECT_TRUE(out.contains("staat uit"));
    EXPECT_FALSE(QFile::exists(SettingsFile())) << "forget removes the settings";
}

} // namespace
