// The year overview: opened from the "Beeld" menu for the filter's team, its table the same as
// `wendeldag-cli stats`, year steps by key and button, sharp bars, and its printed page.
#include "window_fixture.h"

#include "diary/diary_store.h"
#include "support/run_cli.h"
#include "ui/afdr.h"
#include "ui/day_window.h"
#include "ui/diary_part.h"
#include "ui/year_overview.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace wd::test {
namespace {

using Overview = WindowTest;

YearOverview* OpenFromMenu(TScherm& scherm)
{
    scherm.yearOverviewItem()->trigger();
    auto* w = scherm.findChild<YearOverview*>();
    EXPECT_TRUE(w && w->isVisible());
    return w;
}

// The CLI's table: the rows below the two heading lines, cells split at runs of blanks (the
// month "mrt 2024" is one cell: its blank is single).
std::vector<QStringList> CliRows(const QStringList& args)
{
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    std::vector<QStringList> rows;
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].startsWith(u'-'))
            rows.push_back(lines[i].trimmed().split(QRegularExpression(QStringLiteral(" {2,}"))));
    return rows;
}

std::vector<QStringList> WindowRows(const YearOverview& w)
{
    // The column captions and the cells, row by row, left to right (the group captions are the
    // CLI's first heading line, which CliRows leaves out).
    std::vector<QStringList> rows;
    const FiguresGrid& grid = *w.totals();
    for (int r = 1; r < grid.rowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < grid.columnCount(); ++c)
            if (const QTableWidgetItem* it = grid.item(r, c); it && !it->text().isEmpty())
                rows.back() << it->text();
    }
    return rows;
}

} // namespace

TEST_F(Overview, OpensForTheFilterTeamAndShowsTheCliTable)
{
    SetView(2024, 5);
    scherm->miGeel()->trigger();
    YearOverview* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Team(), clYellow);
    EXPECT_EQ(w->Year(), 2024);
    EXPECT_EQ(w->windowTitle(), "Jaaroverzicht 2024, ploeg geel");
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--team", "geel", "--year", "2024"}));
    // A screen reader gets the same table as text, as the command line prints it.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->totals());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->text(QAccessible::Name), "Totalen");
    EXPECT_EQ(table->text(QAccessible::Description).toUtf8(),
              RunCli({"stats", "--team", "geel", "--year", "2024"}).out);
    // WD_SCREENSHOTS=folder keeps pictures of the window at a small and a large size.
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty())
        for (const QSize size : {QSize(520, 420), QSize(1400, 1000)}) {
            w->resize(size);
            QCoreApplication::processEvents();
            w->grab().save(QStringLiteral("%1/jaaroverzicht-%2.png").arg(shots).arg(size.width()));
        }

    // Another team and a year with the 27 February rule.
    w->teamBox()->setCurrentIndex(3);
    emit w->teamBox()->activated(3); // groen
    w->SetYear(1999);
    EXPECT_EQ(w->Team(), clGreen);
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--team", "groen", "--year", "1999"}));

    // With all colours (and no diary) the team chosen here last.
    w->close();
    scherm->miAlleKleuren()->trigger();
    EXPECT_EQ(OpenFromMenu(*scherm)->Team(), clGreen);
}

// Opening the window and its year overview makes no print dialog or printer; printing makes
// one dialog, and the run keeps it.
TEST_F(Overview, ThePrintDialogIsMadeWhenPrintingIsAskedFor)
{
    ASSERT_TRUE(OpenFromMenu(*scherm));
    EXPECT_TRUE(scherm->findChildren<TPrnDlg*>().isEmpty());
    TPrnDlg* dialog = scherm->printDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(scherm->printDialog(), dialog);
    EXPECT_EQ(scherm->findChildren<TPrnDlg*>().size(), 1);
}

