// The day under the mouse: the hit test against the sheet the renderer draws, and the text in
// words.
#include "rules/calendar.h"
#include "sheet/recording_canvas.h"
#include "sheet/sheet.h"
#include "window_rules/day_details.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wd::test {
namespace {

using namespace std::chrono;

// The sheet as the window draws it: at 0, 0, on screen, full rota.
struct ScreenSheet {
    RecordingCanvas canvas;
    Date first;
    std::vector<Op> numbers;                // the 42 day numbers in drawing (= date) order
    std::vector<std::pair<int, Op>> labels; // with the index of their cell
    std::vector<Op> letters;                // the weekday letters
    Rect todayFrame;
    std::vector<Op> bars;     // three per cell
    std::vector<Op> rowLines; // six per column, rows 1..6
    std::vector<Op> band;     // week and year boxes

    ScreenSheet(int width, int height, int year, unsigned month, std::optional<Date> today = std::nullopt)
    {
        SheetState sheet;
        ViewState view;
        view.ViewYear = std::uint16_t(year);
        view.ViewMonth = std::uint16_t(month);
        DisplayChoice display;
        const SheetTexts texts = SheetTexts::Dutch();
        first = GridFirstDate(year, month);
        SheetContext ctx{sheet, view, display, texts, today.value_or(first + days{17})};
        DrawMonthSheet(canvas, width, height, ctx);
        todayFrame = sheet.TodayFrame;
        for (const Op& op : canvas.ops) {
            const bool digits = !op.text.empty()
                && std::all_of(op.text.begin(), op.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            if (op.kind == OpKind::TextOut && digits)
                numbers.push_back(op);
            else if (op.kind == OpKind::TextOut && numbers.empty())
                letters.push_back(op);
            else if (op.kind == OpKind::TextOut && band.empty()) // the month name comes after the band
                labels.emplace_back(int(numbers.size()) - 1, op);
            else if (op.kind == OpKind::FillRect || op.kind == OpKind::Rectangle)
                bars.push_back(op);
            else if (op.kind == OpKind::Line)
                rowLines.push_back(op);
            else if (op.kind == OpKind::TextRect)
                band.push_back(op);
        }
    }
};

struct Size {
    int w, h;
};
// Odd sizes round the cell edges differently in every column and row.
const Size kSizes[] = {{421, 337}, {888, 600}, {889, 601}, {1917, 1079}, {1280, 500}};

struct Month {
    int year;
    unsigned month;
};
const Month kMonths[] = {{2000, 1}, {2015, 2}, {1, 2}, {9999, 11}};

std::optional<Date> CellDateAt(int x, int y, int clientWidth, int clientHeight, int viewYear, unsigned viewMonth)
{
    if (const auto hit = DayCellAt(x, y, clientWidth, clientHeight, viewYear, viewMonth))
        return hit->date;
    return std::nullopt;
}

std::optional<Date> At(int x, int y, const Size& s, const Month& m)
{
    return CellDateAt(x, y, s.w, s.h, m.year, m.month);
}

TEST(DayCellAt, EveryDrawnDayNumberAndBarNamesItsOwnDate)
{
    for (const Size& s : kSizes)
        for (const Month& m : kMonths) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " " << m.year << "-" << m.month);
            const ScreenSheet d(s.w, s.h, m.year, m.month);
            ASSERT_EQ(d.numbers.size(), 42u);
            ASSERT_EQ(d.bars.size(), 126u);
            for (int k = 0; k < 42; ++k) {
                const Date date = d.first + days{k};
                const Op& n = d.numbers[std::size_t(k)];
                ASSERT_EQ(n.text, std::to_string(unsigned(year_month_day{date}.day())));
                // The number's right end (at 36 units), just above its baseline.
                const int width = RecordingCanvas::Chars(n.text) * n.font.Size;
                EXPECT_EQ(At(n.x + width - 1, n.y - 1, s, m), date) << n.text;
                // All corners of the three bars, the rightmost ones included.
                for (int b = 0; b < 3; ++b) {
                    const Rect& r = d.bars[std::size_t(3 * k + b)].rect;
                    EXPECT_EQ(At(r.Left, r.Top, s, m), date);
                    EXPECT_EQ(At(r.Right - 1, r.Bottom - 1, s, m), date);
                }
            }
            // A label's right end (at 50 units) on its baseline, below the number.
            EXPECT_FALSE(d.labels.empty() && m.month == 1) << "Nieuwjaar";
            for (const auto& [k, l] : d.labels) {
                const int width = RecordingCanvas::Chars(l.text) * l.font.Size;
                EXPECT_EQ(At(l.x + width - 1, l.y, s, m), d.first + days{k}) << l.text;
            }
            ASSERT_EQ(d.letters.size(), 7u);
            for (const Op& l : d.letters)
                EXPECT_EQ(At(l.x, l.y - 1, s, m), std::nullopt) << l.text;
            // Today's frame, to its right and bottom edges.
            const Rect& f = d.todayFrame;
            ASSERT_LT(f.Left, f.Right);
            EXPECT_EQ(At((f.Left + f.Right) / 2, f.Top, s, m), d.first + days{17});
            EXPECT_EQ(At(f.Right, f.Bottom, s, m), d.first + days{17});
        }
}

