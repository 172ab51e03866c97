// The diary's marks on real pixels: without marks the sheet is the same to the pixel, and with
// them only pixels that were blank change, inside the marks.
#include "sheet/sheet.h"
#include "sheet_qt/qt_canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace wd {
namespace {

struct Render {
    int year;
    unsigned month;
    int w, h;
    DisplayChoice display;
};

QImage Draw(const Render& r, const DayMarks* marks, SheetState* out = nullptr)
{
    QImage image(r.w, r.h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    SheetState sheet;
    ViewState view;
    view.ViewYear = std::uint16_t(r.year);
    view.ViewMonth = std::uint16_t(r.month);
    const SheetTexts texts = SheetTexts::Dutch();
    SheetContext ctx{sheet, view, r.display, texts, MakeDate(r.year, r.month, 12), marks};
    QPainter painter(&image);
    QtCanvas canvas(painter);
    canvas.font.Bold = true;
    DrawMonthSheet(canvas, r.w, r.h, ctx);
    if (out)
        *out = sheet;
    return image;
}

const Render kRenders[] = {
    {2000, 1, 888, 600, {}},
    {2026, 12, 888, 600, {false, true, clYellow}}, // one team: letters instead of bars
    {2026, 4, 1777, 1201, {}},                     // Easter, Koningsdag: labels
    {2015, 2, 431, 290, {false, true, clWhite}},   // small window
    {9999, 11, 1000, 700, {}},
};

} // namespace

TEST(DiaryMarks, NoMarksDrawExactlyTheSameSheet)
{
    const DayMarks none;
    const DayMarks elsewhere = {{MakeDate(1999, 1, 1), 0x1F}, {MakeDate(9999, 12, 31), 0x1F}};
    for (const auto& r : kRenders) {
        const QImage plain = Draw(r, nullptr);
        EXPECT_TRUE(Draw(r, &none) == plain) << r.year << "-" << r.month;
        EXPECT_TRUE(Draw(r, &elsewhere) == plain) << r.year << "-" << r.month;
    }
}

// Every cell of the grid gets every kind: the pixels that change were white and lie in the
// marks' squares, each square shows its kind's colour, and days, labels, bars and letters stay.
TEST(DiaryMarks, MarksOnlyFillBlankPlacesInTheirColours)
{
    for (const auto& r : kRenders) {
        SCOPED_TRACE(std::to_string(r.year) + "-" + std::to_string(r.month));
        const Date first = GridFirstDate(r.year, r.month);
        DayMarks all;
        for (int i = 0; i < 42; ++i)
            all.push_back({first + std::chrono::days{i}, std::uint8_t(i % 3 == 0 ? 0x1F : (1u << (i % 5)))});
        SheetState st;
        const QImage plain = Draw(r, nullptr, &st);
        const QImage marked = Draw(r, &all);

        QImage inMark(r.w, r.h, QImage::Format_Mono);
        inMark.fill(0);
        for (int i = 0; i < 42; ++i) {
            const double cx = (i / 7) * 34.0, ry = (i % 7) * 18.0;
            int slot = 0;
            for (DiaryKind k : DiaryKinds) {
                if (!(all[std::size_t(i)].kinds & (1u << unsigned(k))))
                    continue;
                const double top = ry + 2.4 + 2.0 * slot++;
                const QRect sq(QPoint(Round((cx + 36.6) * st.UnitX), Round(top * st.UnitY)),
                               QPoint(Round((cx + 37.8) * st.UnitX) - 1, Round((top + 1.3) * st.UnitY) - 1));
                ASSERT_FALSE(sq.isEmpty());
                EXPECT_EQ(marked.pixel(sq.center()), ToQColor(DiaryMarkColour(k)).rgb()) << i;
                for (int y = sq.top(); y <= sq.bottom(); ++y)
                    for (int x = sq.left(); x <= sq.right(); ++x)
                        inMark.setPixel(x, y, 1);
            }
        }
        int changed = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                if (marked.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++changed;
                ASSERT_EQ(inMark.pixelIndex(x, y), 1) << "changed outside a mark at " << x << "," << y;
                ASSERT_EQ(plain.pixel(x, y), qRgb(255, 255, 255)) << "a mark covers a drawn pixel at " << x << "," << y;
            }
        EXPECT_GT(changed, 0);
    }
}

TEST(DiaryMarks, ColoursDifferFromTheTeamsAndEachOther)
{
    std::vector<Colour> seen(TeamColour.begin() + 1, TeamColour.end());
    seen.push_back(clBlack);
    seen.push_back(clSilver);
    for (DiaryKind k : DiaryKinds) {
        EXPECT_EQ(std::find(seen.begin(), seen.end(), DiaryMarkColour(k)), seen.end()) << int(k);
        seen.push_back(DiaryMarkColour(k));
    }
}

} // namespace wd
