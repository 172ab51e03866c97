// The single-instance guard, driven through real processes of tests/app/instance_probe.
#include "single_instance/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kTitle = QStringLiteral("Wendeldag Tolvar Brakmonde");
// Generous upper bounds on waits; the guard's own limits are a few seconds.
constexpr int kWaitMs = 20000;

// One running probe with its collected standard output.
class Probe {
public:
    explicit Probe(const QString& title, const QString& dir, const QProcessEnvironment& env = {},
                   std::function<void()> inChild = {})
    {
        if (inChild)
            process_.setChildProcessModifier(inChild);
        QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(e);
        process_.setProgram(QStringLiteral(WD_BIN_DIR "/instance_probe"));
        process_.setArguments({title, dir});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
    }
    ~Probe()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    // Waits until the probe has printed `line` `count` times, or has ended.
    bool waitFor(const QByteArray& line, int count = 1)
    {
        return waitUntil([&] { return lines().count(line) >= count; });
    }
    template <typename Done> bool waitUntil(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            collect();
            if (done())
                return true;
            if (process_.state() == QProcess::NotRunning || clock.elapsed() > kWaitMs)
                return false;
            process_.waitForReadyRead(100);
        }
    }
    // The role line, waiting for it.
    QByteArray role()
    {
        waitUntil([&] { return !lines().isEmpty(); });
        return lines().value(0);
    }
    QString socketPath()
    {
        QString path;
        waitUntil([&] {
            for (const QByteArray& l : lines())
                if (l.startsWith("socket ")) {
                    path = QString::fromUtf8(l.mid(7));
                    return true;
                }
            return false;
        });
        return path;
    }
    void send(const QByteArray& command) { process_.write(command + '\n'); }
    // Ends within the wait bound with status 0.
    bool endsCleanly()
    {
        const bool ended = process_.waitForFinished(kWaitMs);
        collect();
        return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    QProcess& process() { return process_; }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> all = output_.split('\n');
        all.removeLast(); // the part after the last newline is not a whole line yet
        return all;
    }

private:
    void collect() { output_ += process_.readAllStandardOutput(); }
    QProcess process_;
    QByteArray output_;
};

mode_t ModeOf(const QString& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString runDir() const { return tmp_.filePath(QStringLiteral("run")); }
    QTemporaryDir tmp_;
};

// Simultaneous starts in a fresh folder, and over the lock and socket of a killed primary
// (where every start finds the stale lock and wants to remove it at once).
class SimultaneousStartsTest : public SingleInstanceTest, public ::testing::WithParamInterface<bool> { };

TEST_P(SimultaneousStartsTest, ThirtyStartsGiveExactlyOnePrimary)
{
    if (GetParam()) {
        Probe crashed(kTitle, runDir());
        ASSERT_EQ(crashed.role(), "primary");
        crashed.process().kill();
        ASSERT_TRUE(crashed.process().waitForFinished(kWaitMs));
    }
    constexpr int kStarts = 30;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < kStarts; ++i)
        probes.push_back(std::make_unique<Probe>(kTitle, runDir()));

    Probe* primary = nullptr;
    int secondaries = 0;
    for (auto& p : probes) {
        const QByteArray role = p->role();
        if (role == "primary") {
            EXPECT_EQ(primary, nullptr) << "two primaries";
            primary = p.get();
        } else {
            EXPECT_EQ(role, "secondary");
            EXPECT_TRUE(p->endsCleanly());
            ++secondaries;
        }
    }
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(secondaries, kStarts - 1);
    // Every other start was answered by the one primary.
    EXPECT_TRUE(primary->waitFor("activated", kStarts - 1));
    EXPECT_TRUE(primary->running());
    primary->send("quit");
    EXPECT_TRUE(primary->endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(FreshOrStale, SimultaneousStartsTest, ::testing::Bool(),
                         [](const auto& paramInfo) { return paramInfo.param ? "OverStaleLock" : "Fresh"; });

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirstAndRestoresItWhenMinimised)
{
    Probe first(kTitle, runDir());
    ASSERT_EQ(first.role(), "primary");
    first.send("minimise");
    ASSERT_TRUE(first.waitFor("minimised"));

    Probe second(kTitle, runDir());
    EXPECT_EQ(second.role(), "secondary");
    EXPECT_TRUE(second.endsCleanly());
    EXPECT_TRUE(first.waitFor("activated"));
    first.send("state");
    EXPECT_TRUE(first.waitFor("normal"));
    first.send("quit");
    EXPECT_TRUE(first.endsCleanly());
}

