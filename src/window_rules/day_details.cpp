/*
 * Turns a point or a grid position on the month sheet into a date with its rectangle, and a date
 * with its diary entries into Dutch words. Both cell lookups go through the same computed grid
 * lines and the same cell builder, so a cell found by mouse and one found by index agree in date
 * and bounds. The text side builds up in layers: the long date opens the day's details, and those
 * details followed by shortened entry lines make up the day's words. Apart from the Dutch names,
 * built once on first use, nothing is kept between calls.
 */
#include "day_details.h"

#include "qt_text/qt_text.h"
#include "rules/calendar.h"
#include "rules/hours_text.h"
#include "rules/roster.h"
#include "sheet/sheet.h"

#include <array>

namespace wd {

namespace {

constexpr int kColumns = units::Columns;
constexpr int kRows = units::Rows;

} // namespace

namespace {

// The lines that bound the cells of a sheet over the client area: columns + 1 and rows + 1.
struct CellLines {
    // Cell c lies between xs[c] and xs[c + 1], so neighbours share a line and leave no gap; rows
    // work the same way in ys.
    std::array<std::int32_t, kColumns + 1> xs{};
    std::array<std::int32_t, kRows + 1> ys{};
};

std::optional<CellLines> LinesOf(int clientWidth, int clientHeight, int viewYear, unsigned viewMonth)
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return std::nullopt;
    // The range the window's clamp keeps the view in; the grid needs the months around it.
    if (viewYear < 1 || viewYear > 9999 || viewMonth < 1 || viewMonth > 12 || (viewYear == 1 && viewMonth == 1)
        || (viewYear == 9999 && viewMonth == 12))
        return std::nullopt;

    // The sheet fills the client area from its corner; a cell's edges are its lines, so they
    // fall on the pixels the user sees.
    const SheetAxis ax{clientWidth / units::SheetWidth, 0};
    const SheetAxis ay{clientHeight / units::SheetHeight, 0};
    CellLines l;
    for (int c = 0; c < kColumns; ++c)
        l.xs[std::size_t(c)] = CellLineLeft(ax, c);
    l.xs[kColumns] = ax.At(units::SheetWidth);
    l.ys[0] = 0;
    for (int r = 1; r < kRows; ++r)
        l.ys[std::size_t(r)] = CellLineY(ay, r);
    // The last row ends where the footer begins, so a point below it falls in no row.
    l.ys[kRows] = ay.At(units::FooterTop);
    return l;
}

DayCellHit CellOf(const CellLines& l, int column, int row, int viewYear, unsigned viewMonth)
{
    // Weeks run in columns and weekdays down the rows: column 2, row 3 is 7 * 2 + 3 = 17 days
    // after the grid's first date.
    const Date date = GridFirstDate(viewYear, viewMonth) + std::chrono::days{7 * column + row};
    const Rect area{l.xs[std::size_t(column)], l.ys[std::size_t(row)], l.xs[std::size_t(column) + 1],
                    l.ys[std::size_t(row) + 1]};
    return DayCellHit{date, area};
}

} // namespace

std::optional<DayCellHit> DayCellAt(int x, int y, int clientWidth, int clientHeight, int viewYear, unsigned viewMonth)
{
    const auto l = LinesOf(clientWidth, clientHeight, viewYear, viewMonth);
    if (!l)
        return std::nullopt;
    int column = -1;
    // A point on a shared line belongs to the cell that starts there. A cell squeezed to zero
    // width in a tiny window matches no point, and -1 remains when no column holds x.
    for (int c = 0; c < kColumns; ++c)
        if (x >= l->xs[std::size_t(c)] && x < l->xs[std::size_t(c) + 1])
            column = c;
    int row = -1;
    for (int r = 0; r < kRows; ++r)
        if (y >= l->ys[std::size_t(r)] && y < l->ys[std::size_t(r) + 1])
            row = r;
    if (column < 0 || row < 0)
        return std::nullopt;
    return CellOf(*l, column, row, viewYear, viewMonth);
}

std::optional<DayCellHit> DayCellOf(int column, int row, int clientWidth, int clientHeight, int viewYear,
                                    unsigned viewMonth)
{
    const auto l = LinesOf(clientWidth, clientHeight, viewYear, viewMonth);
    // The indexes must be checked before CellOf, which uses them on the arrays unchecked.
    if (!l || column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return std::nullopt;
    return CellOf(*l, column, row, viewYear, viewMonth);
}

QString DutchLongDate(Date date)
{
    static const SheetTexts dutch = SheetTexts::Dutch();
    const std::chrono::year_month_day ymd{date};
    // Weekday names are indexed from Sunday, month names from January at 0: 1 January 2000, a
    // Saturday, takes names 6 and 0.
    const unsigned weekday = std::chrono::weekday{date}.c_encoding(); // 0 = Sunday
    return QString::fromStdString(dutch.WeekdayNames[weekday]) + QLatin1Char(' ') + QString::number(unsigned(ymd.day()))
        + QLatin1Char(' ') + QString::fromStdString(dutch.MonthNames[unsigned(ymd.month()) - 1]) + QLatin1Char(' ')
        + QString::number(int(ymd.year()));
}

QString DayDetailsText(Date date)
{
    QString text = DutchLongDate(date);

    const DayRoster roster = RosterForDate(date);
    const auto name = [](Colour c) {
        const auto team = TeamOfColour(c);
        return team ? ToQString(team->name) : QStringLiteral("?");
    };
    text += QStringLiteral("\nO: ") + name(roster.Morning) + QStringLiteral(", M: ") + name(roster.Afternoon)
        + QStringLiteral(", N: ") + name(roster.Night);

    const std::string_view label = SpecialDayLabel(date).text;
    if (!label.empty())
        text += QLatin1Char('\n') + ToQString(label);
    return text;
}

QString DiaryEntryLine(const DiaryEntry& e)
{
    const std::string_view kind = DiaryKindName(e.kind);
    QString line = ToQString(kind);
    // Shift, hours and text each bring their own separator, so an absent part leaves no stray
    // comma or colon.
    if (e.shift)
        line += QStringLiteral(", dienst ") + ToQString(ShiftLetter(*e.shift));
    if (e.hours)
        line += QStringLiteral(", ") + QString::fromStdString(PeopleHours(*e.hours)) + QStringLiteral(" uur");
    if (!e.text.empty())
        line += QStringLiteral(": ") + QString::fromStdString(e.text);
    return line;
}

QString DayWords::Text() const
{
    QString text = details;
    // The kind is not added here, because each line already begins with its name.
    for (const auto& [kind, line] : entries)
        text += QLatin1Char('\n') + line;
    return text;
}

DayWords WordsOfDay(Date date, const std::vector<DiaryEntry>& entries)
{
    constexpr qsizetype kGlance = 80;
    DayWords words{DayDetailsText(date), {}};
    for (const DiaryEntry& e : entries) {
        QString line = DiaryEntryLine(e);
        // Each break becomes one space before the length is measured, so "\r\n" gives two spaces.
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (line.size() > kGlance) {
            // One place is kept for the ellipsis: a line of 100 UTF-16 units becomes 79 plus 1, or
            // 78 plus 1 when the cut would split a surrogate pair.
            qsizetype keep = kGlance - 1;
            if (line.at(keep - 1).isHighSurrogate())
                --keep; // never half a character
            line = line.left(keep) + QChar(0x2026);
        }
        words.entries.emplace_back(e.kind, line);
    }
    return words;
}

} // namespace wd
