// The menus and the commands of the main window.
#include "window_fixture.h"

#include "buildinfo.h"
#include "ui/afdr.h"
#include "window_rules/kal_logic.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace wd::test {
namespace {

// A menu as the user reads it: captions without the accelerator marks, "-" for a separator,
// the shortcut after a tab.
QStringList Shown(const QMenu* menu)
{
    // Builds one string per visible action, put together as caption, tab and shortcut, then " >"
    // for a submenu. The filter entry, which has a submenu and no shortcut, thus reads "Beeld >",
    // and a plain item reads "Afdrukken\tCtrl+P".
    QStringList out;
    for (const QAction* a : menu->actions()) {
        // Tested before the separator, so a hidden separator leaves no "-" in the list.
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            out << "-";
            continue;
        }
        // text() returns a copy, so removing the marks does not change the menu itself.
        QString text = a->text().remove(u'&');
        // PortableText spells "Ctrl+P" the same on every platform and in every language;
        // NativeText would make the expected lists depend on the machine.
        if (!a->shortcut().isEmpty())
            text += u'\t' + a->shortcut().toString(QKeySequence::PortableText);
        if (a->menu())
            text += " >";
        out << text;
    }
    return out;
}

using Menus = WindowTest;

// The filter menu and the print dialog both list the team table: item i is Teams[i] in each, so
// choosing a team by its name in either shows or prints that team.
TEST_F(Menus, FilterMenuAndPrintDialogFollowTheTeamTable)
{
    TPrnDlg dlg(state, scherm.get(), [](QPrinter&, QWidget*) { return true; });
    dlg.TextBtn()->setChecked(true);
    const QList<QAction*> items = scherm->miBeeld()->actions().mid(2); // after "Alle kleuren" and the line
    // Both sizes are asserted, not just expected: the loop below indexes the menu and the radio
    // group with the table's index, and a shorter list would be read past its end.
    ASSERT_EQ(items.size(), qsizetype(Teams.size()));
    ASSERT_EQ(dlg.RadioGroup2()->Items().size(), qsizetype(Teams.size()));
    for (std::size_t i = 0; i < Teams.size(); ++i) {
        const std::string name(Teams[i].name);
        EXPECT_EQ(items[qsizetype(i)]->text().toStdString(), Teams[i].name);
        // trigger() takes the path of a user's click, so the choice read on the next line is what
        // the item's own handler stored.
        items[qsizetype(i)]->trigger();
        EXPECT_EQ(scherm->displayChoice().ChosenTeam, Teams[i].colour) << name;

        EXPECT_EQ(dlg.RadioGroup2()->Items()[qsizetype(i)].toStdString(), Teams[i].name);
        dlg.RadioGroup2()->SetItemIndex(int(i));
        EXPECT_TRUE(dlg.Choice().OneTeam);
        EXPECT_EQ(dlg.Choice().ChosenTeam, Teams[i].colour) << name;
    }
    // The named items are the teams their names say.
    const struct {
        QAction* item;
        Colour team;
    } named[] = {{scherm->miRood(), clRed},
                 {scherm->miWit(), clWhite},
                 {scherm->miGeel(), clYellow},
                 {scherm->miGroen(), clGreen},
                 {scherm->miBlauw(), clBlue}};
    // The loop above goes by position and says nothing about which item miRood() and the others
    // return. Here each accessor is tied to a literal colour, and the caption is looked up again
    // from that colour.
    for (const auto& n : named) {
        n.item->trigger();
        EXPECT_EQ(scherm->displayChoice().ChosenTeam, n.team) << n.item->text().toStdString();
        EXPECT_EQ(n.item->text().toStdString(), TeamOfColour(n.team)->name);
    }
}