TEST_F(SingleInstanceTest, KilledPrimaryLeavesNothingThatBlocksTheNextStart)
{
    QString socket;
    {
        Probe crashed(kTitle, runDir());
        ASSERT_EQ(crashed.role(), "primary");
        socket = crashed.socketPath();
        crashed.process().kill(); // SIGKILL: no clean-up at all
        ASSERT_TRUE(crashed.process().waitForFinished(kWaitMs));
    }
    // The stale socket and lock are really there.
    ASSERT_TRUE(QFileInfo::exists(socket));
    ASSERT_TRUE(QFileInfo::exists(socket + ".lock"));

    Probe next(kTitle, runDir());
    EXPECT_EQ(next.role(), "primary");
    Probe third(kTitle, runDir());
    EXPECT_EQ(third.role(), "secondary");
    EXPECT_TRUE(third.endsCleanly());
    EXPECT_TRUE(next.waitFor("activated"));
    next.send("quit");
    EXPECT_TRUE(next.endsCleanly());
    // A clean end removes both.
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_FALSE(QFileInfo::exists(socket + ".lock"));
}

TEST_F(SingleInstanceTest, FrozenPrimaryMakesTheNextStartGiveUpWithoutAWindow)
{
    Probe frozen(kTitle, runDir());
    ASSERT_EQ(frozen.role(), "primary");
    ASSERT_EQ(::kill(frozen.pid(), SIGSTOP), 0);

    QElapsedTimer clock;
    clock.start();
    Probe second(kTitle, runDir());
    EXPECT_EQ(second.role(), "unreachable");
    EXPECT_TRUE(second.endsCleanly());
    // Nothing after the role line: it never reached the window part.
    EXPECT_EQ(second.lines().size(), 1);
    std::printf("gave up after %lld ms\n", static_cast<long long>(clock.elapsed()));

    ASSERT_EQ(::kill(frozen.pid(), SIGCONT), 0);
    EXPECT_TRUE(frozen.running());
    frozen.send("quit");
    EXPECT_TRUE(frozen.endsCleanly());
}

TEST_F(SingleInstanceTest, StartWhilePrimaryQuitsEndsWithOneRunningInstance)
{
    Probe quitting(kTitle, runDir());
    ASSERT_EQ(quitting.role(), "primary");
    quitting.send("quit-slow");
    ASSERT_TRUE(quitting.waitFor("quitting"));

    // Arrives while the old one still listens (and refuses), then while it holds only the lock.
    Probe next(kTitle, runDir());
    EXPECT_EQ(next.role(), "primary");
    EXPECT_TRUE(quitting.endsCleanly());
    EXPECT_FALSE(quitting.lines().contains("activated"));
    EXPECT_TRUE(next.running());

    Probe check(kTitle, runDir());
    EXPECT_EQ(check.role(), "secondary");
    EXPECT_TRUE(next.waitFor("activated"));
    next.send("quit");
    EXPECT_TRUE(next.endsCleanly());
}

TEST_F(SingleInstanceTest, FolderAndSocketArePrivateToTheUser)
{
    Probe first(kTitle, runDir());
    ASSERT_EQ(first.role(), "primary");
    const QString socket = first.socketPath();
    EXPECT_EQ(QFileInfo(socket).absolutePath(), runDir());
    const mode_t folder = ModeOf(runDir());
    EXPECT_TRUE(S_ISDIR(folder));
    EXPECT_EQ(folder & 0777, 0700u);
    const mode_t sock = ModeOf(socket);
    EXPECT_TRUE(S_ISSOCK(sock));
    EXPECT_EQ(sock & 077, 0u) << std::oct << sock;
    first.send("quit");
    EXPECT_TRUE(first.endsCleanly());
}

