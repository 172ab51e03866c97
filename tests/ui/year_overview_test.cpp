// The year overview: opened from the "Beeld" menu for the filter's team, its table the same as
// `wendeldag-cli stats`, year steps by key and button, sharp bars, and its printed page.
#include "window_fixture.h"

#include "diary/diary_store.h"
#include "support/run_cli.h"
#include "ui/afdr.h"
#include "ui/day_window.h"
#include "ui/diary_part.h"
#include "ui/glyph_texts.h"
#include "ui/year_overview.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace wd::test {
namespace {

using Overview = WindowTest;

TJaarOverzicht* OpenFromMenu(TScherm& scherm)
{
    scherm.miJaaroverzicht()->trigger();
    auto* w = scherm.findChild<TJaarOverzicht*>();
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

std::vector<QStringList> WindowRows(const TJaarOverzicht& w)
{
    // What the grid draws: the column captions and the cells, row by row, left to right (the
    // group captions are the CLI's first heading line, which CliRows leaves out).
    std::vector<QStringList> rows;
    for (const FiguresGrid::Placed& t : w.Tabel->Texts())
        if (t.row > 0) {
            rows.resize(std::max(rows.size(), std::size_t(t.row)));
            rows[std::size_t(t.row - 1)] << t.text;
        }
    return rows;
}

} // namespace

TEST_F(Overview, OpensForTheFilterTeamAndShowsTheCliTable)
{
    SetView(2024, 5);
    scherm->miGeel()->trigger();
    TJaarOverzicht* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Team(), clYellow);
    EXPECT_EQ(w->Year(), 2024);
    EXPECT_EQ(w->windowTitle(), "Jaaroverzicht 2024, ploeg geel");
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--team", "geel", "--year", "2024"}));
    // A screen reader gets the same table as text, as the command line prints it.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->Tabel);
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
    w->Keuze->setCurrentIndex(3);
    emit w->Keuze->activated(3); // groen
    w->SetYear(1999);
    EXPECT_EQ(w->Team(), clGreen);
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--team", "groen", "--year", "1999"}));

    // With all colours the first team of the menu.
    w->close();
    scherm->miAlleKleuren()->trigger();
    EXPECT_EQ(OpenFromMenu(*scherm)->Team(), clRed);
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
    TJaarOverzicht* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(w->Year(), 1);
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(w->Year(), 1);
    EXPECT_FALSE(w->JaarTerug->isEnabled());
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->Year(), 3);
    w->JaarVooruit->click();
    EXPECT_EQ(w->Year(), 4);
    w->SetYear(9999);
    w->JaarVooruit->click();
    EXPECT_EQ(w->Year(), 9999);
    EXPECT_EQ(WindowRows(*w).at(12).at(0), "dec 9999");
    // Stepping the overview leaves the main window's month alone.
    EXPECT_EQ(Year(), 2);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// The grid draws its texts from glyphs gathered once; each must come out exactly as drawText
// draws that text in the place the grid names, plain and bold, at the natural width, spread
// wider, scrolled, and after the font changed. Every text fits its place.
TEST_F(Overview, GridTextsAreDrawnAsDrawTextDrawsThem)
{
    SetView(2024, 5);
    TJaarOverzicht* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    FiguresGrid& grid = *w->Tabel;
    const auto compare = [&](const char* what) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        const QImage drawn = grid.grab().toImage();
        QImage expected = drawn.copy();
        QPainter p(&expected);
        const std::vector<FiguresGrid::Placed> texts = grid.Texts();
        // Without a leave allowance the balance column has only its captions.
        ASSERT_EQ(texts.size(), 10 + 24 + 23 * 13u) << "the group captions, the column captions, 13 rows";
        for (const FiguresGrid::Placed& t : texts) {
            QFont f = grid.font();
            f.setBold(t.bold);
            EXPECT_LE(QFontMetricsF(f).horizontalAdvance(t.text), t.rect.width()) << t.text.toStdString();
            // The cell round the text, which a glyph may reach into (the j of "jan").
            p.fillRect(t.rect.adjusted(-2, -2, 2, 2),
                       grid.palette().color(t.row < 2 ? QPalette::Button : QPalette::Base));
            p.setFont(f);
            p.setPen(grid.palette().color(QPalette::Text));
            p.drawText(t.rect, int(t.alignment), t.text);
        }
        p.end();
        int differ = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differ += drawn.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0);
    };
    w->resize(1400, 1000);
    compare("spread wide");
    w->resize(grid.NaturalWidth() + w->width() - grid.width(), 700);
    compare("natural width");
    w->resize(520, 420);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid.ScrollBar() && grid.ScrollBar()->isVisible());
    grid.ScrollBar()->setValue(grid.ScrollBar()->maximum());
    compare("narrow, scrolled to the end");
    QFont larger = grid.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    grid.setFont(larger);
    compare("font changed");
    w->SetYear(1999);
    compare("another year in the larger font");
}

