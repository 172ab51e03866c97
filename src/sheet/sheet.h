#pragma once
// The month sheet and the day cell: one month of the rota drawn on any canvas at any size.
#include "canvas.h"
#include "rules/date.h"
#include "rules/diary_entry.h"
#include "rules/roster.h"
#include "sheet_units.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wd {

// The sheet mode of the memo layout: each row gets writing space below it.
inline constexpr std::uint8_t MemoSheetMode = 10;

// Shared by the renderer, the main window and the print job.
struct SheetState {
    double UnitX = 0;         // device units per sheet unit, across (width / units::SheetWidth)
    double UnitY = 0;         // and down (height / units::SheetHeight)
    std::int32_t OriginX = 0; // device position of the sheet's top-left corner
    std::int32_t OriginY = 0;
    std::uint8_t SheetMode = 0; // 0 on screen, print layout 1..7, or MemoSheetMode
    double FontScale = 1;       // kScreenDpi / the canvas font's pixels per inch
    std::uint16_t CellDay = 0;  // day of month of the cell being drawn
    bool MonoCodes = false;     // printer without colour: team codes above the bars
    bool SeparatorLine = false;
    bool CreditLine = false;
    Rect TodayFrame;      // today's cell on screen, drawn by the clock
    bool BlinkOn = false; // phase of the blinking frame
};

// The main window's view of the calendar.
struct ViewState {
    std::uint16_t ViewYear = 2000; // the month shown (while printing: the sheet being drawn)
    std::uint16_t ViewMonth = 1;
    Date LastDate{};             // today as last seen by the clock
    std::int32_t FrameWidth = 0; // width of a dialog frame, to place the navigator
};

// What the sheet is to show, as chosen in the window's menu or the print dialog.
struct DisplayChoice {
    bool Printing = false;     // a print job is in progress
    bool OneTeam = false;      // screen: a team item checked instead of "Alle kleuren";
                               // print: "aleen gekozen ploegkleur" chosen
    Colour ChosenTeam = clRed; // the team whose shift letters are shown when OneTeam
};

// Texts from the user's locale and the build.
struct SheetTexts {
    std::array<std::string, 12> MonthNames;  // long names, January first (UTF-8)
    std::array<std::string, 7> WeekdayNames; // long names, Sunday first (UTF-8)
    std::string CreditText;                  // printed on the last sheet of a page
    static SheetTexts Dutch();               // the Dutch names; used where no locale is at hand
};

// Bounds for the window's logo in client coordinates.
struct LogoBounds {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const LogoBounds&, const LogoBounds&) = default;
};

// A date that holds entries of the user's own diary, and which kinds: bit (1 << DiaryKind).
struct DayMark {
    Date date;
    std::uint8_t kinds = 0;
    friend bool operator==(const DayMark&, const DayMark&) = default;
};
// Sorted by date, one per date; may reach beyond the sheet.
using DayMarks = std::vector<DayMark>;

// The colour of a kind's mark: none of them a team colour, so a mark never reads as a shift.
Colour DiaryMarkColour(DiaryKind kind);

// Everything a sheet reads and writes besides the canvas.
struct SheetContext {
    SheetState& sheet;
    const ViewState& view;
    const DisplayChoice& display;
    const SheetTexts& texts;
    Date today;
    // The diary's marks; without them (no diary) the sheet is drawn exactly as always.
    const DayMarks* marks = nullptr;
};

// Draws ViewYear/ViewMonth (February 0001 .. November 9999) at (OriginX, OriginY), width x height.
// Returns the logo's bounds when no print job is in progress.
std::optional<LogoBounds> DrawMonthSheet(Canvas& canvas, std::int32_t width, std::int32_t height, SheetContext& ctx);

// The first cell of the month's grid: a Sunday at least five days before the 1st.
Date GridFirstDate(int year, unsigned month);
unsigned DayOfMonth(Date date);
void DrawSheetFooter(Canvas& canvas, Date lastCell, SheetContext& ctx);
void DrawDayCell(const DayRoster& roster, std::uint8_t day, Date date, std::uint8_t column, std::uint8_t row,
                 Canvas& canvas, SheetContext& ctx);

} // namespace wd
