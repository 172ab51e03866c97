#include "diary_store.h"

#include "output/safe_file.h"
#include "rules/hours_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <unordered_map>

namespace wd::diary {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 10000;
// The page cache of an import, as SQLite counts it (negative: KiB): 16 MiB.
constexpr int kImportCacheKiB = -16 * 1024;
// The staged rows' cache: they are written each at its key's place and read once in order; a
// larger one buys 3 % at 1,000,000 rows for 12 MB more.
constexpr int kImportStagedCacheKiB = -4 * 1024;

// Keys of the setting table.
const std::string kTeamKey = "mijn_ploeg";
const std::string kAllowanceKey = "verlofrecht_uren";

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

// Version 2: what an entry was before it was removed, or before its day or kind changed, so an
// export can take the event it made away again. Kept by the file itself, whoever writes it.
constexpr std::string_view kSchemaV2 = R"sql(
CREATE TABLE gone(
  id INTEGER NOT NULL,
  day INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  PRIMARY KEY (day, id, kind)
) WITHOUT ROWID;
CREATE TRIGGER entry_removed AFTER DELETE ON entry BEGIN
  INSERT OR IGNORE INTO gone(id, day, kind) VALUES (old.id, old.day, old.kind);
END;
CREATE TRIGGER entry_moved AFTER UPDATE OF day, kind ON entry
WHEN old.day IS NOT new.day OR old.kind IS NOT new.kind BEGIN
  INSERT OR IGNORE INTO gone(id, day, kind) VALUES (old.id, old.day, old.kind);
END;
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

// The cause of a failed SQLite call, by the system's own error where SQLite kept one: a full
// disk shows as an I/O error of the shared-memory file, a read-only folder as "cannot open".
std::string Cause(int rc, sqlite3* db)
{
    switch (db ? sqlite3_system_errno(db) : 0) {
    case ENOSPC:
    case EDQUOT: return "de schijf is vol";
    case EROFS: return "het bestandssysteem is alleen-lezen";
    case EACCES:
    case EPERM: return "geen toestemming om te schrijven";
    default: return DutchSqlite(rc);
    }
}

bool Transient(int rc, sqlite3* db)
{
    const int sys = db ? sqlite3_system_errno(db) : 0;
    switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR: return sys != EROFS && sys != EACCES && sys != EPERM;
    default: return sys == ENOSPC || sys == EDQUOT;
    }
}

fs::path Side(const fs::path& p, const char* suffix)
{
    return fs::path(p.string() + suffix);
}

// Whether everything of the file is in the file itself: no -wal with frames in it (an empty
// one is what an open that failed for want of room leaves) and no rollback journal.
bool Alone(const fs::path& file)
{
    struct stat st { };
    if (::lstat(Side(file, "-wal").c_str(), &st) == 0 && st.st_size > 0)
        return false;
    return ::lstat(Side(file, "-journal").c_str(), &st) != 0;
}