TEST(DayCellAt, CellEdgesFallOnTheDrawnLines)
{
    for (const Size& s : kSizes)
        for (const Month& m : kMonths) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " " << m.year << "-" << m.month);
            const ScreenSheet d(s.w, s.h, m.year, m.month);
            ASSERT_EQ(d.rowLines.size(), 36u);
            for (int c = 0; c < 6; ++c)
                for (int r = 1; r <= 6; ++r) {
                    const Op& line = d.rowLines[std::size_t(6 * c + r - 1)];
                    ASSERT_EQ(line.y, line.y2);
                    const Date here = d.first + days{7 * c + r};
                    const int right = line.x2 - 1;
                    // The line is the top edge of its row: on it is this day, above it the day before.
                    EXPECT_EQ(At(right, line.y, s, m), here);
                    EXPECT_EQ(At(right, line.y - 1, s, m), here - days{1});
                    // The cell's left edge is the line's left end (column 0: after the letters).
                    const int left = c == 0 ? Round(50 * s.w / 222.0) - Round(31 * s.w / 222.0) : line.x;
                    EXPECT_EQ(At(left, line.y, s, m), here);
                    if (c == 0)
                        EXPECT_EQ(At(left - 1, line.y, s, m), std::nullopt) << "weekday letters";
                    else
                        EXPECT_EQ(At(left - 1, line.y, s, m), here - days{7});
                }
            // Below the last row: the week band and the footer name no day.
            ASSERT_EQ(d.band.size(), 7u);
            for (const Op& box : d.band) {
                EXPECT_EQ(At(box.rect.Right - 1, box.rect.Top, s, m), std::nullopt);
                EXPECT_EQ(At(box.rect.Left + 1, box.rect.Top - 1, s, m).has_value(), box.rect.Left > 0)
                    << "above a week box is the last row; above the year box's left part the letters";
            }
            EXPECT_EQ(At(s.w - 1, d.band[0].rect.Top - 1, s, m), d.first + days{41});
            EXPECT_EQ(At(s.w - 1, 0, s, m), d.first + days{35});
            for (const auto& [x, y] : {std::pair{s.w, 10}, {-1, 10}, {s.w / 2, -1}, {s.w / 2, s.h - 1}})
                EXPECT_EQ(At(x, y, s, m), std::nullopt) << x << "," << y;
        }
}

TEST(DayCellAt, NamesNoDayForAViewOutOfRangeOrAnEmptyArea)
{
    EXPECT_EQ(CellDateAt(300, 200, 888, 600, 1, 1), std::nullopt);
    EXPECT_EQ(CellDateAt(300, 200, 888, 600, 9999, 12), std::nullopt);
    EXPECT_EQ(CellDateAt(300, 200, 888, 600, 0, 5), std::nullopt);
    EXPECT_EQ(CellDateAt(300, 200, 888, 600, 2000, 13), std::nullopt);
    EXPECT_EQ(CellDateAt(0, 0, 0, 600, 2000, 1), std::nullopt);
    EXPECT_TRUE(CellDateAt(300, 200, 888, 600, 1, 2).has_value());
    EXPECT_TRUE(CellDateAt(300, 200, 888, 600, 9999, 11).has_value());
}

TEST(DayDetailsText, DateShiftsAndLabelInWords)
{
    EXPECT_EQ(DayDetailsText(MakeDate(2000, 1, 1)), "zaterdag 1 januari 2000\nO: groen, M: rood, N: blauw\nNieuwjaar");
    const QStringList christmas = DayDetailsText(MakeDate(2026, 12, 25)).split('\n');
    ASSERT_EQ(christmas.size(), 3);
    EXPECT_EQ(christmas[0], "vrijdag 25 december 2026");
    EXPECT_EQ(christmas[2], "Kerstmis");
    EXPECT_EQ(DayDetailsText(MakeDate(2026, 3, 29)).split('\n').value(2), "Begin zomertijd");
    EXPECT_EQ(DayDetailsText(MakeDate(2026, 12, 15)).split('\n').size(), 2) << "no label, no third line";
}

TEST(DayDetailsText, AgreesWithTheRosterAndADutchCalendarOverTheWholeRange)
{
    // The first line against Qt's own Dutch calendar; the second names each team once, in the
    // rota's order of the day.
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    for (Date d = kFirstDate; d <= kLastDate; d += days{97}) {
        const year_month_day ymd{d};
        const QDate q(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
        const QStringList lines = DayDetailsText(d).split('\n');
        ASSERT_GE(lines.size(), 2);
        ASSERT_EQ(lines[0], dutch.toString(q, "dddd d MMMM ") + QString::number(q.year()));
        const DayRoster r = RosterForDate(d);
        const auto name = [](Colour c) { return QString::fromUtf8(std::string(TeamOfColour(c)->name).c_str()); };
        ASSERT_EQ(lines[1], "O: " + name(r.Morning) + ", M: " + name(r.Afternoon) + ", N: " + name(r.Night));
        ASSERT_EQ(lines.size() == 3, !SpecialDayLabel(d).text.empty());
    }
}

} // namespace
} // namespace wd::test
