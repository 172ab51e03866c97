// The diary's files as wendeldag-cli meets them on real systems: the diary named as an output,
// data folders behind links, folders and disks that take no more, files planted by other
// users and a creation killed at the system call that gives the diary its name.
#include "diary/diary_csv.h"
#include "diary/diary_store.h"
#include "support/files.h"
#include "support/run_cli.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wd;
using namespace wd::diary;

namespace {

constexpr uid_t kOther = 54321; // a user of nobody's: its files are another user's

const QByteArray kCsv
    = "datum,soort,dienst,uren,tekst\r\n2026-03-02,Verlof,,8,zomer\r\n2026-03-03,Notitie,,,tandarts\r\n";
const QByteArray kMore = "datum,soort,dienst,uren,tekst\r\n2026-04-01,Ziek,,,griep\r\n";

// Runs a program (wendeldag-cli unless given) with the environment changed as asked.
CliResult Exec(const QString& program, const QStringList& args, const QMap<QString, QString>& env = {})
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    return RunProgram(program, args, e);
}

QStringList Names(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// An output named as the diary, however it is reached, is refused before anything is written.
TEST(DiaryFiles, OutputOntoTheDiaryIsRefused)
{
    QTemporaryDir d;
    const QMap<QString, QString> env{{"XDG_DATA_HOME", d.path()}};
    const QString in = d.filePath("in.csv"), diary = d.filePath("wendeldag/dagboek.sqlite");
    WriteFile(in, kCsv);
    ASSERT_EQ(Exec(CliPath(), {"diary", "import", in}, env).status, 0);
    ASSERT_TRUE(QFile::link(diary, d.filePath("koppeling")));
    ASSERT_EQ(::link(QFile::encodeName(diary).constData(), QFile::encodeName(d.filePath("hard")).constData()), 0);
    const QByteArray before = ReadFile(diary);
    const QStringList outputs = {diary, d.filePath("koppeling"), d.filePath("hard"), diary + "-wal",
                                 d.filePath("wendeldag/../wendeldag/dagboek.sqlite")};
    for (const QString& out : outputs) {
        for (const QStringList& args :
             {QStringList{"diary", "export", "-o", out},
              QStringList{"ics", "--team", "rood", "--from", "2026-01-01", "--to", "2026-01-31", "-o", out},
              QStringList{"diary", "export", "--diary", d.filePath("hard"), "-o", diary}}) {
            const CliResult r = Exec(CliPath(), args, env);
            EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains("is het dagboek zelf")) << r.err.constData();
        }
    }
    EXPECT_EQ(ReadFile(diary), before);
    EXPECT_EQ(Exec(CliPath(), {"diary", "list"}, env).out.count('\n'), 3);
    // Any other name is written as before.
    EXPECT_EQ(Exec(CliPath(), {"diary", "export", "-o", d.filePath("kopie.csv")}, env).status, 0);
}

// A data folder that is a link of the user's own (a dotfile set-up) holds the diary like any
// other: made through it, read through it, and found there by the next program.
TEST(DiaryFiles, DataFolderThroughTheUsersOwnLink)
{
    QTemporaryDir d;
    ASSERT_TRUE(QDir(d.path()).mkpath("echt/share"));
    ASSERT_TRUE(QDir(d.path()).mkpath("home/.local"));
    ASSERT_TRUE(QFile::link(d.filePath("echt/share"), d.filePath("home/.local/share")));
    ASSERT_TRUE(QFile::link(d.filePath("echt/share"), d.filePath("xdg")));
    const QString in = d.filePath("in.csv"), more = d.filePath("meer.csv");
    WriteFile(in, kCsv);
    WriteFile(more, kMore);
    const QMap<QString, QString> viaHome{{"HOME", d.filePath("home")}, {"XDG_DATA_HOME", ""}};
    const QMap<QString, QString> viaXdg{{"XDG_DATA_HOME", d.filePath("xdg")}};

    CliResult r = Exec(CliPath(), {"diary", "import", in}, viaHome);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(QFileInfo(d.filePath("echt/share/wendeldag/dagboek.sqlite")).isFile());
    r = Exec(CliPath(), {"diary", "import", more}, viaXdg);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    r = Exec(CliPath(), {"diary", "list"}, viaHome);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out.count('\n'), 4) << r.out.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    // The diary file itself as a link of the user's own.
    ASSERT_TRUE(QFile::link(d.filePath("echt/share/wendeldag/dagboek.sqlite"), d.filePath("mijn.sqlite")));
    r = Exec(CliPath(), {"diary", "import", more, "--diary", d.filePath("mijn.sqlite")});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("0 dagboekregels ingelezen, 1 ")) << r.out.constData();
}

