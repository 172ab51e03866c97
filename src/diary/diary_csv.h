#pragma once
// Diary entries as CSV: the header "datum,soort,dienst,uren,tekst", one record per entry, fields
// quoted as RFC 4180 says (text with a comma, quote, CR or LF), records ended by CRLF.
#include "rules/diary_entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wd::diary {

inline constexpr std::string_view kDiaryCsvHeader = "datum,soort,dienst,uren,tekst";

// The header line and one line per entry.
std::string DiaryCsv(const std::vector<DiaryEntry>& entries);
// One record of an entry, ending in CRLF.
void AppendDiaryCsvRecord(std::string& out, const DiaryEntry& entry);

struct DiaryCsvResult {
    std::vector<DiaryEntry> entries;
    // The first fault, naming its line ("regel 7: ..."); empty when the whole text is good.
    std::string error;
};

// Reads a whole file: the header first, then records ended by CRLF or LF (an empty last line
// and a UTF-8 byte order mark are allowed). Every record is checked as an entry.
DiaryCsvResult ParseDiaryCsv(std::string_view text);

} // namespace wd::diary