TEST_F(Overview, YearStepsByKeysAndButtonsWithinTheCalendar)
{
    SetView(2, 6);
    YearOverview* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(w->Year(), 1);
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(w->Year(), 1);
    EXPECT_FALSE(w->yearBackButton()->isEnabled());
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->Year(), 3);
    w->yearForwardButton()->click();
    EXPECT_EQ(w->Year(), 4);
    w->SetYear(9999);
    w->yearForwardButton()->click();
    EXPECT_EQ(w->Year(), 9999);
    EXPECT_EQ(WindowRows(*w).at(12).at(0), "dec 9999");
    QTest::keyClick(w, Qt::Key_Home);
    EXPECT_EQ(w->Year(), 1);
    QTest::keyClick(w, Qt::Key_End);
    EXPECT_EQ(w->Year(), 9999);
    // Stepping the overview leaves the main window's month alone.
    EXPECT_EQ(Year(), 2);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// By keyboard and screen reader: the first Tab reaches the team box, Tab goes on to the totals,
// whose cells a screen reader visits with their month and column; the year buttons have names and
// the window is a window. The year keys step the year whatever has focus, never the team.
TEST_F(Overview, KeyboardAndScreenReaderReachEveryPart)
{
    SetView(2024, 5);
    scherm->miGeel()->trigger();
    YearOverview* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    tab();
    EXPECT_EQ(QApplication::focusWidget(), w->teamBox());
    std::vector<QWidget*> chain;
    for (int i = 0; i < 6; ++i) {
        tab();
        chain.push_back(QApplication::focusWidget());
    }
    EXPECT_NE(std::find(chain.begin(), chain.end(), w->totals()), chain.end()) << "Tab reaches the totals";

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), w->windowTitle());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w->yearBackButton())->text(QAccessible::Name), "Een jaar terug");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w->yearForwardButton())->text(QAccessible::Name),
              "Een jaar verder");
    QAccessibleInterface* totals = QAccessible::queryAccessibleInterface(w->totals());
    ASSERT_TRUE(totals && totals->tableInterface());
    QAccessibleTableInterface* table = totals->tableInterface();
    EXPECT_EQ(table->rowCount(), 2 + 13);
    // "mrt 2024", the night hours: the short night of summer time counts 7.
    const FiguresTable& t = w->Table();
    const QAccessibleInterface* cell = table->cellAt(FiguresGrid::kCaptionRows + 2, 7);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QString::fromStdString("mrt 2024, Uren N: " + t.rows[2][7]));
    EXPECT_EQ(t.rows[2][7], "55");

    // The year keys from the team box and from the table.
    for (QWidget* focus : std::initializer_list<QWidget*>{w->teamBox(), w->totals()}) {
        SCOPED_TRACE(focus->metaObject()->className());
        focus->setFocus();
        w->SetYear(2024);
        QTest::keyClick(focus, Qt::Key_PageDown);
        EXPECT_EQ(w->Year(), 2025);
        QTest::keyClick(focus, Qt::Key_PageUp);
        QTest::keyClick(focus, Qt::Key_PageUp);
        EXPECT_EQ(w->Year(), 2023);
        QTest::keyClick(focus, Qt::Key_End);
        EXPECT_EQ(w->Year(), 9999);
        QTest::keyClick(focus, Qt::Key_Home);
        EXPECT_EQ(w->Year(), 1);
        EXPECT_EQ(w->Team(), clYellow);
        EXPECT_EQ(w->teamBox()->currentText(), "ploeg geel");
    }
}

// The months' names stay apart at the window's smallest size: in the band under the bars the
// inked columns make twelve groups with at least three blank columns between them (letters of
// one name stand closer), at the smallest and at usual widths.
TEST(YearChartPixels, MonthNamesNeverRunTogether)
{
    StatsInput in;
    in.team = clYellow;
    in.from = MakeDate(2024, 1, 1);
    in.to = MakeDate(2024, 12, 31);
    const PeriodFigures f = ComputeFigures(in);
    const YearChart probe;
    for (const int width : {probe.minimumSizeHint().width(), 300, 560}) {
        SCOPED_TRACE(width);
        QImage img(width, 200, QImage::Format_RGB32);
        QPainter p(&img);
        DrawYearChart(p, img.rect(), f);
        p.end();
        const QFontMetrics fm{QFont()};
        const int line = fm.height(), pad = std::max(2, line / 3);
        const int legendTop = img.height() - 1 - pad - line + 1;
        const int bandTop = legendTop - pad - line, bandBottom = legendTop - pad;
        int groups = 0;
        int blank = 3;
        for (int x = 0; x < img.width(); ++x) {
            bool any = false;
            for (int y = bandTop; y < bandBottom && !any; ++y)
                any = qGray(img.pixel(x, y)) < 160;
            groups += any && blank >= 3;
            blank = any ? 0 : blank + 1;
        }
        EXPECT_EQ(groups, 12);
    }
}