// Whole lists are compared, so a missing, extra or moved item fails as well as a changed caption
// or shortcut.
TEST_F(Menus, MainMenuInOrder)
{
    QStringList top;
    for (const QAction* a : scherm->menuBar()->actions())
        top << a->text().remove(u'&');
    EXPECT_EQ(top, (QStringList{"Bestand", "Beeld", "Help"}));
    // "Synchroniseren…" and "Jaaroverzicht" after a separator are additions of this program.
    EXPECT_EQ(Shown(scherm->miBestandTop()),
              (QStringList{"Afsluiten\tAlt+F4", "Afdrukken\tCtrl+P", "-", "Synchroniseren…"}));
    EXPECT_EQ(Shown(scherm->miBeeldTop()),
              (QStringList{"Bladeren\tCtrl+B", "Altijd in beeld\tCtrl+A", "Beeld >", "-", "Jaaroverzicht"}));
    EXPECT_EQ(Shown(scherm->miHelpTop()), (QStringList{"Inhoud\tF1", "-", "Over"}));
}

TEST_F(Menus, PopupMenuInOrderWithTheFilterFifth)
{
    EXPECT_EQ(Shown(scherm->PopupMenu()),
              (QStringList{"Afdrukken\tCtrl+P", "Altijd in beeld\tCtrl+A", "Bladeren\tCtrl+B", "-", "Beeld >",
                           "Ga naar jaar?", "-", "Afsluiten\tAlt+F4", "-", "Help\tF1", "Info"}));
    // Index 4 is the fifth entry, counting separators. Both menus must hold the same QMenu object,
    // not a copy: one set of filter actions then carries the check mark, whichever menu the user
    // opens.
    EXPECT_EQ(scherm->PopupMenu()->actions().at(4)->menu(), scherm->miBeeld());
    EXPECT_EQ(scherm->miBeeldTop()->actions().at(2)->menu(), scherm->miBeeld());
}

// Follows the check mark through the exclusive group, and with it the display choice and the
// number of times the sheet is drawn. A change of filter must cost one drawing.
TEST_F(Menus, FilterItemsAsWrittenWithOneCheckMark)
{
    QStringList items;
    // Reads the raw text instead of using Shown(), which would strip the very marks this test
    // looks for.
    for (const QAction* a : scherm->miBeeld()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Exactly as written: no accelerator marks.
    EXPECT_EQ(items, (QStringList{"Alle kleuren", "-", "rood", "wit", "geel", "groen", "blauw"}));
    EXPECT_TRUE(scherm->miAlleKleuren()->isChecked());
    EXPECT_FALSE(scherm->displayChoice().OneTeam);

    int renders = scherm->sheetRenderCount();
    scherm->miRood()->trigger();
    EXPECT_TRUE(scherm->miRood()->isChecked());
    EXPECT_FALSE(scherm->miAlleKleuren()->isChecked());
    EXPECT_TRUE(scherm->displayChoice().OneTeam);
    EXPECT_EQ(scherm->displayChoice().ChosenTeam, clRed);
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);

    scherm->miGroen()->trigger();
    EXPECT_EQ(scherm->displayChoice().ChosenTeam, clGreen);
    scherm->miAlleKleuren()->trigger();
    // Counts over the whole group, so a mark left behind on "rood" or "groen" is noticed too;
    // checking "Alle kleuren" alone would miss it.
    int checked = 0;
    for (const QAction* a : scherm->filterGroup()->actions())
        checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(scherm->miAlleKleuren()->isChecked());
    EXPECT_FALSE(scherm->displayChoice().OneTeam);

    // The item that has the mark keeps it and only repaints.
    renders = scherm->sheetRenderCount();
    scherm->miAlleKleuren()->trigger();
    EXPECT_TRUE(scherm->miAlleKleuren()->isChecked());
    EXPECT_EQ(scherm->sheetRenderCount(), renders + 1);
}

