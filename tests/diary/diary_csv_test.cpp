/*
 * Checks that diary entries and settings survive the trip to CSV text and back, and that faulty
 * text is refused with the line number of its first fault. DiaryCsv writes and ParseDiaryCsv reads
 * a whole text; the last test feeds the same kind of text in chunks through ReadDiaryCsv into a
 * DiaryCsvReader and takes ParseDiaryCsv's result as the expected one. Random entries come from
 * fixed seeds, so a failing seed can be run again. Exact literals pin the format itself, which
 * round trips alone would not.
 */
#include "diary/diary_csv.h"

#include <gtest/gtest.h>
#include <random>

using namespace wd;
using namespace wd::diary;

namespace {

// Entries over the whole date range with texts made of the characters CSV must quote.
std::vector<DiaryEntry> RandomEntries(unsigned seed, int n)
{
    std::mt19937 rng(seed);
    const std::vector<std::string> pieces = {
        ",",  "\"",   "\r",   "\n", "\r\n", " ", "a", "Piet", "\xC3\xA9", "\xF0\x9F\x98\x80", "'; DROP TABLE entry; --",
        "\t", "\x01", "=1+1", ""};
    const int span = int((kLastDate - kFirstDate).count());
    std::vector<DiaryEntry> out;
    for (int i = 0; i < n; ++i) {
        DiaryEntry e;
        e.date = kFirstDate + std::chrono::days{std::uniform_int_distribution<int>(0, span)(rng)};
        e.kind = DiaryKinds[std::size_t(rng() % DiaryKinds.size())];
        // A shift on a kind that takes none is refused on reading, so it is set only where
        // allowed, and then in about two out of three entries.
        if (DiaryKindTakesShift(e.kind) && rng() % 3)
            e.shift = Shifts[rng() % 3];
        if (rng() % 2)
            e.hours = std::uniform_real_distribution<double>(0.0, 24.0)(rng);
        // Replaces the value above now and then by a whole number from 0 to 24, which includes the
        // upper limit itself.
        if (rng() % 7 == 0)
            e.hours = double(rng() % 25);
        const int len = int(rng() % 40);
        for (int k = 0; k < len; ++k)
            e.text += pieces[rng() % pieces.size()];
        // Up to 39 pieces are joined and the longest has 23 characters, so 22 of those already
        // make 506, over the 500 the reader accepts. The text is emptied, not cut, so no
        // multi-byte character is split.
        if (Utf8CharCount(e.text) > kDiaryMaxTextChars)
            e.text.clear();
        out.push_back(e);
    }
    return out;
}

} // namespace

TEST(DiaryCsv, WritesTheHeaderAndQuotesWhereNeeded)
{
    // Covers a comma and quotes (doubled in the output), a line feed inside quotes, absent shift
    // and hours as empty fields, and years padded to four digits at both ends of the range. 8.0 is
    // written as 8, 7.5 with a point.
    const std::vector<DiaryEntry> entries = {
        {0, MakeDate(2026, 3, 9), DiaryKind::Swap, Shift::Night, 8.0, "ruil met Piet, \"grote\" Piet"},
        {0, MakeDate(2026, 3, 10), DiaryKind::Leave, {}, 7.5, "twee\nregels"},
        {0, MakeDate(1, 1, 1), DiaryKind::ExtraShift, Shift::Morning, {}, ""},
        {0, MakeDate(9999, 12, 31), DiaryKind::Note, {}, {}, "tandarts"},
    };
    EXPECT_EQ(DiaryCsv(entries),
              "datum,soort,dienst,uren,tekst\r\n"
              "2026-03-09,Ruil,N,8,\"ruil met Piet, \"\"grote\"\" Piet\"\r\n"
              "2026-03-10,Verlof,,7.5,\"twee\nregels\"\r\n"
              "0001-01-01,Extra dienst,O,,\r\n"
              "9999-12-31,Notitie,,,tandarts\r\n");
}

TEST(DiaryCsv, RoundTripsExactly)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const auto entries = RandomEntries(seed, 300);
        const std::string text = DiaryCsv(entries);
        const auto back = ParseDiaryCsv(text);
        ASSERT_EQ(back.error, "") << seed;
        ASSERT_EQ(back.entries, entries) << seed;
        // Writing the entries read back must give the same bytes, so the written form does not
        // drift over repeated trips.
        EXPECT_EQ(DiaryCsv(back.entries), text);
    }
}

