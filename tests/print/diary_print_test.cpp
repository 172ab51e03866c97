// The diary's marks on paper: printed where the window shows them, nothing changed without them.
#include "print/print_job.h"
#include "print_fakes.h"

#include <gtest/gtest.h>
#include <map>

namespace wd::test {
namespace {

struct Printed {
    std::vector<Op> ops;
    std::vector<std::pair<Date, Date>> asked; // the ranges the job asked marks for
};

Printed PrintWith(int layout, std::function<const DayMarks*(Date, Date)> marks,
                  std::vector<std::pair<Date, Date>>* asked = nullptr)
{
    FakeHost host;
    FakePrinter printer;
    host.state.texts = SheetTexts::Dutch();
    host.state.view.ViewYear = 2026;
    host.state.view.ViewMonth = 7;
    host.layout = layout;
    if (marks)
        host.state.DiaryMarks = [&, marks](Date a, Date b) {
            if (asked)
                asked->emplace_back(a, b);
            return marks(a, b);
        };
    RunPrintJob(host, printer);
    EXPECT_FALSE(host.state.PrintJobInProgress);
    return {printer.canvas.ops, {}};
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
        const auto plain = PrintWith(layout, nullptr).ops;
        EXPECT_TRUE(SameOps(PrintWith(layout, [&](Date, Date) { return &none; }).ops, plain)) << layout;
        EXPECT_TRUE(SameOps(PrintWith(layout, [](Date, Date) -> const DayMarks* { return nullptr; }).ops, plain))
            << layout;
    }
}

// Each sheet of a page asks for its own grid and draws the marks of its dates in their colours.
TEST(DiaryPrint, EverySheetDrawsItsMarks)
{
    const DayMarks marks
        = {{MakeDate(2026, 7, 20), 1u << unsigned(DiaryKind::Leave)},
           {MakeDate(2026, 7, 28), (1u << unsigned(DiaryKind::Sick)) | (1u << unsigned(DiaryKind::Note))}};
    std::vector<std::pair<Date, Date>> asked;
    const auto ops = PrintWith(
                         3, [&](Date, Date) { return &marks; }, &asked)
                         .ops;
    // Layout 3: two months on the page, July and August 2026.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, GridFirstDate(2026, 7));
    EXPECT_EQ(asked[1].first, GridFirstDate(2026, 8));
    EXPECT_EQ(asked[1].second, GridFirstDate(2026, 8) + std::chrono::days{41});
    std::map<Colour, int> fills;
    for (const Op& op : ops)
        if (op.kind == OpKind::FillRect)
            ++fills[op.brush.Colour];
    // 20 July is on July's sheet only; 28 July on both (August's grid starts on Sunday 26 July).
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Leave)], 1);
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Sick)], 2);
    EXPECT_EQ(fills[DiaryMarkColour(DiaryKind::Note)], 2);
}

} // namespace wd::test
