// The month sheet and the day cell on a recording canvas: device coordinates, colours, fonts.
#include "recording_canvas.h"
#include "rules/calendar.h"
#include "rules/roster.h"
#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wd {
namespace {

using test::Op;
using test::OpKind;
using test::RecordingCanvas;

class SheetTest : public ::testing::Test {
protected:
    RecordingCanvas canvas;
    SheetState sheet;
    ViewState view;
    DisplayChoice display;
    SheetTexts texts = SheetTexts::Dutch();
    SheetContext ctx{sheet, view, display, texts, MakeDate(1990, 6, 15)};

    void SetUp() override
    {
        canvas.font.Bold = true; // the window's font is Arial bold
        canvas.textAlign = TextAlign::TopLeft;
    }

    std::optional<LogoBounds> Draw(int year, unsigned month, int width, int height)
    {
        view.ViewYear = std::uint16_t(year);
        view.ViewMonth = std::uint16_t(month);
        return DrawMonthSheet(canvas, width, height, ctx);
    }

    // The one op of a list that should hold exactly one. When it does not, the test fails here
    // and the checks after it see an empty op instead of reading past the list.
    static Op Only(const std::vector<Op>& ops)
    {
        EXPECT_EQ(ops.size(), 1u);
        return ops.size() == 1 ? ops.front() : Op{};
    }
};

TEST(GridFirstDate, EveryMonthFromFebruary0001ToNovember9999)
{
    using namespace std::chrono;
    for (int y = 1; y <= 9999; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            if ((y == 1 && m == 1) || (y == 9999 && m == 12))
                continue;
            const Date first = GridFirstDate(y, m);
            const Date firstOfMonth = MakeDate(y, m, 1);
            const Date lastOfMonth = sys_days{year{y} / month{m} / last};
            const Date lastCell = first + days{41};
            ASSERT_EQ(WeekdayNumber(first), 1) << y << '-' << m;
            ASSERT_LE(first, firstOfMonth - days{5}) << y << '-' << m;
            ASSERT_EQ(WeekdayNumber(lastCell), 7) << y << '-' << m;
            ASSERT_GE(lastCell, lastOfMonth) << y << '-' << m;
            ASSERT_LT(lastCell - days{7}, lastOfMonth) << y << '-' << m;
        }
    }
    EXPECT_EQ(GridFirstDate(2015, 2), MakeDate(2015, 1, 18));
    EXPECT_EQ(GridFirstDate(2000, 1), MakeDate(1999, 12, 26));
    EXPECT_EQ(GridFirstDate(1999, 12) + days{41}, MakeDate(2000, 1, 1));
}

TEST(Round, HalvesGoToEven)
{
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(12.5), 12);
    EXPECT_EQ(Round(2.51), 3);
}

