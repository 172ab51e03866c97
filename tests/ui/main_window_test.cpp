// The main window: the clamp, painting from the cached sheet, the blinking frame, midnight.
#include "window_fixture.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace wd::test {
namespace {

using MainWindow = WindowTest;

TEST_F(MainWindow, CreatedAtTodaysMonthWithTheTitleAndMinimumSize)
{
    EXPECT_EQ(scherm->windowTitle(), "Wendeldag Tolvar Brakmonde");
    EXPECT_EQ(Year(), 2026);
    EXPECT_EQ(Month(), 12u);
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 15));
    // The limit is on the outer size, frame included.
    EXPECT_EQ(scherm->minimumSize() + (scherm->frameGeometry().size() - scherm->size()), QSize(420, 336));
    EXPECT_FALSE(scherm->windowIcon().isNull());
    EXPECT_EQ(scherm->Logo().size(), QSize(182, 135));
    // The pace is pinned here because the tests below call ClockTimer directly instead of waiting
    // 700 ms for a tick.
    EXPECT_EQ(scherm->Clock()->interval(), 700);
    EXPECT_EQ(scherm->font().family(), "Arial");
    EXPECT_TRUE(scherm->font().bold());
    EXPECT_EQ(scherm->font().pointSize(), 8);
}

TEST_F(MainWindow, TheIconAndTheLogoHaveThePixelsOfTheirFiles)
{
    // As Qt reads an icon from its file, and an image.
    const QIcon fileIcon(QStringLiteral(":/wendeldag/icons/wendeldag.png"));
    ASSERT_EQ(scherm->windowIcon().availableSizes(), fileIcon.availableSizes());
    // value(0) gives an invalid QSize for an empty list, so an icon without sizes fails the next
    // check instead of reading past the end.
    const QSize size = fileIcon.availableSizes().value(0);
    EXPECT_EQ(size, QSize(256, 256));
    EXPECT_EQ(scherm->windowIcon().pixmap(size).toImage(), fileIcon.pixmap(size).toImage());
    const QImage fileLogo(QStringLiteral(":/wendeldag/logo.png"));
    EXPECT_EQ(scherm->Logo().format(), fileLogo.format());
    EXPECT_EQ(scherm->Logo(), fileLogo);
}

TEST_F(MainWindow, TheSheetFillsTheClientAreaWithTheLogoInItsCorner)
{
    const QImage img = scherm->sheetView()->grab().toImage();
    // Stops here on another size, since the pixel coordinates below hold only for 888 x 600.
    ASSERT_EQ(img.size(), QSize(888, 600));
    // The logo's bounds for 888 x 600: 817, 546, 63 x 44. Its pixels are not all white there,
    // and it is transparent: the corners of the picture show the white sheet.
    int coloured = 0;
    // Covers rows 546 to 589 and columns 817 to 879, 2772 pixels in all; each one that is not
    // white adds 1 to the count.
    for (int y = 546; y < 590; ++y)
        for (int x = 817; x < 880; ++x)
            coloured += img.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(coloured, 300);
    EXPECT_EQ(img.pixelColor(818, 588), QColor(Qt::white));
}

TEST_F(MainWindow, TheClampHoldsWhenNothingCanBePainted)
{
    // Painting clamps the view too, as the next test shows. Minimised here and hidden further
    // down, the window leaves the timer tick to keep the range by itself.
    scherm->showMinimized();
    QCoreApplication::processEvents();
    SetView(1, 2);
    state.flags = {};
    state.flags.MonthBack = true;
    // February of year 1 is the first month allowed, so all thirty ticks must leave it in place; a
    // slip of one month per tick would end far outside the range.
    for (int i = 0; i < 30; ++i)
        nav->Timer1Timer();
    EXPECT_EQ(Year(), 1);
    EXPECT_EQ(Month(), 2u);
    state.flags = {};
    state.flags.YearBack = true;
    nav->Timer1Timer();
    EXPECT_EQ(Year(), 1);
    scherm->hide();
    SetView(9999, 11);
    state.flags = {};
    state.flags.MonthForward = true;
    nav->Timer1Timer();
    EXPECT_EQ(Year(), 9999);
    EXPECT_EQ(Month(), 11u);
    state.flags = {};
    state.flags.YearForward = true;
    nav->Timer1Timer();
    EXPECT_EQ(Year(), 9999);
}

TEST_F(MainWindow, PaintClampsAViewLeftOutOfRange)
{
    // Puts the view one month below the range. repaint() paints before it returns, so the clamped
    // month can be read at once: January of year 1 becomes February, and below December 9999
    // becomes November.
    SetView(1, 1);
    scherm->sheetView()->repaint();
    EXPECT_EQ(Year(), 1);
    EXPECT_EQ(Month(), 2u);
    SetView(9999, 12);
    scherm->Refresh();
    EXPECT_EQ(Month(), 11u);
}

TEST_F(MainWindow, NoSheetIsDrawnDuringAPrintJob)
{
    const int renders = scherm->sheetRenderCount();
    state.PrintJobInProgress = true;
    SetView(2030, 5);
    scherm->Refresh();
    scherm->resize(700, 500);
    scherm->sheetView()->repaint();
    EXPECT_EQ(scherm->sheetRenderCount(), renders);
    state.PrintJobInProgress = false;
    scherm->sheetView()->repaint();
    // Refresh, resize and repaint each passed without a render during the job. They are not made
    // up for one by one: the first paint afterwards draws a single sheet.
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);
}