// The whole table stays in sight at every size, the total included: the chart gives way. Too
// narrow, the grid scrolls sideways to its last column.
TEST_F(Overview, TheWholeTableIsInSight)
{
    SetView(2024, 5);
    TJaarOverzicht* w = OpenFromMenu(*scherm);
    ASSERT_TRUE(w);
    FiguresGrid& grid = *w->Tabel;
    for (const QSize size : {w->size(), QSize(520, 420), QSize(1400, 1000)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        QCoreApplication::processEvents();
        const std::vector<FiguresGrid::Placed> texts = grid.Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(texts.back().row == 14 && texts.back().bold) << "the total's last cell comes last";
        const bool narrow = grid.width() < grid.NaturalWidth();
        EXPECT_EQ(grid.ScrollBar() && grid.ScrollBar()->isVisible(), narrow);
        const int bottom = narrow ? grid.ScrollBar()->y() : grid.height();
        for (const FiguresGrid::Placed& t : texts)
            EXPECT_LE(t.rect.bottom(), bottom) << t.text.toStdString();
        EXPECT_GE(w->Grafiek->height(), w->Grafiek->minimumSizeHint().height());
        if (narrow) {
            grid.ScrollBar()->setValue(grid.ScrollBar()->maximum());
            EXPECT_LE(grid.Texts().back().rect.right(), grid.width());
        }
    }
}

// The grid is as tall as its rows, and its scroll bar when it is narrower than its texts: also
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
        EXPECT_EQ(grid->ScrollBar() && grid->ScrollBar()->isVisible(), narrow);
        const int table = grid->Texts().back().rect.bottom();
        EXPECT_EQ(grid->height(), grid->sizeHint().height());
        EXPECT_LT(grid->height() - table, narrow ? 40 : 12) << "no empty strip below the total";
    }
}

// Texts laid out together and drawn from their glyphs land exactly where drawText puts them, in
// every alignment: figures, words, "word figures", a text nobody announced, and in Liberation Sans
// also words whose last letter the font kerns with a following blank (A, L, P, T), which must not
// be taken from the shared line.
TEST(GlyphTextsPixels, DrawnWhereDrawTextDrawsThem)
{
    const QStringList texts{"7",         "152", "7,5", "1234,25",  "jan 2024", "Totaal", "Verlof",
                            "O ochtend", "DAT", "ALP", "fjord 12", "Ziek",     "TAL"};
    QFont liberation(QStringLiteral("Liberation Sans"));
    liberation.setPixelSize(15);
    QFont liberationBold(QStringLiteral("Liberation Sans"));
    liberationBold.setPixelSize(12);
    liberationBold.setBold(true);
    const std::vector<QFont> fonts{QFont(), liberation, liberationBold};
    const std::vector<int> alignments{Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                      Qt::AlignHCenter | Qt::AlignTop, Qt::AlignCenter,
                                      Qt::AlignRight | Qt::AlignBottom};
    // Sizes in pixels: the image and the screen the texts are laid out for count points alike only
    // where their dots an inch agree.
    QImage blank(240, 30 * int(texts.size() + 1) + 10, QImage::Format_RGB32);
    blank.fill(Qt::white);
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.family().toStdString());
        GlyphTexts glyphs;
        glyphs.Expect(font, texts);
        for (const int flags : alignments) {
            SCOPED_TRACE(flags);
            QImage ours = blank.copy();
            QImage theirs = ours.copy();
            QPainter o(&ours), t(&theirs);
            t.setFont(font);
            GlyphTexts::Runs runs;
            for (qsizetype i = 0; i <= texts.size(); ++i) {
                const QString text = i < texts.size() ? texts[i] : QStringLiteral("niet aangekondigd");
                const QRect rect(10, 10 + 30 * int(i), 220, 26);
                const GlyphTexts::Laid& laid = glyphs.Text(font, text);
                EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), laid.advance + 1e-9) << text.toStdString();
                runs.Add(laid, GlyphTexts::Origin(laid, rect, flags));
                t.drawText(rect, flags, text);
            }
            runs.Draw(o);
            o.end();
            t.end();
            for (int row = 0; row <= int(texts.size()); ++row) {
                const QRect band(0, 10 + 30 * row, ours.width(), 26);
                EXPECT_EQ(ours.copy(band), theirs.copy(band))
                    << (row < texts.size() ? texts[row] : QStringLiteral("niet aangekondigd")).toStdString();
            }
        }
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
        // On screen the texts come from glyphs laid out once: the same pixels again.
        GlyphTexts texts;
        QImage screen(size, QImage::Format_RGB32);
        QPainter onScreen(&screen);
        DrawYearChart(onScreen, screen.rect(), f, &texts);
        onScreen.end();
        EXPECT_EQ(img, screen);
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
                            double(f.months[std::size_t(m)].figures.time[std::size_t(s)].count()) * scale, 2.0)
                    << "month " << m + 1 << " shift " << s;
    }
}

