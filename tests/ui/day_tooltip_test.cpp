// The main window's tooltip names the day under the mouse.
#include "window_fixture.h"

#include <QHelpEvent>
#include <QToolTip>

namespace wd::test {
namespace {

// The tooltip of the window, at 888 x 600: one sheet unit is 4 pixels each way.
class DayTooltip : public WindowTest {
protected:
    bool Help(int x, int y)
    {
        QHelpEvent e(QEvent::ToolTip, QPoint(x, y), scherm->sheetView()->mapToGlobal(QPoint(x, y)));
        e.accept();
        QApplication::sendEvent(scherm->sheetView(), &e);
        return e.isAccepted();
    }
    static bool TipHidden()
    {
        // Qt hides a tip after a short delay of its own.
        return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    }
};

TEST_F(DayTooltip, ShowsTheDayUnderTheMouseAndNothingOutsideTheGrid)
{
    SetView(2000, 1);
    scherm->Refresh();
    ASSERT_EQ(scherm->sheetView()->size(), QSize(888, 600));
    // 1 January 2000 is a Saturday in the first column: row 6, x 19..53, y 107..125 units.
    EXPECT_TRUE(Help(30 * 4, 118 * 4));
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "zaterdag 1 januari 2000\nO: groen, M: rood, N: blauw\nNieuwjaar");
    // The next column's Sunday.
    Help(64 * 4, 8 * 4);
    EXPECT_TRUE(QToolTip::text().startsWith("zondag 2 januari 2000\n"));
    // The week band.
    EXPECT_FALSE(Help(100 * 4, 130 * 4));
    EXPECT_TRUE(TipHidden());
    // Nothing changed on the window.
    EXPECT_EQ(Year(), 2000);
    EXPECT_EQ(Month(), 1u);
}

TEST_F(DayTooltip, NoneDuringAPrintJob)
{
    SetView(2000, 1);
    scherm->Refresh();
    ASSERT_TRUE(TipHidden());
    state.PrintJobInProgress = true;
    EXPECT_FALSE(Help(30 * 4, 118 * 4));
    EXPECT_FALSE(QToolTip::isVisible());
    state.PrintJobInProgress = false;
    EXPECT_TRUE(Help(30 * 4, 118 * 4));
    EXPECT_TRUE(QToolTip::isVisible());
}

} // namespace
} // namespace wd::test
