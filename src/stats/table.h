#pragma once
// The figures as a table of texts: one row per month and a total, the same cells for the
// terminal, the CSV file and the overview window.
#include "figures.h"

#include <string>
#include <string_view>
#include <vector>

namespace wd {

enum class TableStyle {
    Dutch, // "jan 2024", "1234,5": for people
    Plain, // "2024-01", "1234.5": for spreadsheets
};

// Hours as rules/hours_text.h writes them for people (Dutch) or spreadsheets (Plain); no
// thousands mark, so the column stays one number per cell.
std::string FormatHours(std::chrono::seconds time, TableStyle style);

struct ColumnGroup {
    std::string caption; // "Diensten", "Uren", "Zaterdag" ...
    std::size_t columns;
};

struct FiguresTable {
    std::vector<ColumnGroup> groups;            // captions above the columns, left to right
    std::vector<std::string> columns;           // each column's own caption
    std::vector<std::vector<std::string>> rows; // one per month, then the total
};

// The month as the table names it: "jan", "feb", "mrt" ... "dec".
const char* ShortMonthName(std::chrono::month m);

FiguresTable MakeFiguresTable(const PeriodFigures& figures, TableStyle style);

// Aligned columns under a two-line heading, for a terminal (UTF-8, ends in a line feed).
std::string TableText(const FiguresTable& table);

// RFC 4180 CSV with a one-line header of plain names ("maand,diensten_o,..."), LF line ends.
std::string TableCsv(const PeriodFigures& figures);
// The same CSV in pieces, for writing as the months come: the header line, a month's line and
// the total's line.
std::string_view CsvHeader();
void AppendCsvMonth(std::string& out, const MonthFigures& month);
void AppendCsvTotal(std::string& out, const PeriodFigures& figures);

} // namespace wd