TEST_F(Overview, PrintsOnePageWithChartAndTable)
{
    SetView(2024, 1);
    scherm->miGeel()->trigger();
    TJaarOverzicht* w = OpenFromMenu(*scherm);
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
        const auto add = [&](int m, int d, DiaryKind k, std::optional<DiaryShift> s, std::optional<double> h) {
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
        add(3, 30, DiaryKind::Swap, DiaryShift::Night, {});
        add(10, 26, DiaryKind::ExtraShift, DiaryShift::Night, 6.0);
        add(12, 25, DiaryKind::Sick, {}, 7.5);
    }
    SetView(2024, 5);
    scherm->miGeel()->trigger();
    auto* view = new DiaryPart(path.toStdString(), scherm.get());
    scherm->SetDiary(view);
    DayWindow* day = scherm->OpenDayWindow(MakeDate(2024, 6, 1));
    ASSERT_TRUE(day);
    day->overviewButton()->click();
    auto* w = scherm->findChild<TJaarOverzicht*>();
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
    const int yellow = w->Keuze->findText("ploeg geel");
    w->Keuze->setCurrentIndex(yellow);
    emit w->Keuze->activated(yellow);
    EXPECT_FALSE(w->Mine());
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--team", "geel", "--year", "2024"}));
    const int own = w->Keuze->findText("mijn diensten");
    ASSERT_GE(own, 0);
    w->Keuze->setCurrentIndex(own);
    emit w->Keuze->activated(own);
    EXPECT_TRUE(w->Mine());
    EXPECT_EQ(WindowRows(*w), CliRows(mine));

    // An extra night saved through the day window counts at once.
    DiaryEntry extra;
    extra.date = MakeDate(2024, 6, 1);
    extra.kind = DiaryKind::ExtraShift;
    extra.shift = DiaryShift::Night;
    ASSERT_FALSE(view->store().Add(extra));
    emit day->DiaryChanged();
    EXPECT_EQ(WindowRows(*w), CliRows(mine));
    w->StepYear(1);
    EXPECT_EQ(WindowRows(*w), CliRows({"stats", "--mine", "--diary", path, "--year", "2025"}));

    // From the menu the filter's team, with "mijn diensten" one choice away.
    w->close();
    scherm->miJaaroverzicht()->trigger();
    EXPECT_FALSE(w->Mine());
    EXPECT_EQ(w->Team(), clYellow);
    EXPECT_EQ(w->Keuze->count(), 6);
}

// Without a team in the diary there is no "mijn diensten", and the day window's button shows
// the filter's team.
TEST_F(Overview, NoOwnChoiceWithoutATeam)
{
    QTemporaryDir dir;
    scherm->SetDiary(new DiaryPart(dir.filePath("nergens.sqlite").toStdString(), scherm.get()));
    scherm->miBlauw()->trigger();
    scherm->OpenDayWindow(MakeDate(2024, 6, 1))->overviewButton()->click();
    auto* w = scherm->findChild<TJaarOverzicht*>();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(w->Mine());
    EXPECT_EQ(w->Team(), clBlue);
    EXPECT_EQ(w->Keuze->count(), 5);
    EXPECT_EQ(w->Keuze->findText("mijn diensten"), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("nergens.sqlite")));
}

} // namespace wd::test