// Samples the middle of the frame's left edge: blue when the frame is drawn, white when it is not.
// The grab paints the whole widget, so read lastPaintRect before calling this when the extent of
// an earlier paint matters.
QColor FramePixel(TScherm& s, const Rect& f)
{
    const QImage img = s.sheetView()->grab().toImage();
    return img.pixelColor(f.Left, (f.Top + f.Bottom) / 2);
}

TEST_F(MainWindow, TheFrameBlinksOnlyWhileTheCurrentMonthIsShownAndOnlyItIsRepainted)
{
    const Rect frame = state.sheet.TodayFrame;
    // An empty frame would leave the pixel and rectangle checks below without meaning.
    ASSERT_GT(frame.Right, frame.Left);
    ASSERT_GT(frame.Bottom, frame.Top);
    const QColor before = FramePixel(*scherm, frame);
    EXPECT_EQ(before, QColor(Qt::white));

    const int renders = scherm->sheetRenderCount();
    ASSERT_FALSE(state.sheet.BlinkOn);
    scherm->ClockTimer();
    EXPECT_TRUE(state.sheet.BlinkOn);
    EXPECT_EQ(scherm->sheetRenderCount(), renders);
    // Built from two points, a QRect includes both corners: Left 10 and Right 50 give a width of
    // 41. The 4 pixels of slack below bound how far the repaint may reach outside the frame.
    const QRect frameRect(QPoint(frame.Left, frame.Top), QPoint(frame.Right, frame.Bottom));
    EXPECT_TRUE(frameRect.adjusted(-4, -4, 4, 4).contains(scherm->lastPaintRect()));
    EXPECT_TRUE(scherm->lastPaintRect().contains(frameRect));
    EXPECT_EQ(FramePixel(*scherm, frame), QColor(Qt::blue));

    scherm->ClockTimer();
    EXPECT_FALSE(state.sheet.BlinkOn);
    EXPECT_EQ(FramePixel(*scherm, frame), QColor(Qt::white));
    scherm->ClockTimer();
    EXPECT_EQ(FramePixel(*scherm, frame), QColor(Qt::blue));
    // Three ticks and three grabs later the count is unchanged: the frame is painted over the
    // cached sheet, without a new render.
    EXPECT_EQ(scherm->sheetRenderCount(), renders);

    // Another month: no blinking, nothing painted.
    QTest::keyClick(scherm.get(), Qt::Key_Up);
    // Read after the key press, because moving to another month may itself change the phase and
    // the painted area.
    const bool phase = state.sheet.BlinkOn;
    const QRect lastPaint = scherm->lastPaintRect();
    scherm->ClockTimer();
    scherm->ClockTimer();
    EXPECT_EQ(state.sheet.BlinkOn, phase);
    EXPECT_EQ(scherm->lastPaintRect(), lastPaint);

    // Back at today's month the new sheet starts without a frame until the next tick.
    QTest::keyClick(scherm.get(), Qt::Key_Home);
    EXPECT_EQ(FramePixel(*scherm, frame), QColor(Qt::white));
}

TEST_F(MainWindow, MidnightMovesToTodaysMonthFromAnyMonth)
{
    SetView(1990, 3);
    scherm->Refresh();
    // One second before midnight the date still equals LastDate, so the tick leaves 1990 on
    // screen.
    clock.Set(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 1990);
    // Only the date counts, not the time since the last tick: 0.4 seconds into 16 December is
    // already later than LastDate, 15 December.
    clock.Set(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0, 400)));
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 2026);
    EXPECT_EQ(Month(), 12u);
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 16));

    // Into a new month and year, while the user looks elsewhere.
    SetView(2026, 6);
    clock.Set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)));
    const int renders = scherm->sheetRenderCount();
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 2027);
    EXPECT_EQ(Month(), 1u);
    // The jump draws the new month once, within the tick itself.
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);
    // The blinking frame then sits on the new day.
    const Rect frame = state.sheet.TodayFrame;
    // The tick that moved the view left the frame off, so one more turns it on. TodayFrame has to
    // be read after the move, since the new sheet has its own position for today.
    scherm->ClockTimer();
    EXPECT_EQ(FramePixel(*scherm, frame), QColor(Qt::blue));
}

TEST_F(MainWindow, AClockMovedBackChangesNothing)
{
    SetView(2020, 4);
    // 2 November lies before LastDate, 15 December. LastDate does not follow the clock back,
    // otherwise the return to December would look like a new day and pull the user away from April
    // 2020.
    clock.Set(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 2020);
    EXPECT_EQ(Month(), 4u);
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 15));
    // Until the date passes LastDate again.
    clock.Set(QDateTime(QDate(2026, 12, 15), QTime(23, 0)));
    // A date equal to LastDate is not enough to move; it has to be later.
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 2020);
    clock.Set(QDateTime(QDate(2026, 12, 16), QTime(0, 1)));
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 2026);
}

TEST_F(MainWindow, DuringAPrintJobTheMidnightMoveWaits)
{
    state.PrintJobInProgress = true;
    SetView(2026, 3); // the sheet the job is drawing
    clock.Set(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1)));
    // The tick must leave LastDate alone as well as the view. Had it stored 16 December now, the
    // tick after the job would find no new date and the move would be lost.
    scherm->ClockTimer();
    EXPECT_EQ(Month(), 3u);
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 15));
    // The job restores the shown month and ends; the next tick moves.
    SetView(2025, 8);
    state.PrintJobInProgress = false;
    scherm->ClockTimer();
    EXPECT_EQ(Year(), 2026);
    EXPECT_EQ(Month(), 12u);
    EXPECT_EQ(state.view.LastDate, MakeDate(2026, 12, 16));
}

} // namespace
} // namespace wd::test