// The settings travel as records without a date before the entries; every allowance of hours
// comes back exactly, and a file of an older version, without settings, sets none.
TEST(DiaryCsv, SettingsRoundTripAndOlderFilesHaveNone)
{
    const auto entries = RandomEntries(3, 20);
    std::mt19937_64 rng(5);
    for (const Team& team : Teams) {
        // 0.0 must stay distinct from no allowance at all, and 8784 is accepted while 8785 is
        // refused in NamesTheFirstBadLine. The random value differs per team because rng lives
        // outside the loops.
        for (double allowance :
             {0.0, 216.0, 187.5, 0.0001, 8784.0, std::uniform_real_distribution<double>(0.0, 8784.0)(rng)}) {
            const DiarySettings settings{team.colour, allowance};
            const std::string text = DiaryCsv(entries, settings);
            const auto back = ParseDiaryCsv(text);
            ASSERT_EQ(back.error, "");
            EXPECT_EQ(back.settings, settings);
            EXPECT_EQ(back.entries, entries);
            EXPECT_EQ(DiaryCsv(back.entries, back.settings), text);
        }
    }
    // In a settings record the date is empty; the team's name travels in the text field and the
    // allowance in the hours field. Without an allowance that record is left out.
    EXPECT_EQ(DiaryCsv({}, {clGreen, 216.0}),
              "datum,soort,dienst,uren,tekst\r\n,Mijn ploeg,,,groen\r\n,Verlofrecht,,216,\r\n");
    EXPECT_EQ(DiaryCsv({}, {clGreen, std::nullopt}), "datum,soort,dienst,uren,tekst\r\n,Mijn ploeg,,,groen\r\n");
    const auto old = ParseDiaryCsv(DiaryCsv(entries));
    ASSERT_EQ(old.error, "");
    EXPECT_EQ(old.settings, DiarySettings{});
    EXPECT_EQ(old.entries, entries);
}

TEST(DiaryCsv, AcceptsLfLinesABomAndATrailingEmptyLine)
{
    // The byte order mark is a literal of its own because the hex escape would otherwise swallow
    // the d and a of datum. The empty line between records yields no entry, and the CR LF inside
    // quotes is kept although the lines end in LF.
    const auto r
        = ParseDiaryCsv("\xEF\xBB\xBF"
                        "datum,soort,dienst,uren,tekst\n2026-01-05,Ziek,,,\n\n2026-01-06,Notitie,,,\"a\r\nb\"\n");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[1].text, "a\r\nb");
    EXPECT_EQ(ParseDiaryCsv("datum,soort,dienst,uren,tekst").error, "");
}