// 555 x 375 makes both units 2.5, so many positions fall on halves and show the rounding rule.
TEST_F(SheetTest, CellPositionsOnHalves)
{
    Draw(2000, 1, 555, 375);
    EXPECT_DOUBLE_EQ(sheet.UnitX, 2.5);
    EXPECT_DOUBLE_EQ(sheet.UnitY, 2.5);
    EXPECT_DOUBLE_EQ(sheet.FontScale, 1.0);

    // 1 January 2000: column 0, row 6. S = 25; BarTop = 275, baseline 300.
    std::vector<Op> ones;
    for (const Op& op : canvas.Texts("1"))
        if (op.kind == OpKind::TextOut)
            ones.push_back(op);
    ASSERT_EQ(ones.size(), 2u); // 1 January and 1 February; the third "1" is a week number
    const Op one = ones[0];
    EXPECT_EQ(one.x, 90 - 25);
    EXPECT_EQ(one.y, 300);
    EXPECT_EQ(one.font.Size, 25);
    EXPECT_EQ(one.align, TextAlign::BaselineLeft);
    const Op label = Only(canvas.Texts("Nieuwjaar"));
    EXPECT_EQ(label.font.Size, 6); // Round(6.25)
    EXPECT_EQ(label.x, 125 - 9 * 6);
    EXPECT_EQ(label.y, 310);

    // 20 January 2000: column 3, row 4. X(39) = Round(352.5) = 352, BarTop = 185, baseline 210.
    const auto twenty = canvas.Texts("20");
    ASSERT_EQ(twenty.size(), 1u);
    EXPECT_EQ(twenty[0].x, 345 - 50);
    EXPECT_EQ(twenty[0].y, 210);
    const DayRoster r20 = RosterForDate(MakeDate(2000, 1, 20));
    std::vector<Op> bars;
    for (const Op& op : canvas.ops)
        if ((op.kind == OpKind::FillRect || op.kind == OpKind::Rectangle) && op.rect.Top == 185 && op.rect.Left >= 345
            && op.rect.Left < 390)
            bars.push_back(op);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].rect, (Rect{352, 185, 360, 210}));
    EXPECT_EQ(bars[1].rect, (Rect{362, 185, 370, 210}));
    EXPECT_EQ(bars[2].rect, (Rect{372, 185, 380, 210}));
    EXPECT_EQ(bars[0].brush.Colour, r20.Morning);
    EXPECT_EQ(bars[1].brush.Colour, r20.Afternoon);
    EXPECT_EQ(bars[2].brush.Colour, r20.Night);

    // Row lines: Round(7.5) = 8 above the bars; column 0 from the sheet's left edge,
    // the others from CellRight - Round(77.5) = CellRight - 78.
    const auto lines = canvas.Of(OpKind::Line);
    ASSERT_EQ(lines.size(), 36u); // rows 1 to 6 of six columns; no memo lines, no separator
    auto hasLine = [&](int x1, int y, int x2) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Op& l) { return l.x == x1 && l.y == y && l.x2 == x2 && l.y2 == y; });
    };
    EXPECT_TRUE(hasLine(0, 267, 125));
    EXPECT_TRUE(hasLine(380 - 78, 177, 380));
    EXPECT_TRUE(hasLine(0, 42, 125)); // row 1: BarTop 50
    EXPECT_EQ(lines[0].pen.Width, 0); // Round(0.25): the thinnest line
}

TEST_F(SheetTest, CellFrameAndPositionsAtAnOddSize)
{
    ctx.today = MakeDate(2000, 1, 20);
    Draw(2000, 1, 889, 601);
    // S = Round(40.07) = 40; column 3, row 4: BarTop 296, baseline 336.
    const Op twenty = Only(canvas.Texts("20"));
    EXPECT_EQ(twenty.x, 553 - 80);
    EXPECT_EQ(twenty.y, 336);
    EXPECT_EQ(sheet.TodayFrame, (Rect{484, 290, 561, 342}));
    bool bar = false;
    for (const Op& op : canvas.ops)
        bar = bar
            || (op.rect == Rect{581, 296, 593, 336} && (op.kind == OpKind::FillRect || op.kind == OpKind::Rectangle));
    EXPECT_TRUE(bar);

    // Weekday letters at x = Round(2 UnitX) = 8, baseline S + Round((18 i + 2) UnitY).
    const int letterY[7] = {48, 120, 192, 264, 336, 409, 481};
    const char* const letters[7] = {"Z", "M", "D", "W", "D", "V", "Z"};
    std::vector<Op> letterOps;
    for (const Op& op : canvas.ops)
        if (op.kind == OpKind::TextOut && op.x == 8 && op.font.Size == 40)
            letterOps.push_back(op);
    ASSERT_EQ(letterOps.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(letterOps[std::size_t(i)].text, letters[i]);
        EXPECT_EQ(letterOps[std::size_t(i)].y, letterY[i]);
    }

    // Footer: font Round(40 * 0.6) = 24, text height 24, boxes from y 505 to 545.
    const auto boxes = canvas.Of(OpKind::TextRect);
    ASSERT_EQ(boxes.size(), 7u);
    EXPECT_EQ(boxes[0].rect, (Rect{757, 505, 881, 545}));
    EXPECT_EQ(boxes[0].text, "5");
    EXPECT_EQ(boxes[0].x, 877 - 24);
    EXPECT_EQ(boxes[0].y, 545 - 24);
    EXPECT_EQ(boxes[5].rect, (Rect{76, 505, 200, 545}));
    EXPECT_EQ(boxes[5].text, "52");
    EXPECT_EQ(boxes[5].x, 196 - 48);
    EXPECT_EQ(boxes[6].rect, (Rect{0, 505, 124, 545}));
    EXPECT_EQ(boxes[6].text, "2000");
    EXPECT_EQ(boxes[6].x, 12);
    for (const Op& b : boxes) {
        EXPECT_EQ(b.brush.Style, BrushStyle::Solid);
        EXPECT_EQ(b.brush.Colour, clSilver);
        EXPECT_EQ(b.font.Colour, clWhite);
        EXPECT_EQ(b.font.Size, 24);
        EXPECT_EQ(b.align, TextAlign::TopLeft);
    }
    const Op month = Only(canvas.Texts("JANUARI"));
    EXPECT_EQ(month.x, 12);
    EXPECT_EQ(month.y, 589);
    EXPECT_EQ(month.brush.Style, BrushStyle::Clear);
    EXPECT_EQ(month.font.Colour, clBlack);
    EXPECT_EQ(month.align, TextAlign::BaselineLeft);
    EXPECT_TRUE(canvas.Texts("Rooster voor rood").empty());
}

