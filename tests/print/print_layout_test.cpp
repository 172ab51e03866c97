// Margins and sheet places of the seven layouts on a 210 x 297 page.
#include "plan_page.h"
#include "print/print_layout.h"

#include <gtest/gtest.h>
#include <set>

namespace wd {
namespace {
using test::PlanPage;

// The sheets form a full grid, so left edges and top edges are listed once each: two lefts and
// four tops stand for eight sheets.
struct Expected {
    int layout;
    std::int32_t width, height;
    std::vector<std::int32_t> lefts, tops;
};

// A wrong number of sheets ends only this helper, since a fatal check returns from the function it
// is in; the caller goes on with the next layout.
void CheckPage(const PageLayout& p, const Expected& e)
{
    SCOPED_TRACE(::testing::Message() << "layout " << e.layout);
    EXPECT_EQ(p.SheetWidth, e.width);
    EXPECT_EQ(p.SheetHeight, e.height);
    ASSERT_EQ(p.Sheets.size(), e.lefts.size() * e.tops.size());
    // Row by row from the top, left to right within a row (the job's test checks the months).
    std::size_t i = 0;
    for (std::size_t row = 0; row < e.tops.size(); ++row)
        for (std::size_t col = 0; col < e.lefts.size(); ++col, ++i) {
            const SheetPlace& s = p.Sheets[i];
            EXPECT_EQ(s.OriginX, e.lefts[col]) << "sheet " << i;
            EXPECT_EQ(s.OriginY, e.tops[row]) << "sheet " << i;
            // Sheets in the top row have nothing above them to be separated from, so the line
            // starts with the second row.
            EXPECT_EQ(s.SeparatorLine, row > 0) << "sheet " << i;
            EXPECT_EQ(s.CreditLine, i + 1 == p.Sheets.size()) << "sheet " << i;
        }
}

TEST(PrintLayout, WorkedExampleStartingInPortrait)
{
    const std::vector<Expected> rows = {
        {1, 283, 196, {7}, {7}},
        {2, 190, 141, {10}, {5}},
        {3, 190, 141, {10}, {5, 151}},
        {4, 133, 90, {7, 147}, {7, 104}},
        {5, 90, 68, {10, 110}, {5, 78, 151, 224}},
        {6, 90, 43, {10, 110}, {5, 53, 101, 149, 197, 245}},
        {7, 84, 45, {7, 98, 189}, {7, 59, 111, 163}},
    };
    // Layouts 1, 4 and 7 use the first pair of margins, the others the second. Layout 4 shows the
    // step between sheets: width 133 plus margin 7 puts the second column at 7 + 140 = 147.
    EXPECT_EQ(ComputeMargins(210, 297), (PrintMargins{7, 7, 10, 5}));
    for (const Expected& e : rows)
        CheckPage(PlanPage(e.layout, 210, 297, PageOrientation::Portrait), e);
}

TEST(PrintLayout, WorkedExampleStartingInLandscape)
{
    const std::vector<Expected> rows = {
        {1, 277, 200, {10}, {5}},
        {2, 182, 141, {14}, {4}},
        {3, 182, 141, {14}, {4, 149}},
        {4, 133, 90, {10, 153}, {5, 100}},
        {5, 90, 68, {14, 118}, {4, 76, 148, 220}},
        {6, 90, 43, {14, 118}, {4, 51, 98, 145, 192, 239}},
        {7, 84, 45, {10, 104, 198}, {5, 55, 105, 155}},
    };
    // Margins come from the page as it lies before the job turns it, so a landscape start swaps
    // the two sizes and gives other margins. Layout 1 then measures 297 - 2 * 10 = 277 by 210 - 2
    // * 5 = 200, against 283 by 196 from portrait.
    EXPECT_EQ(ComputeMargins(297, 210), (PrintMargins{10, 5, 14, 4}));
    for (const Expected& e : rows)
        CheckPage(PlanPage(e.layout, 210, 297, PageOrientation::Landscape), e);
}

TEST(PrintLayout, Orientations)
{
    const std::set<int> landscape = {1, 4, 7};
    for (int layout = 1; layout <= 7; ++layout) {
        const PageLayout p = PlanPage(layout, 210, 297, PageOrientation::Portrait);
        EXPECT_EQ(p.Orientation == PageOrientation::Landscape, landscape.count(layout) == 1) << layout;
        EXPECT_EQ(int(p.Sheets.size()), LayoutOf(layout)->Sheets());
    }
    // Layout numbers outside 1 to 7 have no table entry, and planning a page for one gives no
    // sheets instead of failing.
    EXPECT_EQ(LayoutOf(0), nullptr);
    EXPECT_EQ(LayoutOf(8), nullptr);
    EXPECT_TRUE(PlanPage(0, 210, 297, PageOrientation::Portrait).Sheets.empty());
    EXPECT_TRUE(PlanPage(10, 210, 297, PageOrientation::Portrait).Sheets.empty());
}

TEST(PrintLayout, OneFortySecondRoundsHalvesToEven)
{
    // 21/42 and 63/42 are exact halves; the other rules never meet one.
    EXPECT_EQ(ComputeMargins(0, 21).LandscapeMarginY, 0);
    // 63/42 is 1.5 and goes up to 2, while 105/42 is 2.5 and goes down to 2; rounding halves
    // upwards would give 3 there. 64/42 is no half and rounds as usual.
    EXPECT_EQ(ComputeMargins(0, 63).LandscapeMarginY, 2);
    EXPECT_EQ(ComputeMargins(0, 105).LandscapeMarginY, 2);
    EXPECT_EQ(ComputeMargins(0, 147).LandscapeMarginY, 4);
    EXPECT_EQ(ComputeMargins(0, 64).LandscapeMarginY, 2);
}

TEST(PrintLayout, EightMonthPageEndsFivePixelsAboveTheBottom)
{
    const PageLayout p = PlanPage(5, 210, 297, PageOrientation::Portrait);
    // The last row starts at 224 and is 68 high, so it ends at 292 of 297, leaving the same 5 as
    // the top margin.
    EXPECT_EQ(297 - (p.Sheets.back().OriginY + p.SheetHeight), 5);
}

TEST(PrintLayout, SheetsStayOnThePageAtPrinterResolutions)
{
    // A4 at 300 and 600 dpi, both starting orientations: no sheet leaves the page.
    for (auto [w, h] : {std::pair{2480, 3508}, std::pair{4960, 7016}, std::pair{210, 297}})
        for (auto start : {PageOrientation::Portrait, PageOrientation::Landscape})
            for (int layout = 1; layout <= 7; ++layout) {
                const PageLayout p = PlanPage(layout, w, h, start);
                const bool land = p.Orientation == PageOrientation::Landscape;
                // The sizes in the list are those of the upright page, so width and height change
                // places for the layouts that print in landscape.
                const int pw = land ? h : w, ph = land ? w : h;
                for (const SheetPlace& s : p.Sheets) {
                    EXPECT_GE(s.OriginX, 0);
                    EXPECT_GE(s.OriginY, 0);
                    EXPECT_LE(s.OriginX + p.SheetWidth, pw) << layout << " " << w;
                    // Layout 2 draws half the height and grows downwards in memo mode.
                    EXPECT_LE(s.OriginY + p.SheetHeight, ph) << layout << " " << w;
                }
            }
}

} // namespace
} // namespace wd
