#pragma once
// The day under the mouse and what the window tells about it in words: the date, the three
// shifts with the team names and the day's label. For users who cannot tell the bars'
// colours apart.
#include "rules/date.h"
#include "rules/diary_entry.h"
#include "sheet/canvas.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace wd {

// A day cell of the window's sheet: its date and the client rectangle it answers for.
struct DayCellHit {
    Date date;
    Rect area; // x in [Left, Right), y in [Top, Bottom)
};

// The day cell under the client point (x, y) of a sheet drawn at 0, 0 over clientWidth x
// clientHeight for viewYear/viewMonth, with the month sheet's own positions and rounding.
// A cell runs from its row line's left end (19 units into the week column) to the next
// cell's, and from its row line (row 0: the sheet's top) down to the next row's line; the
// last column reaches the sheet's right edge, the last row the week band. The weekday
// letters left of the first column, the band and the footer below it name no day, nor does
// a view outside February 0001 .. November 9999 or an empty client area.
std::optional<DayCellHit> DayCellAt(int x, int y, int clientWidth, int clientHeight, int viewYear, unsigned viewMonth);

// The cell in week column `column` (0..5) and weekday row `row` (0 = Sunday .. 6), with the same
// bounds as DayCellAt gives; none where DayCellAt names no day.
std::optional<DayCellHit> DayCellOf(int column, int row, int clientWidth, int clientHeight, int viewYear,
                                    unsigned viewMonth);

// The full Dutch date: "zaterdag 1 januari 2000".
QString DutchLongDate(Date date);

// The full Dutch date, "O: groen, M: rood, N: blauw" and, when the day has one, its
// label, one to a line. The names are the fixed Dutch ones, like the rest of the window's
// texts, so the words read the same whatever the locale.
QString DayDetailsText(Date date);

// One line per entry: "Ruil, dienst N, 8 uur: ruil met Piet".
QString DiaryEntryLine(const DiaryEntry& entry);

// What the window says about a day: its details and its diary entries, each entry one line
// with its kind, shortened to a glance (line breaks become spaces, long texts end in an
// ellipsis). The tooltip and the screen reader read the same words.
struct DayWords {
    QString details;                                    // DayDetailsText
    std::vector<std::pair<DiaryKind, QString>> entries; // in the diary's order
    // Everything as plain text, one to a line.
    QString Text() const;
};
DayWords WordsOfDay(Date date, const std::vector<DiaryEntry>& entries);

} // namespace wd
