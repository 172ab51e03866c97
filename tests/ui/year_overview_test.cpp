// The year overview: opened from the "Beeld" menu for the filter's team, its table the same as
// `wendeldag-cli stats`, year steps by key and button, sharp bars, and its printed page.
#include "window_fixture.h"

#include "support/run_cli.h"
#include "ui/year_overview.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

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
    std::vector<QStringList> rows;
    QStringList head;
    for (int c = 0; c < w.Tabel->columnCount(); ++c)
        head << w.Tabel->horizontalHeaderItem(c)->text().section(u'\n', -1);
    rows.push_back(head);
    for (int r = 0; r < w.Tabel->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < w.Tabel->columnCount(); ++c)
            row << w.Tabel->item(r, c)->text();
        rows.push_back(row);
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
    EXPECT_EQ(w->Tabel->item(11, 0)->text(), "dec 9999");
    // Stepping the overview leaves the main window's month alone.
    EXPECT_EQ(Year(), 2);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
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

} // namespace wd::test
