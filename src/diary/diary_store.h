#pragma once
// The worker's own diary kept in an SQLite file. The file is looked at when the store is made
// and created only when the first entry is saved; a file this program cannot safely write
// (damaged, not a diary, of a newer version, read-only) is never written, and nothing is made
// beside it. Looking costs the same for a diary of any size: the check of every page waits
// for the first change (or Verify()).
#include "rules/diary_entry.h"
#include "rules/roster.h"
#include "sqlite_db.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace wd::diary {

// $XDG_DATA_HOME/wendeldag/dagboek.sqlite, with ~/.local/share when XDG_DATA_HOME is unset or
// not absolute. Empty when neither it nor HOME is known.
std::filesystem::path DefaultDiaryPath();

// Whether writing `file` would overwrite the diary `diary` or one of SQLite's side files of it:
// the same name once links are followed, or the same file under another name (a hard link).
bool IsDiaryFile(const std::filesystem::path& file, const std::filesystem::path& diary);

// The schema version this program writes; files of a higher version are only read.
inline constexpr int kDiarySchemaVersion = 2;
// "WDAG" in PRAGMA application_id marks the file as ours.
inline constexpr std::int64_t kDiaryApplicationId = 0x57444147;

enum class DiaryState {
    Absent,   // no file: nothing opened, created on the first save
    Writable, // a diary of ours, read and written
    ReadOnly, // read where possible, never written (see Problem)
    Unusable, // not read and never written (see Problem)
};

// The kinds of a day as bits: bit (1 << int(DiaryKind)).
using DiaryKindBits = std::uint8_t;

class DiaryStore {
public:
    explicit DiaryStore(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }
    DiaryState State() const { return state_; }
    // One Dutch message when the file is there but cannot be written; empty otherwise.
    const std::string& Problem() const { return problem_; }

    // When there was no file, looks again (another program may have made it since).
    void Refresh();

    // Reads every page of the file once (SQLite's quick_check) and stops all writing when it
    // finds damage. The first change of a run does this by itself; a window may do it earlier,
    // once it is on screen, to say at once what is wrong. Never needed for reading.
    void Verify();

    // Entries of the dates from..to inclusive, by date and then in the order they were saved.
    std::vector<DiaryEntry> Entries(Date from, Date to);
    // The same entries one at a time as they are read, none kept: for a diary of any size.
    void ForEachEntry(Date from, Date to, const std::function<void(const DiaryEntry&)>& entry);
    // Entries of the dates from..to as they were before they were removed or changed their date
    // or kind, by date; an entry that was removed and is there again may be among them.
    std::vector<DiaryRemoval> Removals(Date from, Date to);
    // The kinds present on each date from..to that has entries, by date: one indexed query.
    std::vector<std::pair<Date, DiaryKindBits>> Marks(Date from, Date to);
    // The user's own team ("Mijn ploeg"), when chosen.
    std::optional<Team> MyTeam();
    // Hours of leave per calendar year, when set.
    std::optional<double> LeaveAllowance();
    DiarySettings Settings();

    // Each change is one transaction. They return a Dutch reason when nothing was saved.
    std::optional<std::string> Add(DiaryEntry& entry); // sets entry.id
    std::optional<std::string> Update(const DiaryEntry& entry);
    std::optional<std::string> Remove(std::int64_t id);
    // Settings are kept in memory until the file exists and written with the first entry, or
    // at once by SaveSettings, which makes the file when there is none.
    std::optional<std::string> SetMyTeam(const Team& team);
    // nullopt: no allowance. Hours from 0 to kMaxLeaveAllowanceHours.
    std::optional<std::string> SetLeaveAllowance(std::optional<double> hours);
    std::optional<std::string> SaveSettings();

    struct ImportResult {
        std::optional<std::string> error;
        std::size_t added = 0;
        std::size_t alreadyThere = 0;
    };
    // All or nothing, in one transaction. Entries the diary already holds are not added again:
    // of n equal entries in the list, only those beyond the number already stored are added.
    // The settings that are set replace the diary's, in the same transaction.
    ImportResult Import(const std::vector<DiaryEntry>& entries, const DiarySettings& settings = {});
    // The same for entries of any number: `entries` hands each to its argument in turn and
    // returns why it could not read them all (nothing is then added). Entries are checked as
    // they come; the first bad one ends the import with nothing added.
    using EntrySource = std::function<std::optional<std::string>(const std::function<void(const DiaryEntry&)>& entry)>;
    ImportResult Import(const EntrySource& entries, const DiarySettings& settings = {});

    // Changes whenever this or another connection commits a change; for caches of marks.
    std::uint64_t ChangeStamp();

private:
    void Probe();
    int OpenReader(Database& db, bool* immutable);
    void KeepCurrent();
    std::optional<std::string> Check();
    std::optional<std::string> OpenForWriting();
    std::optional<std::string> Create();
    void ClearStaleTemporaries(const std::filesystem::path& dir);
    std::optional<std::string> Begin();
    std::optional<std::string> Commit();
    std::optional<std::string> WriteFailure(int rc);
    std::optional<std::string> EnsureWritable(bool create);
    std::optional<std::string> SetSetting(const std::string& key, std::optional<std::string> value);
    std::optional<std::string> Setting(const std::string& key);
    std::optional<std::string> WritePending();
    void Damaged(bool readable);
    std::string Unwritable() const;

    std::filesystem::path path_; // as given
    std::filesystem::path real_; // with every link on the way followed
    DiaryState state_ = DiaryState::Absent;
    std::string problem_;
    Database db_;
    bool writing_ = false;   // db_ is open for writing (else for reading only)
    bool immutable_ = false; // db_ reads the file as it was; reopened when it changes
    bool verified_ = false;  // quick_check passed in this run
    struct stat seen_ { };   // the file as the immutable reader found it
    // Settings not yet in the file, by key; nullopt removes one.
    std::map<std::string, std::optional<std::string>> pending_;
    std::uint64_t ownChanges_ = 0;
};

// The schema steps: migration i takes a file from version i to version i + 1. Runs all steps
// from the file's version to the last in one transaction; returns the SQLite result code.
int Migrate(Database& db, const std::vector<std::string_view>& steps);
const std::vector<std::string_view>& DiaryMigrations();

} // namespace wd::diary
