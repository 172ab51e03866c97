// The month sheet: scale, weekday letters, the 42-cell grid and the footer band.
#include "sheet.h"

#include "rules/calendar.h"
#include "rules/utf8.h"

#include <cmath>
#include <string>

namespace wd {

namespace {

// The first character of a UTF-8 text: one code point, all of its bytes.
std::string_view FirstCharacter(std::string_view text)
{
    // An empty name has no first byte to take, so it is handed back as it is and the length below
    // can start at 1.
    if (text.empty())
        return text;
    std::size_t n = 1;
    // A lead byte is followed by its continuation bytes: "é" is C3 A9, so n ends at 2, while for
    // "zondag" it stays 1.
    while (n < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[n])))
        ++n;
    // The result points into the caller's text, which has to outlive it.
    return text.substr(0, n);
}

Colour NeighbourColour(const DisplayChoice& display)
{
    return display.Printing ? clGray : clSilver;
}

} // namespace

// Halves go to the even neighbour under the default floating-point rounding mode: 2.5 gives 2 and
// 3.5 gives 4. The value must fit 32 bits, since the cast does not check.
std::int32_t Round(double x)
{
    return static_cast<std::int32_t>(std::nearbyint(x));
}

SheetTexts SheetTexts::Dutch()
{
    SheetTexts t;
    t.MonthNames = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                    "juli",    "augustus", "september", "oktober", "november", "december"};
    t.WeekdayNames = {"zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"};
    return t;
}

// Works back from the month's last day. For January 2000 that is Monday the 31st, weekday number 2
// (Sunday counts as 1): 1 February less 2 days is Sunday 30 January, and 35 days less gives 26
// December 1999.
Date GridFirstDate(int year, unsigned month)
{
    using namespace std::chrono;
    // Adding a month to the year_month carries December into January of the next year.
    const year_month next = year_month{std::chrono::year{year}, std::chrono::month{month}} + months{1};
    const Date firstOfNext = sys_days{next / 1};
    const int lastWeekday = WeekdayNumber(firstOfNext - days{1});
    // The last column is the week of the month's last day; the grid starts the columns before.
    return firstOfNext - days{lastWeekday} - days{(units::Columns - 1) * units::Rows};
}

unsigned DayOfMonth(Date date)
{
    return unsigned(std::chrono::year_month_day{date}.day());
}

std::optional<LogoBounds> DrawMonthSheet(Canvas& canvas, std::int32_t width, std::int32_t height, SheetContext& ctx)
{
    SheetState& st = ctx.sheet;
    const DisplayChoice& display = ctx.display;

    st.UnitX = double(width) / units::SheetWidth;
    st.UnitY = double(height) / units::SheetHeight;

    // The logo sits in client coordinates: the screen sheet always starts at the origin.
    std::optional<LogoBounds> logo;
    if (!display.Printing)
        logo = LogoBounds{Round(width * units::LogoLeftShare), Round(height * units::LogoTopShare),
                          Round(width * units::LogoWidthShare), Round(height * units::LogoHeightShare)};

    // Font sizes are in points, so a canvas with twice the screen's resolution gets 0.5 here and
    // its text still covers the same number of pixels.
    st.FontScale = double(kScreenDpi) / canvas.font.PixelsPerInch;
    // Callers keep the month in range; a month number outside 1..12 would index past the names.
    if (ctx.view.ViewMonth < 1 || ctx.view.ViewMonth > 12)
        return logo;
    canvas.textAlign = TextAlign::BaselineLeft;
    canvas.font.Colour = clBlack;
    canvas.pen.Colour = clBlack;
    canvas.pen.Width = Round(units::LineWidth * st.UnitX);
    canvas.font.Size = Round(st.FontScale * st.UnitY * units::NumberText);

    // Zero outside the memo layout, which makes the row shifts below vanish. A memo sheet 750 high
    // gets 750 / 7.2289 = 103.75, rounded to 104.
    const std::int32_t gap = st.SheetMode == MemoSheetMode ? Round(height / units::MemoSpaceDivisor) : 0;

    // Weekday letters, on the rows' bar tops.
    const SheetAxis ax{st.UnitX, st.OriginX};
    const SheetAxis ay{st.UnitY, st.OriginY};
    // Dividing by FontScale turns the font size back into a device distance: with UnitY 5 and
    // FontScale 0.5 the size is 25 and the baseline lies 50 below the bar top.
    const std::int32_t baseline = Round(canvas.font.Size / st.FontScale);
    for (int i = 0; i < units::Rows; ++i) {
        const std::string letter = AsciiUpper(FirstCharacter(ctx.texts.WeekdayNames[std::size_t(i)]));
        canvas.TextOut(ax.At(units::WeekdayLetterLeft), CellBarTop(ay, i) + baseline + i * gap, letter);
    }

    // The grid: week columns outer, weekday rows inner; the colour flips at every 1st.
    const Date first = GridFirstDate(ctx.view.ViewYear, ctx.view.ViewMonth);
    // Kept because the loop rewrites OriginY for each cell; every row's shift is counted from this
    // value, so shifts do not add up from column to column.
    const std::int32_t top = st.OriginY;
    canvas.font.Colour = NeighbourColour(display);
    for (int c = 0; c < units::Columns; ++c) {
        for (int r = 0; r < units::Rows; ++r) {
            const Date date = first + std::chrono::days{units::Rows * c + r};
            st.OriginY = top + r * gap;
            st.CellDay = std::uint16_t(DayOfMonth(date));
            // The canvas's font colour is itself the record of which month is being drawn, so
            // DrawDayCell has to leave it as it found it. For January 2000 the cells from 26
            // December are pale, 1 January turns them black and 1 February pale again.
            if (st.CellDay == 1)
                canvas.font.Colour = (canvas.font.Colour == clSilver || canvas.font.Colour == clGray)
                    ? clBlack
                    : NeighbourColour(display);
            DrawDayCell(RosterForDate(date), std::uint8_t(st.CellDay), date, std::uint8_t(c), std::uint8_t(r), canvas,
                        ctx);
        }
    }
    // In memo mode the footer goes below the writing space of the last row.
    if (gap > 0)
        st.OriginY += Round(units::MemoFooterSpace * gap);

    // The last cell is 41 days after the first. The footer shrinks the font and changes the brush,
    // so it has to follow the grid.
    DrawSheetFooter(canvas, first + std::chrono::days{units::Columns * units::Rows - 1}, ctx);

    if (st.SeparatorLine) {
        // The pen is widened after the footer, whose memo lines still need the thin one.
        canvas.pen.Width = Round(units::SeparatorWidth * st.UnitX);
        const std::int32_t y = st.OriginY - Round(units::SeparatorAbove * st.UnitY);
        canvas.Line(st.OriginX, y, SheetAxis{st.UnitX, st.OriginX}.At(units::SheetWidth), y);
    }
    return logo;
}