// Another user's file under the name given to --diary in a shared sticky folder (/tmp) is
// neither read nor written, even by root; the user's own file there is used.
TEST(DiaryFiles, AnotherUsersFileInASharedFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user (chown)";
    QTemporaryDir d;
    const QString shared = d.filePath("gedeeld"), planted = d.filePath("gedeeld/dagboek.sqlite");
    ASSERT_TRUE(QDir(d.path()).mkdir("gedeeld"));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString in = d.filePath("in.csv");
    WriteFile(in, kCsv);
    ASSERT_EQ(Exec(CliPath(), {"diary", "import", in, "--diary", planted}).status, 0);
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), kOther, kOther), 0);
    ::chmod(QFile::encodeName(planted).constData(), 0666);
    const QByteArray before = ReadFile(planted);
    CliResult r = Exec(CliPath(), {"diary", "import", in, "--diary", planted});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("andere gebruiker")) << r.err.constData();
    r = Exec(CliPath(), {"diary", "list", "--diary", planted});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(planted), before);
    EXPECT_EQ(Names(shared), QStringList{"dagboek.sqlite"});
    // The same file as the user's own is the user's diary.
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 0, 0), 0);
    r = Exec(CliPath(), {"diary", "list", "--diary", planted});
    EXPECT_EQ(r.status, 0) << r.err.constData();
}

// A healthy diary in a folder the user may not write (0555): read, with the real cause named
// once, never written, and nothing made beside it. As another user, since root writes anyway.
TEST(DiaryFiles, HealthyDiaryInAReadOnlyFolderIsRead)
{
    const QString setpriv = Tool("setpriv");
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run as another user";
    QTemporaryDir d;
    ::chmod(QFile::encodeName(d.path()).constData(), 0755);
    const QString folder = d.filePath("map"), diary = d.filePath("map/dagboek.sqlite");
    ASSERT_TRUE(QDir(d.path()).mkdir("map"));
    const QString in = d.filePath("in.csv"), more = d.filePath("meer.csv");
    WriteFile(in, kCsv);
    WriteFile(more, kMore);
    ::chmod(QFile::encodeName(in).constData(), 0644);
    ::chmod(QFile::encodeName(more).constData(), 0644);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOther, kOther), 0);
    // A copy the other user can reach, wherever the build folder is (root's home is closed to it).
    const QString cli = d.filePath("wendeldag-cli");
    ASSERT_TRUE(QFile::copy(CliPath(), cli));
    ::chmod(QFile::encodeName(cli).constData(), 0755);
    const QStringList asOther
        = {"--reuid=" + QString::number(kOther), "--regid=" + QString::number(kOther), "--clear-groups", cli};
    CliResult r = Exec(setpriv, asOther + QStringList{"diary", "import", in, "--diary", diary});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    ASSERT_EQ(Names(folder), QStringList{"dagboek.sqlite"});
    ::chmod(QFile::encodeName(folder).constData(), 0555);

    r = Exec(setpriv, asOther + QStringList{"diary", "list", "--diary", diary});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(r.out.count('\n'), 3) << r.out.constData();
    EXPECT_TRUE(r.err.contains("alleen-lezen")) << r.err.constData();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    r = Exec(setpriv, asOther + QStringList{"stats", "--mine", "--year", "2026", "--diary", diary});
    EXPECT_TRUE(r.err.contains("noemt geen eigen ploeg")) << r.err.constData(); // read, not refused
    r = Exec(setpriv, asOther + QStringList{"diary", "import", more, "--diary", diary});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("alleen-lezen")) << r.err.constData();
    EXPECT_EQ(Names(folder), QStringList{"dagboek.sqlite"});
}

