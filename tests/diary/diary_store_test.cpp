#include "diary_fixture.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wd;
using namespace wd::diary;
using namespace wd::diary::testing;
namespace fs = std::filesystem;

namespace {

// Keeps the permission bits and drops the file type. A missing path gives 0, because the struct
// starts zeroed and stat then leaves no mode in it.
unsigned Mode(const fs::path& p)
{
    struct stat st { };
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(DiaryPath, FollowsXdgDataHome)
{
    // The values are copied before the first setenv, which may invalidate the pointers that getenv
    // returned.
    const std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/piet", 1);
    ::setenv("XDG_DATA_HOME", "/data/piet", 1);
    EXPECT_EQ(DefaultDiaryPath(), fs::path("/data/piet/wendeldag/dagboek.sqlite"));
    ::setenv("XDG_DATA_HOME", "relatief", 1); // not absolute: ignored, as the base directory rules say
    EXPECT_EQ(DefaultDiaryPath(), fs::path("/home/piet/.local/share/wendeldag/dagboek.sqlite"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDiaryPath(), fs::path("/home/piet/.local/share/wendeldag/dagboek.sqlite"));
    // An empty saved value stands for a variable that was unset, so it is removed again and not
    // set to an empty string.
    oldXdg.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
}

// Without a file nothing is created, not even the folder, until an entry is saved; then the
// folders are 0700, the file and its side files 0600, in WAL mode at the current version.
TEST(DiaryStore, CreatedOnlyByTheFirstSave)
{
    TempDir t;
    const fs::path file = t.Path() / "share" / "wendeldag" / "dagboek.sqlite";
    ::umask(022);
    // With the umask of 022 set above, default rights would be 0755 for folders and 0644 for
    // files. The 0700 and 0600 expected below therefore have to come from the store itself.
    DiaryStore store(file);
    EXPECT_EQ(store.State(), DiaryState::Absent);
    EXPECT_TRUE(store.Problem().empty());
    EXPECT_TRUE(store.Entries(kFirstDate, kLastDate).empty());
    EXPECT_TRUE(store.Marks(kFirstDate, kLastDate).empty());
    // Choosing a team succeeds without a file and is remembered in the store. The first save must
    // carry it along: the second store below reads "geel" from the file.
    ASSERT_FALSE(store.SetMyTeam(*TeamOfName("geel")));
    EXPECT_EQ(store.MyTeam()->name, "geel");
    store.Refresh();
    EXPECT_FALSE(fs::exists(t.Path() / "share"));

    auto e = Entry(MakeDate(2026, 7, 1), DiaryKind::Leave, "zomer", {}, 8.0);
    // Add writes the new id into the entry it is given, which is why the later comparison with e
    // also covers the id.
    ASSERT_EQ(store.Add(e), std::nullopt);
    EXPECT_GT(e.id, 0);
    EXPECT_EQ(store.State(), DiaryState::Writable);
    EXPECT_EQ(Mode(t.Path() / "share"), 0700u);
    EXPECT_EQ(Mode(file.parent_path()), 0700u);
    EXPECT_EQ(Mode(file), 0600u);
    // SQLite may have removed its side files by now, so their mode is checked just when they
    // exist.
    for (const char* side : {"-wal", "-shm"})
        if (fs::exists(file.string() + side)) {
            EXPECT_EQ(Mode(file.string() + side), 0600u) << side;
        }
    // Nothing but the diary and SQLite's side files is left in the folder.
    for (auto& p : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(p.path().filename().string().rfind("dagboek.sqlite", 0), 0u) << p.path();

    DiaryStore again(file);
    EXPECT_EQ(again.State(), DiaryState::Writable);
    EXPECT_EQ(again.MyTeam()->name, "geel");
    EXPECT_EQ(again.Entries(kFirstDate, kLastDate), std::vector<DiaryEntry>{e});
    Database db;
    ASSERT_EQ(db.Open(file.string(), SQLITE_OPEN_READONLY), SQLITE_OK);
    EXPECT_EQ(db.QueryInt("PRAGMA user_version"), kDiarySchemaVersion);
    EXPECT_EQ(db.QueryInt("PRAGMA application_id"), kDiaryApplicationId);
    Statement jm(db, "PRAGMA journal_mode");
    ASSERT_EQ(jm.Step(), SQLITE_ROW);
    EXPECT_EQ(jm.Text(0), "wal");
}

TEST(DiaryStore, AddChangeRemoveAndMarks)
{
    TempDir t;
    DiaryStore store(t.Path() / "dagboek.sqlite");
    const Date d1 = MakeDate(2026, 2, 28), d2 = MakeDate(2026, 3, 1);
    auto a = Entry(d2, DiaryKind::Swap, "ruil met Piet", Shift::Night, 8.0);
    auto b = Entry(d1, DiaryKind::Leave);
    auto c = Entry(d2, DiaryKind::Note, "tandarts");
    auto d = Entry(d2, DiaryKind::Note, "nog een");
    for (auto* e : {&a, &b, &c, &d})
        ASSERT_EQ(store.Add(*e), std::nullopt);
    EXPECT_EQ(store.Entries(d1, d2), (std::vector<DiaryEntry>{b, a, c, d}));
    EXPECT_EQ(store.Entries(d2, d2), (std::vector<DiaryEntry>{a, c, d}));
    using Marks = std::vector<std::pair<Date, DiaryKindBits>>;
    const auto bit = [](DiaryKind k) { return DiaryKindBits(1u << unsigned(k)); };
    EXPECT_EQ(store.Marks(d1, d2),
              (Marks{{d1, bit(DiaryKind::Leave)}, {d2, DiaryKindBits(bit(DiaryKind::Swap) | bit(DiaryKind::Note))}}));
    EXPECT_EQ(store.Marks(d2 + std::chrono::days{1}, kLastDate), Marks{});

    const auto stamp = store.ChangeStamp();
    a.kind = DiaryKind::ExtraShift;
    a.shift = Shift::Morning;
    a.date = d1;
    ASSERT_EQ(store.Update(a), std::nullopt);
    EXPECT_NE(store.ChangeStamp(), stamp);
    ASSERT_EQ(store.Remove(c.id), std::nullopt);
    EXPECT_EQ(store.Entries(d1, d2), (std::vector<DiaryEntry>{a, b, d}));

    // An invalid change is refused before the file is touched; a vanished entry is reported.
    auto bad = a;
    bad.hours = 25.0;
    EXPECT_TRUE(store.Update(bad));
    auto gone = c;
    EXPECT_TRUE(store.Update(gone));
    EXPECT_EQ(store.Entries(d1, d2), (std::vector<DiaryEntry>{a, b, d}));

    // Another connection's change shows in this one's stamp and reads.
    DiaryStore other(t.Path() / "dagboek.sqlite");
    const auto before = store.ChangeStamp();
    auto e = Entry(d1, DiaryKind::Sick);
    ASSERT_EQ(other.Add(e), std::nullopt);
    EXPECT_NE(store.ChangeStamp(), before);
    EXPECT_EQ(store.Entries(d1, d1).size(), 3u);
}

// Quotes, SQL, control characters and 500-character texts come back byte for byte.
TEST(DiaryStore, HostileTextStoredExactly)
{
    TempDir t;
    const fs::path file = t.Path() / "dagboek.sqlite";
    // Alternates a quote with a four-byte character: 500 characters, but 250 + 250 * 4 = 1250
    // bytes. It is accepted because the limit counts characters.
    std::string longText;
    for (int i = 0; i < 500; ++i)
        longText += (i % 2) ? "\xF0\x9F\x98\x80" : "\"";
    const std::vector<std::string> texts = {
        "'; DROP TABLE entry; --",
        "\"); DELETE FROM setting; --",
        "Robert'); DROP TABLE entry;--",
        "a\x01\x02\x1b[31mrood\x1b[0m\x7f\tb\r\nc\n\r",
        "%s %n %x {} $(rm -rf /) `id`",
        "',,\"\"\n,\"",
        std::string(500, '\''),
        longText,
        "",
        " voor en na ",
    };
    {
        // This store is closed at the end of the block, so the texts compared below were read back
        // from the file.
        DiaryStore store(file);
        for (const auto& text : texts) {
            auto e = Entry(MakeDate(2026, 5, 5), DiaryKind::Note, text);
            ASSERT_EQ(store.Add(e), std::nullopt) << text;
        }
    }
    DiaryStore store(file);
    const auto got = store.Entries(kFirstDate, kLastDate);
    ASSERT_EQ(got.size(), texts.size());
    // The entries share one date, so they return in the order of saving and can be compared by
    // index.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(got[i].text, texts[i]);
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

TEST(DiaryStore, ImportIsAllOrNothingAndAddsNothingTwice)
{
    TempDir t;
    DiaryStore store(t.Path() / "dagboek.sqlite");
    const Date d = MakeDate(2026, 4, 1);
    auto mine = Entry(d, DiaryKind::Note, "al bewaard");
    ASSERT_EQ(store.Add(mine), std::nullopt);
    // The same note twice in the file is two entries; one of them is already there.
    const std::vector<DiaryEntry> list
        = {Entry(d, DiaryKind::Note, "al bewaard"), Entry(d, DiaryKind::Note, "al bewaard"),
           Entry(d, DiaryKind::Leave, "", {}, 8.0), Entry(d, DiaryKind::Leave, "", {}, 7.5),
           Entry(d, DiaryKind::Swap, "", Shift::Night)};
    auto r = store.Import(list);
    ASSERT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.added, 4u);
    EXPECT_EQ(r.alreadyThere, 1u);
    EXPECT_EQ(store.Entries(d, d).size(), 5u);
    r = store.Import(list);
    EXPECT_EQ(r.added, 0u);
    EXPECT_EQ(store.Entries(d, d).size(), 5u);

    auto broken = list;
    broken.push_back(Entry(d, DiaryKind::Sick, "nieuw"));
    broken.push_back(Entry(d, DiaryKind::Note, std::string(501, 'x')));
    r = store.Import(broken);
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->find("7"), std::string::npos) << *r.error;
    EXPECT_EQ(store.Entries(d, d).size(), 5u);
}

// Entries handed over one by one: into an empty diary every one goes in, equal ones too; a
// bad entry or a source that cannot read to its end leaves the diary as it was.
TEST(DiaryStore, ImportFromASourceIsAllOrNothing)
{
    TempDir t;
    DiaryStore store(t.Path() / "dagboek.sqlite");
    const Date d = MakeDate(2026, 4, 1);
    std::vector<DiaryEntry> list = {Entry(d, DiaryKind::Note, "twee keer"), Entry(d, DiaryKind::Note, "twee keer"),
                                    Entry(d + std::chrono::days{1}, DiaryKind::Leave, "", {}, 8.0)};
    const auto from = [](const std::vector<DiaryEntry>& entries, std::optional<std::string> end = std::nullopt) {
        return [&entries, end](const std::function<void(const DiaryEntry&)>& entry) {
            for (const DiaryEntry& e : entries)
                entry(e);
            return end;
        };
    };
    auto r = store.Import(from(list));
    ASSERT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.added, 3u);
    EXPECT_EQ(store.Entries(d, d + std::chrono::days{1}).size(), list.size());
    r = store.Import(from(list));
    EXPECT_EQ(r.added, 0u);
    EXPECT_EQ(r.alreadyThere, 3u);

    auto broken = list;
    broken.insert(broken.begin() + 1, Entry(d, DiaryKind::Sick, "nieuw"));
    broken.insert(broken.begin() + 2, Entry(d, DiaryKind::Note, std::string(501, 'x')));
    r = store.Import(from(broken));
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->find("Notitie 3"), std::string::npos) << *r.error;
    r = store.Import(from({Entry(d, DiaryKind::Sick, "nieuw")}, "het bestand veranderde"));
    EXPECT_EQ(r.error, "het bestand veranderde");
    EXPECT_EQ(r.added, 0u);
    EXPECT_EQ(store.Entries(d, d + std::chrono::days{1}).size(), list.size());
}

// Into a diary with entries, against a model of the rule: an entry of the file is already there
// while the diary as it was holds an equal one not yet matched, earlier rows of the file first;
// the others are added in the order of the file. Files with many equal rows, partly present,
// over days and kinds interleaved, with long stretches of the diary the file never touches.
TEST(DiaryStore, ImportIntoADiaryWithEntriesMatchesEqualOnesOnceEach)
{
    const auto same = [](const DiaryEntry& a, const DiaryEntry& b) {
        return a.date == b.date && a.kind == b.kind && a.shift == b.shift && a.hours == b.hours && a.text == b.text;
    };
    const Date d = MakeDate(2026, 4, 1);
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        const auto pick = [&](auto const& options) { return options[random() % options.size()]; };
        const std::vector<int> days = {0, 1, 2, 40, 41, 300};
        const std::vector<DiaryKind> kinds = {DiaryKind::Note, DiaryKind::Leave, DiaryKind::Swap};
        const std::vector<std::optional<double>> hours = {std::nullopt, 0.0, -0.0, 8.0, 8.5};
        const std::vector<std::string> texts = {"", "a", "a ", "\xc3\xa4", "b"};
        const auto some = [&] {
            DiaryEntry e = Entry(d + std::chrono::days{pick(days)}, pick(kinds), pick(texts));
            if (e.kind == DiaryKind::Swap && random() % 3)
                e.shift = random() % 2 ? Shift::Night : Shift::Morning;
            e.hours = pick(hours);
            return e;
        };
        std::vector<DiaryEntry> diary, file;
        for (int i = 0; i < 400; ++i)
            diary.push_back(some());
        for (int i = 0; i < 1200; ++i)
            file.push_back(random() % 4 ? some() : diary[random() % diary.size()]);
        for (int i = 0; i < 100; ++i) // days between the file's, read past or sought over
            for (int day : {10, 200})
                diary.push_back(Entry(d + std::chrono::days{day + i % 50}, pick(kinds), "tussen"));

        std::vector<DiaryEntry> expected = diary;
        std::vector<bool> matched(diary.size(), false);
        std::size_t already = 0;
        for (const DiaryEntry& e : file) {
            std::size_t i = 0;
            while (i < diary.size() && (matched[i] || !same(diary[i], e)))
                ++i;
            if (i < diary.size()) {
                matched[i] = true;
                ++already;
            } else {
                expected.push_back(e);
            }
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const DiaryEntry& a, const DiaryEntry& b) { return a.date < b.date; });

