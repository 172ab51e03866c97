#pragma once
// Diary entries as CSV: the header "datum,soort,dienst,uren,tekst", one record per entry, fields
// quoted as RFC 4180 says (text with a comma, quote, CR or LF), records ended by CRLF. The
// diary's settings are records without a date, before the entries: ",Mijn ploeg,,,rood" and
// ",Verlofrecht,,200," (hours of leave per year). Exports made before they existed hold none.
#include "rules/diary_entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd::diary {

inline constexpr std::string_view kDiaryCsvHeader = "datum,soort,dienst,uren,tekst";

inline constexpr std::string_view kTeamSettingName = "Mijn ploeg";
inline constexpr std::string_view kAllowanceSettingName = "Verlofrecht";

// The header line, the settings that are set and one line per entry.
std::string DiaryCsv(const std::vector<DiaryEntry>& entries, const DiarySettings& settings = {});
// The records of the settings that are set, each ending in CRLF.
void AppendDiaryCsvSettings(std::string& out, const DiarySettings& settings);
// One record of an entry, ending in CRLF.
void AppendDiaryCsvRecord(std::string& out, const DiaryEntry& entry);

struct DiaryCsvResult {
    std::vector<DiaryEntry> entries;
    DiarySettings settings; // those the file sets
    // The first fault, naming its line ("regel 7: ..."); empty when the whole text is good.
    std::string error;
};

// Reads a whole file: the header first, then records ended by CRLF or LF (an empty last line
// and a UTF-8 byte order mark are allowed). Every record is checked as an entry.
DiaryCsvResult ParseDiaryCsv(std::string_view text);

} // namespace wd::diary
