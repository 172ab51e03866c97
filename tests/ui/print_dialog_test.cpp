// The print dialog: choice texts, controls, print mode and modal results.
#include "print/print_job.h"
#include "ui/afdr.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace wd {
namespace {

// Checks the wording of the seven layout choices, then runs the print dialog with a scripted
// printer setup, and last opens Qt's own setup dialog. The fixture's AppState ties the dialog to
// its caller: the dialog reads the year and month in view for its texts and writes the chosen
// layout to SheetMode. A modal call blocks, so the clicks that end it are queued on a timer before
// it starts. The Dutch month names are handed in, which keeps the expected texts independent of
// the machine's language.
const MonthNames kDutch = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                           "juli",    "augustus", "september", "oktober", "november", "december"};

TEST(PrintChoiceTexts, MonthsOfTheYear)
{
    struct Row {
        unsigned month;
        std::array<const char*, 7> texts;
    };
    // The starting months sit on either side of the year's end for the longer layouts. Four months
    // from September end in December and name one year; from October they end in January and name
    // both. Eight months cross over between May and June, two only from December, twelve from any
    // month but January. Texts are compared exactly, including the two spaces before the second
    // year in choices 3 and 4.
    const Row rows[] = {
        {1,
         {"&1: januari 2015", "&2: januari 2015 met memo-ruimte", "&3: januari en februari 2015",
          "&4: januari t/m april 2015", "&5: januari t/m augustus 2015",
          "&6: januari t/m december 2015 staand afgedrukt", "&7: januari t/m december 2015 liggend afgedrukt"}},
        {5,
         {"&1: mei 2015", "&2: mei 2015 met memo-ruimte", "&3: mei en juni 2015", "&4: mei t/m augustus 2015",
          "&5: mei t/m december 2015", "&6: mei 2015 t/m april 2016 staand afgedrukt",
          "&7: mei 2015 t/m april 2016 liggend afgedrukt"}},
        {6,
         {"&1: juni 2015", "&2: juni 2015 met memo-ruimte", "&3: juni en juli 2015", "&4: juni t/m september 2015",
          "&5: juni 2015 t/m januari 2016", "&6: juni 2015 t/m mei 2016 staand afgedrukt",
          "&7: juni 2015 t/m mei 2016 liggend afgedrukt"}},
        {9,
         {"&1: september 2015", "&2: september 2015 met memo-ruimte", "&3: september en oktober 2015",
          "&4: september t/m december 2015", "&5: september 2015 t/m april 2016",
          "&6: september 2015 t/m augustus 2016 staand afgedrukt",
          "&7: september 2015 t/m augustus 2016 liggend afgedrukt"}},
        {10,
         {"&1: oktober 2015", "&2: oktober 2015 met memo-ruimte", "&3: oktober en november 2015",
          "&4: oktober 2015 t/m januari  2016", "&5: oktober 2015 t/m mei 2016",
          "&6: oktober 2015 t/m september 2016 staand afgedrukt",
          "&7: oktober 2015 t/m september 2016 liggend afgedrukt"}},
        {12,
         {"&1: december 2015", "&2: december 2015 met memo-ruimte", "&3: december 2015 en januari  2016",
          "&4: december 2015 t/m maart  2016", "&5: december 2015 t/m juli 2016",
          "&6: december 2015 t/m november 2016 staand afgedrukt",
          "&7: december 2015 t/m november 2016 liggend afgedrukt"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.month);
        const QStringList t = PrintChoiceTexts(2015, r.month, kDutch);
        // Stops here on a wrong count, since the loop indexes seven entries.
        ASSERT_EQ(t.size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(t[i], QString::fromUtf8(r.texts[std::size_t(i)]));
    }
}

TEST(PrintChoiceTexts, YearTenThousandIsNamed)
{
    // The last month the main window shows. Four months run to 11 + 3 = 14, which is month 2 of
    // the next year; eight run to 18, June; twelve to 22, October. That year is written with five
    // digits although the view itself stops at 9999.
    const QStringList t = PrintChoiceTexts(9999, 11, kDutch);
    EXPECT_EQ(t[2], "&3: november en december 9999");
    EXPECT_EQ(t[3], "&4: november 9999 t/m februari  10000");
    EXPECT_EQ(t[4], "&5: november 9999 t/m juni 10000");
    EXPECT_EQ(t[5], "&6: november 9999 t/m oktober 10000 staand afgedrukt");
    EXPECT_EQ(t[6], "&7: november 9999 t/m oktober 10000 liggend afgedrukt");
}

// Members are built in this order, so state is ready before the dialog that is given it. The
// lambda takes the place of the system's printer setup: it counts the calls and returns
// setupAnswer, which a test can set before the dialog runs.
struct DialogFixture : ::testing::Test {
    AppState state;
    int setupCalls = 0;
    bool setupAnswer = true;
    TPrnDlg dlg{state, nullptr,
                [this](QPrinter&, QWidget*) {
                    ++setupCalls;
                    return setupAnswer;
                },
                kDutch};

    // The dialog already exists when this body runs, so it must pick up the month when it is shown
    // rather than at construction.
    DialogFixture()
    {
        state.view.ViewYear = 2015;
        state.view.ViewMonth = 10;
    }

    // Runs the modal dialog; `act` is called once it is up.
    int Modal(std::function<void()> act)
    {
        // A zero timer fires only when an event loop runs, and the next one is the loop inside
        // ShowModal. The act must close the dialog, or ShowModal does not return.
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.ShowModal();
    }
};

TEST_F(DialogFixture, FormAsDesigned)
{
    EXPECT_EQ(dlg.windowTitle(), "Kalender Afdrukken");
    EXPECT_EQ(dlg.size(), QSize(567, 191));
    EXPECT_EQ(dlg.RadioGroup1()->geometry(), QRect(0, 0, 321, 145));
    EXPECT_EQ(dlg.RadioGroup1()->Caption(), " maak een keuze");
    EXPECT_EQ(dlg.GroupBox2()->geometry(), QRect(321, 0, 246, 145));
    EXPECT_EQ(dlg.GroupBox2()->title(), "afdrukwijze");
    EXPECT_EQ(dlg.GrafBtn()->geometry(), QRect(13, 15, 229, 17));
    EXPECT_EQ(dlg.GrafBtn()->text(), "volledig rooster");
    EXPECT_TRUE(dlg.GrafBtn()->isChecked());
    EXPECT_EQ(dlg.TextBtn()->geometry(), QRect(13, 34, 225, 17));
    EXPECT_EQ(dlg.TextBtn()->text(), "aleen gekozen ploegkleur");
    EXPECT_EQ(dlg.RadioGroup2()->geometry(), QRect(27, 57, 206, 82));
    // The order matters: a test picks its team by index, and 3 is groen, which the dialog gives
    // back as clGreen.
    EXPECT_EQ(dlg.RadioGroup2()->Items(), QStringList({"rood", "wit", "geel", "groen", "blauw"}));
    EXPECT_EQ(dlg.RadioGroup2()->ItemIndex(), 0);
    EXPECT_FALSE(dlg.RadioGroup2()->isEnabled());
    EXPECT_EQ(dlg.RadioGroup2()->Caption(), "");
    EXPECT_EQ(dlg.GroupBox1()->geometry(), QRect(0, 145, 567, 46));
    EXPECT_EQ(dlg.PrnBtn()->geometry(), QRect(353, 13, 106, 27));
    EXPECT_EQ(dlg.PrnBtn()->text(), "&Nu Afdrukken");
    EXPECT_TRUE(dlg.PrnBtn()->isDefault());
    EXPECT_EQ(dlg.CancelBtn()->geometry(), QRect(471, 158, 90, 27));
    EXPECT_EQ(dlg.CancelBtn()->text(), "Annuleren");
    EXPECT_EQ(dlg.font().family(), "Arial");
    EXPECT_EQ(dlg.font().pointSize(), 8);
}

TEST_F(DialogFixture, TeamGroupFollowsThePrintMode)
{
    dlg.RadioGroup2()->SetItemIndex(3);
    dlg.TextBtn()->click();
    EXPECT_TRUE(dlg.TextBtn()->isChecked());
    EXPECT_TRUE(dlg.RadioGroup2()->isEnabled());
    EXPECT_EQ(dlg.RadioGroup2()->Caption(), " maak een keuze");
    EXPECT_TRUE(dlg.Choice().OneTeam);
    EXPECT_EQ(dlg.Choice().ChosenTeam, clGreen);

    dlg.GrafBtn()->click();
    EXPECT_FALSE(dlg.RadioGroup2()->isEnabled());
    EXPECT_EQ(dlg.RadioGroup2()->Caption(), "");
    EXPECT_FALSE(dlg.Choice().OneTeam);
    // The team chosen before is kept for the next time.
    dlg.TextBtn()->click();
    EXPECT_EQ(dlg.RadioGroup2()->ItemIndex(), 3);
}

TEST_F(DialogFixture, PrintButtonWritesTheLayoutAndAsksThePrinterSetup)
{
    QStringList shown;
    const int r = Modal([&] {
        shown = dlg.RadioGroup1()->Items();
        EXPECT_EQ(dlg.RadioGroup1()->ItemIndex(), 0);
        // Index 3 is the fourth layout, so SheetMode must become 3 + 1 = 4.
        dlg.RadioGroup1()->SetItemIndex(3);
        QTest::mouseClick(dlg.PrnBtn(), Qt::LeftButton);
    });
    EXPECT_EQ(r, mrYes);
    EXPECT_EQ(setupCalls, 1);
    EXPECT_EQ(state.sheet.SheetMode, 4);
    EXPECT_EQ(shown.value(3), "&4: oktober 2015 t/m januari  2016");
    EXPECT_FALSE(dlg.isVisible());

    // Next show: the first choice again, the print mode as it was left, texts of the new month.
    dlg.TextBtn()->click();
    state.view.ViewMonth = 12;
    const int r2 = Modal([&] {
        shown = dlg.RadioGroup1()->Items();
        EXPECT_EQ(dlg.RadioGroup1()->ItemIndex(), 0);
        EXPECT_TRUE(dlg.TextBtn()->isChecked());
        QTest::keyClick(&dlg, Qt::Key_Return); // Enter presses "&Nu Afdrukken"
    });
    EXPECT_EQ(r2, mrYes);
    EXPECT_EQ(state.sheet.SheetMode, 1);
    EXPECT_EQ(shown.value(0), "&1: december 2015");
}

TEST_F(DialogFixture, CancelledPrinterSetupCancelsWithTheLayoutWritten)
{
    // The layout is written even when the setup is refused: the result is mrCancel, but index 6 is
    // stored as 7.
    setupAnswer = false;
    const int r = Modal([&] {
        dlg.RadioGroup1()->SetItemIndex(6);
        QTest::mouseClick(dlg.PrnBtn(), Qt::LeftButton);
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(state.sheet.SheetMode, 7);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DialogFixture, AnnulerenEscapeAndCloseCancel)
{
    // A value these ways out must leave alone. Had one of them written the layout, the first
    // choice, selected again at each show, would have made it 1.
    state.sheet.SheetMode = 5;
    EXPECT_EQ(Modal([&] { QTest::mouseClick(dlg.CancelBtn(), Qt::LeftButton); }), mrCancel);
    EXPECT_EQ(Modal([&] { QTest::keyClick(&dlg, Qt::Key_Escape); }), mrCancel);
    EXPECT_EQ(Modal([&] { dlg.close(); }), mrCancel);
    EXPECT_EQ(setupCalls, 0);
    EXPECT_EQ(state.sheet.SheetMode, 5);
}

// The system's printer-setup dialog, opened as the print command opens it and with its options
// shown: copies are offered, but no page range in any form.
TEST(PrinterSetup, OffersNoPageRange)
{
    QPrinter printer(QPrinter::HighResolution);
    QStringList seen, hidden;
    bool rangeFound = false, copiesShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("Options"))) // "&Options >>" unfolds the tabs
                b->click();
        QApplication::processEvents();
        // Proves the name still exists in Qt's dialog. Without this, a renamed widget would not be
        // found, and the empty seen list would pass for a hidden range.
        rangeFound = dialog->findChild<QWidget*>(QStringLiteral("gbPrintRange")) != nullptr;
        // isVisible is also false inside a folded parent, so the visible copies box shows that the
        // options really are open.
        const QWidget* copies = dialog->findChild<QWidget*>(QStringLiteral("copies"));
        copiesShown = copies && copies->isVisible();
        // A name without a widget adds to neither list; a found one goes to seen or hidden.
        for (const char* name : {"gbPrintRange", "printAll", "printRange", "from", "to", "pagesRadioButton",
                                 "pagesLineEdit", "printSelection", "printCurrentPage", "pageSetCombo"})
            for (const QWidget* w : dialog->findChildren<QWidget*>(QLatin1String(name)))
                (w->isVisible() ? seen : hidden) << QLatin1String(name);
        // Ends the modal call, which then returns false below.
        dialog->reject();
    });
    EXPECT_FALSE(TPrnDlg::RunSystemPrinterSetup(printer, nullptr));
    EXPECT_TRUE(rangeFound) << "Qt's dialog no longer has its print range group: look again";
    EXPECT_TRUE(copiesShown);
    EXPECT_TRUE(seen.isEmpty()) << seen.join(' ').toStdString();
    EXPECT_TRUE(hidden.contains(QStringLiteral("printRange")));
}

} // namespace
} // namespace wd
