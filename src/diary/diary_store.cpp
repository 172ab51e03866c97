/*
 * Keeps the diary entries and the chosen team in one SQLite file. Probe inspects the file and sets
 * the state; reading methods need just an open db_, while changes need the state Writable. Add and
 * Import go through EnsureWritable, which creates the file when it is absent; Update and Remove do
 * not create it. A change runs from Begin through its statements to Commit, and WriteFailure rolls
 * back after an error and words it in Dutch. A team chosen before the file exists waits in
 * pendingTeam_ until Add stores it along with an entry.
 */
#include "diary_store.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace wd::diary {

namespace fs = std::filesystem;

namespace {

// How long SQLite keeps trying for a lock held by another connection before it gives up with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;

// Kinds are stored as fixed numbers, independent of the enum's order.
std::int64_t KindCode(DiaryKind k)
{
    // These numbers are in existing files, so they must not change. The 0 after the switch lies
    // outside the table's CHECK of 1 to 5, so it could not be stored.
    switch (k) {
    case DiaryKind::Leave: return 1;
    case DiaryKind::Sick: return 2;
    case DiaryKind::Swap: return 3;
    case DiaryKind::ExtraShift: return 4;
    case DiaryKind::Note: return 5;
    }
    return 0;
}

std::optional<DiaryKind> KindOfCode(std::int64_t c)
{
    // Searching through KindCode keeps the mapping in one place; a number without a kind gives
    // nullopt.
    for (DiaryKind k : DiaryKinds)
        if (KindCode(k) == c)
            return k;
    return std::nullopt;
}

std::int64_t DayNumber(Date d)
{
    return d.time_since_epoch().count();
}
Date DateOfDayNumber(std::int64_t n)
{
    return Date{std::chrono::days{n}};
}

// NULL passes the CHECKs on shift and hours, since SQL refuses a row only when the condition is
// false. The range of kind follows KindCode: a sixth kind would need a further migration step, not
// an edit here, as existing files do not run this step again.
constexpr std::string_view kSchemaV1 = R"sql(
CREATE TABLE setting(
  key TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE entry(
  id INTEGER PRIMARY KEY,
  day INTEGER NOT NULL,
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 5),
  shift TEXT CHECK (shift IN ('O', 'M', 'N')),
  hours REAL CHECK (hours BETWEEN 0 AND 24),
  text TEXT NOT NULL DEFAULT ''
);
CREATE INDEX entry_day_kind ON entry(day, kind);
)sql";

std::string DutchErrno(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return "geen toestemming om te schrijven";
    case EROFS: return "het bestandssysteem is alleen-lezen";
    case ENOSPC:
    case EDQUOT: return "de schijf is vol";
    case ENOTDIR: return "een deel van het pad is geen map";
    case ENAMETOOLONG: return "het pad is te lang";
    default: return std::string("systeemfout: ") + std::strerror(err);
    }
}

std::string DutchSqlite(int rc)
{
    // The low byte of an extended result code is its primary code: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xFF gives 10, SQLITE_IOERR. The default case passes the full code on for a more exact
    // text.
    switch (rc & 0xFF) {
    case SQLITE_FULL: return "de schijf is vol";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return "het dagboek is alleen-lezen";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "het dagboek is bezet door een ander programma; probeer het zo opnieuw";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "het dagboek is beschadigd";
    case SQLITE_CANTOPEN: return "het dagboek kan niet worden geopend";
    case SQLITE_IOERR: return "schrijffout op de schijf";
    case SQLITE_CONSTRAINT: return "de gegevens zijn ongeldig";
    default: return std::string("databasefout: ") + sqlite3_errstr(rc);
    }
}

std::string Quoted(const fs::path& p)
{
    std::string q(1, '"');
    q += p.string();
    q += '"';
    return q;
}