// The whole table stays in sight at every size, the total included: the chart gives way. Too
// narrow, the table scrolls sideways to its last column.
TEST_F(Overview, TheWholeTableIsInSight)
{
    SetView(2024, 5);
    YearOverview* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    FiguresGrid& grid = *w->totals();
    for (const QSize size : {w->size(), QSize(520, 420), QSize(1400, 1000)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        QCoreApplication::processEvents();
        const int last = grid.rowCount() - 1;
        ASSERT_EQ(last, FiguresGrid::kCaptionRows + 12);
        EXPECT_TRUE(grid.item(last, 0)->font().bold()) << "the total in bold";
        const bool narrow = grid.width() < grid.NaturalWidth();
        EXPECT_EQ(grid.horizontalScrollBar()->isVisible(), narrow);
        EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
        for (int r = 0; r <= last; ++r)
            EXPECT_LE(grid.visualItemRect(grid.item(r, 0)).bottom(), grid.viewport()->height()) << r;
        EXPECT_GE(w->chart()->height(), w->chart()->minimumSizeHint().height());
        // Every text whole: the view leaves a margin of the style's focus frame and one pixel
        // either side of a cell's text, and the grid line takes one.
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        for (int r = 1; r <= last; ++r)
            for (int c = 0; c < grid.columnCount(); ++c)
                EXPECT_GE(grid.columnWidth(c) - 1 - 2 * margin,
                          QFontMetrics(grid.item(r, c)->font()).horizontalAdvance(grid.item(r, c)->text()))
                    << "row " << r << " column " << c;
        if (narrow) {
            grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
            EXPECT_LE(grid.visualItemRect(grid.item(last, grid.columnCount() - 1)).right(), grid.viewport()->width());
        }
    }
}

// The table is as tall as its rows, and its scroll bar when it is narrower than its texts: also
// when it was first measured at another width than the one it is shown at.
TEST(FiguresGridHeight, FollowsTheWidthItIsGiven)
{
    StatsInput in;
    in.team = clRed;
    in.from = MakeDate(2024, 1, 1);
    in.to = MakeDate(2024, 12, 31);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new FiguresGrid;
    layout->addWidget(grid);
    layout->addStretch(1);
    grid->SetTable(MakeFiguresTable(ComputeFigures(in), TableStyle::Dutch));
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    for (const int width : {grid->NaturalWidth() + 100, grid->NaturalWidth() / 2, grid->NaturalWidth()}) {
        SCOPED_TRACE(width);
        window.resize(width + margins, 800);
        window.show();
        QCoreApplication::processEvents();
        const bool narrow = grid->width() < grid->NaturalWidth();
        EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), narrow);
        const int table = grid->visualItemRect(grid->item(grid->rowCount() - 1, 0)).bottom();
        EXPECT_EQ(grid->height(), grid->sizeHint().height());
        EXPECT_LE(table, grid->viewport()->height());
        EXPECT_LT(grid->height() - table, narrow ? 40 : 12) << "no empty strip below the total";
    }
}