// "Bladeren" exists as two actions, miBladeren and miNav, with one state between them. The test
// switches by either one and by closing the navigator, and wants both marks to agree with its
// visibility each time.
TEST_F(Menus, BladerenKeepsBothCheckMarksAndPlacesTheNavigator)
{
    scherm->miBladeren()->trigger();
    EXPECT_TRUE(scherm->miBladeren()->isChecked());
    EXPECT_TRUE(scherm->miNav()->isChecked());
    ASSERT_TRUE(nav->isVisible());
    // Over the client area's top-left corner, just below the menu bar.
    const QPoint client = scherm->sheetView()->mapToGlobal(QPoint(0, 0));
    // frameGeometry() includes the window's frame, so it is the outer corner of the navigator that
    // must meet the client area, not its contents.
    EXPECT_EQ(nav->frameGeometry().top(), client.y());
    EXPECT_EQ(nav->frameGeometry().left(), scherm->frameGeometry().left() + state.view.FrameWidth);
    EXPECT_EQ(nav->size(), QSize(60, 60));

    scherm->miNav()->trigger();
    EXPECT_FALSE(scherm->miBladeren()->isChecked());
    EXPECT_FALSE(scherm->miNav()->isChecked());
    EXPECT_FALSE(nav->isVisible());

    scherm->miNav()->trigger();
    EXPECT_TRUE(scherm->miBladeren()->isChecked());
    EXPECT_TRUE(nav->isVisible());
    // Closing goes round both menu actions, so the marks can only follow if the navigator's
    // closing itself is passed on to them.
    nav->close(); // its own close button
    EXPECT_FALSE(scherm->miBladeren()->isChecked());
    EXPECT_FALSE(scherm->miNav()->isChecked());
    EXPECT_FALSE(nav->isVisible());
}

// Qt hides a visible window when its flags are changed, and may create the native window anew.
// Hence the checks after each switch that it is shown, and at the end that it still has its old
// place and size.
TEST_F(Menus, AltijdInBeeldTwiceLeavesAnOrdinaryWindow)
{
    const QRect before = scherm->geometry();
    scherm->miAltijd()->trigger();
    EXPECT_TRUE(scherm->miAltijd()->isChecked());
    EXPECT_TRUE(scherm->miOnTop()->isChecked());
    EXPECT_TRUE(scherm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // windowFlags() is what the widget remembers; the window handle's flags are what the platform
    // window was given. Either could change without the other, so both are checked.
    EXPECT_TRUE(scherm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(scherm->isVisible());
    scherm->miOnTop()->trigger();
    EXPECT_FALSE(scherm->miAltijd()->isChecked());
    EXPECT_FALSE(scherm->miOnTop()->isChecked());
    EXPECT_FALSE(scherm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(scherm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(scherm->isVisible());
    EXPECT_EQ(scherm->geometry(), before);
}

// However a menu was opened and closed, the keyboard is the sheet's again afterwards: Enter is
// the sheet's key (the day window), not the menu bar's (opening "Beeld" again).
TEST_F(Menus, TheKeyboardGoesBackToTheSheetWhenAMenuCloses)
{
    // QApplication::focusWidget() is null while no window of the program is active, so activation
    // has to be waited for before focus can be judged.
    scherm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scherm.get()));
    EXPECT_EQ(QApplication::focusWidget(), scherm->sheetView());
    QMenuBar* bar = scherm->menuBar();
    // Waits for the popup, sends it Escape and waits until no popup is left. The events are then
    // run twice, so that work queued by the closing, and what that work queues in turn, is done
    // before the focus is checked.
    const auto closeWithEscape = [&] {
        QWidget* open = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (open = QApplication::activePopupWidget()) != nullptr; }, 3000));
        // After a timeout the failure is already recorded; the guard only keeps the key from being
        // sent to a null widget.
        if (open)
            QTest::keyClick(open, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    // Each entry only opens a menu; closing and checking are the same for all and stay in the loop
    // below.
    const struct {
        const char* how;
        std::function<void()> open;
    } ways[] = {
        {"click on Beeld",
         [&] {
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(scherm->miBeeldTop()->menuAction()).center());
         }},
        {"context-menu key", [&] { QTest::keyClick(scherm->sheetView(), Qt::Key_Menu); }},
        {"right click",
         [&] {
             // The context-menu event is built and sent by hand, with the same point in the
             // sheet's own and in screen coordinates, so the test does not depend on a platform
             // turning a right click into it.
             QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50),
                                 scherm->sheetView()->mapToGlobal(QPoint(50, 50)));
             QApplication::sendEvent(scherm->sheetView(), &e);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        scherm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(scherm.get()));
        // open() must return while the menu is still up. A handler that ran the menu with exec()
        // would block here, and the Escape on the next line would not be sent.
        way.open();
        closeWithEscape();
        // The window's own focusWidget() is asked, since it is remembered even when the window is
        // not the active one at this moment.
        EXPECT_EQ(scherm->focusWidget(), scherm->sheetView());
        EXPECT_FALSE(bar->hasFocus());
        // The key goes to whatever holds the focus, as a real key would; sending it to the sheet
        // outright would hide a menu bar that kept the keyboard. The window is the fallback
        // because keyClick needs a widget.
        QTest::keyClick(scherm->focusWidget() ? scherm->focusWidget() : scherm.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Enter opened a menu";
        EXPECT_TRUE(scherm->isVisible());
    }
}

