// Every writing subcommand against every kind of output target: the exit status, the one
// message line, the target's bytes and the folder's listing afterwards.
#include "support/files.h"
#include "support/run_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One subcommand with its arguments up to the target. Tests compare only the prefix in magic, not
// the whole output.
struct Writer {
    const char* name;
    QStringList args; // before "-o TARGET"
    QByteArray magic; // how its output starts
};

const QList<Writer>& Writers()
{
    // The shell-based tests join these arguments with blanks and paste them into a script
    // unquoted, so no argument may contain a blank or a character the shell treats specially.
    static const QList<Writer> writers = {
        {"render", {"render", "--month", "2024-03", "--size", "444x300"}, QByteArray("\x89PNG\r\n", 6)},
        {"print", {"print", "--layout", "1", "--month", "2024-03", "--resolution", "72"}, "%PDF-"},
        {"ics", {"ics", "--team", "groen", "--from", "2024-01-01", "--to", "2024-12-31"}, "BEGIN:VCALENDAR\r\n"},
    };
    return writers;
}

// Hidden entries are included so that a leftover temporary file with a dot name shows up, and
// system entries so that a FIFO does. Sorting makes the result comparable with a fixed list.
QStringList Listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t Mode(const QString& path)
{
    // lstat describes a link itself, not what it points to. For a path that does not exist the
    // zeroes remain, so a mode or FIFO check on it fails.
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

QByteArray Message(const QString& path, const char* reason)
{
    return "wendeldag-cli: kan '" + QFile::encodeName(path) + "' niet schrijven: " + reason + "\n";
}

// The target folder sits one level down in the temporary folder. Error files and the shared folder
// go beside it, so they do not turn up in the listings of dir.
struct OutputTargets : ::testing::Test {
    QTemporaryDir tmp;
    QString dir;
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + "/uit";
        ASSERT_TRUE(QDir().mkdir(dir));
    }
    void Clear()
    {
        QDir d(dir);
        d.removeRecursively();
        QDir().mkdir(dir);
    }
};

// One case: prepares the folder, gives the target, checks what is left.
struct Case {
    const char* what;
    std::function<QString(const QString& dir)> prepare; // returns the target
    int status;
    const char* reason; // nullptr on success
    std::function<void(const QString& dir, const QString& target, const Writer& w, const CliResult& r)> check;
};

