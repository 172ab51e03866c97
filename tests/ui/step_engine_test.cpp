// The step engine, keys and wheel: the navigator's timer driven by calling its tick.
#include "window_fixture.h"

#include "window_rules/kal_logic.h"

#include <QAction>
#include <QKeyEvent>
#include <QWheelEvent>

#include <vector>

namespace wd::test {
namespace {

// To the widget under the mouse, as the window system delivers it.
void Wheel(QWidget* target, int delta, int pixels = 0)
{
    QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(0, pixels), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

using StepEngine = WindowTest;

// StartTimer makes the first step itself, so January is February before any tick. Four more steps
// at 200 ms reach June with the count at 5, the sixth reaches July and switches the interval to 75
// ms, and the seventh reaches August.
TEST_F(StepEngine, OneStepAtOnceFiveSlowThenFast)
{
    SetView(2024, 1);
    state.flags = {};
    state.flags.MonthForward = true;
    nav->StartTimer();
    EXPECT_EQ(nav->RepeatCount(), 1);
    EXPECT_TRUE(nav->Timer1()->isActive());
    EXPECT_EQ(nav->Timer1()->interval(), 200);
    EXPECT_EQ(Month(), 2u);
    // Counting starts at 2 because StartTimer was step 1. Step n falls at (n - 1) * 200 ms, so
    // step 5 is at 800 ms and still leaves the slow interval in place.
    for (int tick = 2; tick <= 5; ++tick) {
        nav->Timer1Timer();
        EXPECT_EQ(nav->Timer1()->interval(), 200) << tick;
    }
    EXPECT_EQ(nav->RepeatCount(), 5);
    nav->Timer1Timer(); // the tick at 1000 ms
    EXPECT_EQ(nav->Timer1()->interval(), 75);
    EXPECT_EQ(nav->RepeatCount(), 6);
    EXPECT_EQ(Month(), 7u);
    nav->Timer1Timer();
    EXPECT_EQ(nav->RepeatCount(), 7);
    EXPECT_EQ(Month(), 8u);
    EXPECT_TRUE(nav->Timer1()->isActive());

    // Despite its name this leaves the timer stopped. It also puts back the count and the slow
    // interval, without which the next hold would begin at 75 ms.
    nav->ReStartTimer();
    EXPECT_FALSE(nav->Timer1()->isActive());
    EXPECT_EQ(nav->RepeatCount(), 0);
    EXPECT_EQ(nav->Timer1()->interval(), 200);
}

TEST_F(StepEngine, ATickWithoutAFlagStopsTheTimer)
{
    SetView(2024, 5);
    state.flags.MonthForward = true;
    nav->StartTimer();
    nav->Timer1Timer();
    // The start and one tick have taken May to July. The next tick finds no direction, so it makes
    // no step, stops the timer and zeroes the count.
    state.flags = {};
    nav->Timer1Timer();
    EXPECT_FALSE(nav->Timer1()->isActive());
    EXPECT_EQ(nav->RepeatCount(), 0);
    EXPECT_EQ(Month(), 7u);
}

TEST_F(StepEngine, HeldAtTheEndsOfTheRangeTheViewStaysAndTheCountGrows)
{
    // The press counts as 1 and the ten ticks bring it to 11, although no step changes the view: a
    // refused step is still counted and does not end the hold.
    const auto press = [&](SpeedButton* b, int year, unsigned month) {
        SetView(year, month);
        QTest::mousePress(b, Qt::LeftButton);
        for (int i = 0; i < 10; ++i)
            nav->Timer1Timer();
        EXPECT_EQ(Year(), year);
        EXPECT_EQ(Month(), month);
        EXPECT_TRUE(nav->Timer1()->isActive());
        EXPECT_EQ(nav->RepeatCount(), 11);
        QTest::mouseRelease(b, Qt::LeftButton);
        EXPECT_FALSE(nav->Timer1()->isActive());
    };
    // February of year 1 and November 9999 are the outermost months: a step to January of year 1
    // or to December 9999 is refused.
    press(nav->DownBtn(), 1, 2);
    press(nav->UpBtn(), 9999, 11);
    // A year step out of range is refused whole. From June of year 1 the view stays on June and
    // does not slide to the first allowed month.
    press(nav->LeftBtn(), 1, 6);
    press(nav->RightBtn(), 9999, 6);
}

TEST_F(StepEngine, MouseButtonsOnTheArrows)
{
    SetView(2024, 12);
    // SetView only writes the state and draws nothing, so the one extra render counted below
    // belongs to the step.
    const int renders = scherm->sheetRenderCount();
    QTest::mousePress(nav->UpBtn(), Qt::LeftButton);
    EXPECT_EQ(Year(), 2025);
    EXPECT_EQ(Month(), 1u);
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);
    // Released away from the button: the press grabbed the mouse, the release still stops.
    QTest::mouseRelease(nav->UpBtn(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(nav->Timer1()->isActive());

    // Two quick clicks: two months.
    QTest::mouseClick(nav->DownBtn(), Qt::LeftButton);
    // Each click steps on its press and stops the timer on its release, so no tick adds to it:
    // January 2025 goes to December 2024, then November.
    QTest::mouseClick(nav->DownBtn(), Qt::LeftButton);
    EXPECT_EQ(Year(), 2024);
    EXPECT_EQ(Month(), 11u);

    // Another mouse button clears every flag: nothing moves, the timer runs until the release.
    QTest::mousePress(nav->RightBtn(), Qt::RightButton);
    EXPECT_EQ(Year(), 2024);
    EXPECT_EQ(Month(), 11u);
    EXPECT_TRUE(nav->Timer1()->isActive());
    EXPECT_FALSE(state.flags.YearForward);
    QTest::mouseRelease(nav->RightBtn(), Qt::RightButton);
    EXPECT_FALSE(nav->Timer1()->isActive());

    QTest::mouseClick(nav->LeftBtn(), Qt::LeftButton);
    EXPECT_EQ(Year(), 2023);
    QTest::mouseClick(nav->RightBtn(), Qt::LeftButton);
    QTest::mouseClick(nav->RightBtn(), Qt::LeftButton);
    EXPECT_EQ(Year(), 2025);
    EXPECT_EQ(Month(), 11u);
}

TEST_F(StepEngine, NothingMovesDuringAPrintJob)
{
    SetView(2024, 6);
    state.PrintJobInProgress = true;
    QTest::mousePress(nav->UpBtn(), Qt::LeftButton);
    nav->Timer1Timer();
    EXPECT_TRUE(nav->Timer1()->isActive()); // the press still enables the timer
    // A step blocked by the print job is not counted, unlike one refused at the end of the range,
    // where the count goes on growing.
    EXPECT_EQ(nav->RepeatCount(), 0);
    QTest::mouseRelease(nav->UpBtn(), Qt::LeftButton);
    QTest::mouseClick(nav->HomeBtn(), Qt::LeftButton);
    QTest::keyPress(scherm.get(), Qt::Key_Down);
    QTest::keyRelease(scherm.get(), Qt::Key_Down);
    Wheel(scherm->sheetView(), -120);
    EXPECT_EQ(Year(), 2024);
    EXPECT_EQ(Month(), 6u);
    state.PrintJobInProgress = false;
}

TEST_F(StepEngine, HomeGoesToTodayAndRepaintsOnlyWhenItMoves)
{
    SetView(1999, 3);
    int renders = scherm->sheetRenderCount();
    QTest::mouseClick(nav->HomeBtn(), Qt::LeftButton);
    // Today comes from the fixture's hand-set clock, 15 December 2026, so the result does not
    // depend on the day the test runs.
    EXPECT_EQ(Year(), 2026);
    EXPECT_EQ(Month(), 12u);
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);
    renders = scherm->sheetRenderCount();
    QTest::keyClick(scherm.get(), Qt::Key_Home);
    EXPECT_EQ(scherm->sheetRenderCount(), renders);
    SetView(2030, 1);
    QTest::keyClick(scherm.get(), Qt::Key_Home);
    EXPECT_EQ(Year(), 2026);
    EXPECT_EQ(Month(), 12u);
    // The baseline was taken before both Home keys. The first found the view already on today and
    // drew nothing, so the single render is the return from 2030.
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);
}

using Keys = WindowTest;

TEST_F(Keys, ArrowHeldStepsAtTheNavigatorsPaceAndStopsOnRelease)
{
    SetView(2024, 1);
    QTest::keyPress(scherm.get(), Qt::Key_Up);
    EXPECT_EQ(Month(), 2u);
    EXPECT_TRUE(nav->Timer1()->isActive());
    nav->Timer1Timer();
    EXPECT_EQ(Month(), 3u);
    QTest::keyRelease(scherm.get(), Qt::Key_Up);
    EXPECT_FALSE(nav->Timer1()->isActive());
    EXPECT_EQ(nav->RepeatCount(), 0);
    EXPECT_TRUE(state.flags.MonthForward); // a release leaves the flags alone

    // MonthForward is still set from the Up key, so the new press has to replace it: March goes
    // back to February.
    QTest::keyClick(scherm.get(), Qt::Key_Down);
    EXPECT_EQ(Month(), 2u);
    QTest::keyClick(scherm.get(), Qt::Key_Right);
    EXPECT_EQ(Year(), 2025);
    QTest::keyClick(scherm.get(), Qt::Key_Left);
    QTest::keyClick(scherm.get(), Qt::Key_Left);
    EXPECT_EQ(Year(), 2023);
    EXPECT_EQ(Month(), 2u);
}

TEST_F(Keys, CtrlUpStepsLikeUp)
{
    SetView(2024, 1);
    // Control goes down and up alone first, and must not move the view itself: the two Up clicks
    // account for January to March.
    QTest::keyClick(scherm.get(), Qt::Key_Control);
    QTest::keyClick(scherm.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Month(), 2u);
    QTest::keyClick(scherm.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Month(), 3u);
}

TEST_F(Keys, AnotherKeyWhileHoldingClearsTheFlagsAndTheNextTickStops)
{
    SetView(2024, 1);
    QTest::keyPress(scherm.get(), Qt::Key_Up);
    QTest::keyPress(scherm.get(), Qt::Key_Shift);
    EXPECT_FALSE(state.flags.MonthForward);
    EXPECT_TRUE(nav->Timer1()->isActive());
    // Shift cleared the flags but left the timer running. It is this tick that stops it, without a
    // step, so the month stays at February.
    nav->Timer1Timer();
    EXPECT_FALSE(nav->Timer1()->isActive());
    EXPECT_EQ(Month(), 2u);
}

TEST_F(Keys, TheKeyboardsOwnRepeatAddsNoSteps)
{
    SetView(2024, 1);
    QTest::keyPress(scherm.get(), Qt::Key_Up);
    for (int i = 0; i < 8; ++i) {
        // X11 sends a release and a press for every repeat; Windows only the press.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
        // The last argument marks the event as auto-repeat. Were these pairs taken for real
        // releases and presses, each would stop the run and step anew, and eight of them would
        // take February to October.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(scherm.get(), &release);
        QApplication::sendEvent(scherm.get(), &press);
    }
    EXPECT_EQ(Month(), 2u);
    EXPECT_EQ(nav->RepeatCount(), 1);
    EXPECT_TRUE(nav->Timer1()->isActive());
    // The hold is still alive after the repeats: its direction flag survived them, so an ordinary
    // tick steps to March.
    nav->Timer1Timer();
    EXPECT_EQ(Month(), 3u);
    QTest::keyRelease(scherm.get(), Qt::Key_Up);
    EXPECT_FALSE(nav->Timer1()->isActive());
}

TEST_F(Keys, APressOfAKeyStillDownIsTheKeyboardsRepeatEvenUnflagged)
{
    // With X11's detectable auto-repeat a held key comes as presses without releases, and Qt
    // does not flag them. After Shift has stopped the hold they must not start it again.
    SetView(2024, 1);
    QTest::keyPress(scherm.get(), Qt::Key_Up);
    // A full click, not just a press: the press clears the flags and the release of Shift stops
    // the timer, so no tick is needed here.
    QTest::keyClick(scherm.get(), Qt::Key_Shift);
    EXPECT_FALSE(nav->Timer1()->isActive());
    // These presses carry no repeat mark, so only the fact that Up has not been released since its
    // first press tells them from new ones.
    for (int i = 0; i < 5; ++i)
        QTest::keyPress(scherm.get(), Qt::Key_Up);
    EXPECT_FALSE(nav->Timer1()->isActive());
    EXPECT_EQ(Month(), 2u);
    // Released and pressed again, it is a new press.
    QTest::keyRelease(scherm.get(), Qt::Key_Up);
    QTest::keyPress(scherm.get(), Qt::Key_Up);
    EXPECT_EQ(Month(), 3u);
    QTest::keyRelease(scherm.get(), Qt::Key_Up);
}

TEST_F(Keys, ArrowKeysInTheNavigatorStepTheMainWindow)
{
    SetView(2024, 1);
    // The key goes to the navigator, yet it moves the same shared view and runs the same timer as
    // a key in the main window.
    QTest::keyPress(nav, Qt::Key_Up);
    EXPECT_EQ(Month(), 2u);
    EXPECT_TRUE(nav->Timer1()->isActive());
    QTest::keyRelease(nav, Qt::Key_Up);
    EXPECT_FALSE(nav->Timer1()->isActive());
}

TEST_F(Keys, EscapeClosesTheWindowAndTheNavigator)
{
    scherm->miNav()->trigger();
    // Without this check the later test for a hidden navigator would pass even if it had never
    // opened.
    ASSERT_TRUE(nav->isVisible());
    QTest::keyClick(scherm.get(), Qt::Key_Escape);
    EXPECT_FALSE(scherm->isVisible());
    EXPECT_FALSE(nav->isVisible());
    EXPECT_FALSE(scherm->miNav()->isChecked());
    EXPECT_FALSE(scherm->miBladeren()->isChecked());
}

TEST_F(Keys, EscapeInTheNavigatorClosesTheMainWindow)
{
    scherm->miBladeren()->trigger();
    ASSERT_TRUE(nav->isVisible());
    QTest::keyClick(nav, Qt::Key_Escape);
    EXPECT_FALSE(scherm->isVisible());
    EXPECT_FALSE(nav->isVisible());
}

TEST_F(Keys, EscapeDuringAPrintJobDoesNothing)
{
    // The print job blocks Escape as it blocks the steps, so the window stays open.
    state.PrintJobInProgress = true;
    QTest::keyClick(scherm.get(), Qt::Key_Escape);
    EXPECT_TRUE(scherm->isVisible());
    state.PrintJobInProgress = false;
}

TEST_F(Keys, WheelTowardsTheUserIsTheNextMonthAndEveryNotchOneStep)
{
    SetView(2024, 12);
    Wheel(scherm->sheetView(), -120);
    EXPECT_EQ(Year(), 2025);
    EXPECT_EQ(Month(), 1u);
    Wheel(scherm->sheetView(), 360); // three notches the system sent as one event
    EXPECT_EQ(Year(), 2024);
    EXPECT_EQ(Month(), 10u);
    Wheel(scherm->sheetView(), 0);
    EXPECT_EQ(Month(), 10u);
    Wheel(scherm.get(), -120); // over the menu bar
    Wheel(scherm.get(), 120);
    EXPECT_EQ(Month(), 10u);
    EXPECT_FALSE(nav->Timer1()->isActive()); // the wheel does not start the repeat
    EXPECT_EQ(nav->RepeatCount(), 6);

    // Whatever the keys left in the flags, a wheel step is one month.
    QTest::keyClick(scherm.get(), Qt::Key_Right);
    EXPECT_EQ(Year(), 2025);
    Wheel(scherm->sheetView(), -120);
    EXPECT_EQ(Year(), 2025);
    EXPECT_EQ(Month(), 11u);
}

// A high-resolution wheel (parts of a notch) and a touchpad that reports only pixels leaf
// exactly as a wheel with notches: the same months after the same turn, none in between.
TEST_F(Keys, FineWheelsAndPixelsStepTheSameMonthsAsNotches)
{
    struct Device {
        const char* name;
        int anglePerEvent;  // 0: pixels only
        int pixelsPerEvent; // always sent along when not 0
        int eventsPerNotch;
    };
    const Device devices[] = {
        {"notches", 120, 0, 1},
        {"15 units", 15, 0, 8},
        {"1 unit", 1, 0, 120},
        {"15 units with pixels", 15, 4, 8},
        {"pixels only", 0, 5, WheelSteps::kPixelsPerNotch / 5},
    };
    // Three notches towards the user, back by two, forward by one.
    const int turns[] = {-1, -1, -1, +1, +1, -1};
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        SetView(2024, 11);
        std::vector<unsigned> months;
        for (int turn : turns) {
            for (int i = 0; i < d.eventsPerNotch; ++i) {
                Wheel(scherm->sheetView(), turn * d.anglePerEvent, turn * d.pixelsPerEvent);
                if (i + 1 < d.eventsPerNotch) {
                    ASSERT_EQ(months.empty() ? 11u : months.back(), Month()) << "moved within a notch";
                }
            }
            months.push_back(Month());
        }
        EXPECT_EQ(months, (std::vector<unsigned>{12, 1, 2, 1, 12, 1}));
        EXPECT_EQ(Year(), 2025);
    }
}

} // namespace
} // namespace wd::test
