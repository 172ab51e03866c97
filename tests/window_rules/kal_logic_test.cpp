// The main window's rules without a window: view range, steps, proportion, year answer, texts.
#include "window_rules/kal_logic.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <limits>

namespace wd {

void PrintTo(const WindowSize& s, std::ostream* os)
{
    *os << s.Width << " x " << s.Height;
}

namespace {

using namespace std::chrono;

ViewState View(int year, unsigned month)
{
    ViewState v;
    v.ViewYear = std::uint16_t(year);
    v.ViewMonth = std::uint16_t(month);
    return v;
}

TEST(ClampView, KeepsFebruary0001ToNovember9999)
{
    struct Case {
        int year;
        unsigned month;
        int wantYear;
        unsigned wantMonth;
    } cases[] = {
        {1, 1, 1, 2},          {1, 2, 1, 2},         {0, 5, 1, 5},         {0, 1, 1, 2},        {10000, 3, 9999, 3},
        {10000, 12, 9999, 11}, {9999, 12, 9999, 11}, {9999, 11, 9999, 11}, {65535, 6, 9999, 6}, {2026, 12, 2026, 12},
    };
    for (const auto& c : cases) {
        ViewState v = View(c.year, c.month);
        ClampView(v);
        EXPECT_EQ(v.ViewYear, c.wantYear) << c.year << "-" << c.month;
        EXPECT_EQ(v.ViewMonth, c.wantMonth) << c.year << "-" << c.month;
    }
}

// Stepping a month at a time, with the clamp after every step as the refresh does, walks
// the whole range in calendar order and stops at each end.
TEST(ApplyStep, MonthStepsWalkTheWholeRangeLikeTheCalendar)
{
    StepFlags forward;
    forward.MonthForward = true;
    ViewState v = View(1, 2);
    year_month expected = year{1} / February;
    int steps = 0;
    while (!(v.ViewYear == 9999 && v.ViewMonth == 11)) {
        ASSERT_TRUE(ApplyStep(v, forward));
        ClampView(v);
        expected += months{1};
        ASSERT_EQ(v.ViewYear, int(expected.year()));
        ASSERT_EQ(v.ViewMonth, unsigned(expected.month()));
        ++steps;
    }
    EXPECT_EQ(steps, 9998 * 12 + 9);
    ApplyStep(v, forward);
    ClampView(v);
    EXPECT_EQ(v.ViewYear, 9999);
    EXPECT_EQ(v.ViewMonth, 11);

    StepFlags back;
    back.MonthBack = true;
    while (!(v.ViewYear == 1 && v.ViewMonth == 2)) {
        ApplyStep(v, back);
        ClampView(v);
        expected -= months{1};
        ASSERT_EQ(v.ViewYear, int(expected.year()));
        ASSERT_EQ(v.ViewMonth, unsigned(expected.month()));
    }
    ApplyStep(v, back);
    ClampView(v);
    EXPECT_EQ(v.ViewYear, 1);
    EXPECT_EQ(v.ViewMonth, 2);
}

TEST(ApplyStep, YearStepsKeepTheMonthAndNoFlagDoesNothing)
{
    StepFlags f;
    ViewState v = View(2024, 7);
    EXPECT_FALSE(ApplyStep(v, f));
    EXPECT_EQ(v.ViewYear, 2024);
    EXPECT_EQ(v.ViewMonth, 7);
    f.YearForward = true;
    EXPECT_TRUE(ApplyStep(v, f));
    EXPECT_EQ(v.ViewYear, 2025);
    EXPECT_EQ(v.ViewMonth, 7);
    f = {};
    f.YearBack = true;
    v = View(1, 3);
    ApplyStep(v, f);
    ClampView(v);
    EXPECT_EQ(v.ViewYear, 1);
    EXPECT_EQ(v.ViewMonth, 3);
}

TEST(KeepProportion, ExamplesAndEveryEdge)
{
    const int a = 38;
    // Right edge to width 800: 600 + 38 high.
    Rect r = KeepProportion({100, 50, 900, 400}, int(SizingEdge::Right), a);
    EXPECT_EQ(r, (Rect{100, 50, 900, 688}));
    EXPECT_EQ(r.Bottom - r.Top, 638);
    // Bottom edge to height 638: 2552 div 3 = 850, minus 38.
    r = KeepProportion({100, 50, 400, 688}, int(SizingEdge::Bottom), a);
    EXPECT_EQ(r, (Rect{100, 50, 912, 688}));
    EXPECT_EQ(r.Right - r.Left, 812);

    // W = 801, H = 601: truncating divisions 600 and 801.
    const Rect p{10, 20, 811, 621};
    struct Case {
        SizingEdge edge;
        Rect want;
    } cases[] = {
        {SizingEdge::Left, {10, 621 - 600 - a, 811, 621}}, {SizingEdge::TopRight, {10, 621 - 600 - a, 811, 621}},
        {SizingEdge::Right, {10, 20, 811, 20 + 600 + a}},  {SizingEdge::BottomLeft, {10, 20, 811, 20 + 600 + a}},
        {SizingEdge::Top, {811 - 801 + a, 20, 811, 621}},  {SizingEdge::TopLeft, {811 - 801 + a, 20, 811, 621}},
        {SizingEdge::Bottom, {10, 20, 10 + 801 - a, 621}}, {SizingEdge::BottomRight, {10, 20, 10 + 801 - a, 621}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepProportion(p, int(c.edge), a), c.want) << int(c.edge);
    EXPECT_EQ(KeepProportion(p, 0, a), p);
    EXPECT_EQ(KeepProportion(p, 9, a), p);
}

TEST(DraggedEdge, FromTheMouseOnTheFrameElseFromTheSidesThatMoved)
{
    const Rect before{100, 100, 700, 550};
    struct Case {
        const char* what;
        Rect after;
        std::optional<ScreenPoint> mouse;
        SizingEdge want;
    };
    const Case cases[] = {
        {"bottom edge, mouse on it", {100, 100, 700, 750}, ScreenPoint{400, 748}, SizingEdge::Bottom},
        // A window manager that changed the width as well still had the mouse on the bottom.
        {"bottom edge, width changed too", {100, 100, 760, 750}, ScreenPoint{400, 751}, SizingEdge::Bottom},
        {"right edge", {100, 100, 850, 550}, ScreenPoint{849, 300}, SizingEdge::Right},
        {"left edge", {0, 100, 700, 550}, ScreenPoint{1, 300}, SizingEdge::Left},
        {"top edge", {100, 20, 700, 550}, ScreenPoint{400, 21}, SizingEdge::Top},
        // Corners: the width leads, the height follows, from the side that moved.
        {"bottom-right corner", {100, 100, 850, 550}, ScreenPoint{849, 549}, SizingEdge::BottomLeft},
        {"top-right corner", {100, 50, 850, 550}, ScreenPoint{849, 51}, SizingEdge::TopRight},
        {"top-left corner", {0, 50, 700, 550}, ScreenPoint{1, 51}, SizingEdge::TopRight},
        // No mouse on the frame (the keyboard, a script): the sides that moved.
        {"script, taller", {100, 100, 700, 650}, std::nullopt, SizingEdge::Bottom},
        {"script, wider", {100, 100, 800, 550}, std::nullopt, SizingEdge::Right},
        {"script, both", {100, 100, 800, 650}, std::nullopt, SizingEdge::BottomLeft},
        {"script, from the top", {100, 0, 700, 550}, std::nullopt, SizingEdge::Top},
        {"mouse far away", {100, 100, 700, 650}, ScreenPoint{5, 5}, SizingEdge::Bottom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraggedEdge(before, c.after, c.mouse), int(c.want)) << c.what;
    // A move is no resize.
    EXPECT_EQ(DraggedEdge(before, {200, 200, 800, 650}, ScreenPoint{750, 600}), 0);
}

// A window on a compositor as weston is: each size offered is answered (or taken) at once, and
// the clock runs as the test says.
struct OfferedWindow {
    static constexpr int kA = 51;
    WindowSize size{426, 370}; // in proportion: 426 * 3 / 4 + 51
    CompositorSizing sizing{300};
    std::int64_t now = 0;
    std::int64_t answeredAt = 0;
    int answers = 0;

    void Offer(WindowSize offered, std::int64_t later)
    {
        now += later;
        const std::optional<WindowSize> kept = sizing.Answer(size, offered, kA, now - answeredAt);
        size = kept.value_or(offered);
        if (kept) {
            answeredAt = now;
            ++answers;
        }
    }
    // The height that belongs to the width, or (when the height leads) the width to the height.
    bool InProportion(bool heightLeads) const
    {
        return heightLeads ? size.Width == size.Height * 4 / 3 - kA : size.Height == size.Width * 3 / 4 + kA;
    }
};

TEST(CompositorSizing, EveryStepOfADragAndItsEndInProportion)
{
    // One drag after another on the same window, as a user makes them. The compositor offers the
    // size the drag started from with the held sides moved, whatever the window answered; as the
    // button comes up it offers its last size again, and as the next drag starts (twice, for two
    // states) too.
    struct Drag {
        const char* what;
        int dw, dh; // a step of the pointer
        bool heightLeads;
        std::int64_t restBeforeRelease;
    };
    const Drag drags[] = {
        {"right edge, wider", 12, 0, false, 16},        {"right edge again, narrower", -7, 0, false, 900},
        {"bottom edge, taller", 0, 9, true, 16},        {"bottom edge again, lower", 0, -5, true, 16},
        {"corner, smaller", -15, -6, false, 16},        {"corner, larger", 10, 14, false, 500},
        {"right edge after a corner", 9, 0, false, 16},
    };
    OfferedWindow w;
    std::optional<WindowSize> last;
    for (const Drag& d : drags) {
        if (last) {
            w.Offer(*last, 1500);
            w.Offer(*last, 2);
            EXPECT_TRUE(w.InProportion(false) || w.InProportion(true))
                << d.what << ": pressed, " << w.size.Width << " x " << w.size.Height;
        }
        const WindowSize start = w.size;
        for (int step = 1; step <= 10; ++step) {
            last = WindowSize{start.Width + step * d.dw, start.Height + step * d.dh};
            w.Offer(*last, step == 5 ? 700 : 16); // a rest while held
            EXPECT_TRUE(w.InProportion(d.heightLeads))
                << d.what << ", step " << step << ": " << w.size.Width << " x " << w.size.Height;
        }
        w.Offer(*last, d.restBeforeRelease);
        EXPECT_TRUE(w.InProportion(d.heightLeads)) << d.what << ", let go: " << w.size.Width << " x " << w.size.Height;
    }
}

TEST(CompositorSizing, ACompositorThatRoundsTheOtherSide)
{
    // mutter offers the pointer's width with the window's own height, give or take a pixel, and
    // as the button comes up the window's size with a pixel more.
    OfferedWindow w;
    const WindowSize start = w.size;
    for (int step = 1; step <= 6; ++step) {
        w.Offer({start.Width + 20 * step, w.size.Height + step % 2}, 16);
        EXPECT_TRUE(w.InProportion(false)) << "step " << step << ": " << w.size.Width << " x " << w.size.Height;
    }
    w.Offer({w.size.Width, w.size.Height + 1}, 16);
    EXPECT_EQ(w.size, (WindowSize{start.Width + 120, (start.Width + 120) * 3 / 4 + OfferedWindow::kA}));
}

TEST(CompositorSizing, ACompositorThatInsistsAtOnceGetsTwoAnswers)
{
    OfferedWindow w;
    const WindowSize insisted{576, 370}; // wider, as a tiling rule might make it
    w.Offer(insisted, 1000);
    w.Offer(insisted, 2);
    EXPECT_EQ(w.answers, 2);
    for (int i = 0; i < 5; ++i)
        w.Offer(insisted, 2);
    EXPECT_EQ(w.answers, 2);
    EXPECT_EQ(w.size, insisted);
    // The same size after a pause is asked anew, and any other size too.
    w.Offer(insisted, 300);
    EXPECT_EQ(w.answers, 3);
    EXPECT_EQ(w.size, (WindowSize{576, 576 * 3 / 4 + OfferedWindow::kA}));
    w.Offer({600, 370}, 2);
    EXPECT_EQ(w.answers, 4);
    // A size already in proportion needs no answer.
    w.Offer({600, 600 * 3 / 4 + OfferedWindow::kA}, 1000);
    EXPECT_EQ(w.answers, 4);
}

struct ParseCase {
    const char16_t* text;
    std::int32_t want;
};

const ParseCase kParseCases[] = {
    {u"", 0},
    {u"2024", 2024},
    {u" 2024", 2024},
    {u"   7", 7},
    {u"2024 ", 0},
    {u"+2024", 2024},
    {u"-5", -5},
    {u"0010", 10},
    {u"0", 0},
    {u"$7D0", 2000},
    {u"$7d0", 2000},
    {u"x7D0", 2000},
    {u"X7d0", 2000},
    {u"0x7D0", 2000},
    {u"0X7d0", 2000},
    {u"-$7D0", -2000},
    {u"+x10", 16},
    {u"$-7D0", 0},
    {u"0x", 0},
    {u"$", 0},
    {u"x", 0},
    {u"-", 0},
    {u"+", 0},
    {u"7D0", 0},
    {u"1e3", 0},
    {u"2.024", 0},
    {u"2,024", 0},
    {u"abc", 0},
    {u"\u0662\u0660\u0662\u0664", 0}, // Arabic-Indic digits
    {u"\uFF12\uFF10\uFF12\uFF14", 0}, // full-width digits
    {u"\t2024", 0},
    {u"2147483647", INT_MAX},
    {u"2147483648", 0},
    {u"-2147483648", INT_MIN},
    {u"-2147483649", 0},
    {u"99999999999999999999", 0},
    {u"$7FFFFFFF", INT_MAX},
    {u"$80000000", INT_MIN}, // a full 32-bit hexadecimal literal reads as negative
    {u"$FFFFFFFF", -1},
    {u"$100000000", 0},
};

void ExpectParseTable()
{
    for (const auto& c : kParseCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ParseYearAnswer(text), c.want) << "\"" << text.toStdString() << "\"";
    }
}

TEST(ParseYearAnswer, Table)
{
    ExpectParseTable();
}

TEST(ParseYearAnswer, SameUnderADutchLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    ExpectParseTable();
    QLocale::setDefault(before);
}

TEST(EvaluateYearAnswer, EmptyInvalidOrAYear)
{
    struct Case {
        const char16_t* text;
        YearAnswer::Kind kind;
        int year;
    } cases[] = {
        {u"", YearAnswer::Empty, 0},
        {u"2024", YearAnswer::Valid, 2024},
        {u"1", YearAnswer::Valid, 1},
        {u"9999", YearAnswer::Valid, 9999},
        {u"$7D0", YearAnswer::Valid, 2000},
        {u"xFFF", YearAnswer::Valid, 4095},
        {u"+999", YearAnswer::Valid, 999},
        {u"0010", YearAnswer::Valid, 10},
        {u"10000", YearAnswer::Invalid, 0}, // five characters
        {u" 2024", YearAnswer::Invalid, 0}, // the blank counts as a character
        {u"+2024", YearAnswer::Invalid, 0},
        {u"0", YearAnswer::Invalid, 0},
        {u"-5", YearAnswer::Invalid, 0},
        {u"-$7D", YearAnswer::Invalid, 0},
        {u"abc", YearAnswer::Invalid, 0},
        {u" ", YearAnswer::Invalid, 0},
        {u"\u0662\u0660\u0662\u0664", YearAnswer::Invalid, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const YearAnswer got = EvaluateYearAnswer(text);
        EXPECT_EQ(got.kind, c.kind) << text.toStdString();
        if (c.kind == YearAnswer::Valid) {
            EXPECT_EQ(got.year, c.year) << text.toStdString();
        }
    }
    EXPECT_EQ(InvalidYearText(QStringLiteral("abc")), QStringLiteral("abc is een ongeldig jaartal"));
}

TEST(Texts, HelpAndAbout)
{
    EXPECT_EQ(HelpText(),
              QString::fromUtf8("D.m.v. de cursortoetsen bladert\nu door de kalender.\n") + QString(28, u'_')
                  + QString::fromUtf8("\nomhoog/omlaag\t: maanden\nlinks/rechts\t: jaren\nhome\t\t: huidige maand"
                                      "\nenter\t\t: dagboek van vandaag\ndubbelklik\t: dagboek van die dag"));
    const QStringList lines = AboutText("1.2.3", "Firma", "(c) Firma", "Afdeling", "Tel.", "E-mail").split(u'\n');
    EXPECT_EQ(lines,
              (QStringList{" Ontworpen en uitgevoerd door:", "", "      Firma", "", "Afdeling", "Tel.", "E-mail", "",
                           "             versie: 1.2.3", "       (c) Firma"}));
    // Without a version, company or legal notice the lines keep their blanks.
    const QStringList empty = AboutText({}, {}, {}, "A", "T", "E").split(u'\n');
    ASSERT_EQ(empty.size(), 10);
    EXPECT_EQ(empty[2], QString(6, u' '));
    EXPECT_EQ(empty[8], QString(13, u' '));
    EXPECT_EQ(empty[9], QString(7, u' '));
    // A maker's line without a value is left out; the others keep their order.
    EXPECT_EQ(AboutText("1", "F", "L", "Afdeling", {}, "E-mail").split(u'\n'),
              (QStringList{" Ontworpen en uitgevoerd door:", "", "      F", "", "Afdeling", "E-mail", "",
                           "             versie: 1", "       L"}));
}

TEST(Keys, OnlyTheirOwnKeysStepOrGoHome)
{
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Up), vk::Up);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Down), vk::Down);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Left), vk::Left);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Right), vk::Right);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Home), vk::Home);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Escape), vk::Escape);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Menu), vk::Apps);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Return), vk::Return);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Enter), vk::Return);
    // Qt's codes for $ % & ' ( equal the Windows codes of Home and the arrows; they must not step.
    for (int k = Qt::Key_Space; k <= Qt::Key_AsciiTilde; ++k) {
        const auto code = VirtualKeyOf(k);
        EXPECT_TRUE(code < vk::Home || code > vk::Down) << k;
        EXPECT_NE(code, vk::Escape) << k;
        EXPECT_NE(code, vk::Apps) << k;
        EXPECT_NE(code, vk::Return) << k;
    }
    const StepFlags up = FlagsForKey(vk::Up);
    EXPECT_TRUE(up.MonthForward && !up.MonthBack && !up.YearForward && !up.YearBack);
    const StepFlags other = FlagsForKey(VirtualKeyOf(Qt::Key_Shift));
    EXPECT_FALSE(other.MonthForward || other.MonthBack || other.YearForward || other.YearBack);
    EXPECT_TRUE(FlagsForWheel(-120).MonthForward);
    EXPECT_TRUE(FlagsForWheel(1).MonthBack);
    EXPECT_FALSE(FlagsForWheel(-1).MonthBack || FlagsForWheel(-1).YearForward || FlagsForWheel(-1).YearBack);
}

