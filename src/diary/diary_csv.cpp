/*
 * Turns diary entries and settings into CSV text and reads such text back, whole or in pieces.
 * Writing puts the header first, then the settings, then the entries, with the free text as the
 * one field that may need quotes. Reading goes through one reader object that carries its line
 * number, header state, settings and first error from piece to piece. It hands each checked entry
 * to a callback at once, so a caller must be ready to drop entries when a later record fails.
 * Finish has to follow the last piece, because only there does a text without a header become an
 * error.
 */
#include "diary_csv.h"

#include "rules/date_text.h"
#include "rules/hours_text.h"

#include <chrono>

namespace wd::diary {

namespace {

// Quotes a field only when it holds a comma, quote, CR or LF, and doubles the quotes inside: a"b,c
// is written as "a""b,c".
void AppendField(std::string& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

void AppendDiaryCsvRecord(std::string& out, const DiaryEntry& e)
{
    out += IsoDate(e.date);
    out += ',';
    out += DiaryKindName(e.kind);
    out += ',';
    // A missing shift or missing hours still gets its comma, so the record keeps the five fields
    // the reader insists on.
    if (e.shift)
        out += ShiftLetter(*e.shift);
    out += ',';
    if (e.hours)
        out += FileHours(*e.hours);
    out += ',';
    AppendField(out, e.text);
    out += "\r\n";
}

void AppendDiaryCsvSettings(std::string& out, const DiarySettings& settings)
{
    // A colour for which no team is found writes no record, just like a team that is not set.
    if (const auto team = settings.team ? TeamOfColour(*settings.team) : std::nullopt) {
        out += ',';
        out += kTeamSettingName;
        out += ",,,";
        out += team->name;
        out += "\r\n";
    }
    if (settings.leaveAllowance) {
        out += ',';
        out += kAllowanceSettingName;
        out += ",,";
        out += FileHours(*settings.leaveAllowance);
        out += ",\r\n";
    }
}

std::string DiaryCsv(const std::vector<DiaryEntry>& entries, const DiarySettings& settings)
{
    std::string out;
    out += kDiaryCsvHeader;
    out += "\r\n";
    AppendDiaryCsvSettings(out, settings);
    for (const auto& e : entries)
        AppendDiaryCsvRecord(out, e);
    return out;
}

DiaryCsvReader::DiaryCsvReader(std::function<void(DiaryEntry&&)> entry) : entry_(std::move(entry)) { }

// The stored message doubles as the stop flag that Read and Finish test first. Settings gathered
// so far are dropped, so a faulty file leaves none behind.
bool DiaryCsvReader::Fail(int at, const std::string& why)
{
    settings_ = {};
    error_ = "regel " + std::to_string(at) + ": " + why;
    return false;
}

// The fields and the quote state live only within one call, so a piece that stops in the middle of
// a record would be judged as if the record ended there.
bool DiaryCsvReader::Read(std::string_view text)
{
    if (!error_.empty())
        return false;
    if (first_ && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // An empty piece does not use up the chance of a byte order mark.
    first_ = first_ && text.empty();
    std::size_t pos = 0;
    int& line = line_;
    bool& header = header_;
    const auto fail = [&](int at, const std::string& why) { return Fail(at, why); };
    while (pos < text.size()) {
        const int recordLine = line;
        std::vector<std::string> fields(1);
        bool ended = false;
        while (pos < text.size() && !ended) {
            const char c = text[pos];
            // A quote opens a quoted field only while the field is still empty; later in a bare
            // field it is an error.
            if (c == '"' && fields.back().empty()) {
                // A quoted field: up to the closing quote, with "" for a quote.
                ++pos;
                bool closed = false;
                while (pos < text.size()) {
                    const char q = text[pos++];
                    if (q == '"') {
                        if (pos < text.size() && text[pos] == '"') {
                            fields.back() += '"';
                            ++pos;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (q == '\n')
                        ++line;
                    fields.back() += q;
                }
                if (!closed)
                    return fail(recordLine, "een aanhalingsteken wordt niet gesloten");
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
                    return fail(line, "tekst na het sluitende aanhalingsteken");
                // Only the comma is consumed here. A CR or LF stays for the outer loop, which ends
                // the record.
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    fields.emplace_back();
                }
                continue;
            }
            ++pos;
            if (c == ',') {
                fields.emplace_back();
            } else if (c == '\n') {
                ended = true;
            } else if (c == '\r') {
                if (pos < text.size() && text[pos] == '\n')
                    ++pos;
                else
                    return fail(recordLine, "een losse CR buiten aanhalingstekens");
                ended = true;
            } else if (c == '"') {
                return fail(recordLine, "een aanhalingsteken midden in een veld zonder aanhalingstekens");
            } else {
                fields.back() += c;
            }
        }
        if (ended)
            ++line;
        // The header is compared after unquoting, so a header with quoted names is accepted too. A
        // blank first line is not.
        if (header) {
            std::string joined;
            for (std::size_t i = 0; i < fields.size(); ++i)
                joined += (i ? "," : "") + fields[i];
            if (joined != kDiaryCsvHeader)
                return fail(recordLine, "de eerste regel moet \"" + std::string(kDiaryCsvHeader) + "\" zijn");
            header = false;
            continue;
        }
        // Blank lines are skipped anywhere after the header, and a line holding just "" counts as
        // blank.
        if (fields.size() == 1 && fields[0].empty())
            continue; // an empty line
        if (fields.size() != 5)
            return fail(recordLine,
                        "verwacht 5 velden (datum,soort,dienst,uren,tekst), niet " + std::to_string(fields.size()));
        if (fields[0].empty()) {
            // A setting.
            const bool team = fields[1] == kTeamSettingName, allowance = fields[1] == kAllowanceSettingName;
            if (!team && !allowance)
                return fail(recordLine,
                            "zonder datum kan alleen \"" + std::string(kTeamSettingName) + "\" of \""
                                + std::string(kAllowanceSettingName) + "\" staan");
            // The settings outlive a single call, so a duplicate is also found when the two
            // records arrive in different pieces.
            if ((team && settings_.team) || (allowance && settings_.leaveAllowance))
                return fail(recordLine, "\"" + fields[1] + "\" staat er twee keer in");
            if (!fields[2].empty())
                return fail(recordLine, "\"" + fields[1] + "\" heeft geen dienst");
            if (team) {
                const auto t = TeamOfName(fields[4]);
                if (!t || !fields[3].empty())
                    return fail(recordLine, "onbekende ploeg '" + fields[4] + "' (rood, wit, geel, groen of blauw)");
                settings_.team = t->colour;
            } else {
                std::string why;
                // Unlike an entry's hours, the allowance may not be left empty. A comma can get
                // here only through a quoted field and is refused, as the file's decimal sign is a
                // point.
                const auto hours = ParseHours(fields[3], &why, kMaxLeaveAllowanceHours);
                if (!hours || fields[3].find(',') != std::string::npos || !fields[4].empty())
                    return fail(recordLine,
                                "ongeldig verlofrecht '" + fields[3] + "' (uren per jaar, van 0 tot "
                                    + FileHours(kMaxLeaveAllowanceHours) + ", met een punt)");
                settings_.leaveAllowance = hours;
            }
            continue;
        }
        DiaryEntry e;
        const auto date = ParseIsoDate(fields[0]);
        if (!date)
            return fail(recordLine, "ongeldige datum '" + fields[0] + "' (verwacht JJJJ-MM-DD)");
        e.date = *date;
        const auto kind = DiaryKindOfName(fields[1]);
        if (!kind)
            return fail(recordLine,
                        "onbekende soort '" + fields[1] + "' (Verlof, Ziek, Ruil, Extra dienst of Notitie)");
        e.kind = *kind;
        if (!fields[2].empty()) {
            e.shift = ShiftOfLetter(fields[2]);
            if (!e.shift)
                return fail(recordLine, "onbekende dienst '" + fields[2] + "' (O, M of N)");
        }
        std::string why;
        // No value is not a fault in itself, since an entry may have no hours; a filled reason is
        // what marks a bad number.
        e.hours = ParseHours(fields[3], &why);
        if (!why.empty() || (fields[3].find(',') != std::string::npos))
            return fail(recordLine, "ongeldig aantal uren '" + fields[3] + "' (een getal van 0 tot 24, met een punt)");
        e.text = std::move(fields[4]);
        // The fields may each be valid and still not form a valid entry, so the whole is checked
        // before it is handed over.
        if (auto bad = ValidateDiaryEntry(e))
            return fail(recordLine, *bad);
        entry_(std::move(e));
    }
    return true;
}

bool DiaryCsvReader::Finish()
{
    if (!error_.empty())
        return false;
    // Still waiting for the header means that no record was read at all, as with an empty file or
    // a lone byte order mark.
    if (header_)
        return Fail(1, "het bestand is leeg; de eerste regel moet \"" + std::string(kDiaryCsvHeader) + "\" zijn");
    return true;
}

// The text must start at the beginning of a record, because the scan assumes it is outside quotes.
// For a, LF, "b, LF, c the result is 2: the second line feed lies inside an open quote.
std::size_t EndOfLastRecord(std::string_view text)
{
    // A doubled quote inside a quoted field flips twice: only line feeds outside quotes end records.
    bool quoted = false;
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == '\n' && !quoted)
            end = i + 1;
    }
    return end;
}

bool ReadDiaryCsv(const std::function<std::ptrdiff_t(char* buffer, std::size_t size)>& read, DiaryCsvReader& reader)
{
    // Holds the bytes after the last whole record until a later chunk completes them.
    std::string pending;
    std::vector<char> chunk(std::size_t(1) << 16);
    for (;;) {
        const std::ptrdiff_t n = read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        pending.append(chunk.data(), std::size_t(n));
        if (const std::size_t end = EndOfLastRecord(pending)) {
            // A fault in the text also returns true, because false is kept for a failed read; the
            // caller has to look at the reader's error as well.
            if (!reader.Read(std::string_view(pending).substr(0, end)))
                return true;
            pending.erase(0, end);
        }
    }
    // The rest may be a last record without a line end. Its result can be ignored, since Finish
    // does not replace an error already set.
    reader.Read(pending);
    reader.Finish();
    return true;
}

DiaryCsvResult ParseDiaryCsv(std::string_view text)
{
    DiaryCsvResult r;
    DiaryCsvReader reader([&](DiaryEntry&& e) { r.entries.push_back(std::move(e)); });
    if (!reader.Read(text) || !reader.Finish()) {
        // Entries delivered before the fault are removed, so the result is either the whole file
        // or only an error.
        r.entries.clear();
        r.error = reader.error();
        return r;
    }
    r.settings = reader.settings();
    return r;
}

} // namespace wd::diary