        TempDir t;
        DiaryStore store(t.Path() / "dagboek.sqlite");
        ASSERT_EQ(store.Import(diary).added, diary.size());
        const auto r = store.Import(file);
        ASSERT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.alreadyThere, already) << "seed " << seed;
        EXPECT_EQ(r.added, file.size() - already) << "seed " << seed;
        const auto got = store.Entries(kFirstDate, kLastDate);
        ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(same(got[i], expected[i])) << "seed " << seed << ", entry " << i << ": " << got[i].text;
    }
}

// Import writes with the table's CHECKs switched off and relies on the entry's validation in
// their place. A row the validation let through that a CHECK forbids would leave a file that
// breaks its own schema (SQLite's integrity check reports it): every entry the validation takes,
// at each edge of kind, shift and hours, must satisfy the table as SQLite judges it, on the path
// into an empty diary and on the one into a diary with entries.
TEST(DiaryStore, WhatImportTakesPassesTheTablesOwnChecks)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<DiaryEntry> taken;
    const Date d = MakeDate(2026, 4, 1);
    for (int kind : {0, 1, 2, 3, 4, 5, 255})
        for (int shift : {-1, 0, 1, 2, 3})
            for (std::optional<double> hours : std::initializer_list<std::optional<double>>{
                     std::nullopt, -1.0, -0.0, 0.0, 7.5, 24.0, std::nextafter(24.0, inf), 25.0,
                     std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
                const DiaryEntry e = Entry(d, DiaryKind(kind), "x",
                                           shift < 0 ? std::nullopt : std::optional<Shift>(Shift(shift)), hours);
                if (!ValidateDiaryEntry(e))
                    taken.push_back(e);
            }
    ASSERT_GT(taken.size(), 20u);

    TempDir t;
    const auto checked = [](const fs::path& file) {
        sqlite3* db = nullptr;
        std::string answer = "not opened";
        // For writing: a read-only connection does not keep a table's CHECKs, so it never reports them.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            answer.clear();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                answer += reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + std::string("\n");
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return answer;
    };
    DiaryStore empty(t.Path() / "leeg.sqlite");
    auto r = empty.Import(taken);
    ASSERT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.added, taken.size());
    EXPECT_EQ(checked(t.Path() / "leeg.sqlite"), "ok\n");

    DiaryStore kept(t.Path() / "gevuld.sqlite");
    auto first = Entry(d, DiaryKind::Note, "al bewaard");
    ASSERT_EQ(kept.Add(first), std::nullopt);
    r = kept.Import(taken);
    ASSERT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.added, taken.size());
    EXPECT_EQ(checked(t.Path() / "gevuld.sqlite"), "ok\n");
}