// A path as an SQLite URI: every byte but the plainest escaped.
std::string UriPath(const fs::path& p)
{
    std::string out;
    for (const unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

// Opens a file to read without making anything beside it. When the whole diary is in the file
// itself (no program writes it: a writer's changes go to the -wal first) it is read as it is
// ("immutable"), which needs no shared-memory file, no lock and no room on the disk; the
// caller notices a change and opens it again. Otherwise the side files exist already and
// SQLite reads through them.
int OpenToRead(Database& db, const fs::path& file, bool* immutable)
{
    const bool alone = Alone(file);
    *immutable = alone;
    const int rc = alone ? db.Open("file:" + UriPath(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                         : db.Open(file.string(), SQLITE_OPEN_READONLY);
    if (rc == SQLITE_OK)
        sqlite3_busy_timeout(db.Handle(), kBusyTimeoutMs);
    return rc;
}

// The file's first 100 bytes through SQLite's own handle (a descriptor of ours on the file,
// once closed, would take SQLite's locks with it). False when the file is shorter.
bool ReadHeader(Database& db, unsigned char (&header)[100])
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return false;
    return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK;
}

std::uint32_t BigEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

constexpr std::string_view kTempPrefix = ".dagboek.sqlite-";
constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

// ".dagboek.sqlite-" and the six letters or digits of mkstemp: a temporary diary of ours.
bool IsTempName(std::string_view name)
{
    if (name.size() != kTempPrefix.size() + 6 || name.substr(0, kTempPrefix.size()) != kTempPrefix)
        return false;
    for (const char c : name.substr(kTempPrefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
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
    e.kind = KindOfCode(st.Int(2)).value_or(DiaryKind::Note);
    if (!st.IsNull(3))
        e.shift = ShiftOfLetter(st.Text(3));
    if (!st.IsNull(4))
        e.hours = st.Real(4);
    e.text = st.Text(5);
    return e;
}

void BindEntry(Statement& st, const DiaryEntry& e)
{
    st.Bind(1, DayNumber(e.date)).Bind(2, KindCode(e.kind));
    if (e.shift) {
        st.Bind(3, ShiftLetter(*e.shift));
    } else {
        st.BindNull(3);
    }
    if (e.hours)
        st.Bind(4, *e.hours);
    else
        st.BindNull(4);
    st.Bind(5, std::string_view(e.text));
}

// Staged import rows are keyed by day, kind and place in the file, so that reading them in key
// order takes no sort: 22 bits of day (years 1 to 9999), 3 of kind, 38 of place.
constexpr int kPlaceBits = 38;
constexpr std::int64_t kMaxStagedPlace = (std::int64_t{1} << kPlaceBits) - 1;
std::int64_t StagedKey(const DiaryEntry& e, std::int64_t place)
{
    return ((DayNumber(e.date) - DayNumber(kFirstDate)) << (kPlaceBits + 3)) | (KindCode(e.kind) << kPlaceBits) | place;
}

// The shift, hours and text of a row from column `col` on as one string, equal for two rows
// exactly when SQLite finds each column equal with IS: NULL only equals NULL, 0 equals -0, text
// byte for byte.
void RestOfRow(const Statement& st, int col, std::string& out)
{
    out.clear();
    for (int c = col; c < col + 3; ++c) {
        const int type = st.Type(c);
        if (type == SQLITE_NULL) {
            out += 'n';
        } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            double v = st.Real(c);
            if (v == 0.0)
                v = 0.0;
            char bytes[sizeof v];
            std::memcpy(bytes, &v, sizeof v);
            out += 'r';
            out.append(bytes, sizeof bytes);
        } else {
            const std::string_view t = st.TextView(c);
            const auto n = std::uint32_t(t.size());
            char bytes[sizeof n];
            std::memcpy(bytes, &n, sizeof n);
            out += type == SQLITE_TEXT ? 't' : 'b';
            out.append(bytes, sizeof bytes);
            out += t;
        }
    }
}

// Fills temp.import_new with the staged rows the diary does not hold yet: of n equal rows, those
// beyond the number of equal entries already there, the later ones in the file. Both sides are
// read in the order of day and kind, the diary's by its index, so each is read once without a
// sort and only the entries of one day and kind are held at a time; past a stretch of entries
// the file does not touch, the diary's side seeks instead of reading on, so a small file costs
// little in a large diary. Counts the new rows into `fresh`.
int MarkNewRows(Database& db, std::int64_t lastDay, std::size_t& fresh)
{
    // Entries read past before a seek: cheaper to read a few than to seek, and a seek per group
    // bounds the waste of a file that skips about.
    constexpr int kReadBeforeSeek = 32;
    Statement rows(db, "SELECT k, day, kind, shift, hours, text FROM temp.import_row ORDER BY k");
    Statement kept(db,
                   "SELECT day, kind, shift, hours, text FROM main.entry WHERE (day, kind) >= (?1, ?2) "
                   "AND day <= ?3 ORDER BY day, kind");
    Statement mark(db, "INSERT INTO temp.import_new(seq, k) VALUES(?1, ?2)");
    for (const Statement* st : {&rows, &kept, &mark})
        if (!st->Ok())
            return st->PrepareCode();
    using DayKind = std::pair<std::int64_t, std::int64_t>;
    const auto seek = [&](DayKind at) {
        kept.Reset();
        kept.Bind(1, at.first).Bind(2, at.second).Bind(3, lastDay);
        return kept.Step();
    };
    std::unordered_map<std::string, std::size_t> have; // the day and kind at hand: entries by the rest
    std::string rest;
    std::optional<DayKind> group;
    int keptRc = SQLITE_ROW;
    int rc = SQLITE_DONE;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        const DayKind at{rows.Int(1), rows.Int(2)};
        if (at != group) {
            if (!group)
                keptRc = seek(at);
            group = at;
            have.clear();
            for (int passed = 0; keptRc == SQLITE_ROW;) {
                const DayKind e{kept.Int(0), kept.Int(1)};
                if (e > at)
                    break;
                if (e == at) {
                    RestOfRow(kept, 2, rest);
                    ++have[rest];
                    keptRc = kept.Step();
                } else {
                    keptRc = ++passed < kReadBeforeSeek ? kept.Step() : seek(at);
                }
            }
            if (keptRc != SQLITE_ROW && keptRc != SQLITE_DONE)
                return keptRc;
        }
        if (!have.empty()) {
            RestOfRow(rows, 3, rest);
            if (const auto it = have.find(rest); it != have.end() && it->second > 0) {
                --it->second;
                continue;
            }
        }
        const std::int64_t k = rows.Int(0);
        mark.Reset();
        mark.Bind(1, k & kMaxStagedPlace).Bind(2, k);
        if (const int m = mark.Step(); m != SQLITE_DONE)
            return m;
        ++fresh;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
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

bool IsDiaryFile(const fs::path& file, const fs::path& diary)
{
    if (file.empty() || diary.empty())
        return false;
    std::string realFile, realDiary;
    if (!output::FollowLinks(file.string(), realFile))
        realFile = file.string();
    if (!output::FollowLinks(diary.string(), realDiary))
        realDiary = diary.string();
    struct stat f { };
    const bool fileExists = ::stat(realFile.c_str(), &f) == 0;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = realDiary + suffix;
        struct stat d { };
        if (name == realFile
            || (fileExists && ::stat(name.c_str(), &d) == 0 && d.st_dev == f.st_dev && d.st_ino == f.st_ino))
            return true;
    }
    return false;
}

const std::vector<std::string_view>& DiaryMigrations()
{
    static const std::vector<std::string_view> steps{kSchemaV1, kSchemaV2};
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
    KeepCurrent();
    if (state_ == DiaryState::Absent)
        Probe();
}

namespace {
const std::string kKeep = " Het bestand blijft zoals het is en de kalender werkt verder zonder dagboek.";
const std::string kReadOnly = " Het bestand blijft zoals het is; het dagboek is alleen te lezen.";
} // namespace

// Looks at the file without writing it or making anything beside it, at a cost that does not
// grow with the file: the pages are checked only before the first write.
void DiaryStore::Probe()
{
    db_.Close();
    problem_.clear();
    state_ = DiaryState::Absent;
    writing_ = immutable_ = verified_ = false;
    if (path_.empty())
        return;
    // Links on the way are the user's choice (a data folder kept elsewhere) and are followed;
    // SQLite then gets a path without any. A link planted by another user is not.
    std::string real;
    output::Failure failure;
    if (output::FollowLinks(path_.string(), real, &failure)) {
        real_ = real;
    } else if (failure.reason == output::Reason::ForeignLink) {
        state_ = DiaryState::Unusable;
        problem_
            = "Het dagboek " + Quoted(path_) + " wordt niet gebruikt: " + output::DutchReason(failure) + "." + kKeep;
        return;
    } else {
        real_ = path_; // what is in the way is named below, or when a save tries to make the folder
    }
    struct stat st { };
    if (::lstat(real_.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return; // no file yet; a folder in the way is reported when a save tries to make it
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " kan niet worden gelezen (" + DutchErrno(errno)
            + "). De kalender werkt verder zonder dagboek.";
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " is geen gewoon bestand." + kKeep;
        return;
    }
    struct stat folder { };
    if (::stat(real_.parent_path().c_str(), &folder) == 0 && output::PlantedByOtherUser(folder, st)) {
        // Another user's file under this name in /tmp: neither read nor written into.
        state_ = DiaryState::Unusable;
        problem_ = "Het bestand " + Quoted(path_) + " is van een andere gebruiker in een gedeelde map." + kKeep;
        return;
    }

    bool immutable = false;
    if (const int rc = OpenToRead(db_, real_, &immutable); rc != SQLITE_OK) {
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_) + " kan niet worden geopend (" + DutchSqlite(rc) + ")." + kKeep;
        return;
    }
    unsigned char header[100] = {};
    if (!ReadHeader(db_, header) || std::memcmp(header, "SQLite format 3", 16) != 0
        || BigEndian32(header + 68) != std::uint32_t(kDiaryApplicationId)) {
        db_.Close();
        state_ = DiaryState::Unusable;
        problem_ = "Het bestand " + Quoted(path_) + " is geen dagboek van Wendeldag." + kKeep;
        return;
    }
    int rc = SQLITE_OK;
    const auto appId = db_.QueryInt("PRAGMA application_id", &rc);
    const auto version = appId ? db_.QueryInt("PRAGMA user_version", &rc) : std::nullopt;
    if (!appId || !version) {
        const int primary = rc & 0xFF;
        const std::string cause = Cause(rc, db_.Handle());
        db_.Close();
        state_ = DiaryState::Unusable;
        problem_ = "Het dagboek " + Quoted(path_)
            + (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? " is beschadigd of geen dagboek."
                                                                     : " kan niet worden gelezen (" + cause + ").")
            + kKeep;
        return;
    }
    if (*appId != kDiaryApplicationId || *version < 1) {
        db_.Close();
        state_ = DiaryState::Unusable;
        problem_ = "Het bestand " + Quoted(path_) + " is geen dagboek van Wendeldag." + kKeep;
        return;
    }
    const bool readable = EntryColumnsReadable(db_);
    const auto readOnly = [&](std::string why) {
        state_ = readable ? DiaryState::ReadOnly : DiaryState::Unusable;
        if (!readable)
            db_.Close();
        immutable_ = immutable;
        seen_ = st;
        problem_ = std::move(why);
    };
    if (*version > kDiarySchemaVersion) {
        readOnly("Het dagboek " + Quoted(path_) + " is gemaakt door een nieuwere versie van Wendeldag."
                 + (readable ? kReadOnly : kKeep));
        return;
    }
    // A file without write permission for its owner stays unwritten, even for root.
    if (!(st.st_mode & S_IWUSR) || ::access(real_.c_str(), W_OK) != 0) {
        readOnly("Het dagboek " + Quoted(path_) + " is alleen-lezen; wijzigingen worden niet bewaard.");
        return;
    }
    // SQLite writes its side files beside the diary: a folder that takes no new file means no saving.
    if (::access(real_.parent_path().c_str(), W_OK | X_OK) != 0) {
        readOnly("De map " + Quoted(real_.parent_path()) + " van het dagboek is alleen-lezen (" + DutchErrno(errno)
                 + "); wijzigingen worden niet bewaard.");
        return;
    }
    if (!readable) {
        Damaged(false);
        return;
    }
    state_ = DiaryState::Writable;
    immutable_ = immutable;
    seen_ = st;
}

// An immutable reader sees the file as it was opened; when another program has changed it
// since, or is writing it (the -wal holds changes), it is looked at again.
void DiaryStore::KeepCurrent()
{
    if (!immutable_ || !db_.IsOpen())
        return;
    struct stat st { };
    const bool same = ::lstat(real_.c_str(), &st) == 0 && st.st_dev == seen_.st_dev && st.st_ino == seen_.st_ino
        && st.st_size == seen_.st_size && st.st_mtim.tv_sec == seen_.st_mtim.tv_sec
        && st.st_mtim.tv_nsec == seen_.st_mtim.tv_nsec && Alone(real_);
    if (same)
        return;
    Probe();
    ++ownChanges_;
}

void DiaryStore::Damaged(bool readable)
{
    db_.Close();
    writing_ = verified_ = false;
    state_ = readable ? DiaryState::ReadOnly : DiaryState::Unusable;
    problem_ = "Het dagboek " + Quoted(path_) + " is beschadigd." + (readable ? kReadOnly : kKeep);
    if (readable && OpenToRead(db_, real_, &immutable_) != SQLITE_OK)
        state_ = DiaryState::Unusable;
    struct stat st { };
    if (::lstat(real_.c_str(), &st) == 0)
        seen_ = st;
}

void DiaryStore::Verify()
{
    KeepCurrent();
    if (state_ == DiaryState::Writable && !verified_ && !writing_)
        (void)Check();
}

// Every page read once, on a connection of its own that makes nothing beside the file. Runs
// before the first write of a run: the whole promise is that a damaged file is never written,
// and reading one is harmless (what can be read is shown).
std::optional<std::string> DiaryStore::Check()
{
    Database check;
    bool immutable = false;
    int rc = OpenToRead(check, real_, &immutable);
    std::string verdict;
    if (rc == SQLITE_OK) {
        Statement st(check, "PRAGMA quick_check(1)");
        rc = st.Ok() ? st.Step() : st.PrepareCode();
        if (rc == SQLITE_ROW)
            verdict = st.Text(0);
    }
    if (verdict == "ok") {
        verified_ = true;
        return std::nullopt;
    }
    const int primary = rc & 0xFF;
    if (rc == SQLITE_ROW || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        Damaged(EntryColumnsReadable(db_));
        return "Niet bewaard: het dagboek is beschadigd.";
    }
    return "Niet bewaard: " + Cause(rc, check.Handle()) + ".";
}

std::optional<std::string> DiaryStore::OpenForWriting()
{
    if (!verified_)
        if (auto no = Check())
            return no;
    Database w;
    int rc = w.Open(real_.string(), SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(w.Handle(), kBusyTimeoutMs);
        rc = w.Exec("PRAGMA synchronous = FULL");
    }
    if (rc == SQLITE_OK) {
        Statement jm(w, "PRAGMA journal_mode = WAL");
        rc = jm.Ok() ? jm.Step() : jm.PrepareCode();
        if (rc == SQLITE_ROW && jm.Text(0) != "wal")
            rc = SQLITE_READONLY;
        else if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK && sqlite3_db_readonly(w.Handle(), "main") == 1)
        rc = SQLITE_READONLY;
    if (rc == SQLITE_OK && w.QueryInt("PRAGMA user_version").value_or(0) < kDiarySchemaVersion)
        rc = Migrate(w, DiaryMigrations());
    if (rc != SQLITE_OK) {
        const std::string cause = Cause(rc, w.Handle());
        const bool passes = Transient(rc, w.Handle());
        w.Close();
        if (passes) {
            // A full disk or a busy file: reading goes on, the next save tries again.
            return "Niet bewaard: " + cause + ".";
        }
        problem_ = "Het dagboek " + Quoted(path_) + " kan niet worden geschreven (" + cause
            + "); het dagboek is alleen te lezen.";
        state_ = DiaryState::ReadOnly;
        return problem_;
    }
    db_ = std::move(w);
    writing_ = true;
    immutable_ = false;
    // Once a run: what an interrupted creation of another program left (it lost the race for the name).
    ClearStaleTemporaries(real_.parent_path());
    return std::nullopt;
}

// What an interrupted creation leaves behind: a hidden temporary diary of this user's that no
// running creation holds locked, and SQLite's side files of one. Removed before a new one is made.
void DiaryStore::ClearStaleTemporaries(const fs::path& dir)
{
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (const std::string n = e.path().filename().string(); n.rfind(kTempPrefix, 0) == 0)
            names.push_back(n);
    const auto ours = [&](const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); };
    for (const auto& name : names) {
        if (!IsTempName(name))
            continue;
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        // The lock proves that its maker is gone; the second look, that the name is still that file.
        if (::fstat(fd, &held) == 0 && ours(held) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino) {
            for (const char* suffix : kSideSuffixes)
                ::unlinkat(dfd, (name + suffix).c_str(), 0);
            ::unlinkat(dfd, name.c_str(), 0);
        }
        ::close(fd);
    }
    // Side files whose temporary diary is gone: their maker is past its last step or dead.
    for (const auto& name : names)
        for (const char* suffix : kSideSuffixes) {
            const std::string_view n(name), sfx(suffix);
            if (n.size() <= sfx.size() || n.substr(n.size() - sfx.size()) != sfx)
                continue;
            const std::string base(n.substr(0, n.size() - sfx.size()));
            struct stat st { };
            if (IsTempName(base) && ::fstatat(dfd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT
                && ::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && ours(st))
                ::unlinkat(dfd, name.c_str(), 0);
        }
    ::close(dfd);
}

// The file appears complete or not at all: built under a temporary name in the same folder,
// locked while it is built, then renamed to its name in one step that never replaces a file
// another program made meanwhile. A kill before that step leaves the temporary file, which the
// next creation clears; after it, nothing is left.
std::optional<std::string> DiaryStore::Create()
{
    if (path_.empty())
        return "Er is geen map voor het dagboek (HOME is niet bekend).";
    const fs::path dir = real_.parent_path();
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st { };
        if (::stat(p.c_str(), &st) == 0)
            break;
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return "De map " + Quoted(*it) + " kan niet worden gemaakt: " + DutchErrno(errno) + ".";
        ::chmod(it->c_str(), 0700); // whatever the umask
    }
    ClearStaleTemporaries(dir);

    int fd = -1;
    fs::path tmp;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        std::string tmpl = (dir / (std::string(kTempPrefix) + "XXXXXX")).string();
        fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return "Het dagboek kan niet worden gemaakt in " + Quoted(dir) + ": " + DutchErrno(errno) + ".";
        ::flock(fd, LOCK_EX);
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(tmpl.c_str(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            tmp = tmpl;
        } else { // cleared as stale between making and locking by another save: another name
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return std::optional<std::string>("Het dagboek kan niet worden gemaakt.");
    ::fchmod(fd, 0600);
    std::optional<std::string> failure;
    {
        Database fresh;
        int rc = fresh.Open(tmp.string(), SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = fresh.Exec("PRAGMA synchronous = FULL");
        if (rc == SQLITE_OK)
            rc = Migrate(fresh, DiaryMigrations());
        if (rc == SQLITE_OK) {
            Statement jm(fresh, "PRAGMA journal_mode = WAL");
            rc = jm.Ok() ? jm.Step() : jm.PrepareCode();
            rc = (rc == SQLITE_ROW && jm.Text(0) == "wal") ? SQLITE_OK : (rc == SQLITE_ROW ? SQLITE_IOERR : rc);
        }
        if (rc != SQLITE_OK)
            failure = "Het dagboek kan niet worden gemaakt: " + Cause(rc, fresh.Handle()) + ".";
    }
    bool named = false;
    if (!failure) {
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, real_.c_str(), RENAME_NOREPLACE) == 0) {
            named = true;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without that rename: a hard link, else a plain rename unless the name is taken by now.
            if (::link(tmp.c_str(), real_.c_str()) != 0 && errno != EEXIST) {
                const int err = errno;
                struct stat st { };
                if (::stat(real_.c_str(), &st) != 0 && ::rename(tmp.c_str(), real_.c_str()) != 0)
                    failure = "Het dagboek kan niet worden gemaakt: " + DutchErrno(err) + ".";
                else
                    named = true;
            }
        } else if (errno != EEXIST) { // EEXIST: another program made the diary meanwhile; that one is used
            failure = "Het dagboek kan niet worden gemaakt: " + DutchErrno(errno) + ".";
        }
    }
    for (const char* suffix : kSideSuffixes)
        ::unlink(Side(tmp, suffix).c_str());
    if (!named)
        ::unlink(tmp.c_str());
    ::close(fd);
    if (failure)
        return failure;
    FsyncDir(dir);
    Probe();
    if (named && state_ == DiaryState::Writable)
        verified_ = true; // made just now, by this run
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

std::optional<std::string> DiaryStore::EnsureWritable(bool create)
{
    KeepCurrent();
    if (state_ == DiaryState::Absent)
        Probe(); // another program may have made it meanwhile
    if (state_ == DiaryState::Absent) {
        if (!create)
            return Unwritable();
        if (auto no = Create())
            return no;
    }
    if (state_ != DiaryState::Writable)
        return Unwritable();
    if (!writing_)
        return OpenForWriting();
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
    const std::string cause = Cause(rc, db_.Handle());
    if (sqlite3_get_autocommit(db_.Handle()) == 0)
        db_.Exec("ROLLBACK");
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        // Stop writing at once; what can still be read stays readable.
        Damaged(true);
        return "Niet bewaard: het dagboek is beschadigd.";
    }
    return "Niet bewaard: " + cause + ".";
}

std::optional<std::string> DiaryStore::WritePending()
{
    for (const auto& [key, value] : pending_) {
        Statement st(db_,
                     value ? "INSERT INTO setting(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"
                           : "DELETE FROM setting WHERE key = ?1");
        st.Bind(1, std::string_view(key));
        if (value)
            st.Bind(2, std::string_view(*value));
        if (const int rc = st.Step(); rc != SQLITE_DONE)
            return WriteFailure(rc);
    }
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Add(DiaryEntry& entry)
{
    if (auto bad = ValidateDiaryEntry(entry))
        return bad;
    if (auto no = EnsureWritable(true))
        return no;
    if (auto no = Begin())
        return no;
    Statement st(db_, "INSERT INTO entry(day, kind, shift, hours, text) VALUES(?1, ?2, ?3, ?4, ?5)");
    BindEntry(st, entry);
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    const std::int64_t id = sqlite3_last_insert_rowid(db_.Handle());
    if (auto no = WritePending())
        return no;
    if (auto no = Commit())
        return no;
    pending_.clear();
    entry.id = id;
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Update(const DiaryEntry& entry)
{
    if (auto bad = ValidateDiaryEntry(entry))
        return bad;
    if (auto no = EnsureWritable(false))
        return no;
    if (auto no = Begin())
        return no;
    Statement st(db_, "UPDATE entry SET day = ?1, kind = ?2, shift = ?3, hours = ?4, text = ?5 WHERE id = ?6");
    BindEntry(st, entry);
    st.Bind(6, entry.id);
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    if (sqlite3_changes(db_.Handle()) != 1) {
        db_.Exec("ROLLBACK");
        return "Niet bewaard: de notitie is intussen verwijderd.";
    }
    return Commit();
}

std::optional<std::string> DiaryStore::Remove(std::int64_t id)
{
    if (auto no = EnsureWritable(false))
        return no;
    if (auto no = Begin())
        return no;
    Statement st(db_, "DELETE FROM entry WHERE id = ?1");
    st.Bind(1, id);
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return WriteFailure(rc);
    return Commit();
}

std::optional<std::string> DiaryStore::SetSetting(const std::string& key, std::optional<std::string> value)
{
    pending_[key] = std::move(value);
    KeepCurrent();
    if (state_ == DiaryState::Absent)
        return std::nullopt; // written with the first entry
    return SaveSettings();
}

std::optional<std::string> DiaryStore::SaveSettings()
{
    if (auto no = EnsureWritable(true))
        return no;
    if (auto no = Begin())
        return no;
    if (auto no = WritePending())
        return no;
    if (auto no = Commit())
        return no;
    pending_.clear();
    return std::nullopt;
}

std::optional<std::string> DiaryStore::Setting(const std::string& key)
{
    if (const auto it = pending_.find(key); it != pending_.end())
        return it->second;
    KeepCurrent();
    if (!db_.IsOpen())
        return std::nullopt;
    Statement st(db_, "SELECT value FROM setting WHERE key = ?1");
    st.Bind(1, std::string_view(key));
    if (!st.Ok() || st.Step() != SQLITE_ROW)
        return std::nullopt;
    return st.Text(0);
}

std::optional<std::string> DiaryStore::SetMyTeam(const Team& team)
{
    return SetSetting(kTeamKey, std::string(team.name));
}

std::optional<std::string> DiaryStore::SetLeaveAllowance(std::optional<double> hours)
{
    if (hours && !(*hours >= 0.0 && *hours <= kMaxLeaveAllowanceHours))
        return "Het verlofrecht moet tussen 0 en " + FileHours(kMaxLeaveAllowanceHours) + " uur liggen.";
    return SetSetting(kAllowanceKey, hours ? std::optional<std::string>(FileHours(*hours)) : std::nullopt);
}

std::optional<Team> DiaryStore::MyTeam()
{
    const auto name = Setting(kTeamKey);
    return name ? TeamOfName(*name) : std::nullopt;
}

std::optional<double> DiaryStore::LeaveAllowance()
{
    const auto text = Setting(kAllowanceKey);
    if (!text)
        return std::nullopt;
    return ParseHours(*text, nullptr, kMaxLeaveAllowanceHours);
}

DiarySettings DiaryStore::Settings()
{
    DiarySettings s;
    if (const auto team = MyTeam())
        s.team = team->colour;
    s.leaveAllowance = LeaveAllowance();
    return s;
}

std::vector<DiaryEntry> DiaryStore::Entries(Date from, Date to)
{
    std::vector<DiaryEntry> out;
    ForEachEntry(from, to, [&](const DiaryEntry& e) { out.push_back(e); });
    return out;
}

void DiaryStore::ForEachEntry(Date from, Date to, const std::function<void(const DiaryEntry&)>& entry)
{
    KeepCurrent();
    if (!db_.IsOpen())
        return;
    Statement st(db_,
                 "SELECT id, day, kind, shift, hours, text FROM entry WHERE day BETWEEN ?1 AND ?2 "
                 "ORDER BY day, id");
    st.Bind(1, DayNumber(from)).Bind(2, DayNumber(to));
    while (st.Step() == SQLITE_ROW)
        entry(ReadEntry(st));
}

std::vector<DiaryRemoval> DiaryStore::Removals(Date from, Date to)
{
    std::vector<DiaryRemoval> out;
    KeepCurrent();
    if (!db_.IsOpen())
        return out;
    // A diary of version 1 has no such table yet: nothing is known to be gone.
    Statement st(db_, "SELECT id, day, kind FROM gone WHERE day BETWEEN ?1 AND ?2 ORDER BY day, id, kind");
    if (!st.Ok())
        return out;
    st.Bind(1, DayNumber(from)).Bind(2, DayNumber(to));
    while (st.Step() == SQLITE_ROW)
        if (const auto kind = KindOfCode(st.Int(2)))
            out.push_back({st.Int(0), DateOfDayNumber(st.Int(1)), *kind});
    return out;
}

std::vector<std::pair<Date, DiaryKindBits>> DiaryStore::Marks(Date from, Date to)
{
    std::vector<std::pair<Date, DiaryKindBits>> out;
    KeepCurrent();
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
        if (out.empty() || out.back().first != d)
            out.emplace_back(d, 0);
        out.back().second |= DiaryKindBits(1u << unsigned(*kind));
    }
    return out;
}

DiaryStore::ImportResult DiaryStore::Import(const std::vector<DiaryEntry>& entries, const DiarySettings& settings)
{
    ImportResult r;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (auto bad = ValidateDiaryEntry(entries[i])) {
            r.error = "Notitie " + std::to_string(i + 1) + ": " + *bad;
            return r;
        }
    if (entries.empty() && !settings.team && !settings.leaveAllowance)
        return r;
    return Import(
        [&](const std::function<void(const DiaryEntry&)>& entry) -> std::optional<std::string> {
            for (const DiaryEntry& e : entries)
                entry(e);
            return std::nullopt;
        },
        settings);
}

DiaryStore::ImportResult DiaryStore::Import(const EntrySource& entries, const DiarySettings& settings)
{
    ImportResult r;
    if (settings.leaveAllowance
        && !(*settings.leaveAllowance >= 0.0 && *settings.leaveAllowance <= kMaxLeaveAllowanceHours)) {
        r.error = "Het verlofrecht moet tussen 0 en " + FileHours(kMaxLeaveAllowanceHours) + " uur liggen.";
        return r;
    }
    // A failed import leaves the settings waiting to be written as they were.
    struct Restore {
        std::map<std::string, std::optional<std::string>>& pending;
        std::map<std::string, std::optional<std::string>> saved;
        bool done = false;
        ~Restore()
        {
            if (!done)
                pending = std::move(saved);
        }
    } restore{pending_, pending_};
    const auto team = settings.team ? TeamOfColour(*settings.team) : std::nullopt;
    if (settings.team && !team) {
        r.error = "Onbekende ploeg.";
        return r;
    }
    if (team)
        pending_[kTeamKey] = std::string(team->name);
    if (settings.leaveAllowance)
        pending_[kAllowanceKey] = FileHours(*settings.leaveAllowance);
    if (auto no = EnsureWritable(true)) {
        r.error = no;
        return r;
    }
    // A cache that holds the index of a large diary while it grows; the connection's own after.
    const std::int64_t cache = db_.QueryInt("PRAGMA main.cache_size").value_or(-2000);
    db_.Exec("PRAGMA main.cache_size = " + std::to_string(kImportCacheKiB)
             + "; PRAGMA temp.cache_size = " + std::to_string(kImportStagedCacheKiB));
    struct KeepCache {
        Database& db;
        std::int64_t size;
        ~KeepCache() { db.Exec("PRAGMA main.cache_size = " + std::to_string(size)); }
    } keepCache{db_, cache};
    // Every row has passed ValidateDiaryEntry, which holds each CHECK of the entry table, and is
    // bound from its own types. SQLite tests "shift IN ('O', 'M', 'N')" by building a small table
    // for every row: a third of an import's time.
    db_.Exec("PRAGMA ignore_check_constraints = ON");
    struct KeepChecks {
        Database& db;
        ~KeepChecks() { db.Exec("PRAGMA ignore_check_constraints = OFF"); }
    } keepChecks{db_};
    if (auto no = Begin()) {
        r.error = no;
        return r;
    }
    const auto failed = [&](int rc) {
        r.error = WriteFailure(rc);
        return r;
    };
    // Into a diary without entries every row goes straight in. Else the rows are staged first and
    // compared after with the diary's entries of the same day and kind (MarkNewRows): equal
    // entries are counted against the diary as it was, and what the import holds lies in
    // SQLite's files, not in this program's memory.
    int emptyRc = SQLITE_ROW;
    const auto empty = db_.QueryInt("SELECT NOT EXISTS(SELECT 1 FROM main.entry)", &emptyRc);
    if (!empty)
        return failed(emptyRc);
    const bool straight = *empty != 0;
    if (const int rc = straight
            ? SQLITE_OK
            : db_.Exec("DROP TABLE IF EXISTS temp.import_row; DROP TABLE IF EXISTS temp.import_new; "
                       "CREATE TEMP TABLE import_row(k INTEGER PRIMARY KEY, day INTEGER, kind INTEGER, "
                       "shift TEXT, hours REAL, text TEXT); "
                       "CREATE TEMP TABLE import_new(seq INTEGER PRIMARY KEY, k INTEGER)");
        rc != SQLITE_OK)
        return failed(rc);
    std::size_t count = 0;
    std::int64_t lastDay = DayNumber(kFirstDate);
    std::optional<std::string> bad;
    int stageRc = SQLITE_DONE;
    {
        Statement stage(db_,
                        straight ? "INSERT OR ROLLBACK INTO main.entry(day, kind, shift, hours, text) "
                                   "VALUES(?1, ?2, ?3, ?4, ?5)"
                                 : "INSERT OR ROLLBACK INTO temp.import_row(day, kind, shift, hours, text, k) "
                                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        const std::optional<std::string> unread = entries([&](const DiaryEntry& e) {
            if (bad || stageRc != SQLITE_DONE)
                return;
            ++count;
            if (auto why = ValidateDiaryEntry(e)) {
                bad = "Notitie " + std::to_string(count) + ": " + *why;
                return;
            }
            stage.Reset();
            BindEntry(stage, e);
            if (!straight) {
                if (count > std::size_t(kMaxStagedPlace)) {
                    bad = "Het bestand heeft meer regels dan een import kan inlezen.";
                    return;
                }
                stage.Bind(6, StagedKey(e, std::int64_t(count)));
                lastDay = std::max(lastDay, DayNumber(e.date));
            }
            stageRc = stage.Step();
        });
        if (!bad)
            bad = unread;
    }
    if (stageRc != SQLITE_DONE)
        return failed(stageRc);
    if (bad) {
        db_.Exec("ROLLBACK");
        r.error = bad;
        return r;
    }
    r.added = count;
    if (!straight) {
        r.added = 0;
        if (const int rc = MarkNewRows(db_, lastDay, r.added); rc != SQLITE_OK) {
            r.added = 0;
            return failed(rc);
        }
        if (const int rc = db_.Exec(R"sql(
INSERT OR ROLLBACK INTO main.entry(day, kind, shift, hours, text)
SELECT r.day, r.kind, r.shift, r.hours, r.text
FROM temp.import_new AS n JOIN temp.import_row AS r ON r.k = n.k ORDER BY n.seq;
DROP TABLE temp.import_row; DROP TABLE temp.import_new;
)sql");
            rc != SQLITE_OK) {
            r.added = 0;
            return failed(rc);
        }
    }
    r.alreadyThere = count - r.added;
    if (auto no = WritePending()) {
        r.error = no;
        r.added = r.alreadyThere = 0;
        return r;
    }
    if (auto no = Commit()) {
        r.error = no;
        r.added = r.alreadyThere = 0;
        return r;
    }
    pending_.clear();
    restore.done = true;
    return r;
}

std::uint64_t DiaryStore::ChangeStamp()
{
    std::uint64_t v = 0;
    KeepCurrent();
    if (db_.IsOpen())
        v = std::uint64_t(db_.QueryInt("PRAGMA data_version").value_or(0));
    return (v << 32) ^ ownChanges_ ^ (std::uint64_t(state_) << 60);
}

} // namespace wd::diary
