#pragma once
// Diary entries as CSV: the header "datum,soort,dienst,uren,tekst", one record per entry, fields
// quoted as RFC 4180 says (text with a comma, quote, CR or LF), records ended by CRLF. The
// diary's settings are records without a date, before the entries: ",Mijn ploeg,,,rood" and
// ",Verlofrecht,,200," (hours of leave per year). Exports made before they existed hold none.
#include "rules/diary_entry.h"

#include <functional>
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

// The same reading piece by piece, each piece ending where a record ends (EndOfLastRecord) or
// at the end of the file, the entries handed over as they are read and none kept: for a file
// of any size. A fault stops it; entries handed over before it are the caller's to drop.
class DiaryCsvReader {
public:
    explicit DiaryCsvReader(std::function<void(DiaryEntry&&)> entry);
    // False at the first fault (error() names its line); later pieces are not read.
    bool Read(std::string_view records);
    // After the last piece; false when the file held no header.
    bool Finish();
    const std::string& error() const { return error_; }
    const DiarySettings& settings() const { return settings_; }

private:
    bool Fail(int at, const std::string& why);
    std::function<void(DiaryEntry&&)> entry_;
    DiarySettings settings_;
    std::string error_;
    int line_ = 1;
    bool header_ = true;
    bool first_ = true; // nothing read yet: a byte order mark may come
};

// Just past the line feed that ends the last whole record of `text` (outside quotes); 0 when
// no record ends in it.
std::size_t EndOfLastRecord(std::string_view text);

// Reads a whole file through `read` (bytes into the buffer, up to its size; 0 at the end, less
// than 0 on an error) into `reader` piece by piece, and finishes it. False when `read` failed.
bool ReadDiaryCsv(const std::function<std::ptrdiff_t(char* buffer, std::size_t size)>& read, DiaryCsvReader& reader);

} // namespace wd::diary