TEST(WheelSteps, PartsOfANotchAddUpTurningBackStartsAnewAndNoDeltaFloods)
{
    WheelSteps w;
    EXPECT_EQ(w.Add(-60, 0), 0);
    EXPECT_EQ(w.Add(-60, 0), -1);
    EXPECT_EQ(w.Add(-100, 0), 0);
    EXPECT_EQ(w.Add(30, 0), 0); // turned back: the 100 towards the user are dropped
    EXPECT_EQ(w.Add(90, 0), 1);
    EXPECT_EQ(w.Add(250, 0), 2);
    EXPECT_EQ(w.Add(110, 0), 1);       // 10 left from before
    EXPECT_EQ(w.Add(100, 0, true), 0); // a new gesture does not inherit the rest
    EXPECT_EQ(w.Add(0, 0), 0);
    EXPECT_EQ(w.Add(0, -59), 0); // pixels only when there is no angle
    EXPECT_EQ(w.Add(0, -1), -1);
    EXPECT_EQ(w.Add(-120, 9999), -1); // the angle wins when both come
    for (int extreme : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_EQ(std::abs(w.Add(extreme, 0)), 12);
        EXPECT_EQ(std::abs(w.Add(0, extreme)), 12);
    }
}

} // namespace
} // namespace wd