TEST_F(SheetTest, FooterWithCaptionCreditAndSeparator)
{
    display.OneTeam = true;
    display.ChosenTeam = clGreen;
    display.Printing = true;
    sheet.CreditLine = true;
    sheet.SeparatorLine = true;
    sheet.OriginX = 7;
    sheet.OriginY = 11;
    texts.CreditText = "Wendeldag";
    EXPECT_FALSE(Draw(2000, 1, 555, 375).has_value()); // no logo while printing
    EXPECT_EQ(sheet.OriginY, 11);

    const auto boxes = canvas.Of(OpKind::TextRect);
    ASSERT_EQ(boxes.size(), 7u);
    EXPECT_EQ(boxes[0].rect, (Rect{7 + 472, 11 + 315, 7 + 550, 11 + 340})); // Round(472.5) = 472
    EXPECT_EQ(boxes[0].x, 7 + 548 - 15);                                    // Round(547.5) = 548
    EXPECT_EQ(boxes[0].brush.Colour, clGray);
    EXPECT_EQ(boxes[6].text, "2000");
    EXPECT_EQ(boxes[6].x, 7 + 8);
    EXPECT_EQ(boxes[6].y, 11 + 340 - 15);

    const Op caption = Only(canvas.Texts("Rooster voor groen"));
    EXPECT_EQ(caption.x, 7 + 375 - 18 * 15);
    EXPECT_EQ(caption.y, 11 + 368);
    const Op credit = Only(canvas.Texts("Wendeldag"));
    EXPECT_EQ(credit.font.Size, 7); // 15 / 2, rounded down
    EXPECT_EQ(credit.x, 7 + 550 - 9 * 7);
    EXPECT_EQ(credit.y, 11 + 368);
    EXPECT_EQ(credit.font.Colour, clBlack);

    const Op& sep = canvas.ops.back();
    ASSERT_EQ(sep.kind, OpKind::Line);
    EXPECT_EQ(sep.pen.Width, 1);
    EXPECT_EQ(sep.x, 7);
    EXPECT_EQ(sep.y, 11 - 2); // Round(2.5) = 2
    EXPECT_EQ(sep.x2, 7 + 555);
    EXPECT_EQ(sep.y2, 11 - 2);
}

TEST_F(SheetTest, BandColourAndTeamCodesOnAMonochromePrinter)
{
    display.Printing = true;
    sheet.MonoCodes = true;
    Draw(2000, 1, 555, 375);
    for (const Op& b : canvas.Of(OpKind::TextRect))
        EXPECT_EQ(b.brush.Colour, clBlack);
    // 1 January 2000: column 0, BarTop 275; codes of size Round(5) at X(39), X(43), X(47).
    const int xs[3] = {98, 108, 118};
    const char* const codes[3] = {"gr", "rd", "bl"};
    for (int i = 0; i < 3; ++i) {
        bool found = false;
        for (const Op& op : canvas.Texts(codes[i]))
            if (op.x == xs[i] && op.y == 275) {
                found = true;
                EXPECT_EQ(op.align, TextAlign::BottomLeft);
                EXPECT_EQ(op.font.Size, 5);
                EXPECT_TRUE(op.font.Bold);
                EXPECT_EQ(op.font.Colour, clBlack);
                EXPECT_EQ(op.brush.Style, BrushStyle::Clear);
            }
        EXPECT_TRUE(found) << codes[i];
    }
    // Every cell has its three codes and its three bars.
    int codeCount = 0;
    for (const Op& op : canvas.Of(OpKind::TextOut))
        codeCount += op.align == TextAlign::BottomLeft;
    EXPECT_EQ(codeCount, 42 * 3);

    // One team in print: letters instead of bars, and no codes.
    canvas.ops.clear();
    display.OneTeam = true;
    Draw(2000, 1, 555, 375);
    for (const Op& op : canvas.Of(OpKind::TextOut))
        EXPECT_NE(op.align, TextAlign::BottomLeft);
    EXPECT_TRUE(canvas.Of(OpKind::FillRect).empty());
}