// The steps of a migration and the new version number commit together or not at all.
TEST(DiaryStore, MigrationRunsInOneTransaction)
{
    TempDir t;
    const fs::path file = t.Path() / "dagboek.sqlite";
    {
        DiaryStore store(file);
        auto e = Entry(MakeDate(2026, 1, 1), DiaryKind::Note, "x");
        ASSERT_EQ(store.Add(e), std::nullopt);
    }
    Database db;
    ASSERT_EQ(db.Open(file.string(), SQLITE_OPEN_READWRITE), SQLITE_OK);
    auto steps = DiaryMigrations();
    // The first two statements are valid and the third names a table that does not exist. The
    // failure thus comes when there is already something to undo.
    steps.push_back(
        "ALTER TABLE entry ADD COLUMN extra TEXT; CREATE TABLE nieuw(a); INSERT INTO bestaat_niet VALUES(1);");
    EXPECT_NE(Migrate(db, steps), SQLITE_OK);
    EXPECT_EQ(db.QueryInt("PRAGMA user_version"), kDiarySchemaVersion);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM sqlite_schema WHERE name = 'nieuw'"), 0);
    // Preparing a query on a column that does not exist fails, so a statement that is not Ok
    // proves that the added column was rolled back.
    EXPECT_FALSE(Statement(db, "SELECT extra FROM entry").Ok());

    // The same step without the failing insert must now succeed. It could not if the column or the
    // table had stayed behind from the first attempt.
    steps.back() = "ALTER TABLE entry ADD COLUMN extra TEXT; CREATE TABLE nieuw(a);";
    EXPECT_EQ(Migrate(db, steps), SQLITE_OK);
    EXPECT_EQ(db.QueryInt("PRAGMA user_version"), kDiarySchemaVersion + 1);
}