// Each bar is whole pixels of the three colours, stacked O, M, N, each block as tall as its
// hours on the scale, at a small and a large size.
TEST(YearChartPixels, BarsAreSharpAndInProportion)
{
    StatsInput in;
    in.team = clYellow;
    in.from = MakeDate(2024, 1, 1);
    in.to = MakeDate(2024, 12, 31);
    const PeriodFigures f = ComputeFigures(in);
    const QColor colours[3] = {QColor(0xF2, 0xB1, 0x34), QColor(0x3A, 0x86, 0xC8), QColor(0x1F, 0x2A, 0x5C)};
    for (const QSize size : {QSize(300, 150), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        QImage img(size, QImage::Format_RGB32);
        QPainter p(&img);
        DrawYearChart(p, img.rect(), f);
        p.end();
        // On screen the level lines are filled rectangles, on paper lines: the same pixels.
        QPicture paper;
        QPainter recorder(&paper);
        DrawYearChart(recorder, img.rect(), f);
        recorder.end();
        QImage replayed(size, QImage::Format_RGB32);
        QPainter replay(&replayed);
        replay.drawPicture(0, 0, paper);
        replay.end();
        EXPECT_EQ(img, replayed);
        int tallest = 0;
        std::array<std::array<int, 3>, 12> counts{};
        const auto shiftOf = [&](int x, int y) {
            for (int s = 0; s < 3; ++s)
                if (img.pixelColor(x, y) == colours[s])
                    return s;
            return -1;
        };
        // The bars' columns, looked for above the month names and the legend.
        const int above = img.height() - 3 * QFontMetrics(QFont()).height();
        std::vector<int> barColumns;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < above; ++y)
                if (shiftOf(x, y) >= 0) {
                    barColumns.push_back(x);
                    break;
                }
        std::vector<int> middles;
        for (std::size_t i = 0; i < barColumns.size();) {
            std::size_t j = i;
            while (j + 1 < barColumns.size() && barColumns[j + 1] == barColumns[j] + 1)
                ++j;
            middles.push_back((barColumns[i] + barColumns[j]) / 2);
            i = j + 1;
        }
        ASSERT_EQ(middles.size(), 12u);
        for (int m = 0; m < 12; ++m) {
            const int x = middles[std::size_t(m)];
            int y = 0;
            while (y < above && shiftOf(x, y) < 0)
                ++y;
            // One unbroken run from the top of the bar down to the axis: N, then M, then O.
            int prev = 2;
            for (; y < img.height() && shiftOf(x, y) >= 0; ++y) {
                const int s = shiftOf(x, y);
                EXPECT_LE(s, prev) << "O, M, N from the bottom up";
                prev = s;
                ++counts[std::size_t(m)][std::size_t(s)];
            }
            tallest
                = std::max(tallest, counts[std::size_t(m)][0] + counts[std::size_t(m)][1] + counts[std::size_t(m)][2]);
        }
        // The pixels follow the hours: each block within a pixel of hours * (tallest / most hours).
        double most = 0;
        for (const MonthFigures& mf : f.months)
            most = std::max(most, double(mf.figures.Time().count()));
        const double scale = double(tallest) / most;
        for (int m = 0; m < 12; ++m)
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(counts[std::size_t(m)][std::size_t(s)],
                            double(f.months[std::size_t(m)].figures.time[Shifts[std::size_t(s)]].count()) * scale, 2.0)
                    << "month " << m + 1 << " shift " << s;
    }
}

TEST_F(Overview, PrintsOnePageWithChartAndTable)
{
    SetView(2024, 1);
    scherm->miGeel()->trigger();
    YearOverview* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("jaar.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString why;
    ASSERT_TRUE(w->PrintPage(printer, &why)) << why.toStdString();
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty())
        QFile::copy(pdf, shots + "/jaaroverzicht.pdf");
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
    QProcess toText;
    toText.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(toText.waitForFinished(30000));
    const QString words = QString::fromUtf8(toText.readAllStandardOutput());
    EXPECT_TRUE(words.contains("Jaaroverzicht 2024, ploeg geel")) << words.toStdString();
    EXPECT_TRUE(words.contains("Totaal")) << words.toStdString();
    EXPECT_TRUE(words.contains("N nacht")) << words.toStdString();

    // A printer that cannot be opened gives one Dutch box and no crash.
    QPrinter bad(QPrinter::HighResolution);
    bad.setOutputFormat(QPrinter::PdfFormat);
    bad.setOutputFileName(dir.filePath("geen/map/jaar.pdf"));
    EXPECT_FALSE(w->PrintPage(bad, &why));
    EXPECT_TRUE(why.startsWith("Het jaaroverzicht")) << why.toStdString();
}

