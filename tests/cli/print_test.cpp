// wendeldag-cli print: real PDFs checked with poppler's pdfinfo and pdftotext.
#include "support/run_cli.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs an external program and returns what it printed. A failed start, a run of more than 60
// seconds and a nonzero exit code each give an empty string, so the caller notices a failure as
// text that is not there.
QString Tool(const QString& name, const QStringList& args)
{
    QProcess p;
    p.start(name, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives each test a temporary folder of its own, removed with the fixture. A skip inside SetUp
// also keeps the test body from running, so without pdfinfo these tests are reported as skipped,
// not as failed.
struct PrintCli : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        // Keeps Qt's note about a missing runtime folder off standard error.
        QDir(dir.path()).mkdir("runtime");
        // Qt complains about a runtime folder that others can enter, so the rights are cut down to
        // the owner's.
        QFile::setPermissions(dir.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.filePath("runtime").toLocal8Bit());
    }
    // Lists plain files, hidden ones included. The "runtime" folder made in SetUp is not counted,
    // while a leftover temporary file with a leading dot is.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// The help names the seven layouts as the man page does.
TEST(PrintCliHelp, NamesTheSevenLayouts)
{
    const CliResult r = RunCli({"print", "--help"});
    ASSERT_EQ(r.status, 0);
    // simplified() turns each run of white space into one space, so the place where the help wraps
    // its lines does not matter.
    EXPECT_TRUE(QString::fromUtf8(r.out).simplified().contains(
        "Indelingen: 1 een maand (liggend), 2 een maand met memo-ruimte, 3 twee maanden, 4 vier maanden (liggend), "
        "5 acht maanden, 6 twaalf maanden staand, 7 twaalf maanden liggend."))
        << r.out.constData();
    EXPECT_TRUE(QString::fromUtf8(r.out).simplified().contains("de indeling, 1 t/m 7; standaard 1"));
}

TEST_F(PrintCli, EveryLayoutGivesOnePageInItsOrientation)
{
    for (int layout = 1; layout <= 7; ++layout) {
        SCOPED_TRACE(layout);
        const QString out = dir.filePath(QStringLiteral("l%1.pdf").arg(layout));
        const CliResult r = RunCli({"print", "--layout", QString::number(layout), "--month", "2015-11", "-o", out});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QString info = Tool("pdfinfo", {out});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Wendeldag\\n")));
        const bool landscape = layout == 1 || layout == 4 || layout == 7;
        EXPECT_TRUE(info.contains(landscape ? "842 x 595 pts (A4)" : "595 x 842 pts (A4)")) << info.toStdString();
        // The months of the page, in Dutch, and the credit text.
        const QString text = Tool("pdftotext", {out, "-"});
        EXPECT_TRUE(text.contains("NOVEMBER"));
        // The page starts in November 2015, so the number of months decides which names appear.
        // Layout 3 holds two months and reaches December; layout 4 holds four and reaches
        // February; layouts 6 and 7 hold twelve and end in October 2016. Layout 5, with eight,
        // stops at June and so must not show October.
        EXPECT_EQ(text.contains("DECEMBER"), layout >= 3);
        EXPECT_EQ(text.contains("FEBRUARI"), layout >= 4);
        EXPECT_EQ(text.contains("OKTOBER"), layout >= 6);
        EXPECT_TRUE(text.contains("Wendeldag ploegenkalender"));
    }
    EXPECT_EQ(Entries().size(), 7); // no temporary files left behind
}

TEST_F(PrintCli, MonoPrintsTeamCodesOneTeamPrintsItsCaption)
{
    const QString colour = dir.filePath("c.pdf"), mono = dir.filePath("m.pdf"), team = dir.filePath("t.pdf");
    ASSERT_EQ(RunCli({"print", "--layout", "1", "--month", "2015-11", "-o", colour}).status, 0);
    ASSERT_EQ(RunCli({"print", "--layout", "1", "--month", "2015-11", "--mono", "-o", mono}).status, 0);
    ASSERT_EQ(RunCli({"print", "--layout", "1", "--month", "2015-11", "--team", "groen", "--mono", "-o", team}).status,
              0);
    // The word boundaries matter: without them "gr" would match inside "groen" in the caption that
    // the one-team page prints.
    const QRegularExpression codes("\\b(rd|wt|gl|gr|bl)\\b");
    EXPECT_FALSE(Tool("pdftotext", {colour, "-"}).contains(codes));
    EXPECT_TRUE(Tool("pdftotext", {mono, "-"}).contains(codes));
    const QString t = Tool("pdftotext", {team, "-"});
    EXPECT_TRUE(t.contains("Rooster voor groen"));
    EXPECT_FALSE(t.contains(codes));
}

TEST_F(PrintCli, BadInputFailsWithOneLineAndNoFile)
{
    const QString out = dir.filePath("x.pdf");
    // Each row is tried by itself. The two rows at the end have a valid layout and a valid month
    // that do not go together: twelve months from January 9999 would include December, and so
    // would two months from November.
    const QList<QStringList> cases = {
        {"--layout", "0"},
        {"--layout", "8"},
        {"--month", "2015-13"},
        {"--month", "9999-12"},
        {"--month", "0001-01"},
        {"--team", "paars"},
        {"--start", "schuin"},
        {"--resolution", "10"},
        {"--layout", "6", "--month", "9999-01"}, // would run past November 9999
        {"--layout", "3", "--month", "9999-11"},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        // The rows share one output path, and the folder is checked after each run, so a stray
        // file is reported under the row that made it.
        const CliResult r = RunCli(QStringList{"print"} + c + QStringList{"-o", out});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("wendeldag-cli: ")) << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
        EXPECT_TRUE(Entries().isEmpty()) << Entries().join(' ').toStdString();
    }
    EXPECT_EQ(RunCli({"print", "--layout", "1"}).status, 2);
    // Status 2 stands for arguments that are refused, status 1 for a run that started and then
    // failed, here because the folder geen/map does not exist.
    EXPECT_EQ(RunCli({"print", "-o", dir.filePath("geen/map/x.pdf")}).status, 1); // fails while running
    // The last month that still fits.
    EXPECT_EQ(RunCli({"print", "--layout", "3", "--month", "9999-10", "-o", out}).status, 0);
}

TEST_F(PrintCli, ExistingFileIsReplacedWhole)
{
    const QString out = dir.filePath("o.pdf");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("oud");
    f.close();
    ASSERT_EQ(RunCli({"print", "--layout", "7", "--start", "landscape", "--resolution", "600", "-o", out}).status, 0);
    EXPECT_TRUE(Tool("pdfinfo", {out}).contains("842 x 595 pts (A4)"));
    // Comparing the whole list proves two things: the old name is still in use, and no temporary
    // file stands beside it.
    EXPECT_EQ(Entries(), QStringList{"o.pdf"});
}

} // namespace
