// wendeldag-cli render: the image it writes and the way it refuses bad input.
#include "support/run_cli.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The offscreen platform warns about an unset XDG_RUNTIME_DIR when the GUI application starts;
// that line is Qt's, not the command's.
QByteArray OwnErrors(const QByteArray& err)
{
    QByteArray out;
    for (const QByteArray& line : err.split('\n'))
        if (!line.isEmpty() && !line.startsWith("QStandardPaths: "))
            out += line + '\n';
    return out;
}

TEST(CliRender, WritesTheSheetAsPng)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("jan2000.png");
    const CliResult r = RunCli({"render", "--month", "2000-01", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QImage image(out, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(888, 600));
    EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 96);
    // 1 January 2000's morning bar is green, the week band silver, the corner white (no logo).
    EXPECT_EQ(image.pixel(162, 460), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(760, 510), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(870, 590), qRgb(255, 255, 255));

    // One team: no bars, and a bigger size is honoured.
    const QString team = dir.filePath("team.png");
    const CliResult t = RunCli({"render", "--month", "2000-01", "--size", "1001x333", "--team", "groen", "-o", team});
    ASSERT_EQ(t.status, 0) << t.err.constData();
    QImage teamImage(team, "PNG");
    EXPECT_EQ(teamImage.size(), QSize(1001, 333));
    int green = 0;
    for (int y = 0; y < teamImage.height(); ++y)
        for (int x = 0; x < teamImage.width(); ++x)
            green += teamImage.pixel(x, y) == qRgb(0, 128, 0);
    EXPECT_EQ(green, 0);
}

TEST(CliRender, BadInputGivesOneLineStatusTwoAndNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("x.png");
    const QStringList cases[] = {
        {"render", "--month", "0001-01", "-o", out},
        {"render", "--month", "9999-12", "-o", out},
        {"render", "--month", "2000-13", "-o", out},
        {"render", "--month", "2000-1", "-o", out},
        {"render", "--month", "januari", "-o", out},
        {"render", "--size", "0x600", "-o", out},
        {"render", "--size", "888x0", "-o", out},
        {"render", "--size", "16385x10", "-o", out},
        {"render", "--size", "10x16385", "-o", out},
        {"render", "--size", "888*600", "-o", out},
        {"render", "--team", "paars", "-o", out},
        {"render", "--team", "Rood", "-o", out},
        {"render", "--bogus", "-o", out},
        {"render", "extra", "-o", out},
        {"render", "--month", "2000-01"},
        // Targets that cannot be written fail while running (status 1): output_targets_test.cpp.
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        const QByteArray err = OwnErrors(r.err);
        EXPECT_TRUE(err.startsWith("wendeldag-cli: ")) << r.err.constData();
        EXPECT_EQ(err.count('\n'), 1) << r.err.constData();
        EXPECT_FALSE(QFile::exists(out));
    }
    // Nothing else was left in the directory (no temporary file of a failed save).
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(CliRender, AFailedRunKeepsAnExistingFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("keep.png");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const CliResult r = RunCli({"render", "--team", "paars", "-o", out});
    EXPECT_EQ(r.status, 2);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST(CliRender, HelpNamesTheOptionsAndTheDutchNames)
{
    const CliResult r = RunCli({"render", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"--month", "--size", "--team", "-o", "Nederlands"})
        EXPECT_TRUE(r.out.contains(word)) << word;
}

} // namespace
