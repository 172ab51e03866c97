// The diary's marks on paper: printed where the window shows them, nothing changed without them.
#include "print/print_job.h"
#include "print_fakes.h"

#include <gtest/gtest.h>
#include <map>

namespace wd::test {
namespace {

std::vector<Op> PrintWith(int layout, const DayMarks* marks, int year = 2026, unsigned month = 7)
{
    FakeHost host;
    FakePrinter printer;
    host.state.texts = SheetTexts::Dutch();
    host.state.view.ViewYear = std::uint16_t(year);
    host.state.view.ViewMonth = std::uint16_t(month);
    host.layout = layout;
    RunPrintJob(host, printer, {}, marks);
    EXPECT_FALSE(host.state.PrintJobInProgress);
    return printer.canvas.ops;
}

bool SameOps(const std::vector<Op>& a, const std::vector<Op>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Op &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.x != y.x || x.y != y.y || x.x2 != y.x2 || x.y2 != y.y2 || !(x.rect == y.rect)
            || x.text != y.text || !(x.font == y.font) || x.brush.Colour != y.brush.Colour
            || x.brush.Style != y.brush.Style || x.pen.Colour != y.pen.Colour || x.pen.Width != y.pen.Width)
            return false;
    }
    return true;
}

} // namespace

TEST(DiaryPrint, NoMarksPrintTheSamePage)
{
    const DayMarks none;
    for (int layout : {1, 2, 3, 7}) {
        const auto plain = PrintWith(layout, nullptr);
        EXPECT_TRUE(SameOps(PrintWith(layout, &none), plain)) << layout;
    }
}

// Each sheet of a page draws the marks of its own grid's dates in their colours.
TEST(DiaryPrint, EverySheetDrawsItsMarks)
{
    const DayMarks marks
        = {{MakeDate(2026, 7, 20), 1u << unsigned(DiaryKind::Leave)},
           {MakeDate(2026, 7, 28), (1u << unsigned(DiaryKind::Sick)) | (1u << unsigned(DiaryKind::Note))},
           {MakeDate(2026, 9, 30), 1u << unsigned(DiaryKind::Swap)}};
    // Layout 3: two months on the page, July and August 2026.
    std::map<Colour, int> fills;
    for (const Op& op : PrintWith(3, &marks))
        if (op.kind == OpKind::FillRect)
            ++fills[op.brush.Colour];
    // 20 July is on July's sheet only; 28 July on both (August's grid starts on Sunday 26 July);
    // 30 September on neither.
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Leave)], 1);
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Sick)], 2);
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Note)], 2);
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Swap)], 0);
}

// The marks the window hands the job cover every date of every layout's sheets, up to the
// calendar's last month.
TEST(DiaryPrint, PrintableDatesCoverEverySheet)
{
    for (const auto& [year, month] :
         {std::pair{2026, 7u}, std::pair{1, 2u}, std::pair{9998, 12u}, std::pair{9999, 11u}}) {
        const auto [from, to] = PrintableDates(year, month);
        EXPECT_EQ(from, GridFirstDate(year, month));
        EXPECT_LE(to, kLastDate);
        for (int layout = 1; layout <= int(Layouts.size()); ++layout) {
            if (!LayoutFitsCalendar(layout, year, month))
                continue;
            FakeHost host;
            FakePrinter printer;
            host.state.texts = SheetTexts::Dutch();
            host.state.view.ViewYear = std::uint16_t(year);
            host.state.view.ViewMonth = std::uint16_t(month);
            host.layout = layout;
            int sheets = 0;
            RunPrintJob(host, printer, [&](Canvas&, std::int32_t, std::int32_t, SheetContext& ctx) {
                const Date first = GridFirstDate(ctx.view.ViewYear, ctx.view.ViewMonth);
                EXPECT_GE(first, from) << year << "-" << month << " layout " << layout;
                EXPECT_LE(first + std::chrono::days{41}, to) << year << "-" << month << " layout " << layout;
                ++sheets;
            });
            EXPECT_EQ(sheets, Layouts[std::size_t(layout - 1)].Sheets());
        }
    }
}

} // namespace wd::test
