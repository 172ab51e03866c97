#include "table.h"

#include "rules/hours_text.h"
#include "rules/utf8.h"

#include <array>
#include <charconv>
#include <cmath>

namespace wd {

namespace {

using namespace std::chrono;

std::string MonthCell(year_month ym, TableStyle style)
{
    if (style == TableStyle::Plain) { // a CSV of thousands of years writes one for every month
        const unsigned y = unsigned(int(ym.year())), m = unsigned(ym.month());
        return {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                char('0' + m / 10),   char('0' + m % 10)};
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s %04d", ShortMonthName(ym.month()), int(ym.year()));
    return buf;
}

// The cells after the first, in column order, each handed to the sink as it is made: the one
// place that says which figure stands in which column. The sink takes a count (Count), hours
// (Hours) and the empty cell of a period without a leave allowance (Empty).
template <typename Sink> void EachCell(const Figures& f, const std::optional<seconds>& leaveLeft, Sink&& sink)
{
    for (Shift s : Shifts)
        sink.Count(f.shifts[s]);
    sink.Count(f.Shifts());
    for (Shift s : Shifts)
        sink.Hours(f.time[s]);
    sink.Hours(f.Time());
    sink.Count(f.saturdayShifts);
    sink.Hours(f.saturdayTime);
    sink.Count(f.sundayShifts);
    sink.Hours(f.sundayTime);
    sink.Count(f.holidayShifts);
    sink.Hours(f.holidayTime);
    sink.Count(f.leaveDays);
    sink.Hours(f.leaveTime);
    sink.Count(f.sickDays);
    sink.Hours(f.sickTime);
    sink.Count(f.swapShifts);
    sink.Hours(f.swapTime);
    sink.Count(f.extraShifts);
    sink.Hours(f.extraTime);
    if (leaveLeft)
        sink.Hours(*leaveLeft);
    else
        sink.Empty();
}

// Each cell its own text, for the table's rows.
struct CellTexts {
    std::vector<std::string>& cells;
    TableStyle style;
    void Count(int v) { cells.push_back(std::to_string(v)); }
    void Hours(seconds t) { cells.push_back(FormatHours(t, style)); }
    void Empty() { cells.emplace_back(); }
};

std::vector<std::string> Cells(std::string first, const Figures& f, const std::optional<seconds>& leaveLeft,
                               TableStyle style)
{
    std::vector<std::string> cells{std::move(first)};
    EachCell(f, leaveLeft, CellTexts{cells, style});
    return cells;
}

// Bytes of UTF-8 that start a character: the width of a cell on a terminal.
std::size_t Width(const std::string& s)
{
    std::size_t w = 0;
    for (unsigned char c : s)
        w += !IsUtf8Continuation(c);
    return w;
}

void Pad(std::string& out, const std::string& cell, std::size_t width, bool right)
{
    const std::size_t fill = width - std::min(width, Width(cell));
    if (right)
        out.append(fill, ' ');
    out += cell;
    if (!right)
        out.append(fill, ' ');
}

// No cell holds a comma, a quote or a line break, so none needs quotes. Written as the cells
// come, straight into one line's buffer: a CSV of thousands of years keeps no row and no cell.
struct CsvCells {
    char* at;
    void Count(int v)
    {
        *at++ = ',';
        at = std::to_chars(at, at + 16, v).ptr;
    }
    void Hours(seconds t)
    {
        *at++ = ',';
        at = WriteSheetHours(at, t);
    }
    void Empty() { *at++ = ','; }
};

void AppendCsvRow(std::string& out, std::string_view first, const Figures& f, const std::optional<seconds>& leaveLeft)
{
    // Room for the longest cells: 24 of hours (a count is shorter).
    char line[24 * (1 + kHoursTextMax) + 1];
    CsvCells cells{line};
    EachCell(f, leaveLeft, cells);
    *cells.at++ = '\n';
    out += first;
    out.append(line, cells.at);
}

} // namespace

const char* ShortMonthName(std::chrono::month m)
{
    static constexpr std::array<const char*, 12> names
        = {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
    // An invalid month gives an empty text, not a null pointer, so MonthCell can pass the result
    // straight to %s.
    return m.ok() ? names[unsigned(m) - 1] : "";
}

std::string FormatHours(seconds time, TableStyle style)
{
    return style == TableStyle::Dutch ? PeopleHours(time) : SheetHours(time);
}

FiguresTable MakeFiguresTable(const PeriodFigures& p, TableStyle style)
{
    FiguresTable t;
    t.groups = {{"", 1},       {"Diensten", 4}, {"Uren", 4}, {"Zaterdag", 2},     {"Zondag", 2},     {"Feestdag", 2},
                {"Verlof", 2}, {"Ziek", 2},     {"Ruil", 2}, {"Extra dienst", 2}, {"Verlofsaldo", 1}};
    t.columns = {"Maand",  "O",        "M",    "N",        "totaal", "O",        "M",    "N",
                 "totaal", "diensten", "uren", "diensten", "uren",   "diensten", "uren", "dagen",
                 "uren",   "dagen",    "uren", "diensten", "uren",   "diensten", "uren", "uren"};
    for (const MonthFigures& m : p.months)
        t.rows.push_back(Cells(MonthCell(m.month, style), m.figures, m.leaveLeft, style));
    t.rows.push_back(Cells(style == TableStyle::Dutch ? "Totaal" : "totaal", p.total, p.leaveLeft, style));
    return t;
}

std::string TableText(const FiguresTable& t)
{
    std::vector<std::size_t> width(t.columns.size());
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        width[c] = Width(t.columns[c]);
        for (const auto& row : t.rows)
            width[c] = std::max(width[c], Width(row[c]));
    }
    // A group's caption may be wider than its columns: the last column takes the rest.
    std::size_t first = 0;
    for (const ColumnGroup& g : t.groups) {
        std::size_t span = 2 * (g.columns - 1);
        for (std::size_t c = first; c < first + g.columns; ++c)
            span += width[c];
        if (Width(g.caption) > span)
            width[first + g.columns - 1] += Width(g.caption) - span;
        first += g.columns;
    }
    const std::string gap = "  ";
    std::size_t lineWidth = width.empty() ? 0 : gap.size() * (width.size() - 1);
    for (std::size_t w : width)
        lineWidth += w;
    std::string out;
    // Lines are that many characters, nearly all one byte: one allocation for thousands of
    // years of months.
    out.reserve((lineWidth + 1) * (t.rows.size() + 3));
    first = 0;
    for (std::size_t i = 0; i < t.groups.size(); ++i) {
        const ColumnGroup& g = t.groups[i];
        std::size_t span = 2 * (g.columns - 1);
        for (std::size_t c = first; c < first + g.columns; ++c)
            span += width[c];
        if (i > 0)
            out += gap;
        Pad(out, g.caption, span, false);
        first += g.columns;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    out += '\n';
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += gap;
            Pad(out, cells[c], width[c], c > 0);
        }
        out += '\n';
    };
    line(t.columns);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (r + 1 == t.rows.size()) { // a rule above the total
            out.append(lineWidth, '-');
            out += '\n';
        }
        line(t.rows[r]);
    }
    return out;
}

std::string_view CsvHeader()
{
    return "maand,diensten_o,diensten_m,diensten_n,diensten,uren_o,uren_m,uren_n,uren,"
           "zaterdag_diensten,zaterdag_uren,zondag_diensten,zondag_uren,feestdag_diensten,feestdag_uren,"
           "verlof_dagen,verlof_uren,ziek_dagen,ziek_uren,ruil_diensten,ruil_uren,extra_diensten,extra_uren,"
           "verlofsaldo_uren\n";
}

void AppendCsvMonth(std::string& out, const MonthFigures& m)
{
    AppendCsvRow(out, MonthCell(m.month, TableStyle::Plain), m.figures, m.leaveLeft);
}

void AppendCsvTotal(std::string& out, const PeriodFigures& p)
{
    AppendCsvRow(out, "totaal", p.total, p.leaveLeft);
}

std::string TableCsv(const PeriodFigures& p)
{
    std::string out(CsvHeader());
    for (const MonthFigures& m : p.months)
        AppendCsvMonth(out, m);
    AppendCsvTotal(out, p);
    return out;
}

} // namespace wd