TEST_F(SheetTest, FullRotaBarsOutlineOnlyWhite)
{
    Draw(2015, 2, 888, 600);
    const auto fills = canvas.Of(OpKind::FillRect);
    const auto outlines = canvas.Of(OpKind::Rectangle);
    EXPECT_EQ(fills.size() + outlines.size(), 42u * 3);
    std::size_t whites = 0;
    for (int i = 0; i < 42; ++i) {
        const DayRoster r = RosterForDate(GridFirstDate(2015, 2) + std::chrono::days{i});
        whites += (r.Morning == clWhite) + (r.Afternoon == clWhite) + (r.Night == clWhite);
    }
    EXPECT_EQ(outlines.size(), whites);
    for (const Op& o : outlines) {
        EXPECT_EQ(o.brush.Colour, clWhite);
        EXPECT_EQ(o.brush.Style, BrushStyle::Solid);
    }
    for (const Op& f : fills)
        EXPECT_NE(f.brush.Colour, clWhite);
    // Row 0, column 0: bars from X(39) to X(50), from Round(2 UnitY) down by S device units.
    EXPECT_EQ(std::min_element(fills.begin(), fills.end(),
                               [](const Op& a, const Op& b) {
                                   return std::tie(a.rect.Top, a.rect.Left) < std::tie(b.rect.Top, b.rect.Left);
                               })
                  ->rect.Top,
              8);
    // February 2015's first two columns are January and its last column ends on the 28th.
    int silver = 0, black = 0;
    for (const Op& op : canvas.Of(OpKind::TextOut))
        if (op.font.Size == 40 && op.x > 8) {
            silver += op.font.Colour == clSilver;
            black += op.font.Colour == clBlack;
        }
    EXPECT_EQ(silver, 14);
    EXPECT_EQ(black, 28);
    EXPECT_EQ(canvas.Of(OpKind::TextRect)[0].text, std::to_string(unsigned(WeekNumber(MakeDate(2015, 2, 28)))));
}

TEST_F(SheetTest, ShiftLetterOfOneTeamOnScreen)
{
    display.OneTeam = true;
    display.ChosenTeam = clGreen; // works the morning of 1 January 2000
    Draw(2000, 1, 555, 375);
    EXPECT_TRUE(canvas.Of(OpKind::FillRect).empty());
    EXPECT_TRUE(canvas.Of(OpKind::Rectangle).empty());
    bool found = false;
    for (const Op& op : canvas.Texts("O"))
        if (op.y == 300 && op.x < 125) {
            found = true;
            EXPECT_EQ(op.font.Size, 12); // Round(12.5)
            EXPECT_EQ(op.x, 110 - 12);   // right end at X(44)
            EXPECT_EQ(op.font.Colour, clBlack);
            EXPECT_TRUE(op.font.Bold);
        }
    EXPECT_TRUE(found);
    // A letter exactly on the days the team works; the caption names it.
    int letters = 0, working = 0;
    for (const Op& op : canvas.Of(OpKind::TextOut))
        letters += op.font.Size == 12 && (op.text == "O" || op.text == "M" || op.text == "N");
    for (int i = 0; i < 42; ++i) {
        const DayRoster r = RosterForDate(GridFirstDate(2000, 1) + std::chrono::days{i});
        working += r.Morning == clGreen || r.Afternoon == clGreen || r.Night == clGreen;
    }
    EXPECT_EQ(letters, working);
    EXPECT_GT(working, 0);
    EXPECT_LT(working, 42);
    EXPECT_EQ(Only(canvas.Texts("Rooster voor groen")).x, 375 - 18 * 15);
}