// The worker's own year, opened from the day window: its table is `stats --mine`'s cell by cell for
// the same diary, the choice switches between a team and "mijn diensten", and an entry saved in
// the day window shows at once.
TEST_F(Overview, MineFromTheDayWindowAgreesWithTheCli)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dagboek.sqlite");
    {
        diary::DiaryStore store(path.toStdString());
        ASSERT_FALSE(store.SetMyTeam(*TeamOfName("groen")));
        const auto add = [&](int m, int d, DiaryKind k, std::optional<Shift> s, std::optional<double> h) {
            DiaryEntry e;
            e.date = MakeDate(2024, unsigned(m), unsigned(d));
            e.kind = k;
            e.shift = s;
            e.hours = h;
            e.text = "x";
            ASSERT_FALSE(store.Add(e));
        };
        for (int d = 12; d <= 16; ++d)
            add(2, d, DiaryKind::Leave, {}, {});
        add(3, 30, DiaryKind::Swap, Shift::Night, {});
        add(10, 26, DiaryKind::ExtraShift, Shift::Night, 6.0);
        add(12, 25, DiaryKind::Sick, {}, 7.5);
    }
    SetView(2024, 5);
    scherm->miGeel()->trigger();
    auto* view = new DiaryPart(path.toStdString(), scherm.get());
    scherm->SetDiary(view);
    DayWindow* day = scherm->OpenDayWindow(MakeDate(2024, 6, 1));
    ASSERT_TRUE(day);
    day->overviewButton()->click();
    auto* w = scherm->findChild<YearOverview*>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w->Mine());
    EXPECT_EQ(w->Team(), clGreen);
    EXPECT_EQ(w->Year(), 2024);
    EXPECT_EQ(w->windowTitle(), "Jaaroverzicht 2024, mijn diensten (ploeg groen)");
    const QStringList mine{"stats", "--mine", "--diary", path, "--year", "2024"};
    EXPECT_EQ(WindowRows(*w), CliRows(mine));
    EXPECT_NE(WindowRows(*w), CliRows({"stats", "--team", "groen", "--year", "2024"})) << "the diary counts";
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty())
        for (const QSize size : {QSize(520, 420), QSize(1400, 1000)}) {
            w->resize(size);
            QCoreApplication::processEvents();
            w->grab().save(QStringLiteral("%1/jaaroverzicht-mijn-%2.png").arg(shots).arg(size.width()));
        }

    // Its page names whose figures it shows.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("mijn.pdf"));
    QString why;
    ASSERT_TRUE(w->PrintPage(printer, &why)) << why.toStdString();
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty()) {
        QFile::copy(dir.filePath("mijn.pdf"), shots + "/jaaroverzicht-mijn.pdf");
        day->grab().save(shots + "/dagvenster.png");
    }
    QProcess toText;
    toText.start("pdftotext", {"-layout", dir.filePath("mijn.pdf"), "-"});
    ASSERT_TRUE(toText.waitForFinished(30000));
    EXPECT_TRUE(toText.readAllStandardOutput().contains("Jaaroverzicht 2024, mijn diensten (ploeg groen)"));

    // The choice: a team, then the own shifts again.
    const int yellow = w->teamBox()->findText("ploeg geel");
    w->teamBox()->setCurrentIndex(yellow);
    emit w->teamBox()->activated(yellow);
    EXPECT_FALSE(w->Mine());
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--team", "geel", "--year", "2024"}));
    const int own = w->teamBox()->findText("mijn diensten");
    ASSERT_GE(own, 0);
    w->teamBox()->setCurrentIndex(own);
    emit w->teamBox()->activated(own);
    EXPECT_TRUE(w->Mine());
    EXPECT_EQ(WindowRows(*w), CliRows(mine));

    // An extra night saved through the day window counts at once.
    DiaryEntry extra;
    extra.date = MakeDate(2024, 6, 1);
    extra.kind = DiaryKind::ExtraShift;
    extra.shift = Shift::Night;
    ASSERT_FALSE(view->store().Add(extra));
    emit day->DiaryChanged();
    EXPECT_EQ(WindowRows(*w), CliRows(mine));

    // A leave allowance typed in the day window: the overview shows what is left, as stats does.
    day->allowanceField()->setText("200,5");
    day->allowanceField()->setModified(true);
    emit day->allowanceField()->editingFinished();
    EXPECT_EQ(view->store().LeaveAllowance(), 200.5);
    const std::vector<QStringList> withAllowance = WindowRows(*w);
    EXPECT_EQ(withAllowance, CliRows(mine));
    ASSERT_FALSE(withAllowance.empty());
    EXPECT_EQ(withAllowance.front().size(), 24) << "the balance column is filled";
    EXPECT_NE(withAllowance.back().last(), "200,5") << "the February leave is taken off";
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty()) {
        w->resize(1400, 600);
        QCoreApplication::processEvents();
        w->grab().save(shots + "/jaaroverzicht-verlofsaldo.png");
        day->grab().save(shots + "/dagvenster-verlof.png");
    }
    w->StepYear(1);
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--mine", "--diary", path, "--year", "2025"}));

    // From the menu the filter's team, with "mijn diensten" one choice away.
    w->close();
    scherm->yearOverviewItem()->trigger();
    EXPECT_FALSE(w->Mine());
    EXPECT_EQ(w->Team(), clYellow);
    EXPECT_EQ(w->teamBox()->count(), 6);
    // With all colours the worker's own year, since the diary names a team.
    w->close();
    scherm->miAlleKleuren()->trigger();
    scherm->yearOverviewItem()->trigger();
    EXPECT_TRUE(w->Mine());
    EXPECT_EQ(w->Team(), clGreen);
}

