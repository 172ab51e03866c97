// One date of the month sheet: day number, label, the three shifts and the cell's lines.
#include "sheet.h"

#include "rules/calendar.h"

#include <algorithm>
#include <bit>
#include <string>

namespace wd {

Colour DiaryMarkColour(DiaryKind kind)
{
    switch (kind) {
    case DiaryKind::Leave: return 0x008CFF;      // orange
    case DiaryKind::Sick: return 0xCC3399;       // purple
    case DiaryKind::Swap: return 0x999900;       // teal
    case DiaryKind::ExtraShift: return 0x9314FF; // pink
    case DiaryKind::Note: return 0x13458B;       // brown
    }
    return clGray;
}

namespace {

// The least size of a mark in pixels: at the window's opening size a unit is about two pixels,
// and a smaller mark cannot be told apart from its neighbours' colours.
constexpr std::int32_t kMarkMinWidth = 4;
constexpr std::int32_t kMarkMinHeight = 7;

// The diary's marks of a date: one block per kind, stacked from the top of the bars in the gap
// between the day number's right end and the bars (or the team's letter), a pixel clear of both where there is room and no lower than the bars: where a cell has nothing
// else. They grow with the cell from a legible least size; only a day with all five kinds on a
// small sheet makes them lower than that.
void DrawDiaryMarks(std::uint8_t kinds, std::int32_t gapLeft, std::int32_t gapRight, std::int32_t barTop,
                    std::int32_t barBottom, Canvas& canvas, const SheetState& st)
{
    const SheetAxis ax{st.UnitX, st.OriginX};
    const SheetAxis ay{st.UnitY, st.OriginY};
    if (gapRight - gapLeft > 2) {
        ++gapLeft;
        --gapRight;
    }
    const std::int32_t gap = gapRight - gapLeft;
    const std::int32_t width = std::min(std::max(ax.Length(units::MarkWidth), kMarkMinWidth), gap);
    const int count = std::popcount(unsigned(kinds) & 0x1Fu);
    const std::int32_t space = std::max(1, ay.Length(units::MarkSpace));
    std::int32_t height = std::max(ay.Length(units::MarkHeight), kMarkMinHeight);
    if (count * height + (count - 1) * space > barBottom - barTop)
        height = (barBottom - barTop - (count - 1) * space) / count;
    if (width <= 0 || height <= 0)
        return; // a sheet too small to hold any mark
    const std::int32_t left = gapLeft + (gap - width + 1) / 2;
    std::int32_t top = barTop;
    for (DiaryKind k : DiaryKinds) {
        if (!(kinds & (1u << unsigned(k))))
            continue;
        canvas.brush.SetColour(DiaryMarkColour(k));
        canvas.FillRect(Rect{left, top, left + width, top + height});
        top += height + space;
    }
}

} // namespace

void DrawDayCell(const DayRoster& roster, std::uint8_t day, Date date, std::uint8_t column, std::uint8_t row,
                 Canvas& canvas, SheetContext& ctx)
{
    SheetState& st = ctx.sheet;
    const DisplayChoice& display = ctx.display;

    const double columnX = column * units::ColumnPitch;
    const SheetAxis ax{st.UnitX, st.OriginX};
    const SheetAxis ay{st.UnitY, st.OriginY};
    const auto X = [&](double u) { return ax.At(columnX + u); };
    const int S = canvas.font.Size;
    const std::int32_t barTop = CellBarTop(ay, row);
    const std::int32_t numberBaseline = barTop + Round(S / st.FontScale);
    const std::int32_t cellRight = CellRightX(ax, column);

    const std::string number = std::to_string(unsigned(day));
    const int w = canvas.TextWidth(number);
    canvas.brush.Style = BrushStyle::Clear;

    // Only recorded here; the window's clock draws the blinking frame.
    if (date == ctx.today && !display.Printing)
        st.TodayFrame = Rect{X(units::TodayFrameLeft), barTop - ay.Length(units::TodayFrameMargin),
                             X(units::TodayFrameRight), numberBaseline + ay.Length(units::TodayFrameMargin)};

    const SpecialDay special = SpecialDayLabel(date);
    const std::string_view label = special.text;
    if (!label.empty()) {
        const Font kept = canvas.font;
        // Holidays make the number red; the summer-time changes are no holiday.
        canvas.font.Colour = special.publicHoliday ? clRed : clBlack;
        if (kept.Colour != clBlack)
            canvas.font.Colour = kept.Colour;
        canvas.TextOut(X(units::NumberRight) - w, numberBaseline, number);

        // The label: red in the month shown, black next to a neighbouring month's grey number.
        if (canvas.font.Colour == clBlack)
            canvas.font.Colour = clRed;
        if (kept.Colour != clBlack)
            canvas.font.Colour = clBlack;
        canvas.font.Size = Round(S / units::LabelTextPart);
        canvas.font.SetRegular();
        const int wl = canvas.TextWidth(label);
        canvas.TextOut(cellRight - wl, numberBaseline + ay.Length(units::LabelBelow), label);
        canvas.font = kept;
    } else {
        canvas.TextOut(X(units::NumberRight) - w, numberBaseline, number);
    }

    // The marks' gap ends at the bars or at the team's letter.
    std::int32_t marksRight = X(units::BarLeft[Shift::Morning]);
    const auto& shiftLeft = units::BarLeft;

    // A printer without colour cannot tell the bars apart: their team codes go above them.
    if (st.MonoCodes && !display.OneTeam) {
        canvas.brush.Style = BrushStyle::Clear;
        const Font kept = canvas.font;
        canvas.font.Size = Round(S / units::MonoCodeTextPart);
        canvas.textAlign = TextAlign::BottomLeft;
        for (Shift s : Shifts)
            canvas.TextOut(X(shiftLeft[s]), barTop, TeamCode(roster[s]));
        canvas.font = kept;
        canvas.textAlign = TextAlign::BaselineLeft;
    }

    if (!display.OneTeam) {
        for (Shift s : Shifts) {
            canvas.brush.SetColour(roster[s]);
            const Rect bar{X(shiftLeft[s]), barTop, X(shiftLeft[s] + units::BarWidth), numberBaseline};
            // White on white needs an outline to be seen.
            if (roster[s] == clWhite)
                canvas.Rectangle(bar);
            else
                canvas.FillRect(bar);
        }
    } else {
        std::string_view letter;
        for (Shift s : Shifts)
            if (roster[s] == display.ChosenTeam)
                letter = ShiftLetter(s);
        if (!letter.empty()) {
            const Font kept = canvas.font;
            canvas.font.Size = Round(S / units::TeamLetterTextPart);
            const int wt = canvas.TextWidth(letter);
            canvas.TextOut(X(units::TeamLetterRight) - wt, numberBaseline, letter);
            marksRight = std::min(X(units::BarLeft[Shift::Morning]), X(units::TeamLetterRight) - wt);
            canvas.font = kept;
        }
    }

    if (row >= 1) {
        const std::int32_t lineLeft = CellLineLeft(ax, column);
        const std::int32_t y = CellLineY(ay, row);
        canvas.Line(column == 0 ? st.OriginX : lineLeft, y, cellRight, y);
        if (st.SheetMode == MemoSheetMode)
            for (int k = 1; k <= units::MemoLinesInCell; ++k) {
                const std::int32_t my = barTop - ay.Length(units::RowLineAbove + k * units::MemoLineSpacing);
                canvas.Line(lineLeft, my, cellRight, my);
            }
    }

    if (ctx.marks) {
        const auto it = std::lower_bound(ctx.marks->begin(), ctx.marks->end(), date,
                                         [](const DayMark& m, Date d) { return m.date < d; });
        if (it != ctx.marks->end() && it->date == date && it->kinds)
            DrawDiaryMarks(it->kinds, X(units::NumberRight), marksRight, barTop, numberBaseline, canvas, st);
    }

    canvas.brush.SetColour(clWhite);
}

} // namespace wd