struct ColourCase {
    int year;
    unsigned month; // the month shown
    bool printing;
    Date date;
    const char* label;
    Colour number;
    Colour labelColour;
};

TEST_F(SheetTest, DayNumberAndLabelColours)
{
    const ColourCase cases[] = {
        {2000, 1, false, MakeDate(2000, 1, 1), "Nieuwjaar", clRed, clRed},
        {2000, 1, false, MakeDate(2000, 1, 12), nullptr, clBlack, 0},
        {2000, 1, false, MakeDate(1999, 12, 26), "Kerstmis", clSilver, clBlack},
        {1999, 12, true, MakeDate(2000, 1, 1), "Nieuwjaar", clGray, clBlack},
        {1999, 12, true, MakeDate(1999, 12, 25), "Kerstmis", clRed, clRed},
        {2000, 3, false, MakeDate(2000, 3, 26), "Begin zomertijd", clBlack, clRed},
        {2000, 10, false, MakeDate(2000, 10, 29), "Einde zomertijd", clBlack, clRed},
        {2005, 3, false, MakeDate(2005, 3, 27), "Begin zomertijd/ Pasen", clRed, clRed},
        {2000, 2, false, MakeDate(2000, 3, 2), nullptr, clSilver, 0},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.label ? c.label : "no label");
        ASSERT_EQ(std::string(SpecialDayLabel(c.date).text), c.label ? c.label : "");
        canvas.ops.clear();
        display.Printing = c.printing;
        Draw(c.year, c.month, 888, 600);
        // Find the cell by its position: column and row from the grid.
        const int index = int((c.date - GridFirstDate(c.year, c.month)).count());
        const int column = index / 7, row = index % 7;
        const int barTop = Round((row * 18 + 2) * 4.0);
        const std::string number = std::to_string(DayOfMonth(c.date));
        const auto numbers = canvas.Texts(number);
        const auto it = std::find_if(numbers.begin(), numbers.end(), [&](const Op& op) {
            return op.y == barTop + 40 && op.x + op.font.Size * int(number.size()) == Round((column * 34 + 36) * 4.0);
        });
        ASSERT_NE(it, numbers.end());
        EXPECT_EQ(it->font.Colour, c.number);
        EXPECT_TRUE(it->font.Bold);
        if (c.label) {
            const auto labels = canvas.Texts(c.label);
            const auto lit = std::find_if(labels.begin(), labels.end(), [&](const Op& op) {
                return op.x + 10 * RecordingCanvas::Chars(c.label) == Round((column * 34 + 50) * 4.0);
            });
            ASSERT_NE(lit, labels.end());
            const Op label = *lit;
            EXPECT_EQ(label.font.Colour, c.labelColour);
            EXPECT_EQ(label.font.Size, 10);
            EXPECT_FALSE(label.font.Bold);
            EXPECT_EQ(label.y, barTop + 40 + 16);
        }
    }
}

TEST_F(SheetTest, DayCellLeavesFontAndAlignmentAsFound)
{
    sheet.UnitX = 4;
    sheet.UnitY = 4;
    sheet.FontScale = 1;
    const Date newYear = MakeDate(2000, 1, 1);
    for (int mode = 0; mode < 4; ++mode) {
        display.OneTeam = mode >= 2;
        display.ChosenTeam = clGreen;
        display.Printing = mode % 2 == 1;
        sheet.MonoCodes = display.Printing;
        sheet.SheetMode = display.Printing ? MemoSheetMode : 0;
        for (Colour entry : {clBlack, clGray}) {
            canvas.font.Size = 40;
            canvas.font.Colour = entry;
            canvas.font.Bold = true;
            canvas.textAlign = TextAlign::BaselineLeft;
            canvas.pen.Width = 3;
            canvas.pen.Colour = clBlack;
            const Font before = canvas.font;
            DrawDayCell(RosterForDate(newYear), 1, newYear, 0, 6, canvas, ctx);
            EXPECT_EQ(canvas.font, before);
            EXPECT_EQ(canvas.textAlign, TextAlign::BaselineLeft);
            EXPECT_EQ(canvas.brush.Colour, clWhite);
            EXPECT_EQ(canvas.brush.Style, BrushStyle::Solid);
            EXPECT_EQ(canvas.pen.Width, 3);
        }
    }
}