// An environment without a runtime folder, with `home` as the user's home.
QProcessEnvironment WithoutRuntime(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_STATE_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

// A runtime folder that others can enter, or a link planted in its place, is never used:
// the guard moves to a private folder under the user's home (state, then cache), and when
// neither is private the calendar runs without a guard.
TEST_F(SingleInstanceTest, FolderThatIsNotPrivateIsNotUsed)
{
    const QString loose = tmp_.filePath(QStringLiteral("loose"));
    ASSERT_TRUE(QDir().mkdir(loose));
    ASSERT_TRUE(QFile::setPermissions(loose,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString home = tmp_.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    const QProcessEnvironment env = WithoutRuntime(home);
    const QString state = home + QStringLiteral("/.local/state/wendeldag");
    const QString cache = home + QStringLiteral("/.cache/wendeldag");

    {
        Probe first(kTitle, loose, env);
        ASSERT_EQ(first.role(), "primary");
        EXPECT_EQ(QFileInfo(first.socketPath()).absolutePath(), state);
        EXPECT_EQ(ModeOf(state) & 0777, 0700u);
        first.send("quit");
        EXPECT_TRUE(first.endsCleanly());
    }

    // Now a link sits where the state folder would be: the cache folder is used.
    ASSERT_TRUE(QDir(state).removeRecursively());
    ASSERT_TRUE(QFile::link(loose, state));
    {
        Probe second(kTitle, loose, env);
        ASSERT_EQ(second.role(), "primary");
        EXPECT_EQ(QFileInfo(second.socketPath()).absolutePath(), cache);
        second.send("quit");
        EXPECT_TRUE(second.endsCleanly());
    }

    // And a folder others may write on the way to the cache folder: no guard at all.
    ASSERT_TRUE(QDir(cache).removeRecursively());
    ASSERT_EQ(::chmod(QFile::encodeName(home + "/.cache").constData(), 0777), 0);
    Probe unguarded(kTitle, loose, env);
    EXPECT_EQ(unguarded.role(), "unguarded");
    EXPECT_TRUE(QDir(loose).isEmpty()) << "wrote into a folder others can read";
    EXPECT_FALSE(QFileInfo::exists(cache));
    unguarded.send("quit");
    EXPECT_TRUE(unguarded.endsCleanly());
}

// Without a runtime folder, what another user prepares in the shared temporary folder (the
// folder or a link where a guard once looked) does not switch the guard off: the second start
// still finds the first.
TEST_F(SingleInstanceTest, NothingInTheTemporaryFolderSwitchesTheGuardOff)
{
    const QString shared = tmp_.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString planted = shared + QStringLiteral("/wendeldag-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkdir(planted));
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0777), 0);
    if (::geteuid() == 0) { // made by another user, as an attacker would
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 54321, 54321), 0);
    }
    // Where Qt would make a runtime folder when none is set.
    if (const passwd* me = ::getpwuid(::geteuid()))
        QFile::link(planted, shared + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me->pw_name));
    const QString home = tmp_.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    QProcessEnvironment env = WithoutRuntime(home);
    env.insert(QStringLiteral("TMPDIR"), shared);

    Probe first(kTitle, QString(), env);
    ASSERT_EQ(first.role(), "primary");
    Probe second(kTitle, QString(), env);
    EXPECT_EQ(second.role(), "secondary");
    EXPECT_TRUE(first.waitFor("activated"));
    EXPECT_TRUE(QDir(planted).isEmpty());
    first.send("quit");
    EXPECT_TRUE(first.endsCleanly());
}

// Needs root to start a probe as another user.
TEST_F(SingleInstanceTest, AnotherUsersInstanceIsNotCounted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process as another user";
    constexpr uid_t kOther = 65534; // nobody
    QTemporaryDir theirHome;
    ASSERT_TRUE(theirHome.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(theirHome.path()).constData(), kOther, kOther), 0);
    const QProcessEnvironment env = WithoutRuntime(theirHome.path());

    Probe mine(kTitle, runDir());
    ASSERT_EQ(mine.role(), "primary");
    // The other user is pointed at this user's folder too: it may not use it.
    Probe theirs(kTitle, runDir(), env, [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0)
            ::_exit(3);
    });
    EXPECT_EQ(theirs.role(), "primary");
    EXPECT_EQ(QFileInfo(theirs.socketPath()).absolutePath(), theirHome.path() + "/.local/state/wendeldag");
    theirs.send("quit");
    EXPECT_TRUE(theirs.endsCleanly());
    mine.send("quit");
    EXPECT_TRUE(mine.endsCleanly());
    EXPECT_FALSE(mine.lines().contains("activated"));
}

TEST_F(SingleInstanceTest, GarbageOnTheSocketLeavesThePrimaryServing)
{
    Probe primary(kTitle, runDir());
    ASSERT_EQ(primary.role(), "primary");
    const QString socket = primary.socketPath();

    const QByteArray oversized(1 << 20, 'a');
    const std::vector<QByteArray> messages = {
        "garbage\n",
        "ACTIVATE\n",
        "activate\nactivate\n",
        "activate", // no end of line: never complete, dropped when idle
        QByteArray("act\0vate\n", 9),
        oversized,
        "activate\n" + oversized,
        "activate \n",       // a token's place, no token
        "activate a b\n",    // a token does not hold a space
        "activate t\x01k\n", // nor a control character
        "activate " + QByteArray(wd::SingleInstance::kMaxTokenLength + 1, 't') + "\n",
        "activate token\nx", // something after the request
        "",                  // connects and says nothing
    };
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (const QByteArray& message : messages) {
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(socket);
        ASSERT_TRUE(client->waitForConnected(kWaitMs));
        client->write(message);
        client->waitForBytesWritten(200);
        clients.push_back(std::move(client));
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        QLocalSocket& client = *clients[i];
        // The primary hangs up without an answer.
        if (client.state() != QLocalSocket::UnconnectedState) {
            EXPECT_TRUE(client.waitForDisconnected(kWaitMs)) << "message " << i;
        }
        EXPECT_FALSE(client.readAll().contains("ok")) << "message " << i;
    }
    EXPECT_TRUE(primary.running());
    EXPECT_FALSE(primary.lines().contains("activated"));

    // A real start is still answered.
    Probe second(kTitle, runDir());
    EXPECT_EQ(second.role(), "secondary");
    EXPECT_TRUE(second.endsCleanly());
    EXPECT_TRUE(primary.waitFor("activated"));
    EXPECT_EQ(primary.lines().count("activated"), 1);
    primary.send("quit");
    EXPECT_TRUE(primary.endsCleanly());
}

