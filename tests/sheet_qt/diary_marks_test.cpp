// The diary's marks on real pixels: without marks the sheet is the same to the pixel, and with
// them only pixels that were blank change, inside the marks.
#include "sheet/sheet.h"
#include "sheet_qt/qt_canvas.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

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

// Every cell of the grid gets marks (every kind in every third): the pixels that change were
// white and lie in their cell's gap between the day number (to 36 units) and the bars (from
// 39), within the row; each cell shows each of its kinds' colours; days, labels, bars and
// letters stay.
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
        const SheetAxis ax{st.UnitX, 0}, ay{st.UnitY, 0};

        std::vector<QRect> gaps;
        for (int i = 0; i < 42; ++i) {
            const int column = i / 7, row = i % 7;
            const int below = row + 1 < units::Rows ? CellLineY(ay, row + 1) : ay.At(units::FooterTop);
            const QRect gap(QPoint(ax.At(column * units::ColumnPitch + 36), CellBarTop(ay, row)),
                            QPoint(ax.At(column * units::ColumnPitch + 39) - 1, below - 1));
            gaps.push_back(gap);
            std::set<QRgb> colours;
            for (int y = gap.top(); y <= gap.bottom(); ++y)
                for (int x = gap.left(); x <= gap.right(); ++x)
                    colours.insert(marked.pixel(x, y));
            for (DiaryKind k : DiaryKinds) {
                if (all[std::size_t(i)].kinds & (1u << unsigned(k))) {
                    EXPECT_TRUE(colours.contains(ToQColor(DiaryMarkColour(k)).rgb())) << i << " kind " << int(k);
                }
            }
        }
        int changed = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                if (marked.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++changed;
                ASSERT_EQ(plain.pixel(x, y), qRgb(255, 255, 255)) << "a mark covers a drawn pixel at " << x << "," << y;
                ASSERT_TRUE(std::ranges::any_of(gaps, [&](const QRect& g) { return g.contains(x, y); }))
                    << "changed outside the marks' gaps at " << x << "," << y;
            }
        EXPECT_GT(changed, 0);
    }
}

// CIE 1976 distance of two colours in L*a*b* (D65): about 2 is the least a trained eye sees.
double DeltaE(QRgb a, QRgb b)
{
    const auto lab = [](QRgb c) {
        const auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        const double r = lin(qRed(c)), g = lin(qGreen(c)), bl = lin(qBlue(c));
        const double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047;
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
        const double z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
        const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto p = lab(a), q = lab(b);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Each kind alone on a day, at the window's opening size (a 420 x 315 sheet) and a large one:
// its mark is a block of its colour at least 3 pixels wide (4 where the gap has room for a
// pixel clear on both sides) and 7 high, growing with the sheet,
// and far in colour from every other kind and from everything else the sheet draws.
TEST(DiaryMarks, EachKindLegibleAtTheOpeningAndALargeSize)
{
    for (const auto& [w, h, least] : {std::tuple{420, 315, QSize(3, 7)}, std::tuple{1920, 1080, QSize(10, 14)}}) {
        SCOPED_TRACE(std::to_string(w));
        const Render r{2027, 1, w, h, {}};
        DayMarks marks;
        for (DiaryKind k : DiaryKinds)
            marks.push_back({MakeDate(2027, 1, 4 + 7 * unsigned(k)), std::uint8_t(1u << unsigned(k))});
        const QImage plain = Draw(r, nullptr);
        const QImage image = Draw(r, &marks);
        for (DiaryKind k : DiaryKinds) {
            const QRgb colour = ToQColor(DiaryMarkColour(k)).rgb();
            QRect box;
            int count = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (image.pixel(x, y) != plain.pixel(x, y)) {
                        if (image.pixel(x, y) != colour)
                            continue;
                        box |= QRect(x, y, 1, 1);
                        ++count;
                    }
            EXPECT_GE(box.width(), least.width()) << int(k);
            EXPECT_GE(box.height(), least.height()) << int(k);
            EXPECT_EQ(count, box.width() * box.height()) << int(k) << ": one solid block";
        }
    }
    std::vector<Colour> others(TeamColour.begin() + 1, TeamColour.end());
    others.insert(others.end(), {clBlack, clSilver, clWhite, clGray});
    for (DiaryKind k : DiaryKinds) {
        const QRgb c = ToQColor(DiaryMarkColour(k)).rgb();
        for (Colour o : others)
            EXPECT_GE(DeltaE(c, ToQColor(o).rgb()), 30) << int(k) << " vs " << std::hex << o;
        for (DiaryKind l : DiaryKinds) {
            if (l != k) {
                EXPECT_GE(DeltaE(c, ToQColor(DiaryMarkColour(l)).rgb()), 40) << int(k) << " vs " << int(l);
            }
        }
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