// Expects the units, origin and font size that DrawMonthSheet has set. The size is scaled from its
// current value, so a second call without resetting it would draw smaller text.
void DrawSheetFooter(Canvas& canvas, Date lastCell, SheetContext& ctx)
{
    SheetState& st = ctx.sheet;
    const DisplayChoice& display = ctx.display;

    canvas.brush.SetColour(display.Printing ? (st.MonoCodes ? clBlack : clGray) : clSilver);
    canvas.font.Colour = clWhite;
    canvas.font.Size = Round(canvas.font.Size * units::FooterTextShare);
    canvas.textAlign = TextAlign::TopLeft;

    const std::string yearText = std::to_string(ctx.view.ViewYear);
    // Measured after the font change; the height comes from the font, so the year's also serves
    // for the week numbers.
    const int h = canvas.TextHeight(yearText);

    const SheetAxis ax{st.UnitX, st.OriginX};
    const SheetAxis ay{st.UnitY, st.OriginY};
    // Right to left: a week box below every column, then the year box over the left part of the
    // first column's box.
    Date d = lastCell;
    for (int box = 0; box <= units::Columns; ++box) {
        const bool yearBox = box == units::Columns;
        // Week boxes start at 189, 155 and so on down to 19. The year box spans 0 to 31 and is
        // drawn last, covering the first week box up to 31; that box's number ends at 49 and stays
        // clear.
        const double x = yearBox ? units::YearBoxLeft : units::WeekBoxLastLeft - box * units::ColumnPitch;
        const Rect r{ax.At(x), ay.At(units::FooterTop), ax.At(x + units::WeekBoxWidth), ay.At(units::FooterBottom)};
        // With TopLeft alignment this is the top of the text, placed so that its lower edge meets
        // the box's bottom.
        const std::int32_t textBottom = ay.At(units::FooterBottom) - h;
        if (st.SheetMode == MemoSheetMode && !yearBox)
            for (int k = 1; k <= units::MemoLinesAboveWeekBox; ++k) {
                const std::int32_t y = r.Top - ay.Length(k * units::MemoLineSpacing);
                canvas.Line(r.Left, y, r.Right, y);
            }
        if (!yearBox) {
            const std::string week = std::to_string(unsigned(WeekNumber(d)));
            // Steps to the last day of the column to the left: 5 February 2000 under the last
            // column, 1 January under the first.
            d -= std::chrono::days{7};
            canvas.TextRect(r, ax.At(x + units::WeekNumberRight) - canvas.TextWidth(week), textBottom, week);
        } else {
            canvas.TextRect(r, ax.At(units::FooterTextLeft), textBottom, yearText);
        }
    }

    // With a solid brush TextOut would paint a block of the band's colour behind each text.
    canvas.brush.Style = BrushStyle::Clear;
    canvas.font.Colour = clBlack;
    canvas.textAlign = TextAlign::BaselineLeft;

    const std::int32_t footerBaseline = ay.At(units::FooterBaseline);
    // Relies on the month check in DrawMonthSheet; month 0 would index far outside the array.
    const std::string month = AsciiUpper(ctx.texts.MonthNames[std::size_t(ctx.view.ViewMonth - 1)]);
    canvas.TextOut(ax.At(units::FooterTextLeft), footerBaseline, month);

    if (display.OneTeam) {
        // A chosen colour that belongs to no team leaves the caption out.
        if (const auto team = TeamOfColour(display.ChosenTeam)) {
            const std::string caption = "Rooster voor " + std::string(team->name);
            canvas.TextOut(ax.At(units::CaptionRight) - canvas.TextWidth(caption), footerBaseline, caption);
        }
    }

    if (st.CreditLine) {
        canvas.font.Colour = clBlack;
        // Integer division: a footer size of 31 gives 15. It comes before TextWidth so that the
        // right alignment uses the smaller font.
        canvas.font.Size = canvas.font.Size / units::CreditTextPart;
        const std::string& credit = ctx.texts.CreditText;
        canvas.TextOut(ax.At(units::CreditRight) - canvas.TextWidth(credit), footerBaseline, credit);
    }
}

} // namespace wd