TEST_F(SheetTest, TodayFrameOnScreenOnly)
{
    // Today in the neighbouring month still gets its frame: 3 February 2000, column 5, row 4.
    ctx.today = MakeDate(2000, 2, 3);
    Draw(2000, 1, 888, 600);
    EXPECT_EQ(sheet.TodayFrame, (Rect{Round((170 + 18.8) * 4), 296 - 6, 208 * 4, 296 + 40 + 6}));

    const Rect sentinel{1, 2, 3, 4};
    sheet.TodayFrame = sentinel;
    display.Printing = true;
    Draw(2000, 1, 888, 600);
    EXPECT_EQ(sheet.TodayFrame, sentinel);
    display.Printing = false;
    ctx.today = MakeDate(2000, 3, 1); // not on January's sheet
    Draw(2000, 1, 888, 600);
    EXPECT_EQ(sheet.TodayFrame, sentinel);
}

TEST_F(SheetTest, MemoModeOpensWritingSpace)
{
    sheet.SheetMode = MemoSheetMode;
    display.Printing = true;
    sheet.OriginY = 13;
    Draw(2000, 1, 1480, 1000);
    EXPECT_EQ(sheet.OriginY, 13 + 987); // 6 * 138 + Round(1.15 * 138)

    // UnitX 6.667, UnitY 6.667, S = Round(66.67) = 67, gap 138.
    // Weekday letter of row 3 sits three gaps lower.
    bool letter = false;
    for (const Op& op : canvas.Texts("W"))
        letter = letter || (op.x == 13 && op.y == 13 + 67 + Round(56 * 1000 / 150.0) + 3 * 138);
    EXPECT_TRUE(letter);

    // Memo lines of column 2, row 3: from CellRight - Round(31 UnitX) to CellRight = X(50).
    const int originY = 13 + 3 * 138;
    const int barTop = Round(56 * 1000 / 150.0) + originY;
    const int right = Round((68 + 50) * 1480 / 222.0);
    const int left = right - Round(31 * 1480 / 222.0);
    const auto lines = canvas.Of(OpKind::Line);
    for (int k : {3, 7, 11, 15, 19, 23}) {
        const int y = barTop - Round(k * 1000 / 150.0);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const Op& l) { return l.x == left && l.x2 == right && l.y == y && l.y2 == y; }),
                  1)
            << k;
    }
    // 36 row lines, 5 memo lines for each of them, 6 x 6 lines above the week boxes.
    EXPECT_EQ(lines.size(), 36u + 36u * 5 + 36u);
    // The week boxes stand below the last row's writing space.
    EXPECT_EQ(canvas.Of(OpKind::TextRect)[0].rect.Top, 13 + 6 * 138 + 159 + 840);
}

TEST_F(SheetTest, MonthNumberOutOfRangeDrawsNothing)
{
    for (unsigned month : {0u, 13u, 65535u}) {
        view.ViewMonth = std::uint16_t(month);
        DrawMonthSheet(canvas, 888, 600, ctx);
        EXPECT_TRUE(canvas.ops.empty()) << month;
    }
}

TEST_F(SheetTest, LogoBoundsAndPrinterResolution)
{
    EXPECT_EQ(Draw(2000, 1, 888, 600), (LogoBounds{817, 546, 63, 44}));
    EXPECT_EQ(sheet.OriginY, 0);
    EXPECT_EQ(canvas.pen.Width, 0); // Round(0.4) for the window's today frame

    // 600 dpi: FontScale 0.16; 4662 x 3000 gives units 21 and 20, S = Round(32) points,
    // which is Round(32 / 0.16) = 200 device units from the bars' top to the baseline.
    canvas.ops.clear();
    canvas.font.PixelsPerInch = 600;
    Draw(2000, 1, 4662, 3000);
    EXPECT_DOUBLE_EQ(sheet.FontScale, 0.16);
    const Op twelve = Only(canvas.Texts("12"));
    EXPECT_EQ(twelve.font.Size, 32);
    EXPECT_EQ(twelve.y, Round(56 * 20.0) + 200); // column 2, row 3
    EXPECT_EQ(twelve.x, Round((68 + 36) * 21.0) - 64);
}

} // namespace
} // namespace wd
