#pragma once
// The month sheet's geometry in sheet units. A sheet is 222 units wide and 150 high whatever
// its size in pixels; a position is the sheet's origin plus the rounded units times the size of
// one unit, so the drawing and the hit test of the window land on the same pixels.
#include "rules/shift.h"

#include <cstdint>

namespace wd {

// Round half to even, as everywhere on the sheet.
std::int32_t Round(double x);

namespace units {
inline constexpr double SheetWidth = 222;
inline constexpr double SheetHeight = 150;
// The grid: six week columns of seven weekday rows.
inline constexpr int Columns = 6;
inline constexpr int Rows = 7;
inline constexpr double ColumnPitch = 34;
inline constexpr double RowPitch = 18;
// Within a cell, from its column's left and its row's top.
inline constexpr double BarTop = 2;            // the shift bars and the day number's cell
inline constexpr double CellRight = 50;        // the right end of the cell and of its row line
inline constexpr double RowLineLength = 31;    // the line above a cell, ending at CellRight
inline constexpr double RowLineAbove = 3;      // how far that line lies above BarTop
inline constexpr double NumberRight = 36;      // the day number's right end; the marks' left
inline constexpr double TodayFrameLeft = 18.8; // today's frame round the number
inline constexpr double TodayFrameRight = 38;
inline constexpr PerShift<double> BarLeft{39, 43, 47}; // each shift's bar
inline constexpr double BarWidth = 3;
inline constexpr double TeamLetterRight = 44;   // the chosen team's shift letter in place of the bars
inline constexpr double LabelBelow = 4;         // the holiday's label: its baseline below the number's
inline constexpr double TodayFrameMargin = 1.5; // today's frame above the bars and below the number
// The diary's marks: one block per kind, stacked in the gap between NumberRight and the bars.
inline constexpr double MarkWidth = 1.2;
inline constexpr double MarkHeight = 2;
inline constexpr double MarkSpace = 0.7; // between two marks of one date
// The memo layout's writing lines, above a row's line and above each week box, this far apart.
inline constexpr double MemoLineSpacing = 4;
inline constexpr int MemoLinesInCell = 5;       // above a cell's row line, in the space below the row before
inline constexpr int MemoLinesAboveWeekBox = 6; // in the space below the last row
// The texts' sizes. The day number's and the weekday letters' font size is NumberText units,
// scaled to the canvas's resolution, and their baseline lies that far below the bars' top; the
// smaller texts are parts of it.
inline constexpr double NumberText = 10;
inline constexpr double LabelTextPart = 4;      // the label: a quarter of the number
inline constexpr double MonoCodeTextPart = 5;   // the team codes above the bars
inline constexpr double TeamLetterTextPart = 2; // the chosen team's letter
inline constexpr double FooterTextShare = 0.6;  // the week numbers, the year, the month and caption
inline constexpr int CreditTextPart = 2;        // the credit line, of the footer's text
// Lines: the grid's pen, and on a printed page the line above every sheet but the top ones.
inline constexpr double LineWidth = 0.1;
inline constexpr double SeparatorWidth = 0.4;
inline constexpr double SeparatorAbove = 1;
// The memo layout opens a writing space below every row: the sheet's height over this (20.75
// units); the footer goes a further MemoFooterSpace spaces down, below the last row's.
inline constexpr double MemoSpaceDivisor = 7.228915662651;
inline constexpr double MemoFooterSpace = 1.15;
// Left of the grid: the weekday letters.
inline constexpr double WeekdayLetterLeft = 2;
// The band of week-number boxes and the footer text below the grid.
inline constexpr double FooterTop = 126;
inline constexpr double FooterBottom = 136;
inline constexpr double FooterBaseline = 147;
inline constexpr double WeekBoxLastLeft = 189; // the last week box's left; the boxes step by ColumnPitch
inline constexpr double WeekBoxWidth = 31;
inline constexpr double YearBoxLeft = 0;      // the year's box, at the sheet's left edge
inline constexpr double WeekNumberRight = 30; // from a week box's left
inline constexpr double FooterTextLeft = 3;   // the year in its box, the month name
inline constexpr double CaptionRight = 150;   // "Rooster voor ..." with one team shown
inline constexpr double CreditRight = 220;
// The window's logo, as shares of the client area; it is no part of a printed sheet.
inline constexpr double LogoLeftShare = 0.92;
inline constexpr double LogoTopShare = 0.91;
inline constexpr double LogoWidthShare = 0.0704;
inline constexpr double LogoHeightShare = 0.074;
} // namespace units

// One direction of the sheet on the device: where unit 0 lies and how many pixels one unit is.
struct SheetAxis {
    double unit = 0;
    std::int32_t origin = 0;

    // The device position of a point `units` from the sheet's edge.
    std::int32_t At(double u) const { return origin + Round(u * unit); }
    // The device length of `units`.
    std::int32_t Length(double u) const { return Round(u * unit); }
};

// The top of a row's bars and number.
inline std::int32_t CellBarTop(const SheetAxis& y, int row)
{
    return y.At(row * units::RowPitch + units::BarTop);
}
// The height of the line above a row; a cell's top edge as the user sees it.
inline std::int32_t CellLineY(const SheetAxis& y, int row)
{
    return CellBarTop(y, row) - y.Length(units::RowLineAbove);
}
// A cell's right end.
inline std::int32_t CellRightX(const SheetAxis& x, int column)
{
    return x.At(column * units::ColumnPitch + units::CellRight);
}
// The left end of the line above a cell; a cell's left edge as the user sees it.
inline std::int32_t CellLineLeft(const SheetAxis& x, int column)
{
    return CellRightX(x, column) - x.Length(units::RowLineLength);
}

} // namespace wd