// Keys are sent to the window, not to the actions, so the test fails if a shortcut is shown in a
// menu but not live, or is ambiguous because two menus claim it.
TEST_F(Menus, ShortcutsRunTheMainMenusItems)
{
    QTest::keyClick(scherm.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(scherm->miBladeren()->isChecked());
    EXPECT_TRUE(scherm->miNav()->isChecked());
    QTest::keyClick(scherm.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(scherm->miAltijd()->isChecked());
    QTest::keyClick(scherm.get(), Qt::Key_F1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QString::fromUtf8(ApplicationTitle));
}

TEST_F(Menus, NavigatorWindowAndButtons)
{
    EXPECT_TRUE(nav->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(nav->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(nav->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(nav->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(nav->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(nav->windowTitle().isEmpty());
    EXPECT_FALSE(nav->isVisible()); // created hidden
    // The buttons form a cross of 19-pixel squares inside the 60 by 60 window. Downwards they
    // touch: 2 + 19 = 21 and 21 + 19 = 40, the last ending at pixel 58. Across, the left one
    // covers 1 to 19, which leaves one free pixel before the middle one at 21.
    struct Expect {
        SpeedButton* button;
        QPoint at;
        const char* tip;
    } buttons[] = {
        {nav->UpBtn(), {21, 2}, "volgende maand"},  {nav->LeftBtn(), {1, 21}, "vorig jaar"},
        {nav->DownBtn(), {21, 40}, "vorige maand"}, {nav->RightBtn(), {40, 21}, "volgend jaar"},
        {nav->HomeBtn(), {21, 21}, "vandaag"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.at, QSize(19, 19))) << b.tip;
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.tip));
        EXPECT_EQ(b.button->cursor().shape(), Qt::PointingHandCursor);
    }
    // The tooltip delay: short while the navigator is active.
    const auto delay
        = [&] { return nav->UpBtn()->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, nav->UpBtn()); };
    EXPECT_EQ(delay(), 500);
    // Called directly, so the test needs no window manager to activate the navigator. The style is
    // asked anew at each check, with the button passed along, as the delay may depend on both.
    nav->FormActivate();
    EXPECT_EQ(delay(), 100);
    nav->FormDeactivate();
    EXPECT_EQ(delay(), 500);
}

// The arrows as the screen shows them, under the default palette and a dark theme's: drawn as
// designed (black) on a light face, and still standing out (3:1 at least) on a dark one.
TEST_F(Menus, NavigatorArrowsKeepTheirContrastUnderADarkPalette)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by
    // how bright the eye finds it. Black gives 0 and white 1.
    const auto luminance = [](QColor c) {
        const auto f = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * f(c.redF()) + 0.7152 * f(c.greenF()) + 0.0722 * f(c.blueF());
    };
    // The WCAG contrast ratio, from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    // Sorting the two makes the order of the arguments irrelevant. Black on a 0x35 grey face gives
    // about 1.7 and would fail the 3:1 below; 0xee on that face gives about 10.6.
    const auto contrast = [&](QColor a, QColor b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    QPalette dark;
    // Both groups are filled because the navigator may be active or not when it is grabbed.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(g, QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(g, QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(g, QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(g, QPalette::Light, QColor(0x50, 0x50, 0x50));
        dark.setColor(g, QPalette::Dark, QColor(0x20, 0x20, 0x20));
    }
    // Copied before the first setPalette(), both to test the default look and to put it back at
    // the end.
    QPalette light = nav->palette();
    for (const QPalette* pal : {&light, &dark}) {
        nav->setPalette(*pal);
        // The home button is left out: its picture has no triangle, so the two sample points below
        // would mean nothing there.
        for (SpeedButton* b : {nav->UpBtn(), nav->LeftBtn(), nav->DownBtn(), nav->RightBtn()}) {
            SCOPED_TRACE(b->toolTip().toStdString() + (pal == &dark ? ", dark" : ", light"));
            const QImage shot = b->grab().toImage();
            // One pair of points serves all four directions, so the first must lie in every
            // triangle and the second outside every one. The coordinates hold for a grab at a
            // device pixel ratio of 1.
            const QColor arrow = shot.pixelColor(8, 9);   // inside the triangle
            const QColor behind = shot.pixelColor(6, 11); // inside the square, beside the triangle
            EXPECT_GE(contrast(arrow, behind), 3.0)
                << arrow.name().toStdString() << " on " << behind.name().toStdString();
            if (pal == &light) {
                EXPECT_EQ(arrow, QColor(Qt::black));
            }
        }
    }
    nav->setPalette(light);
}

TEST(NavGlyph, FramedSquaresWithTheirPictures)
{
    // qRgb() gives fully opaque colours and pixel() includes alpha, so a comparison with black
    // also fails for a transparent pixel whose colour parts are zero.
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128);
    for (auto g : {SpeedButton::Glyph::Up, SpeedButton::Glyph::Left, SpeedButton::Glyph::Down,
                   SpeedButton::Glyph::Right, SpeedButton::Glyph::Home}) {
        const QImage img = NavGlyph(g);
        ASSERT_EQ(img.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(img.pixel(0, 15)), 0); // the face shows round the square
        // Opposite corners of the frame, each two pixels in from the edge of the 16-pixel picture:
        // 2 on one side, 15 - 2 = 13 on the other.
        EXPECT_EQ(img.pixel(2, 2), black);
        EXPECT_EQ(img.pixel(13, 13), black);
        // The home picture is filled with white where the arrows let the face show through, so it
        // has its own sample points and skips those of the arrows.
        if (g == SpeedButton::Glyph::Home) {
            EXPECT_EQ(img.pixel(4, 4), black);
            EXPECT_EQ(img.pixel(5, 5), white);
            EXPECT_EQ(img.pixel(5, 10), white);
            continue;
        }
        EXPECT_EQ(img.pixel(3, 5), white);
        EXPECT_EQ(img.pixel(12, 8), grey);
        EXPECT_EQ(qAlpha(img.pixel(5, 4)), 0); // the face shows inside the square too
    }
    // Each triangle points its own way: the tip is the narrow end.
    const auto blackIn = [&](const QImage& img, QRect r) {
        // QRect's bottom() and right() are the last row and column inside it, hence <=. QRect(4,
        // 6, 8, 1) is row 6, columns 4 to 11.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == black;
        return n;
    };
    const QImage up = NavGlyph(SpeedButton::Glyph::Up), down = NavGlyph(SpeedButton::Glyph::Down);
    // Up and down are compared by rows 6 and 9, left and right by columns 6 and 9. For the upward
    // arrow the row nearer the top must hold fewer black pixels; for the downward one it is the
    // reverse.
    EXPECT_LT(blackIn(up, QRect(4, 6, 8, 1)), blackIn(up, QRect(4, 9, 8, 1)));
    EXPECT_GT(blackIn(down, QRect(4, 6, 8, 1)), blackIn(down, QRect(4, 9, 8, 1)));
    const QImage left = NavGlyph(SpeedButton::Glyph::Left), right = NavGlyph(SpeedButton::Glyph::Right);
    EXPECT_LT(blackIn(left, QRect(6, 4, 1, 8)), blackIn(left, QRect(9, 4, 1, 8)));
    EXPECT_GT(blackIn(right, QRect(6, 4, 1, 8)), blackIn(right, QRect(9, 4, 1, 8)));
}

using GoToYear = WindowTest;

TEST_F(GoToYear, Answers)
{
    // Years 1 to 9999 are accepted; anything else is an error that leaves 2026 in view. A leading
    // $ means hexadecimal: $7D0 is 7 * 256 + 13 * 16 = 2000. At the two ends of the range the
    // month moves inwards: January of year 1 becomes February, December of 9999 becomes November.
    struct Case {
        const char* answer;
        int startMonth;
        int wantYear;
        unsigned wantMonth;
        bool error;
    } cases[] = {
        {"2024", 7, 2024, 7, false}, {"10000", 7, 2026, 7, true}, {"0", 7, 2026, 7, true},
        {"-5", 7, 2026, 7, true},    {"abc", 7, 2026, 7, true},   {"$7D0", 7, 2000, 7, false},
        {"", 7, 2026, 7, false},     {"1", 1, 1, 2, false},       {"9999", 12, 9999, 11, false},
    };
    for (const auto& c : cases) {
        SetView(2026, unsigned(c.startMonth));
        // A fresh recorder for each case, so the counts below start at zero. The answer has to be
        // set after this, or it would be wiped.
        dialogs = FakeDialogs{};
        dialogs.answer = QString::fromUtf8(c.answer);
        const int renders = scherm->sheetRenderCount();
        scherm->miJaar()->trigger();
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].caption, "Nieuw jaar");
        EXPECT_EQ(dialogs.asked[0].prompt, "voer jaar in");
        EXPECT_EQ(dialogs.asked[0].defaultText, "");
        EXPECT_EQ(Year(), c.wantYear) << c.answer;
        EXPECT_EQ(Month(), c.wantMonth) << c.answer;
        if (c.error) {
            EXPECT_EQ(dialogs.beeps, 1) << c.answer;
            ASSERT_EQ(dialogs.shown.size(), 1u) << c.answer;
            EXPECT_EQ(dialogs.beepsBeforeLastMessage, 1); // the beep comes first
            EXPECT_EQ(dialogs.shown[0].caption, "Fout");
            EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(c.answer) + " is een ongeldig jaartal");
            EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
        } else {
            EXPECT_EQ(dialogs.beeps, 0) << c.answer;
            EXPECT_TRUE(dialogs.shown.empty()) << c.answer;
        }
        // Empty (or Cancel) does nothing at all; everything else repaints.
        EXPECT_EQ(scherm->sheetRenderCount(), renders + (*c.answer ? 1 : 0)) << c.answer;
    }
}