TEST_F(OutputTargets, EveryWriterOnEveryTarget)
{
    const QByteArray old = "vorige inhoud, blijft staan";
    // 255 ASCII characters are 255 bytes, the longest name common Linux file systems accept. A
    // temporary name made by lengthening this one would not fit. One more n gives the refused 256.
    const QString longName(255, u'n');
    const QList<Case> cases = {
        {"new file", [](const QString& d) { return d + "/nieuw"; }, 0, nullptr,
         [](const QString& d, const QString& t, const Writer& w, const CliResult&) {
             EXPECT_TRUE(ReadFile(t).startsWith(w.magic));
             // 0666 with the bits of 022 removed is 0644. The mask 07777 drops the file type bits
             // that Mode also returns.
             EXPECT_EQ(Mode(t) & 07777, 0644u); // the test runs with umask 022
             EXPECT_EQ(Listing(d), QStringList{"nieuw"});
         }},
        {"existing file keeps its mode",
         [&](const QString& d) {
             WriteFile(d + "/oud", old);
             // This makes 0640, which differs from the 0644 a new file gets under umask 022, so a
             // replacement that loses the old mode is noticed.
             QFile::setPermissions(d + "/oud",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
             return d + "/oud";
         },
         0, nullptr,
         [](const QString& d, const QString& t, const Writer& w, const CliResult&) {
             EXPECT_TRUE(ReadFile(t).startsWith(w.magic));
             EXPECT_EQ(Mode(t) & 07777, 0640u);
             EXPECT_EQ(Listing(d), QStringList{"oud"});
         }},
        {"read-only file",
         [&](const QString& d) {
             WriteFile(d + "/alleen", old);
             // 0440 in a folder that stays writable: a rename could still put a new file here, so
             // the refusal depends on the file's own mode.
             QFile::setPermissions(d + "/alleen", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             return d + "/alleen";
         },
         1, "het bestand is alleen-lezen",
         [&](const QString& d, const QString& t, const Writer&, const CliResult&) {
             EXPECT_EQ(ReadFile(t), old);
             EXPECT_EQ(Listing(d), QStringList{"alleen"});
         }},
        {"own link",
         [&](const QString& d) {
             QDir(d).mkdir("echt");
             WriteFile(d + "/echt/doel", old);
             QFile::link("echt/doel", d + "/link");
             return d + "/link";
         },
         0, nullptr,
         [](const QString& d, const QString& t, const Writer& w, const CliResult&) {
             EXPECT_TRUE(QFileInfo(t).isSymLink());
             // The bytes must arrive behind the link while the link stays a link. The listing of
             // echt also catches a temporary file left beside the real one.
             EXPECT_TRUE(ReadFile(d + "/echt/doel").startsWith(w.magic));
             EXPECT_EQ(Listing(d), (QStringList{"echt", "link"}));
             EXPECT_EQ(Listing(d + "/echt"), QStringList{"doel"});
         }},
        {"standard output", [](const QString&) { return QStringLiteral("-"); }, 0, nullptr,
         [](const QString& d, const QString&, const Writer& w, const CliResult& r) {
             EXPECT_TRUE(r.out.startsWith(w.magic));
             EXPECT_TRUE(Listing(d).isEmpty());
         }},
        {"255-byte name", [&](const QString& d) { return d + "/" + longName; }, 0, nullptr,
         [&](const QString& d, const QString& t, const Writer& w, const CliResult&) {
             EXPECT_TRUE(ReadFile(t).startsWith(w.magic));
             EXPECT_EQ(Listing(d), QStringList{longName});
         }},
        {"256-byte name", [&](const QString& d) { return d + "/" + longName + "n"; }, 1, "de naam is te lang",
         [](const QString& d, const QString&, const Writer&, const CliResult&) { EXPECT_TRUE(Listing(d).isEmpty()); }},
        {"missing folder", [](const QString& d) { return d + "/geen/x"; }, 1, "de map bestaat niet",
         [](const QString& d, const QString&, const Writer&, const CliResult&) { EXPECT_TRUE(Listing(d).isEmpty()); }},
        {"folder",
         [](const QString& d) {
             QDir(d).mkdir("map");
             return d + "/map";
         },
         1, "het is een map",
         [](const QString& d, const QString&, const Writer&, const CliResult&) {
             EXPECT_EQ(Listing(d), QStringList{"map"});
             EXPECT_TRUE(Listing(d + "/map").isEmpty());
         }},
    };
    ::umask(022);
    // Nine cases for each of three writers make 27 runs. The umask set above is inherited by child
    // processes, and the 0644 check rests on it.
    for (const Writer& w : Writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.what);
            // The checks compare complete listings, so whatever the previous case left has to go
            // first.
            Clear();
            const QString target = c.prepare(dir);
            const CliResult r = RunCli(w.args + QStringList{"-o", target});
            EXPECT_EQ(r.status, c.status) << r.err.constData();
            EXPECT_EQ(r.err, c.reason ? Message(target, c.reason) : QByteArray());
            c.check(dir, target, w, r);
        }
    }
}

TEST_F(OutputTargets, FifoIsWrittenInto)
{
    const QString fifo = dir + "/pijp";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        QByteArray got;
        // Opening a FIFO for writing blocks until someone opens it for reading, so the reader runs
        // in its own thread, started before the command. It reaches the end of the data when the
        // writer closes the FIFO; got may be read only after wait.
        QThread* reader = QThread::create([&] { got = ReadFile(fifo); });
        reader->start();
        const CliResult r = RunCli(w.args + QStringList{"-o", fifo});
        reader->wait();
        delete reader;
        EXPECT_EQ(r.status, 0) << r.err.constData();
        EXPECT_TRUE(got.startsWith(w.magic));
        EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
        EXPECT_EQ(Listing(dir), QStringList{"pijp"});
    }
}

// Another user plants cal -> victim's file in a shared sticky folder before the victim (root
// here) writes cal: refused whatever /proc/sys/fs/protected_symlinks says, the file untouched.
TEST_F(OutputTargets, LinkPlantedByAnotherUserIsRefused)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "needs root and setpriv to plant a link as another user";
    const QString shared = tmp.path() + "/gedeeld", victim = dir + "/belangrijk.txt";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // QTemporaryDir creates its folder with mode 0700, and without this the other user could not
    // pass through it to gedeeld.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    WriteFile(victim, "van het slachtoffer");
    QProcess ln;
    // ln itself runs under uid 54321, so that the link belongs to someone other than the user
    // running the command. Numeric ids need no account on the machine.
    ln.start("setpriv", {"--reuid=54321", "--regid=54321", "--clear-groups", "ln", "-s", victim, shared + "/cal"});
    ASSERT_TRUE(ln.waitForFinished() && ln.exitCode() == 0) << ln.readAllStandardError().constData();
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const CliResult r = RunCli(w.args + QStringList{"-o", shared + "/cal"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  Message(shared + "/cal",
                          "het is een symbolische koppeling van een andere gebruiker in een gedeelde map; "
                          "die wordt niet gevolgd"));
        EXPECT_EQ(ReadFile(victim), "van het slachtoffer");
        EXPECT_EQ(Listing(shared), QStringList{"cal"});
        EXPECT_EQ(Listing(dir), QStringList{"belangrijk.txt"});
    }
}