// A disk full to the last byte (a small tmpfs, in a mount namespace of the test's own): the
// diary is still read, a save names the full disk, a new diary leaves nothing behind, and
// once there is room again saving works.
TEST(DiaryFiles, FullDiskIsNamedAndTheDiaryStillRead)
{
    const QString unshare = Tool("unshare");
    if (::geteuid() != 0 || unshare.isEmpty())
        GTEST_SKIP() << "needs root and unshare for a private tmpfs";
    QTemporaryDir d;
    const QString in = d.filePath("in.csv"), more = d.filePath("meer.csv"), mnt = d.filePath("vol");
    WriteFile(in, kCsv);
    WriteFile(more, kMore);
    ASSERT_TRUE(QDir(d.path()).mkdir("vol"));
    const QString script = QStringLiteral(R"sh(
set -u
cli="$1"; mnt="$2"; in="$3"; more="$4"
mount -t tmpfs -o size=1m tmpfs "$mnt" || exit 77
"$cli" diary import "$in" --diary "$mnt/dagboek.sqlite" >/dev/null || { echo "first import failed"; exit 1; }
dd if=/dev/zero of="$mnt/vulling" bs=4096 2>/dev/null
dd if=/dev/zero of="$mnt/rest" bs=1 2>/dev/null
echo "== list"; "$cli" diary list --diary "$mnt/dagboek.sqlite" 2>&1; echo "status $?"
echo "== import"; "$cli" diary import "$more" --diary "$mnt/dagboek.sqlite" 2>&1; echo "status $?"
echo "== new"; "$cli" diary import "$more" --diary "$mnt/nieuw.sqlite" 2>&1; echo "status $?"
echo "== files"; ls -A "$mnt"
rm -f "$mnt/vulling" "$mnt/rest"
echo "== room"; "$cli" diary import "$more" --diary "$mnt/dagboek.sqlite" 2>&1; echo "status $?"
)sh");
    const CliResult r
        = Exec(unshare, {"-m", "--propagation", "private", "sh", "-c", script, "sh", CliPath(), mnt, in, more});
    if (r.status == 77)
        GTEST_SKIP() << "no tmpfs mount here: " << r.err.constData();
    ASSERT_EQ(r.status, 0) << r.out.constData() << r.err.constData();
    const QString out = QString::fromUtf8(r.out);
    const auto part = [&](const char* name) {
        const QString start = QStringLiteral("== ") + QLatin1String(name) + QLatin1Char('\n');
        const int from = out.indexOf(start) + start.size();
        return out.mid(from, out.indexOf(QStringLiteral("== "), from) - from);
    };
    EXPECT_TRUE(part("list").contains("2026-03-03,Notitie,,,tandarts")) << out.toStdString();
    EXPECT_TRUE(part("list").endsWith("status 0\n")) << out.toStdString();
    EXPECT_TRUE(part("import").contains("de schijf is vol")) << out.toStdString();
    EXPECT_TRUE(part("import").endsWith("status 1\n")) << out.toStdString();
    EXPECT_TRUE(part("new").contains("de schijf is vol")) << out.toStdString();
    EXPECT_FALSE(part("files").contains("nieuw")) << out.toStdString();
    EXPECT_FALSE(part("files").contains(".dagboek")) << out.toStdString();
    EXPECT_TRUE(out.mid(out.indexOf("== room")).contains("1 dagboekregel ingelezen")) << out.toStdString();
}

// Killed at the very system call that gives a new diary its name: the hidden temporary file
// stays for the moment, the next save clears it and makes the diary. A temporary file that a
// running save holds, another user's, or a name not of that form is left alone.
TEST(DiaryFiles, CreationKilledAtItsRenameLeavesNothingForGood)
{
    const QString strace = Tool("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "needs strace to kill at a system call";
    QTemporaryDir d;
    const QString folder = d.filePath("wendeldag"), diary = d.filePath("wendeldag/dagboek.sqlite");
    const QString in = d.filePath("in.csv");
    WriteFile(in, kCsv);
    // Whichever call takes the name: a rename that never replaces, or a hard link.
    CliResult r
        = Exec(strace,
               {"-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat2,link,linkat", "-e",
                "inject=renameat2,link,linkat:signal=SIGKILL", CliPath(), "diary", "import", in, "--diary", diary});
    if (!QFileInfo::exists(folder) && r.err.contains("strace:"))
        GTEST_SKIP() << "strace cannot trace here: " << r.err.constData();
    ASSERT_NE(r.status, 0) << "not killed";
    QStringList left = Names(folder);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(left[0].startsWith(".dagboek.sqlite-")) << left[0].toStdString();

    // Left alone: one held by a running save (its lock), one of another user's, one of another form.
    const QString held = folder + "/.dagboek.sqlite-Held01", odd = folder + "/.dagboek.sqlite-kort";
    WriteFile(held, "bezig");
    WriteFile(odd, "iets anders");
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const QString foreign = folder + "/.dagboek.sqlite-Ander1";
    WriteFile(foreign, "van een ander");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), kOther, kOther), 0);
    }

    r = Exec(CliPath(), {"diary", "import", in, "--diary", diary});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    ::close(fd);
    QStringList expected = {".dagboek.sqlite-Held01", ".dagboek.sqlite-kort", "dagboek.sqlite"};
    if (root)
        expected.insert(0, ".dagboek.sqlite-Ander1");
    EXPECT_EQ(Names(folder).join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(Exec(CliPath(), {"diary", "list", "--diary", diary}).out.count('\n'), 3);
}
