// The print job with a recording printer and window.
#include "plan_page.h"
#include "print/print_job.h"
#include "print_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wd {
namespace {

using test::DrawnSheet;
using test::FakeHost;
using test::FakePrinter;
using test::PlanPage;
using test::SheetRecorder;
using ::testing::ElementsAre;

// GoogleTest builds a new fixture for each test, so host, printer and recorder start fresh there;
// within one test they persist, and a second Run adds to the same logs, counters and sheets.
struct JobFixture : ::testing::Test {
    FakeHost host;
    FakePrinter printer;
    SheetRecorder rec;

    JobFixture()
    {
        host.state.view.ViewYear = 2015;
        host.state.view.ViewMonth = 6;
        // Printer and recorder write into the host's own log, which puts the steps of all three in
        // one sequence and lets a test check their order against each other.
        printer.log = &host.log;
        rec.log = &host.log;
        rec.state = &host.state;
    }
    void Run() { RunPrintJob(host, printer, rec.Drawer()); }

    // Holds after a finished job as well as after a cancelled or refused one. SheetMode is only
    // compared with memo mode because a finished job leaves its layout number there: layout 4
    // leaves 4, while the memo layout 2 leaves 0.
    void ExpectRestored(int year, int month)
    {
        const AppState& st = host.state;
        EXPECT_EQ(st.view.ViewYear, year);
        EXPECT_EQ(st.view.ViewMonth, month);
        EXPECT_FALSE(st.PrintJobInProgress);
        EXPECT_FALSE(st.sheet.MonoCodes);
        EXPECT_FALSE(st.sheet.SeparatorLine);
        EXPECT_FALSE(st.sheet.CreditLine);
        EXPECT_NE(st.sheet.SheetMode, MemoSheetMode);
        EXPECT_FALSE(printer.Printing());
        EXPECT_EQ(host.caption, "Wendeldag");
        EXPECT_FALSE(host.busy);
    }
};

TEST_F(JobFixture, EveryLayoutFromBothStartingOrientations)
{
    for (auto start : {PageOrientation::Portrait, PageOrientation::Landscape})
        for (int layout = 1; layout <= 7; ++layout) {
            SCOPED_TRACE(::testing::Message() << "layout " << layout << " start " << int(start));
            rec.sheets.clear();
            // A run leaves the printer in the layout's own orientation, and the margins depend on
            // the orientation the job starts from. Without this reset a layout would be planned
            // from whatever the previous one left behind.
            printer.orientation = start;
            printer.canvas.ops.clear();
            host.layout = layout;
            host.state.view = {};
            host.state.view.ViewYear = 2015;
            host.state.view.ViewMonth = 6;
            // The count keeps growing over the fourteen runs, so only the difference shows that
            // this run opened one document.
            const int beginsBefore = printer.begins;
            Run();

            const PageLayout want = PlanPage(layout, 210, 297, start);
            EXPECT_EQ(printer.orientation, want.Orientation);
            EXPECT_EQ(printer.begins, beginsBefore + 1);
            // Must be fatal: the loop below indexes rec.sheets by the planned count and would read
            // past the end if fewer sheets were drawn.
            ASSERT_EQ(rec.sheets.size(), want.Sheets.size());
            for (std::size_t i = 0; i < want.Sheets.size(); ++i) {
                const DrawnSheet& d = rec.sheets[i];
                EXPECT_EQ(d.x, want.Sheets[i].OriginX) << i;
                EXPECT_EQ(d.y, want.Sheets[i].OriginY) << i;
                EXPECT_EQ(d.width, want.SheetWidth);
                EXPECT_EQ(d.height, want.SheetHeight);
                EXPECT_EQ(d.separator, want.Sheets[i].SeparatorLine) << i;
                EXPECT_EQ(d.credit, i + 1 == want.Sheets.size()) << i;
                // The mode equals the layout number except for layout 2, which is drawn in memo
                // mode.
                EXPECT_EQ(d.sheetMode, layout == 2 ? MemoSheetMode : layout);
                EXPECT_TRUE(d.jobInProgress);
                EXPECT_TRUE(d.printing);
                EXPECT_FALSE(d.mono);
                // Consecutive months from the shown one.
                const int m = 6 + int(i);
                // Months count on from June 2015 without a wrap in m. The twelfth sheet of layout
                // 7 has i = 11, so m = 17: the year is 2015 + 16 / 12 = 2016 and the month 16 % 12
                // + 1 = 5, May.
                EXPECT_EQ(d.year, 2015 + (m - 1) / 12) << i;
                EXPECT_EQ(d.month, (m - 1) % 12 + 1) << i;
            }
            EXPECT_EQ(host.state.sheet.SheetMode, layout == 2 ? 0 : layout);
            ExpectRestored(2015, 6);
            EXPECT_EQ(printer.title, "Wendeldag");
        }
}

TEST_F(JobFixture, StepsRunInOrder)
{
    // Two colours make the warning appear, so its place between the dialog and the first repaint
    // is checked too.
    printer.numColors = 2;
    host.layout = 3;
    Run();
    // ElementsAre wants exactly these entries, so an extra or missing step fails as well. Layout 3
    // gives two draws between one begin and one end: both months go into the same document.
    // Caption, window and cursor are put back before the host hears that the job finished.
    EXPECT_THAT(host.log,
                ElementsAre("dialog", "warning", "repaint", "cursor busy",
                            "caption Kalender......voorbereiden afdrukken", "font", "title", "orientation portrait",
                            "begin", "draw", "draw", "end", "caption Wendeldag", "repaint", "cursor default",
                            "finished"));
    // The window's font goes to the printer canvas; the canvas keeps its own resolution.
    EXPECT_EQ(printer.font.Name, "Arial");
    EXPECT_TRUE(printer.font.Bold);
    EXPECT_EQ(printer.canvas.font.PixelsPerInch, 300);
    // JobFinished sees the shown month already put back.
    EXPECT_EQ(host.finishedYear, 2015);
    EXPECT_EQ(host.finishedMonth, 6);
}

TEST_F(JobFixture, MonthsRunIntoTheNextYear)
{
    // November plus one month is still 2015, which catches a year that turns over at December
    // instead of after it. The four sheets of layout 4 from December then do cross into 2016.
    host.layout = 3;
    host.state.view.ViewMonth = 11;
    Run();
    ASSERT_EQ(rec.sheets.size(), 2u);
    EXPECT_EQ(rec.sheets[0].month, 11);
    EXPECT_EQ(rec.sheets[1].month, 12);
    EXPECT_EQ(rec.sheets[1].year, 2015);

    // The recorder appends across runs, so the first run's two sheets must go before the second
    // run is judged.
    rec.sheets.clear();
    host.layout = 4;
    host.state.view.ViewMonth = 12;
    Run();
    std::vector<std::pair<int, int>> months;
    for (const DrawnSheet& d : rec.sheets)
        months.emplace_back(d.year, d.month);
    EXPECT_THAT(months, ElementsAre(std::pair{2015, 12}, std::pair{2016, 1}, std::pair{2016, 2}, std::pair{2016, 3}));
    ExpectRestored(2015, 12);
}

// Leaving the dialog ends the job before the busy cursor, the caption, the font or the printer is
// touched; the one step that still follows is the repaint.
TEST_F(JobFixture, CancelledDialogPrintsNothing)
{
    host.dialogResult = mrCancel;
    host.state.sheet.SheetMode = 4;
    Run();
    EXPECT_THAT(host.log, ElementsAre("dialog", "repaint"));
    EXPECT_TRUE(rec.sheets.empty());
    ExpectRestored(2015, 6);
}

TEST_F(JobFixture, ColourWarningOnlyForFullRosterOnTwoColours)
{
    printer.numColors = 2;
    host.layout = 1;
    Run();
    EXPECT_EQ(host.warningCaption, "geen kleurenprinter");
    EXPECT_EQ(host.warningText,
              "Met de geselecteerde printer :Kantoor LaserJet\n"
              "is het niet mogelijk om kleuren af te drukken, \n"
              "in plaats hiervan wordt de kleur in 2 letters\n"
              "boven elke ploegkleur afgedrukt.\n"
              "Wilt u doorgaan met afdrukken?");
    ASSERT_EQ(rec.sheets.size(), 1u);
    // Codes are switched on only for the drawing: the sheet is recorded with them, and
    // ExpectRestored then finds MonoCodes off again.
    EXPECT_TRUE(rec.sheets[0].mono);
    ExpectRestored(2015, 6);

    // One team on the same printer: letters anyway, no question, no codes.
    host.log.clear();
    // The log has to be emptied along with the sheets, or the first run's warning would still be
    // found there.
    rec.sheets.clear();
    // The printer still has two colours, so the choice of one team is the only thing that can
    // suppress the question and the codes here.
    host.choice.OneTeam = true;
    host.choice.ChosenTeam = clGreen;
    Run();
    EXPECT_FALSE(host.log.contains("warning"));
    ASSERT_EQ(rec.sheets.size(), 1u);
    EXPECT_FALSE(rec.sheets[0].mono);
    EXPECT_TRUE(rec.sheets[0].oneTeam);

    // A colour printer: no question.
    host.log.clear();
    rec.sheets.clear();
    host.choice.OneTeam = false;
    printer.numColors = 256;
    Run();
    EXPECT_FALSE(host.log.contains("warning"));
    ASSERT_EQ(rec.sheets.size(), 1u);
    EXPECT_FALSE(rec.sheets[0].mono);
}

// A refusal ends the same way as a cancelled dialog: a repaint, no change of cursor or caption,
// and no document begun.
TEST_F(JobFixture, NoToTheColourWarningPrintsNothing)
{
    printer.numColors = 2;
    host.answerYes = false;
    Run();
    EXPECT_THAT(host.log, ElementsAre("dialog", "warning", "repaint"));
    EXPECT_EQ(printer.begins, 0);
    ExpectRestored(2015, 6);
}

// Either sign of a running job is enough by itself, the printer's or the state's. The empty log
// shows that the job returns before even the dialog or a repaint.
TEST_F(JobFixture, NothingHappensWhileAJobIsInProgress)
{
    printer.printing = true;
    Run();
    EXPECT_TRUE(host.log.isEmpty());
    // Cleared so that the second run depends on the state's flag alone.
    printer.printing = false;
    host.state.PrintJobInProgress = true;
    Run();
    EXPECT_TRUE(host.log.isEmpty());
}

// Makes the job fail at four different points and expects the same clean-up after each: month,
// flags, sheet mode, caption and cursor are put back, and the user gets a message.
TEST_F(JobFixture, PrinterErrorsAreReportedAndEverythingRestored)
{
    struct Case {
        const char* name;
        bool orientation, begin, end, draw;
        const char* message;
    };
    for (const Case& c : {Case{"orientation", true, false, false, false, "kan niet staand afdrukken"},
                          Case{"begin", false, true, false, false, "kon niet beginnen"},
                          Case{"end", false, false, true, false, "kon niet naar printer"},
                          Case{"draw", false, false, false, true, "afgebroken"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fakes, so abort counts, log entries and error texts cannot carry
        // over from the case before.
        FakeHost h;
        FakePrinter p;
        SheetRecorder r;
        h.state.view.ViewYear = 2015;
        h.state.view.ViewMonth = 11;
        h.layout = 2; // memo: SheetMode must not stay in memo mode
        p.failOrientation = c.orientation;
        p.failBegin = c.begin;
        p.failEnd = c.end;
        r.throwOnSecond = c.draw;
        // The drawing fails on the second sheet, and layout 2 has only one, so this case needs the
        // two sheets of layout 3.
        if (c.draw)
            h.layout = 3;
        RunPrintJob(h, p, r.Drawer());
        EXPECT_EQ(h.errorCaption, "Fout");
        EXPECT_THAT(h.errorText.toStdString(), ::testing::HasSubstr(c.message));
        EXPECT_EQ(h.state.view.ViewYear, 2015);
        EXPECT_EQ(h.state.view.ViewMonth, 11);
        EXPECT_FALSE(h.state.PrintJobInProgress);
        EXPECT_FALSE(p.Printing());
        EXPECT_NE(h.state.sheet.SheetMode, MemoSheetMode);
        EXPECT_FALSE(h.state.sheet.CreditLine);
        EXPECT_FALSE(h.state.sheet.SeparatorLine);
        EXPECT_EQ(h.caption, "Wendeldag");
        EXPECT_FALSE(h.busy);
        // Only a failure while drawing leaves an open document to abort. Turning the page and
        // beginning fail before there is one, and a failed end is not followed by an abort.
        EXPECT_EQ(p.aborts, c.draw ? 1 : 0);
        // The message comes after the window is restored.
        EXPECT_EQ(h.log.indexOf("error"), h.log.indexOf("cursor default") + 1);
    }
}

TEST_F(JobFixture, PagesPastNovember9999AreRefusedBeforeTheDocument)
{
    // Last month each layout may start from in 9999.
    const int lastStart[8] = {0, 11, 11, 10, 8, 4, 0, 0};
    for (int layout = 1; layout <= 7; ++layout)
        for (unsigned month = 1; month <= 11; ++month) {
            SCOPED_TRACE(::testing::Message() << "layout " << layout << " month " << month);
            FakeHost h;
            FakePrinter p;
            SheetRecorder r;
            h.state.view.ViewYear = 9999;
            h.state.view.ViewMonth = std::uint16_t(month);
            h.layout = layout;
            RunPrintJob(h, p, r.Drawer());
            // The last sheet may not pass November 9999. Layout 5 has eight sheets: from April it
            // ends in November and fits, from May it would end in December and is refused. Layouts
            // 6 and 7 need twelve months, so not even January fits, hence their 0.
            const bool fits = int(month) <= lastStart[layout];
            // A refused job never begins a document, so no page comes out half filled.
            EXPECT_EQ(p.begins, fits ? 1 : 0);
            EXPECT_EQ(h.errorText.isEmpty(), fits);
            if (!fits) {
                EXPECT_THAT(h.errorText.toStdString(), ::testing::HasSubstr("november 9999"));
            }
            for (const DrawnSheet& d : r.sheets)
                EXPECT_TRUE(d.year < 9999 || d.month <= 11);
            EXPECT_EQ(h.state.view.ViewYear, 9999);
            EXPECT_EQ(h.state.view.ViewMonth, month);
            EXPECT_FALSE(p.Printing());
            EXPECT_FALSE(h.state.PrintJobInProgress);
        }
}

// The real month sheet onto the recording canvas: credit text, separating line and month names.
TEST_F(JobFixture, RealSheetsCarryCreditAndSeparatorWhereTheyBelong)
{
    host.state.texts = SheetTexts::Dutch();
    host.state.texts.CreditText = "Met dank aan de ploegen";
    host.state.view.ViewMonth = 11;
    host.layout = 3;
    // Called without a drawer, the job draws its real sheets on the printer's canvas, where the
    // checks below look for them.
    RunPrintJob(host, printer);
    const auto& canvas = printer.canvas;
    const auto credit = canvas.Texts("Met dank aan de ploegen");
    ASSERT_EQ(credit.size(), 1u);
    // On the second sheet, which starts at 151 on the portrait page.
    EXPECT_GT(credit[0].y, 151);
    EXPECT_EQ(canvas.Texts("NOVEMBER").size(), 1u);
    EXPECT_EQ(canvas.Texts("DECEMBER").size(), 1u);
    // The separating line: full sheet width, one unit above the second sheet.
    int separators = 0;
    // The line runs from the left margin 10 to 10 + 190 = 200, the sheet width of layout 3 on a
    // page that started in portrait. The second sheet begins at 151, so heights 141 to 150 are
    // searched.
    for (const auto& op : canvas.Of(test::OpKind::Line))
        if (op.x == 10 && op.x2 == 200 && op.y == op.y2 && op.y < 151 && op.y > 140)
            ++separators;
    EXPECT_EQ(separators, 1);
    ExpectRestored(2015, 11);
}

TEST_F(JobFixture, RealMemoSheetDrawsWritingLines)
{
    host.state.texts = SheetTexts::Dutch();
    host.layout = 2;
    RunPrintJob(host, printer);
    // Besides the 36 row lines an ordinary sheet has, five writing lines below each of them.
    int lines = 0;
    // Counts horizontal lines of whatever purpose, so the sum 36 + 180 = 216 is a lower bound
    // rather than an exact number.
    for (const auto& op : printer.canvas.Of(test::OpKind::Line))
        lines += op.y == op.y2 ? 1 : 0;
    EXPECT_GE(lines, 36 + 36 * 5);
    EXPECT_EQ(host.state.sheet.SheetMode, 0);
}

} // namespace
} // namespace wd
