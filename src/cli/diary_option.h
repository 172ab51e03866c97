#pragma once
// The worker's diary as several subcommands read it: the --diary option, and for stats and ics
// --mine, the chosen team with its entries. Reading never creates a diary file.
#include "cli_args/command_line.h"
#include "rules/diary_entry.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace wd::diary {
class DiaryStore;
}

namespace wd::cli {

// --diary BESTAND, with the usual file named in the help.
void AddDiary(CommandLine& cl);
// The file of --diary, or the usual one.
std::filesystem::path DiaryPath(const CommandLine& cl);
// Says what is wrong with the file once; true when the command can go on reading.
bool Readable(const diary::DiaryStore& store);

// The worker's own shifts: the team chosen in the day window and the entries of a period.
struct MyDiary {
    Team team;
    std::vector<DiaryEntry> entries;
    std::optional<double> leaveAllowance; // hours per year
    std::vector<DiaryRemoval> removals;   // of the period
};
// Reads them; nullopt after one Dutch line saying what is missing and how to choose a team (the
// caller exits with kExitFailure).
std::optional<MyDiary> ReadMyDiary(const CommandLine& cl, Date from, Date to);

// --team PLOEG, --mine and --diary BESTAND, for the commands that take a team or the worker's own.
void AddTeamOrMine(CommandLine& cl);
// True when exactly one of --team and --mine is given; false after the message for both or
// neither (the caller exits with kExitBadArguments).
bool MineOrTeam(const CommandLine& cl);

} // namespace wd::cli