// Every fault names the line it starts on, counting the lines inside quoted text.
TEST(DiaryCsv, NamesTheFirstBadLine)
{
    const std::string head = "datum,soort,dienst,uren,tekst\r\n";
    const std::string good = "2026-01-01,Notitie,,,\"een\ntwee\"\r\n"; // lines 2 and 3
    const std::pair<std::string, std::string> cases[] = {
        {"", "regel 1:"},
        {"datum;soort;dienst;uren;tekst\r\n", "regel 1:"},
        {head + good + "2026-02-30,Verlof,,,\r\n", "regel 4: ongeldige datum '2026-02-30'"},
        {head + good + "2026-01-01,Vakantie,,,\r\n", "regel 4: onbekende soort 'Vakantie'"},
        {head + good + "2026-01-01,Ruil,X,,\r\n", "regel 4: onbekende dienst 'X'"},
        {head + good + "2026-01-01,Verlof,O,,\r\n", "regel 4: Alleen een ruil"},
        {head + good + "2026-01-01,Verlof,,25,\r\n", "regel 4: ongeldig aantal uren '25'"},
        {head + good + "2026-01-01,Verlof,,\"7,5\",\r\n", "regel 4: ongeldig aantal uren"},
        {head + good + "2026-01-01,Verlof,,\r\n", "regel 4: verwacht 5 velden"},
        {head + good + "2026-01-01,Verlof,,,a,b\r\n", "regel 4: verwacht 5 velden"},
        {head + good + "2026-01-01,Notitie,,,\"open\r\n", "regel 4: een aanhalingsteken wordt niet gesloten"},
        {head + good + "2026-01-01,Notitie,,,\"a\"b\r\n", "regel 4: tekst na het sluitende"},
        {head + good + "2026-01-01,Notitie,,,a\"b\r\n", "regel 4: een aanhalingsteken midden"},
        {head + good + "2026-01-01,Notitie,,,a\rb\r\n", "regel 4: een losse CR"},
        {head + good + "2026-01-01,Notitie,,," + std::string(501, 'x') + "\r\n",
         "regel 4: De tekst is langer dan 500 tekens."},
        {head + good + "2026-01-01,Notitie,,,caf\xE9\r\n", "regel 4: De tekst is geen geldige UTF-8."},
        {head + good + "0000-01-01,Notitie,,,\r\n", "regel 4: ongeldige datum"},
        {head + good + " 2026-01-01,Notitie,,,\r\n", "regel 4: ongeldige datum"},
        {head + good + ",Notitie,,,a\r\n", "regel 4: zonder datum kan alleen"},
        {head + good + ",Mijn ploeg,,,paars\r\n", "regel 4: onbekende ploeg 'paars'"},
        {head + good + ",Mijn ploeg,,8,rood\r\n", "regel 4: onbekende ploeg"},
        {head + good + ",Mijn ploeg,O,,rood\r\n", "regel 4: \"Mijn ploeg\" heeft geen dienst"},
        {head + ",Mijn ploeg,,,rood\r\n" + good + ",Mijn ploeg,,,wit\r\n",
         "regel 5: \"Mijn ploeg\" staat er twee keer"},
        {head + good + ",Verlofrecht,,8785,\r\n", "regel 4: ongeldig verlofrecht '8785'"},
        {head + good + ",Verlofrecht,,\"7,5\",\r\n", "regel 4: ongeldig verlofrecht"},
        {head + good + ",Verlofrecht,,,\r\n", "regel 4: ongeldig verlofrecht"},
        {head + good + ",Verlofrecht,,200,x\r\n", "regel 4: ongeldig verlofrecht"},
    };
    for (const auto& [text, want] : cases) {
        const auto r = ParseDiaryCsv(text);
        // rfind from position 0 matches only at the start, so want may be just the beginning of
        // the message. After a fault neither the good record nor settings read earlier may be
        // returned.
        EXPECT_EQ(r.error.rfind(want, 0), 0u) << "got: " << r.error << "\nwant: " << want;
        EXPECT_TRUE(r.entries.empty());
        EXPECT_EQ(r.settings, DiarySettings{});
    }
}

// Read through ReadDiaryCsv in chunks of any size, cut where records end, a file gives the
// entries, settings and first fault it gives read whole: texts with quotes, CR and LF inside,
// a fault halfway, an unclosed quote at the end, a byte order mark, no line end at the end.
TEST(DiaryCsvReader, ChunksOfAnySizeReadAsTheWholeFile)
{
    DiarySettings settings;
    settings.team = Teams[2].colour;
    settings.leaveAllowance = 200.0;
    std::vector<std::string> files;
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::string whole = DiaryCsv(RandomEntries(seed, 150), settings);
        files.push_back(whole);
        std::string faulty = whole;
        // The record goes right after the first CR LF past the middle; + 2 steps over those two
        // bytes.
        faulty.insert(faulty.find("\r\n", faulty.size() / 2) + 2, "2024-02-30,Verlof,,,\r\n");
        files.push_back(faulty);
        files.push_back(whole + "2024-03-01,Notitie,,,\"niet gesloten\r\n");
        files.push_back("\xEF\xBB\xBF" + whole.substr(0, whole.size() - 2));
    }
    for (const std::string& file : files) {
        const DiaryCsvResult expected = ParseDiaryCsv(file);
        // Size 1 separates each CR from its LF and splits the byte order mark and multi-byte
        // characters; larger sizes cut elsewhere.
        for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(64), std::size_t(5000)}) {
            std::vector<DiaryEntry> got;
            DiaryCsvReader reader([&](DiaryEntry&& e) { got.push_back(std::move(e)); });
            std::size_t at = 0;
            // True is expected for the faulty files too: a fault in the text is reported through
            // reader.error().
            ASSERT_TRUE(ReadDiaryCsv(
                [&](char* buffer, std::size_t size) {
                    // At the end of the file n becomes 0, which signals the end of the input.
                    const std::size_t n = std::min({size, chunk, file.size() - at});
                    std::copy_n(file.data() + at, n, buffer);
                    at += n;
                    return std::ptrdiff_t(n);
                },
                reader));
            EXPECT_EQ(reader.error(), expected.error) << "chunk " << chunk;
            // The reader hands over entries as it goes, so some may have arrived before a fault,
            // while ParseDiaryCsv then returns none.
            if (expected.error.empty()) {
                EXPECT_EQ(got, expected.entries) << "chunk " << chunk;
                EXPECT_EQ(reader.settings(), expected.settings) << "chunk " << chunk;
            }
        }
    }
}