// The window as the screen shows it, once it has been painted.
QImage OnScreen(QWidget& w)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    return w.screen()->grabWindow(w.winId()).toImage();
}

// Made ready out of sight, the overview makes no window and reads nothing; opened, it shows what
// one made at that moment shows, pixel for pixel, whatever team and year it was made ready for.
TEST_F(Overview, MadeReadyItOpensAsOneMadeThen)
{
    SetView(2026, 12);
    scherm->PrepareWindows();
    YearOverview* prepared = scherm->yearOverview();
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->isVisible());
    EXPECT_EQ(prepared->windowHandle(), nullptr);
    EXPECT_EQ(OpenFromMenu(*scherm), prepared);
    prepared->close();

    const struct {
        std::optional<Colour> readyFor;
        int readyYear;
        Colour shown;
        int shownYear;
    } cases[] = {{std::nullopt, 2024, clRed, 2024},
                 {clYellow, 2024, clYellow, 2024},
                 {clRed, 2024, clGreen, 2024},
                 {clRed, 2024, clRed, 1999},
                 {clBlue, 9999, clWhite, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownYear);
        const auto printer = []() -> QPrinter& { std::abort(); };
        YearOverview ready(dialogs, printer, scherm.get());
        ready.Prepare(c.readyFor, c.readyYear);
        ready.ShowFor(c.shown, c.shownYear);
        YearOverview fresh(dialogs, printer, scherm.get());
        fresh.ShowFor(c.shown, c.shownYear);
        EXPECT_EQ(WindowRows(ready), WindowRows(fresh));
        EXPECT_EQ(ready.windowTitle(), fresh.windowTitle());
        ASSERT_EQ(ready.size(), fresh.size());
        EXPECT_TRUE(OnScreen(ready) == OnScreen(fresh));
    }
}

// Without a team in the diary there is no "mijn diensten", and the day window's button shows
// the filter's team.
TEST_F(Overview, NoOwnChoiceWithoutATeam)
{
    QTemporaryDir dir;
    scherm->SetDiary(new DiaryPart(dir.filePath("nergens.sqlite").toStdString(), scherm.get()));
    scherm->miBlauw()->trigger();
    scherm->OpenDayWindow(MakeDate(2024, 6, 1))->overviewButton()->click();
    auto* w = scherm->findChild<YearOverview*>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(w->Mine());
    EXPECT_EQ(w->Team(), clBlue);
    EXPECT_EQ(w->teamBox()->count(), 5);
    EXPECT_EQ(w->teamBox()->findText("mijn diensten"), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("nergens.sqlite")));
}

} // namespace wd::test