// Runs a shell script as root in a private mount namespace; skips visibly where that is not
// possible. $1 is wendeldag-cli.
QString InPrivateMounts(const QString& script, bool* skipped)
{
    *skipped = true;
    // Callers must test skipped before using the result: it stays true until the probe has shown
    // that a mount namespace can be made.
    if (::geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty())
        return {};
    // Being root is not enough, since a container may withhold the right to make namespaces.
    // Running true in one tries it without side effects.
    QProcess probe;
    probe.start("unshare", {"-m", "true"});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        return {};
    *skipped = false;
    QProcess p;
    // The word sh after the script becomes $0 and the path $1. Private propagation keeps the
    // script's mounts out of the surrounding system, and they disappear with its last process.
    p.start("unshare", {"-m", "--propagation", "private", "sh", "-c", script, "sh", CliPath()});
    p.waitForFinished(300000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A disk that fills up while the file is written: the old file is kept and nothing else is
// left; the message says the disk is full.
TEST_F(OutputTargets, FullDiskKeepsTheOldFile)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const QString args = w.args.join(' ');
        // With 4 KiB pages the 8 KiB tmpfs has room for two, and keep occupies one. set -e stops
        // the script if the preparation fails; set +e lets it continue past the failing command to
        // report the status. The mount is visible only inside the namespace, so content and
        // listing are echoed, and the message goes to err outside the full tmpfs. tr turns line
        // ends into blanks, hence "keep " with a blank in the check below.
        const QString script
            = QStringLiteral("set -e; mount -t tmpfs -o size=8k tmpfs '%1'; printf oud > '%1/keep'; "
                             "set +e; \"$1\" %2 -o '%1/keep' 2>'%3/err'; echo \"status=$?\"; "
                             "echo \"inhoud=$(cat '%1/keep')\"; echo \"lijst=$(ls -A '%1' | tr '\\n' ' ')\"")
                  .arg(dir, args, tmp.path());
        bool skipped = false;
        const QString out = InPrivateMounts(script, &skipped);
        if (skipped)
            GTEST_SKIP() << "needs root and unshare -m for a tiny tmpfs";
        EXPECT_TRUE(out.contains("status=1\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("inhoud=oud\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("lijst=keep \n")) << out.toStdString();
        EXPECT_EQ(ReadFile(tmp.path() + "/err"), Message(dir + "/keep", "de schijf is vol"));
    }
}

// /dev/null, /dev/full and /dev/stdout as targets, on a private /dev of the test's own: the
// device nodes and the link are written into, never replaced.
TEST_F(OutputTargets, DevicesAreWrittenIntoNotReplaced)
{
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const QString args = w.args.join(' ');
        // The tmpfs hides the machine's own /dev, so a command that replaced a node would harm
        // only this copy. Device 1 3 is null and 1 7 is full, where writes fail as on a full disk.
        // For stdout the first %3 bytes are turned into hex, because PNG bytes are not text:
        // "%PDF-" is 5 bytes and gives 255044462d. No status is echoed for that pipe, as head
        // stops reading after those bytes. The first arg call fills %1 and %2, the second the
        // remaining %3.
        const QString script
            = QStringLiteral("set -e; mount -t tmpfs tmpfs /dev; mknod -m 666 /dev/null c 1 3; "
                             "mknod -m 666 /dev/full c 1 7; ln -s /proc/self/fd/1 /dev/stdout; set +e; "
                             "\"$1\" %1 -o /dev/null; echo \"null=$?\"; "
                             "\"$1\" %1 -o /dev/full 2>'%2/err'; echo \"full=$?\"; "
                             "echo \"stdout=$(\"$1\" %1 -o /dev/stdout | head -c %3 | od -An -tx1 | tr -d ' \\n')\"; "
                             "[ -c /dev/null ] && [ -c /dev/full ] && [ -L /dev/stdout ] && echo nodes=kept; "
                             "echo \"lijst=$(ls -A /dev | tr '\\n' ' ')\"")
                  .arg(args, tmp.path())
                  .arg(w.magic.size());
        bool skipped = false;
        const QString out = InPrivateMounts(script, &skipped);
        if (skipped)
            GTEST_SKIP() << "needs root and unshare -m for a private /dev";
        EXPECT_TRUE(out.contains("null=0\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("full=1\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("nodes=kept\n")) << out.toStdString();
        EXPECT_TRUE(out.contains("lijst=full null stdout \n")) << out.toStdString();
        EXPECT_EQ(ReadFile(tmp.path() + "/err"), Message("/dev/full", "de schijf is vol"));
        EXPECT_TRUE(out.contains("stdout=" + QString::fromLatin1(w.magic.toHex()) + "\n")) << out.toStdString();
    }
}

// Ctrl+C at any moment of a large print, from start-up to the rename: the old file stays as it
// was or the new one is whole, and nothing is added to the folder.
TEST_F(OutputTargets, InterruptedPrintLeavesNothing)
{
    const QString target = dir + "/jaar.pdf";
    int interrupted = 0;
    // Delays of 0, 15, 30 ms and so on move the signal through the run. The loop ends at the first
    // print that finishes normally, or at the latest after the round with 3015 ms, the first delay
    // above 3000.
    for (int delay = 0;; delay += 15) {
        SCOPED_TRACE(delay);
        WriteFile(target, "vorige versie");
        QProcess p;
        p.start(CliPath(), {"print", "--layout", "7", "--resolution", "2400", "-o", target});
        // processId is 0 for a process that is not running, and kill with 0 would signal the
        // test's own process group.
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(delay);
        ::kill(pid_t(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QByteArray bytes = ReadFile(target);
        // A PDF ends with %%EOF, possibly followed by a line end, which trimmed removes. A file
        // cut off halfway lacks it.
        const bool whole = bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
        if (p.exitStatus() == QProcess::CrashExit) {
            ++interrupted; // before the rename the old file, after it the new one
            EXPECT_TRUE(bytes == "vorige versie" || whole);
        } else {
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_TRUE(whole);
        }
        EXPECT_EQ(Listing(dir), QStringList{"jaar.pdf"});
        if (p.exitStatus() != QProcess::CrashExit || delay > 3000)
            break; // the print outran the signal: every moment before has been tried
    }
    // Without this the test would also pass if the very first print had outrun its signal.
    EXPECT_GT(interrupted, 0);
}

// Killed at the system call where a file takes its name: a new file never has a hidden name
// (it takes its own in one link, no rename), so the kill finds nothing to leave behind.
TEST_F(OutputTargets, NewFileTakesItsNameWithoutAHiddenOne)
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "needs strace to kill at a system call";
    const QString target = dir + "/nieuw.ics";
    QProcess p;
    // LeakSanitizer cannot look for leaks in a traced process; the sanitizer build would fail there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    p.setProcessEnvironment(env);
    // strace sends SIGKILL at a rename call, also in threads and child processes because of -f.
    // The trace goes to /dev/null, which leaves standard error to messages from strace and the
    // command. strace ends with the command's own status or signal, so the checks below see what
    // happened to the command.
    p.start(strace,
            {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
             "inject=rename,renameat,renameat2:signal=SIGKILL", CliPath(), "ics", "--team", "rood", "--from",
             "2026-01-01", "--to", "2026-01-31", "-o", target});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Both signs are needed for a skip: a missing target without a complaint from strace goes on
    // and fails below.
    if (!QFileInfo::exists(target) && p.readAllStandardError().contains("strace:"))
        GTEST_SKIP() << "strace cannot trace here";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(ReadFile(target).startsWith("BEGIN:VCALENDAR"));
    EXPECT_EQ(Listing(dir), QStringList{"nieuw.ics"});
}

} // namespace

namespace {

// Drawing needs no screen: whatever QT_QPA_PLATFORM names, render and print draw offscreen,
// without a word from Qt.
TEST(NoScreen, DrawingSubcommandsIgnoreTheNamedPlatform)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const char* platform : {"xcb", "wayland", "nosuchplatform"}) {
        for (const Writer& w : Writers()) {
            SCOPED_TRACE(std::string(platform) + " " + w.name);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", platform);
            // Replaces an inherited display, so that the xcb round does not use the screen the
            // test was started from.
            env.insert("DISPLAY", ":97");
            QProcess p;
            p.setProcessEnvironment(env);
            // Every round writes to the same name. The round before used another writer with a
            // different prefix, so an old file cannot satisfy the last check.
            p.start(CliPath(), w.args + QStringList{"-o", tmp.filePath("uit")});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_EQ(p.readAllStandardError(), QByteArray());
            EXPECT_TRUE(ReadFile(tmp.filePath("uit")).startsWith(w.magic));
        }
    }
}

} // namespace