// A launcher's activation token reaches the running instance as it was given; one that could
// not be passed on whole is left out, and the start still brings the first forward.
TEST_F(SingleInstanceTest, SecondStartPassesTheLaunchersTokenOn)
{
    Probe primary(kTitle, runDir());
    ASSERT_EQ(primary.role(), "primary");
    const QByteArray longest(wd::SingleInstance::kMaxTokenLength, 'k');
    const struct {
        QByteArray given;
        QByteArray passed;
    } cases[] = {
        {"kwin-1", "kwin-1"},
        {"a7Yq_0:9/+=!~{}", "a7Yq_0:9/+=!~{}"},
        {longest, longest},
        {longest + 'k', ""},
        {"two words", ""},
        {"\xc3\xa9t\xc3\xa9", ""}, // not ASCII
        {"", ""},
    };
    int activations = 0;
    for (const auto& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromUtf8(c.given));
        Probe second(kTitle, runDir(), env);
        EXPECT_EQ(second.role(), "secondary") << c.given.constData();
        EXPECT_TRUE(second.endsCleanly());
        ASSERT_TRUE(primary.waitFor("activated", ++activations));
        // The answer follows the "token" line, so by now it has been printed if there is one.
        QList<QByteArray> lines = primary.lines();
        const qsizetype last = lines.lastIndexOf("activated");
        const QByteArray next = last + 1 < lines.size() ? lines[last + 1] : QByteArray();
        EXPECT_EQ(next, c.passed.isEmpty() ? QByteArray() : "token " + c.passed) << c.given.constData();
    }
    primary.send("quit");
    EXPECT_TRUE(primary.endsCleanly());
}

// A calendar of a version that knows only the plain request, still running while a newer one
// starts with a token: the start is answered once it asks plainly.
TEST_F(SingleInstanceTest, OwnerThatKnowsNoTokensIsStillAsked)
{
    ASSERT_TRUE(wd::SingleInstance::EnsurePrivateFolder(runDir()));
    const QString socketPath = runDir() + u'/' + wd::SingleInstance::KeyFor(kTitle);
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.tryLock(0));
    QLocalServer server;
    ASSERT_TRUE(server.listen(socketPath));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("kwin-7"));
    Probe second(kTitle, runDir(), env);
    QList<QByteArray> requests;
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < kWaitMs) {
        if (!server.waitForNewConnection(100))
            continue;
        std::unique_ptr<QLocalSocket> client(server.nextPendingConnection());
        QByteArray line;
        while (!line.endsWith('\n') && client->waitForReadyRead(2000))
            line += client->readAll();
        requests << line;
        // The old owner's rule: exactly the plain request, else hang up.
        if (line == wd::SingleInstance::kActivateRequest) {
            client->write(wd::SingleInstance::kActivateAnswer);
            client->waitForBytesWritten(2000);
            answered = true;
        }
        client->disconnectFromServer();
    }
    EXPECT_EQ(second.role(), "secondary");
    EXPECT_TRUE(second.endsCleanly());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], "activate kwin-7\n");
    EXPECT_EQ(requests[1], wd::SingleInstance::kActivateRequest);
}

TEST_F(SingleInstanceTest, TitleThatDiffersOnlyInCaseIsAnotherProgram)
{
    const QString other = QStringLiteral("Wendeldag Tolvar brakmonde");
    EXPECT_NE(wd::SingleInstance::KeyFor(kTitle).toLower(), wd::SingleInstance::KeyFor(other).toLower());

    Probe first(kTitle, runDir());
    ASSERT_EQ(first.role(), "primary");
    Probe second(other, runDir());
    EXPECT_EQ(second.role(), "primary");
    first.send("quit");
    second.send("quit");
    EXPECT_TRUE(first.endsCleanly());
    EXPECT_TRUE(second.endsCleanly());
    EXPECT_FALSE(first.lines().contains("activated"));
    EXPECT_FALSE(second.lines().contains("activated"));
}

} // namespace