TEST_F(GoToYear, NotAskedDuringAPrintJob)
{
    state.PrintJobInProgress = true;
    dialogs.answer = "2024";
    // The handler is called directly, so it is the handler's own check of the print job that is
    // tested, not whether the menu item happens to be enabled.
    scherm->KeuzeJClick();
    EXPECT_TRUE(dialogs.asked.empty());
    state.PrintJobInProgress = false;
}

using Boxes = WindowTest;

TEST_F(Boxes, HelpAndAbout)
{
    scherm->miHelp1()->trigger();
    scherm->miOver()->trigger();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].caption, "Wendeldag Tolvar Brakmonde");
    EXPECT_EQ(dialogs.shown[0].text, HelpText());
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.shown[1].caption, "Info");
    EXPECT_EQ(dialogs.shown[1].icon, MessageIcon::Information);
    const QStringList about = dialogs.shown[1].text.split(u'\n');
    // Ten lines, less the maker lines whose build setting is empty.
    qsizetype lines = 10;
    for (const char* maker : {build::MakerDepartment, build::MakerPhone, build::MakerEmail})
        lines -= *maker == '\0';
    ASSERT_EQ(about.size(), lines);
    // The company stands before the maker lines and is found from the front; the last two lines
    // shift when a maker line is dropped, so they are counted from the end.
    EXPECT_EQ(about[2], "      " + QString::fromUtf8(build::Company));
    EXPECT_EQ(about[lines - 2], "             versie: " + QString::fromUtf8(build::Version));
    EXPECT_EQ(about[lines - 1], "       " + QString::fromUtf8(build::Legal));
    // Help and About work during a print job as well.
    state.PrintJobInProgress = true;
    // These are the other two items for the same boxes, so with the two above each of the four has
    // been used, and the count goes from 2 to 4.
    scherm->miInfo()->trigger();
    scherm->miInhoud()->trigger();
    EXPECT_EQ(dialogs.shown.size(), 4u);
    state.PrintJobInProgress = false;
}

} // namespace
} // namespace wd::test