// The diary remembers an entry as it was before it was removed or changed its date or kind (for
// the events an export must take away), whoever writes the file; a diary of version 1 starts
// remembering once it is written, its entries kept.
TEST(DiaryStore, RemembersRemovedAndChangedEntries)
{
    TempDir t;
    const fs::path file = t.Path() / "dagboek.sqlite";
    const Date d = MakeDate(2026, 5, 4);
    {
        // A version 1 file, as the previous version made it.
        Database db;
        ASSERT_EQ(db.Open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
        ASSERT_EQ(Migrate(db, {DiaryMigrations()[0]}), SQLITE_OK);
        ASSERT_EQ(db.Exec("INSERT INTO entry(day, kind, text) VALUES(" + std::to_string(d.time_since_epoch().count())
                          + ", 5, 'oud')"),
                  SQLITE_OK);
    }
    DiaryStore store(file);
    EXPECT_TRUE(store.Removals(kFirstDate, kLastDate).empty());
    auto note = Entry(d, DiaryKind::Note, "tandarts");
    auto swap = Entry(d, DiaryKind::Swap, "", Shift::Night);
    ASSERT_EQ(store.Add(note), std::nullopt);
    ASSERT_EQ(store.Add(swap), std::nullopt);
    ASSERT_EQ(store.Entries(d, d).size(), 3u) << "the old entry is kept";
    note.text = "tandarts 10:00"; // the same event, changed: nothing gone
    swap.shift = Shift::Morning;
    ASSERT_EQ(store.Update(note), std::nullopt);
    ASSERT_EQ(store.Update(swap), std::nullopt);
    EXPECT_TRUE(store.Removals(kFirstDate, kLastDate).empty());
    swap.kind = DiaryKind::ExtraShift;
    ASSERT_EQ(store.Update(swap), std::nullopt);
    ASSERT_EQ(store.Remove(note.id), std::nullopt);
    const std::vector<DiaryRemoval> want = {{note.id, d, DiaryKind::Note}, {swap.id, d, DiaryKind::Swap}};
    EXPECT_EQ(store.Removals(d, d), want);
    EXPECT_TRUE(store.Removals(d + std::chrono::days{1}, kLastDate).empty());
    // Another program deleting through SQL is remembered too.
    {
        Database db;
        ASSERT_EQ(db.Open(file.string(), SQLITE_OPEN_READWRITE), SQLITE_OK);
        ASSERT_EQ(db.Exec("DELETE FROM entry WHERE id = " + std::to_string(swap.id)), SQLITE_OK);
    }
    EXPECT_EQ(DiaryStore(file).Removals(d, d).size(), 3u);
}

// A save that fails says why in Dutch and changes nothing; the store stays usable.
TEST(DiaryStore, FailedSaveGivesDutchReason)
{
    TempDir t;
    // The folder cannot be made: a file stands where it should be (fails for root too).
    WriteBytes(t.Path() / "wendeldag", "geen map");
    DiaryStore blocked(t.Path() / "wendeldag" / "dagboek.sqlite");
    auto e = Entry(MakeDate(2026, 1, 1), DiaryKind::Note, "niet kwijt");
    const auto why = blocked.Add(e);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("kan niet worden gemaakt"), std::string::npos) << *why;
    // After a failed save the caller's entry is as it was, text included, so it can be offered
    // again.
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.text, "niet kwijt");

    // A full disk: the file may not grow beyond its size (RLIMIT_FSIZE), in a child process.
    const fs::path file = t.Path() / "vol" / "dagboek.sqlite";
    {
        DiaryStore store(file);
        auto first = Entry(MakeDate(2026, 1, 1), DiaryKind::Note, "eerste");
        ASSERT_EQ(store.Add(first), std::nullopt);
    }
    // A lowered hard limit cannot be raised again by an ordinary user and would affect the tests
    // that follow, hence the separate process.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // SIGXFSZ would end the process by default. When it is ignored, the write itself fails and
        // the error reaches the store.
        std::signal(SIGXFSZ, SIG_IGN);
        // Opened before the limit is set, so that opening the diary succeeds and the failure falls
        // in a save.
        DiaryStore store(file);
        const rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        auto big = Entry(MakeDate(2026, 1, 2), DiaryKind::Note, std::string(500, 'x'));
        std::optional<std::string> err;
        // Stops at the first error. 200 texts of 500 bytes are about 100000 bytes, far beyond the
        // limit of 4096.
        for (int i = 0; i < 200 && !err; ++i)
            err = store.Add(big);
        // Failed with a Dutch reason, and the store can still read.
        const bool ok = err && err->rfind("Niet bewaard: ", 0) == 0 && !store.Entries(kFirstDate, kLastDate).empty();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The refused write must not have damaged what was already stored.
    EXPECT_EQ(IntegrityCheck(file), "ok");
}