bool EntryColumnsReadable(Database& db)
{
    // Preparing the query fails when the table or a column is missing, and the step tries to read
    // a row. An empty table gives SQLITE_DONE and counts as readable.
    Statement st(db, "SELECT id, day, kind, shift, hours, text FROM entry LIMIT 1");
    if (!st.Ok())
        return false;
    const int rc = st.Step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void FsyncDir(const fs::path& dir)
{
    // Syncing a file does not guarantee that its name in the folder reaches the disk; that takes a
    // sync of the folder itself. This is best effort: a failure is ignored.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

DiaryEntry ReadEntry(const Statement& st)
{
    DiaryEntry e;
    e.id = st.Int(0);
    e.date = DateOfDayNumber(st.Int(1));
    // An unknown kind number is shown as a note rather than dropping the entry. Marks skips such a
    // row instead.
    e.kind = KindOfCode(st.Int(2)).value_or(DiaryKind::Note);
    if (!st.IsNull(3))
        e.shift = DiaryShiftOfLetter(st.Text(3));
    if (!st.IsNull(4))
        e.hours = st.Real(4);
    e.text = st.Text(5);
    return e;
}

void BindEntry(Statement& st, const DiaryEntry& e)
{
    // Parameters 1 to 5 are day, kind, shift, hours and text. Each statement bound here must
    // number them that way; Update adds the id as 6.
    st.Bind(1, DayNumber(e.date)).Bind(2, KindCode(e.kind));
    if (e.shift) {
        const char letter = DiaryShiftLetter(*e.shift);
        st.Bind(3, std::string_view(&letter, 1));
    } else {
        st.BindNull(3);
    }
    if (e.hours)
        st.Bind(4, *e.hours);
    else
        st.BindNull(4);
    st.Bind(5, std::string_view(e.text));
}

} // namespace

fs::path DefaultDiaryPath()
{
    fs::path base;
    // A relative or empty XDG_DATA_HOME is ignored and HOME is used. With HOME=/h the result is
    // /h/.local/share/wendeldag/dagboek.sqlite. Without either the path is empty, which Probe
    // treats as absent and Create refuses.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".local" / "share";
    else
        return {};
    return base / "wendeldag" / "dagboek.sqlite";
}

const std::vector<std::string_view>& DiaryMigrations()
{
    // The step at index v takes a file from version v to v + 1. Add new steps at the end and keep
    // the length equal to kDiarySchemaVersion, as Migrate stores the length as the version and the
    // other methods compare with that constant.
    static const std::vector<std::string_view> steps{kSchemaV1};
    return steps;
}

int Migrate(Database& db, const std::vector<std::string_view>& steps)
{
    // The write lock is taken before the version is read. If two programs migrate at once, the
    // second waits, then reads the new version and runs no step twice.
    int rc = db.Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return rc;
    const auto version = db.QueryInt("PRAGMA user_version", &rc);
    if (!version) {
        db.Exec("ROLLBACK");
        return rc;
    }
    // A new file has version 0 and runs every step; a file at version 1 starts at steps[1]. The
    // version is set to steps.size() afterwards whatever it was, so call this only for files that
    // are not newer.
    for (auto v = std::size_t(*version); v < steps.size(); ++v) {
        rc = db.Exec(steps[v]);
        if (rc != SQLITE_OK) {
            db.Exec("ROLLBACK");
            return rc;
        }
    }
    // The version number is part of the same transaction as the steps.
    rc = db.Exec("PRAGMA application_id = " + std::to_string(kDiaryApplicationId)
                 + "; PRAGMA user_version = " + std::to_string(steps.size()));
    if (rc == SQLITE_OK)
        rc = db.Exec("COMMIT");
    if (rc != SQLITE_OK)
        db.Exec("ROLLBACK");
    return rc;
}

DiaryStore::DiaryStore(fs::path path) : path_(std::move(path))
{
    Probe();
}

void DiaryStore::Refresh()
{
    // Only an absent file is looked for again. A store that is ReadOnly or Unusable stays so, and
    // a Writable one keeps its connection.
    if (state_ == DiaryState::Absent)
        Probe();
}

// Looks at the file without writing it: the header by hand, then SQLite read-only.
void DiaryStore::Probe()
{
    // Everything from an earlier look is dropped first, so an early return leaves a closed
    // database, no message and the state Absent.
    db_.Close();
    problem_.clear();
    state_ = DiaryState::Absent;
    if (path_.empty())
        return;
    struct stat st { };
    // lstat does not follow a symbolic link, so a link at this path fails the regular file test
    // below, even when it points to a good diary.
    if (::lstat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return; // no file yet; a folder in the way is reported when a save tries to make it
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " kan niet worden gelezen (" + DutchErrno(errno)
            + "). De kalender werkt verder zonder dagboek.";
        return;
    }
    const std::string keep = " Het bestand blijft zoals het is en de kalender werkt verder zonder dagboek.";
    if (!S_ISREG(st.st_mode)) {
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " is geen gewoon bestand." + keep;
        return;
    }
    std::array<char, 16> magic{};
    // O_NOFOLLOW keeps the rule about links should the file be replaced after lstat. The header is
    // 15 characters and a NUL, 16 bytes in all; a shorter file, even an empty one, is refused.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool headerRead = fd >= 0 && ::read(fd, magic.data(), magic.size()) == ssize_t(magic.size());
    if (fd >= 0)
        ::close(fd);
    if (!headerRead || std::memcmp(magic.data(), "SQLite format 3", 16) != 0) {
        state_ = DiaryState::Unusable;
        problem_ = "Het bestand " + Quoted(path_) + " is geen dagboek van Wendeldag." + keep;
        return;
    }

    const std::string readOnly = " Het bestand blijft zoals het is; het dagboek is alleen te lezen.";
    if (const int rc = db_.Open(path_.string(), SQLITE_OPEN_READONLY); rc != SQLITE_OK) {
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " kan niet worden geopend (" + DutchSqlite(rc) + ")." + keep;
        return;
    }
    // The timeout belongs to the connection, so the reopening below and the one in OpenForWriting
    // set it again.
    sqlite3_busy_timeout(db_.Handle(), kBusyTimeoutMs);
    int rc = SQLITE_OK;
    const auto appId = db_.QueryInt("PRAGMA application_id", &rc);
    const auto version = db_.QueryInt("PRAGMA user_version", &rc);
    if (!appId || !version) {
        db_.Close();
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " is beschadigd of geen dagboek." + keep;
        return;
    }
    // SQLite gives 0 for both numbers when nobody set them, so an ordinary database of another
    // program stops here.
    if (*appId != kDiaryApplicationId || *version < 1) {
        db_.Close();
        state_ = DiaryState::Unusable;
        problem_ = "Het bestand " + Quoted(path_) + " is geen dagboek van Wendeldag." + keep;
        return;
    }
    // The argument 1 stops the check at the first problem. An intact file gives a single row with
    // the text ok.
    Statement check(db_, "PRAGMA quick_check(1)");
    const bool intact = check.Ok() && check.Step() == SQLITE_ROW && check.Text(0) == "ok";
    const bool readable = EntryColumnsReadable(db_);
    // Damage is judged before version and permissions. If the entry table can still be read the
    // diary opens as ReadOnly, otherwise it is closed and Unusable.
    if (!intact) {
        state_ = readable ? DiaryState::ReadOnly : DiaryState::Unusable;
        if (!readable)
            db_.Close();
        problem_ = "Het dagboek " + Quoted(path_) + " is beschadigd." + (readable ? readOnly : keep);
        return;
    }
    // A newer schema may hold things this program does not know, so the file is not written,
    // though its entries are shown if the known columns are still there.
    if (*version > kDiarySchemaVersion) {
        state_ = readable ? DiaryState::ReadOnly : DiaryState::Unusable;
        if (!readable)
            db_.Close();
        problem_ = "Het dagboek " + Quoted(path_) + " is gemaakt door een nieuwere versie van Wendeldag."
            + (readable ? readOnly : keep);
        return;
    }
    // A file without write permission for its owner stays unwritten, even for root.
    if (!(st.st_mode & S_IWUSR) || ::access(path_.c_str(), W_OK) != 0) {
        state_ = readable ? DiaryState::ReadOnly : DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " is alleen-lezen; wijzigingen worden niet bewaard.";
        return;
    }
    if (!OpenForWriting()) {
        // Read-only again: reading is still possible, the reason is in problem_.
        if (db_.Open(path_.string(), SQLITE_OPEN_READONLY) == SQLITE_OK) {
            sqlite3_busy_timeout(db_.Handle(), kBusyTimeoutMs);
            state_ = DiaryState::ReadOnly;
        } else {
            state_ = DiaryState::Unusable;
        }
        return;
    }
    state_ = DiaryState::Writable;
}

bool DiaryStore::OpenForWriting()
{
    // The read-only connection from Probe makes way for a writable one. On failure db_ is closed
    // again and problem_ holds the reason, and the caller decides whether to reopen it for
    // reading.
    db_.Close();
    int rc = db_.Open(path_.string(), SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_.Handle(), kBusyTimeoutMs);
        // With FULL in WAL mode the log is synced at each commit, so a saved entry survives a
        // power cut.
        rc = db_.Exec("PRAGMA synchronous = FULL");
    }
    if (rc == SQLITE_OK) {
        Statement jm(db_, "PRAGMA journal_mode = WAL");
        rc = jm.Ok() ? jm.Step() : jm.PrepareCode();
        if (rc == SQLITE_ROW && jm.Text(0) != "wal")
            rc = SQLITE_READONLY;
        else if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    // SQLite may open a write-protected file read-only although READWRITE was asked, and still
    // return SQLITE_OK.
    if (rc == SQLITE_OK && sqlite3_db_readonly(db_.Handle(), "main") == 1)
        rc = SQLITE_READONLY;
    // This look at the version is made without a lock; Migrate reads it again inside its
    // transaction before it runs a step.
    if (rc == SQLITE_OK && db_.QueryInt("PRAGMA user_version").value_or(0) < kDiarySchemaVersion)
        rc = Migrate(db_, DiaryMigrations());
    if (rc != SQLITE_OK) {
        problem_ = "Het dagboek " + Quoted(path_) + " kan niet worden geschreven (" + DutchSqlite(rc)
            + "); het dagboek is alleen te lezen.";
        db_.Close();
        return false;
    }
    return true;
}

// The file appears complete or not at all: built under a temporary name in the same folder,
// then linked to its name (never over a file another program made meanwhile).
std::optional<std::string> DiaryStore::Create()
{
    if (path_.empty())
        return "Er is geen map voor het dagboek (HOME is niet bekend).";
    const fs::path dir = path_.parent_path();
    std::vector<fs::path> missing;
    // Walks up to the nearest folder that exists and collects the others, deepest first. If
    // /h/.local exists, the list for /h/.local/share/wendeldag is wendeldag, then share, so it is
    // made in reverse. The test against the parent ends the walk at the root, which is its own
    // parent.
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st { };
        if (::stat(p.c_str(), &st) == 0)
            break;
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is fine: another program may have made the folder since the walk.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return "De map " + Quoted(*it) + " kan niet worden gemaakt: " + DutchErrno(errno) + ".";
        ::chmod(it->c_str(), 0700); // whatever the umask
    }

    // The temporary file must be in the target folder, because link and rename do not work across
    // file systems. mkstemp fills in the X characters and creates the file under a name not yet in
    // use.
    std::string tmpl = (dir / ".dagboek.sqlite-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return "Het dagboek kan niet worden gemaakt in " + Quoted(dir) + ": " + DutchErrno(errno) + ".";
    ::fchmod(fd, 0600);
    ::close(fd);
    const fs::path tmp = tmpl;
    std::optional<std::string> failure;
    {
        // The block destroys fresh before the link is made. Only the main file gets the final
        // name, so nothing may be left behind in a log file beside it.
        Database fresh;
        int rc = fresh.Open(tmp.string(), SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = fresh.Exec("PRAGMA synchronous = FULL");
        if (rc == SQLITE_OK)
            rc = Migrate(fresh, DiaryMigrations());
        if (rc == SQLITE_OK) {
            Statement jm(fresh, "PRAGMA journal_mode = WAL");
            rc = jm.Ok() ? jm.Step() : jm.PrepareCode();
            // A row with another mode than wal counts as SQLITE_IOERR; without a row the code of
            // the step or of the preparation stands.
            rc = (rc == SQLITE_ROW && jm.Text(0) == "wal") ? SQLITE_OK : (rc == SQLITE_ROW ? SQLITE_IOERR : rc);
        }
        if (rc != SQLITE_OK)
            failure = "Het dagboek kan niet worden gemaakt: " + DutchSqlite(rc) + ".";
    }
    // link does not replace an existing file. EEXIST means another program was first; that is no
    // failure, and Probe below opens the file it made.
    if (!failure && ::link(tmp.c_str(), path_.c_str()) != 0 && errno != EEXIST) {
        // Saved at once, since stat and rename overwrite errno; the message gives the reason why
        // link failed.
        const int err = errno;
        // Folders without hard links: rename, unless the name is taken by now.
        struct stat st { };
        if (::stat(path_.c_str(), &st) != 0 && ::rename(tmp.c_str(), path_.c_str()) != 0)
            failure = "Het dagboek kan niet worden gemaakt: " + DutchErrno(err) + ".";
    }
    ::unlink(tmp.c_str());
    ::unlink((tmp.string() + "-journal").c_str());
    ::unlink((tmp.string() + "-wal").c_str());
    ::unlink((tmp.string() + "-shm").c_str());
    if (failure)
        return failure;
    FsyncDir(dir);
    // The new file is opened by the same route as an existing one, which sets state_, db_ and
    // problem_. This also judges a file that another program put there first.
    Probe();
    if (state_ != DiaryState::Writable)
        return problem_.empty() ? std::optional<std::string>("Het dagboek kan niet worden gemaakt.") : problem_;
    return std::nullopt;
}

std::string DiaryStore::Unwritable() const
{
    // problem_ is empty when the file is absent, for example on an Update before anything was
    // saved; then the general sentence is used.
    return problem_.empty() ? "Het dagboek kan niet worden geschreven." : problem_;
}

std::optional<std::string> DiaryStore::EnsureWritable()
{
    if (state_ == DiaryState::Absent) {
        Probe(); // another program may have made it
        if (state_ == DiaryState::Absent)
            return Create();
    }
    // After a fresh Probe the state may also be ReadOnly or Unusable, so the test comes after the
    // block and covers that case too.
    if (state_ != DiaryState::Writable)
        return Unwritable();
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Begin()
{
    // IMMEDIATE asks for the write lock now, so a busy diary is reported before any statement has
    // run instead of halfway through the change.
    const int rc = db_.Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return WriteFailure(rc);
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Commit()
{
    const int rc = db_.Exec("COMMIT");
    if (rc != SQLITE_OK)
        return WriteFailure(rc);
    // Counted only after a successful COMMIT, so that ChangeStamp changes for what this connection
    // wrote.
    ++ownChanges_;
    return std::nullopt;
}

std::optional<std::string> DiaryStore::WriteFailure(int rc)
{
    // SQLite ends the transaction itself on some errors, such as a full disk. Autocommit is 0 only
    // while a transaction is still open, and only then is there something to roll back.
    if (sqlite3_get_autocommit(db_.Handle()) == 0)
        db_.Exec("ROLLBACK");
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        // Stop writing at once; what can still be read stays readable.
        const std::string path = Quoted(path_);
        db_.Close();
        state_ = DiaryState::ReadOnly;
        problem_ = "Het dagboek " + path
            + " is beschadigd. Het bestand blijft zoals het is; het dagboek is alleen te lezen.";
        if (db_.Open(path_.string(), SQLITE_OPEN_READONLY) != SQLITE_OK)
            state_ = DiaryState::Unusable;
        return "Niet bewaard: het dagboek is beschadigd.";
    }
    return "Niet bewaard: " + DutchSqlite(rc) + ".";
}

std::optional<std::string> DiaryStore::WritePendingTeam()
{
    // Runs inside the caller's transaction and leaves pendingTeam_ set; the caller clears it after
    // the commit, so a failed save does not lose the choice.
    if (!pendingTeam_)
        return std::nullopt;
    Statement st(db_,
                 "INSERT INTO setting(key, value) VALUES('mijn_ploeg', ?1) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.Bind(1, std::string_view(*pendingTeam_));
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Add(DiaryEntry& entry)
{
    // Validation comes before EnsureWritable, so a refused entry does not cause a file to be made.
    if (auto bad = ValidateDiaryEntry(entry))
        return bad;
    if (auto no = EnsureWritable())
        return no;
    if (auto no = Begin())
        return no;
    Statement st(db_, "INSERT INTO entry(day, kind, shift, hours, text) VALUES(?1, ?2, ?3, ?4, ?5)");
    BindEntry(st, entry);
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    // The id is taken right after the insert but given to the entry only after the commit, so a
    // failed Add leaves the caller's entry as it was.
    const std::int64_t id = sqlite3_last_insert_rowid(db_.Handle());
    if (auto no = WritePendingTeam())
        return no;
    if (auto no = Commit())
        return no;
    pendingTeam_.reset();
    entry.id = id;
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Update(const DiaryEntry& entry)
{
    if (auto bad = ValidateDiaryEntry(entry))
        return bad;
    if (state_ != DiaryState::Writable)
        return Unwritable();
    if (auto no = Begin())
        return no;
    Statement st(db_, "UPDATE entry SET day = ?1, kind = ?2, shift = ?3, hours = ?4, text = ?5 WHERE id = ?6");
    BindEntry(st, entry);
    st.Bind(6, entry.id);
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    // No changed row means the id is gone, for instance removed by another program. The empty
    // transaction is rolled back and the user is told.
    if (sqlite3_changes(db_.Handle()) != 1) {
        db_.Exec("ROLLBACK");
        return "Niet bewaard: de notitie is intussen verwijderd.";
    }
    return Commit();
}

std::optional<std::string> DiaryStore::Remove(std::int64_t id)
{
    if (state_ != DiaryState::Writable)
        return Unwritable();
    if (auto no = Begin())
        return no;
    Statement st(db_, "DELETE FROM entry WHERE id = ?1");
    st.Bind(1, id);
    // Deleting an id that no longer exists also ends in SQLITE_DONE, so removing an entry twice is
    // not an error.
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    return Commit();
}

std::optional<std::string> DiaryStore::SetMyTeam(const Team& team)
{
    // Set before the state is tested, so MyTeam gives the new choice for the life of this store
    // even if it cannot be saved. After a failed write a later Add tries again.
    pendingTeam_ = std::string(team.name);
    if (state_ == DiaryState::Absent)
        return std::nullopt; // written with the first entry
    if (state_ != DiaryState::Writable)
        return Unwritable();
    if (auto no = Begin())
        return no;
    if (auto no = WritePendingTeam())
        return no;
    if (auto no = Commit())
        return no;
    pendingTeam_.reset();
    return std::nullopt;
}

std::optional<Team> DiaryStore::MyTeam()
{
    // A choice not yet saved goes before the stored one, which may be older or not exist.
    if (pendingTeam_)
        return TeamOfName(*pendingTeam_);
    if (!db_.IsOpen())
        return std::nullopt;
    Statement st(db_, "SELECT value FROM setting WHERE key = 'mijn_ploeg'");
    if (!st.Ok() || st.Step() != SQLITE_ROW)
        return std::nullopt;
    return TeamOfName(st.Text(0));
}

std::vector<DiaryEntry> DiaryStore::Entries(Date from, Date to)
{
    std::vector<DiaryEntry> out;
    if (!db_.IsOpen())
        return out;
    Statement st(db_,
                 "SELECT id, day, kind, shift, hours, text FROM entry WHERE day BETWEEN ?1 AND ?2 "
                 "ORDER BY day, id");
    // Both ends count: from and to on the same date give the entries of that one day. Within a day
    // the order is by id.
    st.Bind(1, DayNumber(from)).Bind(2, DayNumber(to));
    while (st.Step() == SQLITE_ROW)
        out.push_back(ReadEntry(st));
    return out;
}

std::vector<std::pair<Date, DiaryKindBits>> DiaryStore::Marks(Date from, Date to)
{
    std::vector<std::pair<Date, DiaryKindBits>> out;
    if (!db_.IsOpen())
        return out;
    // Distinct (day, kind) pairs straight from the index.
    Statement st(db_, "SELECT DISTINCT day, kind FROM entry WHERE day BETWEEN ?1 AND ?2 ORDER BY day");
    st.Bind(1, DayNumber(from)).Bind(2, DayNumber(to));
    while (st.Step() == SQLITE_ROW) {
        const Date d = DateOfDayNumber(st.Int(0));
        const auto kind = KindOfCode(st.Int(1));
        if (!kind)
            continue;
        // The rows come sorted by day, so comparing with the last element is enough to gather the
        // kinds of a day into one item.
        if (out.empty() || out.back().first != d)
            out.emplace_back(d, 0);
        // Each kind sets the bit of its enum value, not of its stored number: value 2 sets 1 << 2,
        // which is 4.
        out.back().second |= DiaryKindBits(1u << unsigned(*kind));
    }
    return out;
}

DiaryStore::ImportResult DiaryStore::Import(const std::vector<DiaryEntry>& entries)
{
    ImportResult r;
    // The whole list is checked before anything is written, and the message numbers entries from
    // 1. An empty list returns before EnsureWritable and so makes no file.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (auto bad = ValidateDiaryEntry(entries[i])) {
            r.error = "Notitie " + std::to_string(i + 1) + ": " + *bad;
            return r;
        }
    if (entries.empty())
        return r;
    if (auto no = EnsureWritable()) {
        r.error = no;
        return r;
    }
    if (auto no = Begin()) {
        r.error = no;
        return r;
    }
    using Key = std::tuple<std::int64_t, std::int64_t, int, std::optional<double>, std::string>;
    // Per distinct entry: how many equal rows the diary held before this import added its own, and
    // how many were met in the list so far.
    struct Count {
        std::int64_t stored = 0;
        std::int64_t seen = 0;
    };
    std::map<Key, Count> counts;
    // IS is used for shift and hours because it treats two NULLs as equal, while = would never
    // match an entry without them.
    Statement count(db_,
                    "SELECT count(*) FROM entry WHERE day = ?1 AND kind = ?2 AND shift IS ?3 "
                    "AND hours IS ?4 AND text = ?5");
    Statement insert(db_, "INSERT INTO entry(day, kind, shift, hours, text) VALUES(?1, ?2, ?3, ?4, ?5)");
    for (const auto& e : entries) {
        const Key key{DayNumber(e.date), KindCode(e.kind), e.shift ? int(DiaryShiftLetter(*e.shift)) : 0, e.hours,
                      e.text};
        auto [it, fresh] = counts.try_emplace(key);
        // Counted once per key, before the first insert of that key, so rows added by this import
        // are not taken for stored ones.
        if (fresh) {
            count.Reset();
            BindEntry(count, e);
            if (const int rc = count.Step(); rc != SQLITE_ROW) {
                r.error = WriteFailure(rc);
                return r;
            }
            it->second.stored = count.Int(0);
        }
        // Duplicates are matched by number. With one equal row stored and three in the list, seen
        // 1 is already there, while 2 and 3 exceed stored and are inserted. Importing the same
        // list again adds nothing.
        if (++it->second.seen <= it->second.stored) {
            ++r.alreadyThere;
            continue;
        }
        insert.Reset();
        BindEntry(insert, e);
        if (const int rc = insert.Step(); rc != SQLITE_DONE) {
            r.error = WriteFailure(rc);
            r.added = 0;
            return r;
        }
        ++r.added;
    }
    // All inserts share one transaction, so a failure keeps none of them and added goes back to 0.
    if (auto no = Commit()) {
        r.error = no;
        r.added = 0;
    }
    return r;
}

std::uint64_t DiaryStore::ChangeStamp()
{
    // data_version changes when another connection commits, but not for commits on this one, hence
    // ownChanges_. With data_version 3, two own commits and a state value of 0 the stamp is (3 <<
    // 32) ^ 2. Compare stamps only for being equal; their order has no meaning.
    std::uint64_t v = 0;
    if (db_.IsOpen())
        v = std::uint64_t(db_.QueryInt("PRAGMA data_version").value_or(0));
    return (v << 32) ^ ownChanges_ ^ (std::uint64_t(state_) << 60);
}

} // namespace wd::diary
